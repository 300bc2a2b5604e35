// The set-up windows start sibling programs of the launch table through the
// main window's launcher, which the main window hands in here when it is
// created (set-up does not depend on the shell).
#pragma once

#include <functional>
#include <string_view>

namespace setup {

// Starts the program of a launch-table item; false when nothing was started.
using LaunchItemStarter = std::function<bool(std::string_view item)>;

void setLaunchItemStarter(LaunchItemStarter starter);   // an empty function removes it
// Starts the item through the starter handed in; false when there is none.
bool startLaunchItem(std::string_view item);

}  // namespace setup
