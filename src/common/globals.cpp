#include "common/globals.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

int processYear = 2008;
std::string processYearText;
std::string appDir;
std::string iniDir;
std::string dataDir;
int maxPartCount = 0;
int partClassRanges[kMaxPartRows][4][2] = {};
std::string partNames[kMaxPartRows];
std::string partCodes[kMaxPartRows];
std::string schoolName;
std::string schoolAddress;
int readerType = 1;
int cardType = 1;

namespace globals {
namespace {

std::vector<std::function<void()>>& resetHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

}  // namespace

void addResetHook(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

void resetToProgramLoad()
{
    processYear = 2008;
    processYearText.clear();
    appDir.clear();
    iniDir.clear();
    dataDir.clear();
    maxPartCount = 0;
    std::memset(partClassRanges, 0, sizeof partClassRanges);
    for (auto& s : partNames) s.clear();
    for (auto& s : partCodes) s.clear();
    schoolName.clear();
    schoolAddress.clear();
    readerType = 1;
    cardType = 1;
    for (const auto& hook : resetHooks()) hook();
}

std::string executableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string folder = ec ? std::filesystem::current_path().string() : exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void setProgramFolder(const std::string& folder)
{
    appDir = folder;
    if (appDir.empty() || appDir.back() != '/') appDir += '/';
    iniDir = appDir + "ini/";
}

}  // namespace globals
