// The run state of the program in one place: the year context and the reset
// hooks, the main window and login pointers, and the frame's MDI area, start
// page and window registrations. Tests put it back to program load between
// test functions.
#pragma once

namespace shell {

// Everything as at program load: globals::resetToProgramLoad(), no main
// window or login dialog, no MDI area or start page, no registered window.
void resetRunState();

}  // namespace shell
