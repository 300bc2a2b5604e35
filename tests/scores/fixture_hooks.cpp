// The score windows' tests: the frame holds the score windows.
#include "scores/score_windows.h"
#include "tools/program_fixture.h"

namespace testsupport {

void registerWindowsUnderTest() { scores::registerScoreWindows(); }
void resetStateUnderTest() {}

}  // namespace testsupport
