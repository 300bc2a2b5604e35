// The kit's window tests: no library windows; each test registers its own.
#include "tools/program_fixture.h"

namespace testsupport {

void registerWindowsUnderTest() {}
void resetStateUnderTest() {}

}  // namespace testsupport
