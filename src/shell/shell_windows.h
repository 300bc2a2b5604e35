// The task windows the menus open, registered with the frame by type: the
// shell's own (the password window and the year window), and every
// subsystem's through its registration function.
#pragma once

namespace shell {

void registerShellWindows();
// The shell's and every subsystem's windows (the main window and the test
// frame call this).
void registerAllWindows();

}  // namespace shell
