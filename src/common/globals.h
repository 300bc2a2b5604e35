// The run-long state of the program and its putting back as at program load:
// the year context (data/year_context.h) and whatever windows and modules
// keep for the whole run, registered here as reset hooks.
#pragma once

#include <functional>
#include <string>

namespace globals {
// Puts the year context back as at program load, then runs every reset hook
// (tests, and the start of a run).
void resetToProgramLoad();
// Adds a function that puts a window's or a module's run-long state back
// (selections kept for the whole run); resetToProgramLoad calls them all.
// Register once (e.g. from a subsystem's registration function).
void addResetHook(std::function<void()> hook);
// The folder of the running executable, with trailing '/'.
std::string executableFolder();
}  // namespace globals
