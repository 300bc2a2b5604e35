// The tie-break windows' tests: the frame holds the tie-break windows.
#include "tiebreak/tiebreak_windows.h"
#include "tools/program_fixture.h"

namespace testsupport {

void registerWindowsUnderTest() { tiebreak::registerTiebreakWindows(); }
void resetStateUnderTest() {}

}  // namespace testsupport
