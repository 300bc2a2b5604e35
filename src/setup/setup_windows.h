// The setup subsystem's task windows, registered with the frame by type so
// the main window's menu can open them by class name.
#pragma once

namespace setup {

void registerSetupWindows();

}  // namespace setup
