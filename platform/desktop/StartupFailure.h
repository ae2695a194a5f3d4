#pragma once

#include <QString>
#include <QStringList>

namespace tilemoor {

// What we know when the toolkit could not open its window system: Qt's own messages while it
// tried, which platforms were asked for, which displays are named and which of them answer.
struct WindowSystemFailure {
  QStringList qtMessages;      // in the order Qt wrote them
  QString requestedPlatforms;  // QT_QPA_PLATFORM as set ("" when not set)
  QString x11Display;          // DISPLAY as set ("" when not set)
  QString waylandDisplay;      // WAYLAND_DISPLAY as set ("" when not set)
  bool x11Reachable = false;
  bool waylandReachable = false;
};

// The one line (without the newline) that says why the window cannot open, what was tried and
// what to do:
// - a platform plugin Qt could not find, where its display answers or it was asked for by name:
//   which plugin is missing and which Debian package brings it;
// - QT_QPA_PLATFORM naming a platform Qt has no plugin for: the names that work;
// - QT_QPA_PLATFORM asking for one kind of display only, and that display not answering: so,
//   and the display that would have answered;
// - no display that answers: the displays named (or that none is), and that a desktop session
//   provides one;
// - anything else: Qt's own reason.
QString WindowSystemFailureLine(const WindowSystemFailure& failure);

// The same, with QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY as set and the displays asked
// whether they answer.
QString WindowSystemFailureLine(const QStringList& qtMessages);

// The plugin name in Qt's "Could not find the Qt platform plugin "NAME" ..." message, or "".
QString MissingPluginIn(const QString& qtMessage);

// Whether an X server takes connections at DISPLAY.
bool X11DisplayAnswers();

// Whether a Wayland compositor's socket is at WAYLAND_DISPLAY (a name inside XDG_RUNTIME_DIR, or
// an absolute path): enough to choose the wording of the line above.
bool WaylandDisplayAnswers();

}  // namespace tilemoor
