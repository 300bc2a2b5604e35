#include "shell/shell_windows.h"

#include "common/frame.h"
#include "shell/password_window.h"
#include "shell/year_window.h"

namespace shell {

void registerShellWindows()
{
    frame::registerWindow("Tpwdchgform", [] { return new Tpwdchgform; });
    frame::registerWindow("TyearsetForm1", [] { return new TyearsetForm1; });
}

}  // namespace shell
