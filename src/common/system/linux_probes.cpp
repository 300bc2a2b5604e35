/*
 * Reads /proc and /sys for the Linux platform and turns their texts into decisions.
 * defaultRouteInterfaces and pickProcess work only on the texts and lists given to them, while
 * readWhole, interfaceRunning and listProcesses touch the file system, and lockFilePath builds a
 * per-user lock name from the environment. Reads that fail give empty or absent results instead of
 * exceptions, since processes and interfaces can vanish while they are read.
 */
#include "common/system/linux_probes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os::probe {

namespace fs = std::filesystem;

namespace {

// Reads a whole file with plain read(2): a /proc file of a process that ends
// while it is read fails with ESRCH, which must give "nothing", not an
// exception from the stream library.
std::string readWhole(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // End of file and any error both stop the loop; what was read before an error is kept.
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// True only when the whole non-empty text is hexadecimal: "0003" passes, "0003x" fails.
bool hexValue(const std::string& text, unsigned long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    return *end == '\0';
}

}  // namespace

std::vector<std::string> defaultRouteInterfaces(std::string_view routeText)
{
    constexpr unsigned long kRouteUp = 0x0001;   // RTF_UP
    std::vector<std::string> result;
    std::istringstream lines{std::string(routeText)};
    std::string line;
    // The heading line is dropped unchecked.
    std::getline(lines, line);   // column headings
    while (std::getline(lines, line)) {
        std::istringstream cols(line);
        std::string iface, destination, gateway, flagsText;
        if (!(cols >> iface >> destination >> gateway >> flagsText)) continue;
        unsigned long dest = 0, flags = 0;
        if (!hexValue(destination, dest) || !hexValue(flagsText, flags)) continue;
        // A default route has destination 0 and the up flag: "eth0 00000000 00000000 0003" counts
        // eth0, since flags 3 include 0x1; loopback never counts.
        if (dest != 0 || !(flags & kRouteUp) || iface == "lo") continue;
        // An interface with several default routes is listed once, in order of first appearance.
        if (std::find(result.begin(), result.end(), iface) == result.end()) result.push_back(iface);
    }
    return result;
}

bool interfaceRunning(const std::string& name)
{
    constexpr unsigned long kUp = 0x1, kRunning = 0x40;   // IFF_UP, IFF_RUNNING
    std::string text = readWhole("/sys/class/net/" + name + "/flags");
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // The sysfs text is hexadecimal with a "0x" prefix and a newline, both removed before parsing.
    if (text.rfind("0x", 0) == 0) text.erase(0, 2);
    unsigned long flags = 0;
    // An unreadable or unparsable flags file counts as running, leaving the route to decide.
    if (!hexValue(text, flags)) return true;
    // Both bits are needed: 0x1003 is up but not running, so false; 0x1043 is true.
    return (flags & kUp) && (flags & kRunning);
}

std::string lastPathComponent(std::string_view path)
{
    // "C:\\app\\run.exe" gives "run.exe"; a path ending in a separator gives an empty name.
    auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::vector<ProcessInfo> listProcesses(const std::string& procRoot)
{
    std::vector<ProcessInfo> result;
    std::error_code ec;
    // Processes come and go while the folder is walked: every step takes an
    // error code instead of throwing.
    for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string pidText = entry.path().filename().string();
        if (pidText.empty() || !std::all_of(pidText.begin(), pidText.end(), ::isdigit)) continue;
        struct stat st {};
        // The owner of /proc/<pid> is the process's user id.
        if (::stat(entry.path().c_str(), &st) != 0) continue;   // ended meanwhile
        ProcessInfo info;
        info.pid = static_cast<pid_t>(std::stol(pidText));
        info.uid = st.st_uid;
        std::error_code linkError;
        // An unreadable exe link, as for another user's process, leaves exeName empty.
        std::string exe = fs::read_symlink(entry.path() / "exe", linkError).string();
        constexpr std::string_view kDeleted = " (deleted)";
        // The kernel marks an executable removed or replaced since start with " (deleted)";
        // stripping it lets a program updated in place still match.
        if (exe.size() > kDeleted.size() && exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
        info.exeName = lastPathComponent(exe);
        const std::string cmdline = readWhole((entry.path() / "cmdline").string());
        // cmdline holds NUL-separated arguments; the text up to the first NUL is argv[0], empty
        // when the file is empty.
        info.argv0 = cmdline.substr(0, cmdline.find('\0'));
        result.push_back(std::move(info));
    }
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return result;
}

std::optional<pid_t> pickProcess(const std::vector<ProcessInfo>& processes, std::string_view name, uid_t uid,
                                 pid_t self)
{
    // An empty name matches nothing, not even processes whose exeName is empty.
    if (name.empty()) return std::nullopt;
    for (const auto& p : processes) {
        if (p.pid == self || p.uid != uid) continue;
        if (p.exeName == name || lastPathComponent(p.argv0) == name) return p.pid;
    }
    return std::nullopt;
}

std::string lockFilePath(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? runtime : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string safe = name;
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        // Non-ASCII bytes and other characters become '_': "my app" gives "my_app". The uid suffix
        // keeps users apart in a shared /tmp.
        if (!(std::isalnum(u) && u < 0x80) && c != '-' && c != '_' && c != '.') c = '_';
    }
    return folder + "/" + safe + "-" + std::to_string(::getuid()) + ".lock";
}

}  // namespace os::probe
