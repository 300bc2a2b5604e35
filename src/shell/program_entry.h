// The process entry after the application object: one instance per user
// and per program folder, the main window (whose construction runs the
// whole start-up with the login), the login dialog created once more and
// kept hidden, the message loop, and the main window's destruction.
#pragma once

#include <string>

namespace shell {

// Runs the program from the program folder `folder` (trailing '/' optional)
// on the application object that exists. Returns the exit code (0).
int runProgram(const std::string& folder);

}  // namespace shell
