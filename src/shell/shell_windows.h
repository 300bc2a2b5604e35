// The shell's own task windows, opened by class name through the frame's
// show-or-create: the password window and the year window.
#pragma once

namespace shell {

void registerShellWindows();

}  // namespace shell
