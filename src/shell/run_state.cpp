/*
 * Puts the shell's run state back as at program load: first the globals reset, then the main
 * window, main view, login dialog, MDI area and web panel pointers set to null, and last the
 * frame's window registrations cleared.
 */
#include "shell/run_state.h"

#include "common/frame.h"
#include "common/globals.h"
#include "shell/login_dialog.h"
#include "shell/main_view.h"
#include "shell/main_window.h"

namespace shell {

void resetRunState()
{
    globals::resetToProgramLoad();
    MainForm = nullptr;
    setMainView(nullptr);
    databaseconectform = nullptr;
    frame::setMdiArea(nullptr);
    frame::setWebPanel(nullptr);
    frame::clearRegistrations();
}

}  // namespace shell
