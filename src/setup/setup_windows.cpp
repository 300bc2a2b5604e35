#include "setup/setup_windows.h"

#include "common/frame.h"
#include "setup/roster_window.h"

namespace setup {

void registerSetupWindows()
{
    frame::registerWindow<TstdForm1>();
}

}  // namespace setup
