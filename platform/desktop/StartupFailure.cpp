/*
 * Turns what is known of a failed window system start into one line for the user.
 * WindowSystemFailureLine first goes through Qt's messages, and the first one naming a missing
 * plugin that matters decides the line; others may be kept as reasons. After that it looks at the
 * displays: a forced kind that does not answer, then no display at all, and last Qt's own words.
 * The overload taking only messages reads the environment and probes both displays before it hands
 * over. The helpers each word one case and keep no state between calls.
 */
#include "StartupFailure.h"

#include <QRegularExpression>
#include <filesystem>
#include <optional>
#include <system_error>
#include <xcb/xcb.h>

namespace tilemoor {
namespace {

enum class PluginKind { Wayland, X11, Other };

// Wayland goes by prefix, so "wayland-egl" counts as well; X11 needs exactly "xcb", and a name
// like "offscreen" falls to Other.
PluginKind KindOf(const QString& plugin) {
  if (plugin.startsWith(QLatin1String("wayland"))) return PluginKind::Wayland;
  if (plugin == QLatin1String("xcb")) return PluginKind::X11;
  return PluginKind::Other;
}

QString Line(const QString& what) { return QStringLiteral("tilemoor: ") + what; }

const QString kFromADesktop = QStringLiteral("start the game from a desktop session, which provides one");

// "Wayland" or "X11".
QString KindName(PluginKind kind) {
  // Callers pass Wayland or X11 only; Other would come out as "X11".
  return kind == PluginKind::Wayland ? QStringLiteral("Wayland") : QStringLiteral("X11");
}

// "DISPLAY=:0", or "DISPLAY is not set".
QString Setting(const char* name, const QString& value) {
  return value.isEmpty() ? QStringLiteral("%1 is not set").arg(QLatin1String(name))
                         : QStringLiteral("%1=%2").arg(QLatin1String(name), value);
}

QString NoDisplay(const WindowSystemFailure& failure) {
  QStringList named;
  if (!failure.waylandDisplay.isEmpty()) named.append(Setting("WAYLAND_DISPLAY", failure.waylandDisplay));
  if (!failure.x11Display.isEmpty()) named.append(Setting("DISPLAY", failure.x11Display));
  // With only DISPLAY=:0 named this gives "DISPLAY=:0 does not answer"; two names are joined with
  // "and" and take the plural.
  const QString tried = named.isEmpty()     ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                        : named.size() == 1 ? named.first() + QStringLiteral(" does not answer")
                                            : named.join(QLatin1String(" and ")) + QStringLiteral(" do not answer");
  return Line(QStringLiteral("no display to open a window on (%1; %2)").arg(tried, kFromADesktop));
}

// QT_QPA_PLATFORM asks for one kind of display only, and none of that kind answers.
QString ForcedDisplayMissing(const WindowSystemFailure& failure, PluginKind kind) {
  const bool wayland = kind == PluginKind::Wayland;
  const QString missing =
      wayland ? Setting("WAYLAND_DISPLAY", failure.waylandDisplay) : Setting("DISPLAY", failure.x11Display);
  // An empty value already reads "DISPLAY is not set", so the ending is added for a named display
  // only.
  const QString doesNot = (wayland ? failure.waylandDisplay : failure.x11Display).isEmpty()
                              ? missing
                              : missing + QStringLiteral(" does not answer");
  const bool otherAnswers = wayland ? failure.x11Reachable : failure.waylandReachable;
  const QString next = !otherAnswers ? QStringLiteral("unset QT_QPA_PLATFORM, and ") + kFromADesktop
                       : wayland
                           ? QStringLiteral("unset QT_QPA_PLATFORM to use DISPLAY=") + failure.x11Display
                           : QStringLiteral("unset QT_QPA_PLATFORM to use WAYLAND_DISPLAY=") + failure.waylandDisplay;
  return Line(QStringLiteral("QT_QPA_PLATFORM=%1 asks for %2, but %3 (%4)")
                  .arg(failure.requestedPlatforms, KindName(kind), doesNot, next));
}

// Without askedFor the text claims that the display answers, so the caller must have checked that
// it is reachable.
QString PluginMissing(const WindowSystemFailure& failure, PluginKind kind, bool askedFor) {
  const bool wayland = kind == PluginKind::Wayland;
  const QString tried =
      askedFor  ? QStringLiteral("QT_QPA_PLATFORM=%1 asks for %2").arg(failure.requestedPlatforms, KindName(kind))
      : wayland ? QStringLiteral("WAYLAND_DISPLAY=%1 answers").arg(failure.waylandDisplay)
                : QStringLiteral("DISPLAY=%1 answers").arg(failure.x11Display);
  return Line(wayland ? QStringLiteral("%1, but Qt's Wayland platform plugin is missing "
                                       "(install the package qt6-wayland)")
                            .arg(tried)
                      : QStringLiteral("%1, but Qt's X11 platform plugin \"xcb\" is missing "
                                       "(install the package libqt6gui6)")
                            .arg(tried));
}

QString UnknownPlatform(const WindowSystemFailure& failure, const QString& plugin) {
  // With "foo" alone the line reads "QT_QPA_PLATFORM=foo names a window system"; with "foo;xcb"
  // the entry is picked out: "QT_QPA_PLATFORM=foo;xcb names "foo", a window system".
  const QString named =
      failure.requestedPlatforms == plugin
          ? QStringLiteral("QT_QPA_PLATFORM=%1 names").arg(plugin)
          : QStringLiteral("QT_QPA_PLATFORM=%1 names \"%2\",").arg(failure.requestedPlatforms, plugin);
  return Line(
      QStringLiteral("%1 a window system Qt does not know (set it to xcb for X11 or wayland, or unset it)").arg(named));
}

// Qt's reason as it stands, in the middle of our sentence.
QString QtReason(const QStringList& messages) {
  QString reason = messages.isEmpty() ? QStringLiteral("no platform plugin could be initialized") : messages.first();
  // Keeps the first line only, since the result must stay on one: "Could not start.\nTry again"
  // becomes "could not start".
  reason = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  if (!reason.isEmpty()) reason[0] = reason[0].toLower();
  return Line(QStringLiteral("cannot start the window system (Qt: %1)").arg(reason));
}

// The one kind of display every platform in QT_QPA_PLATFORM is for, if there is one such kind.
std::optional<PluginKind> OnlyKindAskedFor(const QStringList& requested) {
  std::optional<PluginKind> only;
  for (const QString& plugin : requested) {
    const PluginKind kind = KindOf(plugin);
    // "wayland;wayland-egl" yields Wayland; "wayland;xcb", or an entry of kind Other, yields
    // nothing, as does an empty list because the loop never runs.
    if (kind == PluginKind::Other || (only && *only != kind)) return std::nullopt;
    only = kind;
  }
  return only;
}

}  // namespace

QString MissingPluginIn(const QString& qtMessage) {
  static const QRegularExpression pattern(QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(qtMessage);
  // Empty both when the message is of another sort and when it quotes an empty name;
  // WindowSystemFailureLine treats the two alike.
  return match.hasMatch() ? match.captured(1) : QString();
}

QString WindowSystemFailureLine(const WindowSystemFailure& failure) {
  const QStringList requested = failure.requestedPlatforms.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // Qt's messages that may explain the failure: not those about a plugin for a display that is
  // not there anyway (Qt tries Wayland first wherever WAYLAND_DISPLAY is set).
  QStringList reasons;
  for (const QString& message : failure.qtMessages) {
    const QString plugin = MissingPluginIn(message);
    if (plugin.isEmpty()) {
      reasons.append(message);
      continue;
    }
    const bool askedFor = requested.contains(plugin);
    switch (const PluginKind kind = KindOf(plugin)) {
      case PluginKind::Wayland:
        if (askedFor || failure.waylandReachable) return PluginMissing(failure, kind, askedFor);
        break;
      case PluginKind::X11:
        if (askedFor || failure.x11Reachable) return PluginMissing(failure, kind, askedFor);
        break;
      case PluginKind::Other:
        if (askedFor) return UnknownPlatform(failure, plugin);
        // Not asked for and tied to neither kind of display, so it stays a candidate for QtReason.
        reasons.append(message);
        break;
    }
  }
  // Has to come before the check below: with QT_QPA_PLATFORM=xcb and only Wayland answering, that
  // check lets the case through and the user would get Qt's reason instead of the advice to unset
  // the variable.
  if (const std::optional<PluginKind> kind = OnlyKindAskedFor(requested)) {
    const bool reachable = *kind == PluginKind::Wayland ? failure.waylandReachable : failure.x11Reachable;
    if (!reachable) return ForcedDisplayMissing(failure, *kind);
  }
  if (!failure.x11Reachable && !failure.waylandReachable) return NoDisplay(failure);
  return QtReason(reasons);
}

QString WindowSystemFailureLine(const QStringList& qtMessages) {
  // Filled by position: the two display names share a type, as do the two answers, so swapping X11
  // and Wayland here would still compile.
  return WindowSystemFailureLine(
      WindowSystemFailure{qtMessages, qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                          qEnvironmentVariable("WAYLAND_DISPLAY"), X11DisplayAnswers(), WaylandDisplayAnswers()});
}

bool X11DisplayAnswers() {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // xcb_connect returns a connection object even on failure, so the error is asked for here and
  // the object is released either way.
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

bool WaylandDisplayAnswers() {
  const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (name.isEmpty() || (!name.startsWith(QLatin1Char('/')) && runtime.isEmpty())) return false;
  const QString path = name.startsWith(QLatin1Char('/')) ? name : runtime + QLatin1Char('/') + name;
  std::error_code error;
  // With the error code a missing path gives false instead of an exception; "wayland-0" under
  // /run/user/1000 is looked up as /run/user/1000/wayland-0.
  return std::filesystem::is_socket(path.toStdString(), error);
}

}  // namespace tilemoor
