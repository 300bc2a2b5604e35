// The set-up windows' tests: the frame holds the set-up windows.
#include "setup/setup_windows.h"
#include "tools/program_fixture.h"

namespace testsupport {

void registerWindowsUnderTest() { setup::registerSetupWindows(); }
void resetStateUnderTest() {}

}  // namespace testsupport
