// The shell's window tests: the frame holds every window of the program, and
// the main window and login pointers go back to program load with the rest.
#include "shell/run_state.h"
#include "shell/shell_windows.h"
#include "tools/program_fixture.h"

namespace testsupport {

void registerWindowsUnderTest() { shell::registerAllWindows(); }
void resetStateUnderTest() { shell::resetRunState(); }

}  // namespace testsupport
