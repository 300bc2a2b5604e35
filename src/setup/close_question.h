// The question a set-up window asks when what it holds cannot be stored as
// it closes: the reason, then whether to close without saving (Yes closes,
// No keeps the window open). Without it a window whose file has gone could
// never close, and neither could the program.
#pragma once

#include <functional>
#include <string>

namespace setup {

bool askCloseWithoutSaving(const std::string& reasonCp949, int icon);

// Runs store(); when it throws, asks as above with the error's text. Returns
// whether the window may close.
bool storeOrAskToClose(const std::function<void()>& store);

}  // namespace setup
