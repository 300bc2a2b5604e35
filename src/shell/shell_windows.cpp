/*
 * Registers the shell's two task windows with the frame by type; registerAllWindows chains setup,
 * scores and tiebreak registration after them.
 */
#include "shell/shell_windows.h"

#include "common/frame.h"
#include "scores/score_windows.h"
#include "setup/setup_windows.h"
#include "shell/password_window.h"
#include "shell/year_window.h"
#include "tiebreak/tiebreak_windows.h"

namespace shell {

void registerShellWindows()
{
    frame::registerWindow<Tpwdchgform>();
    frame::registerWindow<TyearsetForm1>();
}

void registerAllWindows()
{
    registerShellWindows();
    setup::registerSetupWindows();
    scores::registerScoreWindows();
    tiebreak::registerTiebreakWindows();
}

}  // namespace shell
