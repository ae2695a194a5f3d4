#pragma once

#include <QPoint>
#include <QtGlobal>
#include <functional>
#include <memory>

class QAbstractNativeEventFilter;
class QWidget;

namespace tilemoor {

// What the form asks of an X11 display beyond what Qt offers. Everything here does nothing when
// the program runs on another window system.

// Asks window managers, through the window's Motif hints, for no decorations and no move,
// resize, maximise or fullscreen: only minimising and closing stay offered. Call it once the
// window has its native handle and before it is mapped.
void AskForAFixedWindow(QWidget& window);

// Asks for the window's top-left corner at `topLeft`, also where Qt believes it is there already
// (a window manager may move a window without telling the client). Elsewhere than on X11 a
// plain move.
void PlaceWindowAt(QWidget& window, QPoint topLeft);

// Runs `destroyed` once another client destroys `window`'s native window. The watch lasts as
// long as the returned object.
std::unique_ptr<QAbstractNativeEventFilter> WatchForDestruction(const QWidget& window, std::function<void()> destroyed);

}  // namespace tilemoor
