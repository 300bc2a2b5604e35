#include "setup/setup_windows.h"

#include "common/frame.h"
#include "setup/parts_window.h"
#include "setup/rules_window.h"
#include "setup/school_window.h"
#include "setup/major_window.h"
#include "setup/teacher_window.h"
#include "setup/subject_window.h"
#include "setup/roster_window.h"

namespace setup {

void registerSetupWindows()
{
    frame::registerWindow<TschoolForm1>();
    frame::registerWindow<Tchuriruleform>();
    frame::registerWindow<TpartForm1>();
    frame::registerWindow<TdanimForm1>();
    frame::registerWindow<Tsebuform>();
    frame::registerWindow<Tsubnameform>();
    frame::registerWindow<TstdForm1>();
}

}  // namespace setup
