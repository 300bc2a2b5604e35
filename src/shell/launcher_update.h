// The exchange with the suite's launcher vurizidu.exe, a separate program in
// the program folder that cannot replace itself while it runs:
//   - at the creation of the login dialog a launcher left as "vurizidu.tmp"
//     takes the place of vurizidu.exe;
//   - 100 ms after the main window is first shown, a launcher whose
//     FileVersion is not 11.0.0.1 is replaced by "vurizidu_new.exe" when that
//     file is there, and the program ends to restart the launcher;
//   - 업데이트다시하기 removes the launcher's update markers, starts the
//     launcher and ends the program.
// (The quit message to the launcher's window "업데이트체크" is part of the
// main window's close question.)
//
// Replacing the launcher never leaves the folder without one: the new file
// is renamed over vurizidu.exe in one rename, which either happens whole or
// not at all. Before that the old launcher is hard-linked (or, where links
// are not possible, copied) to "vurizidu.exe.bak"; the backup is removed once
// the rename has succeeded, and also when the rename failed (the old launcher
// is then still in place). A backup left behind means an exchange was
// interrupted; the next exchange overwrites it. When the backup cannot be
// made, nothing is replaced.
//
// Folders are given with a trailing '/' (appDir); file names are looked up
// without regard to case. Failures are not reported to the user.
#pragma once

#include <string>

namespace shell {

inline constexpr const char* kLauncherFile = "vurizidu.exe";
inline constexpr const char* kLauncherBackupFile = "vurizidu.exe.bak";
inline constexpr const char* kLauncherTempFile = "vurizidu.tmp";
inline constexpr const char* kLauncherNewFile = "vurizidu_new.exe";
inline constexpr const char* kLauncherVersion = "11.0.0.1";

// The version string `name` (CP949, e.g. "FileVersion") of the version
// resource of the Windows executable `file`, as CP949 text; empty when the
// file is missing, has no version information or is damaged. A character
// that code page 949 cannot hold makes the whole value empty.
std::string ReadVersionInfoString(const std::string& name, const std::string& file);

// Puts folder + newName in the place of folder + vurizidu.exe as described
// above. True when the new launcher is in place; false (and nothing changed
// but a removed stale backup) when newName is missing, the backup cannot be
// made or the rename fails.
bool replaceLauncher(const std::string& folder, const std::string& newName);

// The swap at the creation of the login dialog: when vurizidu.tmp exists,
// it becomes vurizidu.exe (also when there was no vurizidu.exe before).
void swapTemporaryLauncher(const std::string& folder);

// The launcher check of the main window's Timer2: when the FileVersion of
// vurizidu.exe is not 11.0.0.1 (a launcher without version information
// counts as not) and both vurizidu_new.exe and vurizidu.exe exist, the new
// one replaces the old one. True when the program is to end and restart the
// launcher (also when the replacement failed: the old launcher restarts).
bool checkLauncher(const std::string& folder);

// Starts folder + vurizidu.exe detached, no arguments, in the program
// folder. False when it could not be started.
bool startLauncher(const std::string& folder);

// 업데이트다시하기: asks "업데이트를 다시 하시겠습니까?" (caption "riduvaz",
// Yes/No). Anything but Yes: false, nothing done. Yes: removes
// gradixupdate.txt and gradix_update.txt when they exist, starts the
// launcher and returns true: the program is then to end without the exit
// question.
bool updateAgain(const std::string& folder);

}  // namespace shell
