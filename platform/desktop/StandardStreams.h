#pragma once

namespace tilemoor {

// Puts /dev/null on whichever of stdin, stdout and stderr is closed, so that nothing the
// program or a library writes there can land in a connection opened later (the display's).
// Call it first thing in main.
void OpenStandardStreams();

}  // namespace tilemoor
