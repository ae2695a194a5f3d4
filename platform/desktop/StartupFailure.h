#pragma once

#include <QString>
#include <QStringList>

namespace tilemoor {

// What we know when the toolkit could not open its window system: Qt's own messages while it
// tried, which platforms were asked for, and which kinds of display answer.
struct WindowSystemFailure {
  QStringList qtMessages;      // in the order Qt wrote them
  QString requestedPlatforms;  // QT_QPA_PLATFORM as set ("" when not set)
  bool x11Reachable = false;
  bool waylandReachable = false;
};

// The one line (without the newline) that says why the window cannot open:
// - a platform plugin Qt could not find, where its display answers or it was asked for by name:
//   which plugin is missing and which Debian package brings it;
// - no display that answers: the no-display line;
// - anything else: Qt's own reason.
QString WindowSystemFailureLine(const WindowSystemFailure& failure);

// The same, with QT_QPA_PLATFORM as set and the displays asked whether they answer.
QString WindowSystemFailureLine(const QStringList& qtMessages);

// The line for a start without any display named at all.
QString NoDisplayLine();

// The plugin name in Qt's "Could not find the Qt platform plugin "NAME" ..." message, or "".
QString MissingPluginIn(const QString& qtMessage);

// Whether a Wayland compositor's socket is at WAYLAND_DISPLAY (a name inside XDG_RUNTIME_DIR, or
// an absolute path): enough to choose the wording of the line above.
bool WaylandDisplayAnswers();

}  // namespace tilemoor
