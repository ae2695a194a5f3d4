#pragma once

#include <functional>

namespace tilemoor {

// Starts Qt's window system by calling `start`, which makes the application object, with Qt's
// messages watched on the way:
// - with no display named at all (QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY unset), `start`
//   is not called: the program says why in one line on stderr and ends with status 1;
// - while Qt starts, its messages about the window system are held back, and on a fatal error
//   become that one line (WindowSystemFailureLine) and the same end; when the start succeeds,
//   they are printed as they came. Everything else Qt says goes to stderr at once;
// - once it runs, a lost connection to the display ends the program with status 1 and our own
//   line instead of Qt's question about the server; every other message goes on to the handler
//   that was there before.
// Call it once.
void StartWindowSystem(const std::function<void()>& start);

}  // namespace tilemoor
