/*
 * Turns a configured program path into an existing file under the program folder and starts it, or
 * looks up a launch or web row and hands its Site.ini value to the platform. programFilePath does
 * all the checking: relativeParts splits the path and refuses unsafe forms, then each component is
 * matched against the disk in turn, so the returned path carries the names as they are on disk.
 * The start functions only report whether something was started, never why not.
 */
#include "shell/programs.h"

#include "base/fileops.h"
#include "common/system/platform.h"
#include "data/year_context.h"
#include "shell/launcher_table.h"
#include "shell/site_settings.h"

#include <algorithm>

namespace shell {
namespace {

bool isRegularFile(const std::string& path) { return fileops::exists(path) && !fileops::isDirectory(path); }

// The components of a relative path; false when it is not one that stays
// inside its folder.
bool relativeParts(std::string path, std::vector<std::string>& parts)
{
    // Backslashes become slashes first, so "bin\a.exe" and "bin/a.exe" split alike and a leading
    // "\" is refused as absolute.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.front() == '/') return false;
    // Refuses drive-letter forms such as "C:x" or "C:/x".
    if (path.size() >= 2 && path[1] == ':') return false;   // a drive
    std::size_t from = 0;
    // The `<=` lets the last component be taken: for "bin/a.exe", "bin" ends at 3, then "a.exe"
    // ends at size, and from becomes size + 1, which stops the loop. Empty parts from "a//b" or a
    // trailing '/' and "." parts are skipped, so "./a.exe" gives only "a.exe".
    while (from <= path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(from, end - from);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        from = end + 1;
    }
    // A path of only "." or "/" parts, such as "./", has no components and is refused.
    return !parts.empty();
}

}  // namespace

std::string programFilePath(const std::string& configured, bool absoluteAllowed)
{
    if (configured.empty()) return {};
    if (configured.front() == '/') {
        if (!absoluteAllowed) return {};
        return isRegularFile(configured) ? configured : std::string();
    }
    std::vector<std::string> parts;
    // appDir is used as a folder prefix with no separator added, just as each later folder is
    // built as found + "/".
    const std::string& appDir = data::yearContext().appDir();
    if (!relativeParts(configured, parts) || appDir.empty()) return {};
    std::string folder = appDir;
    std::string found;
    // Every component but the last must be an existing folder and the last a regular file. The
    // first missing or mismatched name ends the search with an empty result.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        found = fileops::findCaseInsensitive(folder, parts[i]);
        if (found.empty()) return {};
        if (i + 1 < parts.size()) {
            if (!fileops::isDirectory(found)) return {};
            folder = found + "/";
        } else if (!isRegularFile(found)) {
            return {};
        }
    }
    return found;
}

bool startProgramFile(const std::string& configured, const std::vector<std::string>& args, bool absoluteAllowed)
{
    const std::string path = programFilePath(configured, absoluteAllowed);
    if (path.empty()) return false;
    // The program folder is also the started program's working folder.
    return os::platform().startProgram(path, args, data::yearContext().appDir());
}

bool startLaunchItem(std::string_view item)
{
    const LaunchRow* row = findLaunchRow(item);
    if (!row) return false;
    // programPath already falls back to the launch table's default, so an empty or unusable
    // Site.ini entry still names a program.
    const std::string program = SiteSettings::inFolder(data::yearContext().iniDir()).programPath(row->key);
    return startProgramFile(program, launchArguments(*row), row->absoluteAllowed);
}

bool openWebItem(std::string_view item)
{
    const WebRow* row = findWebRow(item);
    if (!row) return false;
    const std::string address = SiteSettings::inFolder(data::yearContext().iniDir()).webAddress(row->section, row->key);
    // An empty address opens nothing and is reported as false, the same as an item with no row.
    if (address.empty()) return false;
    os::platform().openUrl(address);
    return true;
}

}  // namespace shell
