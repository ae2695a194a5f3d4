#pragma once

namespace tilemoor::testing {

// Has Qt believe that assistive technology starts (or stops) running, as its accessibility bridge
// does when the desktop's accessibility bus says so: QAccessible::isActive() follows, and
// accessibility events reach the update handler a test installs.
void SetAssistiveTechnologyRunning(bool running);

}  // namespace tilemoor::testing
