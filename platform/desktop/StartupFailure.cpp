/*
 * Turns Qt's messages about a failed start into one line that names the likeliest cause.
 * WindowSystemFailureLine first looks for a missing plugin that matters, then for a missing
 * display, and otherwise quotes Qt. The overload with messages alone fills in the environment and
 * the reachable displays itself.
 */
#include "StartupFailure.h"

#include <QRegularExpression>
#include <filesystem>
#include <system_error>

#include "X11Window.h"

namespace tilemoor {
namespace {

enum class PluginKind { Wayland, X11, Other };

PluginKind KindOf(const QString& plugin) {
  // Matched by prefix, so that variants such as "wayland-egl" count too.
  if (plugin.startsWith(QLatin1String("wayland"))) return PluginKind::Wayland;
  if (plugin == QLatin1String("xcb")) return PluginKind::X11;
  return PluginKind::Other;
}

QString Line(const QString& what) { return QStringLiteral("tilemoor: ") + what; }

// Qt's reason as it stands, in the middle of our sentence.
QString QtReason(const QStringList& messages) {
  // Quotes the first line of the first message, without its full stop and with a small first
  // letter: "Could not connect." becomes "could not connect".
  QString reason = messages.isEmpty() ? QStringLiteral("no platform plugin could be initialized") : messages.first();
  reason = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  if (!reason.isEmpty()) reason[0] = reason[0].toLower();
  return Line(QStringLiteral("cannot start the window system (Qt: %1)").arg(reason));
}

}  // namespace

QString NoDisplayLine() {
  return Line(QStringLiteral("no display to open a window on (neither X11 nor Wayland is reachable)"));
}

// Gives the quoted name, such as xcb, or an empty string when the message is about something else.
QString MissingPluginIn(const QString& qtMessage) {
  static const QRegularExpression pattern(QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(qtMessage);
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
    // A plugin that was asked for by name is reported even if its display cannot be reached. The
    // first message that qualifies ends the search.
    const bool askedFor = requested.contains(plugin);
    switch (KindOf(plugin)) {
      case PluginKind::Wayland:
        if (askedFor || failure.waylandReachable)
          return Line(QStringLiteral("Qt's Wayland platform plugin is missing "
                                     "(it comes with the package qt6-wayland)"));
        break;
      case PluginKind::X11:
        if (askedFor || failure.x11Reachable)
          return Line(QStringLiteral("Qt's X11 platform plugin \"xcb\" is missing "
                                     "(it comes with the package libqt6gui6)"));
        break;
      case PluginKind::Other:
        if (askedFor) return QtReason({message});
        reasons.append(message);
        break;
    }
  }
  // Checked after the loop, so a missing plugin that was asked for takes precedence over the
  // missing display.
  if (!failure.x11Reachable && !failure.waylandReachable) return NoDisplayLine();
  return QtReason(reasons);
}

QString WindowSystemFailureLine(const QStringList& qtMessages) {
  return WindowSystemFailureLine(WindowSystemFailure{qtMessages, qEnvironmentVariable("QT_QPA_PLATFORM"),
                                                     X11DisplayAnswers(), WaylandDisplayAnswers()});
}

bool WaylandDisplayAnswers() {
  const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A name starting with a slash is a full path; any other is taken within the runtime directory,
  // so "wayland-0" in /run/user/1000 becomes /run/user/1000/wayland-0.
  if (name.isEmpty() || (!name.startsWith(QLatin1Char('/')) && runtime.isEmpty())) return false;
  const QString path = name.startsWith(QLatin1Char('/')) ? name : runtime + QLatin1Char('/') + name;
  std::error_code error;
  // Looks for the socket file without connecting to it. With the error argument, a path that
  // cannot be examined gives false instead of an exception.
  return std::filesystem::is_socket(path.toStdString(), error);
}

}  // namespace tilemoor
