// What the Linux platform reads from /proc and /sys, split into a reading
// part and a deciding part so the decisions can be tested on given texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace os::probe {

// ---- Network ------------------------------------------------------------------

// Interfaces (never "lo") that carry an active route to destination 00000000
// in a /proc/net/route text (header line, then "Iface Destination Gateway
// Flags ..." columns in hexadecimal).
std::vector<std::string> defaultRouteInterfaces(std::string_view routeText);

// True when /sys/class/net/<name>/flags says the interface is up and running;
// an unreadable file counts as up (the route is then trusted).
bool interfaceRunning(const std::string& name);

// ---- Processes ----------------------------------------------------------------

struct ProcessInfo {
    pid_t pid = 0;
    uid_t uid = 0;
    std::string exeName;     // last component of /proc/<pid>/exe, " (deleted)" removed
    std::string argv0;       // the first command-line word as it stands
};

// Last component of a path, separated by '/' or '\\' (Windows programs run
// under a compatibility layer show "C:\\...\\name.exe" as their first word).
std::string lastPathComponent(std::string_view path);

// The processes of a /proc-like folder, by ascending pid.
std::vector<ProcessInfo> listProcesses(const std::string& procRoot = "/proc");

// The first process (in the given order) of user `uid`, other than `self`,
// whose executable name, or the last path component of its first command-line
// word, is exactly `name`.
std::optional<pid_t> pickProcess(const std::vector<ProcessInfo>& processes, std::string_view name, uid_t uid,
                                 pid_t self);

// ---- Single-instance lock -------------------------------------------------------

// The lock file of a name: "<runtime dir>/<name>-<uid>.lock" where the runtime
// dir is $XDG_RUNTIME_DIR, else /tmp; characters other than letters, digits,
// '-', '_' and '.' in the name become '_'.
std::string lockFilePath(const std::string& name);

}  // namespace os::probe
