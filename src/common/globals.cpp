/*
 * Keeps the hooks that put run-long state back, runs them after the year context is reset, and
 * finds the executable's folder.
 */
#include "common/globals.h"

#include "data/year_context.h"

#include <filesystem>
#include <vector>

namespace globals {
namespace {

std::vector<std::function<void()>>& resetHooks()
{
    // A function-local static, built on first use, so hooks can be added from any registration
    // function.
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

}  // namespace

void addResetHook(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

void resetToProgramLoad()
{
    data::yearContext().reset();
    for (const auto& hook : resetHooks()) hook();
}

std::string executableFolder()
{
    std::error_code ec;
    // The link only exists on Linux; when it cannot be read, the current working directory stands
    // in.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string folder = ec ? std::filesystem::current_path().string() : exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace globals
