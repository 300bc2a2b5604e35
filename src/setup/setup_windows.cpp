#include "setup/setup_windows.h"

#include "common/frame.h"
#include "setup/major_window.h"
#include "setup/teacher_window.h"

namespace setup {

void registerSetupWindows()
{
    frame::registerWindow<TdanimForm1>();
    frame::registerWindow<Tsebuform>();
}

}  // namespace setup
