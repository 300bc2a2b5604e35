/*
 * Keeps the starter in a function-local static, built on first use and replaced whole by each set
 * call.
 */
#include "setup/launch_hook.h"

#include <utility>

namespace setup {
namespace {

LaunchItemStarter& starter()
{
    static LaunchItemStarter s;
    return s;
}

}  // namespace

void setLaunchItemStarter(LaunchItemStarter s) { starter() = std::move(s); }

// An empty starter makes every start report false.
bool startLaunchItem(std::string_view item) { return starter() ? starter()(item) : false; }

}  // namespace setup
