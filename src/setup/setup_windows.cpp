#include "setup/setup_windows.h"

#include "common/frame.h"

namespace setup {

void registerSetupWindows()
{
}

}  // namespace setup
