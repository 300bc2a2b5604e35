#include "setup/setup_windows.h"

#include "common/frame.h"
#include "setup/subject_window.h"

namespace setup {

void registerSetupWindows()
{
    frame::registerWindow<Tsubnameform>();
}

}  // namespace setup
