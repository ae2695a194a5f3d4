#pragma once

#include <QtGlobal>

namespace tilemoor {

// What the game asks of Qt's Wayland platform beyond its defaults.

// The window is drawn into shared memory on every platform; nothing of ours draws with GL. Qt's
// Wayland platform would still load its GL buffer integration (Mesa's EGL, its driver and LLVM,
// some 50 MB resident) as the window is first shown, only to ask whether that integration draws
// window decorations, which a frameless window (TForm) never has. Saying there are none skips
// the question, so the window's buffers stay shared memory as on X11. A player's own setting
// wins. Call it before the application object exists.
inline void DrawWithoutGLOnWayland() {
  if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

}  // namespace tilemoor
