/*
 * Finds, replaces and starts the launcher executable in the program folder, with every file name
 * looked up case-insensitively. replaceLauncher does the backup-then-rename exchange, and both
 * swapTemporaryLauncher and checkLauncher use it. updateAgain clears the update markers and then
 * starts the launcher through startLauncher.
 */
#include "shell/launcher_update.h"

#include "base/fileops.h"
#include "base/pe_version.h"
#include "base/text/cp949.h"
#include "common/system/platform.h"

#include <cstdio>

namespace shell {
namespace {

// The folder as a path prefix ("" is the current folder).
std::string prefix(const std::string& folder)
{
    // Examples: "" gives "./", "app" gives "app/", and "app/" is returned unchanged.
    if (folder.empty()) return "./";
    return folder.back() == '/' ? folder : folder + "/";
}

// The existing entry of the folder with this name (any case), or the name in
// the folder as given when there is none.
std::string pathOf(const std::string& folder, const std::string& name)
{
    const std::string found = fileops::findCaseInsensitive(prefix(folder), name);
    // When no entry matches, findCaseInsensitive returns empty and the path is built as given, for
    // example "app/vurizidu.exe" for a launcher that is not there yet.
    return found.empty() ? prefix(folder) + name : found;
}

bool isFile(const std::string& path) { return fileops::exists(path) && !fileops::isDirectory(path); }

}  // namespace

std::string ReadVersionInfoString(const std::string& name, const std::string& file)
{
    const std::string utf8 = pe::fileVersionString(file, txt::toUtf8(name));
    try {
        // The name goes to the lookup as UTF-8 and the result comes back as CP949; any conversion
        // failure becomes an empty value.
        return txt::fromUtf8(utf8);
    } catch (const txt::EncodingError&) {
        return {};
    }
}

bool replaceLauncher(const std::string& folder, const std::string& newName)
{
    const std::string source = fileops::findCaseInsensitive(prefix(folder), newName);
    // A directory with the new name counts as missing, and nothing is touched.
    if (source.empty() || !isFile(source)) return false;
    const std::string target = pathOf(folder, kLauncherFile);
    const std::string backup = prefix(folder) + kLauncherBackupFile;

    const bool hadLauncher = isFile(target);
    if (hadLauncher && !fileops::makeBackup(target, backup)) {
        std::remove(backup.c_str());
        return false;
    }
    const bool renamed = fileops::renameOver(source, target);
    // The backup goes on both outcomes, because a failed rename leaves the old launcher in place.
    if (hadLauncher) std::remove(backup.c_str());
    return renamed;
}

void swapTemporaryLauncher(const std::string& folder)
{
    if (fileops::existsCaseInsensitive(prefix(folder), kLauncherTempFile)) replaceLauncher(folder, kLauncherTempFile);
}

bool checkLauncher(const std::string& folder)
{
    const std::string launcher = pathOf(folder, kLauncherFile);
    const std::string version = ReadVersionInfoString("FileVersion", launcher);
    if (version == kLauncherVersion) return false;
    if (!fileops::existsCaseInsensitive(prefix(folder), kLauncherNewFile) || !isFile(launcher)) return false;
    // The result is ignored: the program restarts whichever launcher is now in place.
    replaceLauncher(folder, kLauncherNewFile);
    return true;
}

bool startLauncher(const std::string& folder)
{
    return os::platform().startProgram(pathOf(folder, kLauncherFile), {}, folder);
}

bool updateAgain(const std::string& folder)
{
    auto& sys = os::platform();
    if (sys.messageBox(txt::fromUtf8("업데이트를 다시 하시겠습니까?"), "riduvaz", os::MB_YESNO) != os::IDYES) return false;
    // Both spellings of the marker are tried, and a missing one is skipped.
    for (const char* marker : {"gradixupdate.txt", "gradix_update.txt"}) {
        const std::string path = fileops::findCaseInsensitive(prefix(folder), marker);
        if (!path.empty()) fileops::removeFile(path);
    }
    startLauncher(folder);
    return true;
}

}  // namespace shell
