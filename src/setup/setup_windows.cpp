/*
 * Registers the setup subsystem's seven task window classes with the frame by type, so the main
 * window's menu can create any of them by class name once this has run.
 */
#include "setup/setup_windows.h"

#include "common/frame.h"
#include "setup/majors/major_window.h"
#include "setup/parts/parts_window.h"
#include "setup/roster/roster_window.h"
#include "setup/school/rules_window.h"
#include "setup/school/school_window.h"
#include "setup/subjects/subject_window.h"
#include "setup/teachers/teacher_window.h"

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
