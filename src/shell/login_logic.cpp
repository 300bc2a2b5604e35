/*
 * Holds the widget-free logic of the login dialog and the year window. It builds the year lists
 * and picks the starting entry, checks that the database engine can read school.dbf, repairs the
 * engine's shared-memory registry values, and checks the password before writing the year and
 * preparing its folder. It also serves the remote-support buttons from Site.ini.
 * g_engineInstallOffered limits the installer offer to once per run.
 */
#include "shell/login_logic.h"
#include "shell/year_steps.h"

#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/system/clock_format.h"
#include "common/system/platform.h"
#include "data/year_context.h"
#include "data/year_folder.h"
#include "shell/startup.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <unistd.h>

namespace shell {
namespace {

// This flag is set on the first offer and cleared only by resetEngineInstallOffer.
bool g_engineInstallOffered = false;

constexpr const char* kSharedMemLocation = "SHAREDMEMLOCATION";
constexpr const char* kSharedMemSize = "SHAREDMEMSIZE";
// The same value is used for both the location and the size.
constexpr const char* kSharedMemValue = "4096";

// An error text of the table layer (UTF-8) as the CP949 a message box takes.
std::string errorTextCp949(const std::string& what) { return txt::messageFromUtf8(what); }

RemoteSupport readRemote(const char* clientKey, const char* processKey, const char* downloadKey)
{
    // A key missing from Site.ini reads as empty.
    const ini::Profile site(data::yearContext().iniDir() + "Site.ini");
    return {site.readString("Remote", clientKey), site.readString("Remote", processKey),
            site.readString("Remote", downloadKey)};
}

// The absolute path of a client inside the program folder; empty when the
// name would lead out of it.
std::string clientPath(const std::string& name)
{
    const std::filesystem::path rel(name);
    // Empty and absolute names are refused.
    if (name.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    // A bare name is found in the program folder regardless of case. A name with a subfolder must
    // match exactly and be a regular file.
    if (name.find('/') == std::string::npos) return fileops::findCaseInsensitive(data::yearContext().appDir(), name);
    const std::string path = data::yearContext().appDir() + name;
    return fileops::exists(path) && !fileops::isDirectory(path) ? path : std::string();
}

}  // namespace

int currentYear() { return os::toLocalTime(os::platform().now()).year; }

std::vector<int> loginYears(int current)
{
    std::vector<int> years;
    // For example, a current year of 2024 gives 2008 through 2024, which is 17 entries.
    for (int y = kFirstListYear; y <= current; ++y) years.push_back(y);
    if (years.empty()) years.push_back(2019);
    return years;
}

int loginYearSelection(const std::vector<int>& years, const std::string& yearkind)
{
    for (std::size_t i = 0; i < years.size(); ++i)
        if (std::to_string(years[i]) == yearkind) return static_cast<int>(i);
    // When nothing matches, the last entry is chosen. For example, "2030" against 2008..2024 gives
    // index 16.
    return static_cast<int>(years.size()) - 1;
}

std::vector<int> yearWindowYears(int current)
{
    std::vector<int> years;
    for (int y = kFirstListYear; y <= current; ++y) years.push_back(y);
    return years;
}

std::string yearItemText(int year) { return std::to_string(year) + txt::fromUtf8("년도"); }

int yearWindowSelection(const std::vector<int>& years, std::optional<int> yearkind, int processYear)
{
    const auto indexOf = [&](int year) {
        for (std::size_t i = 0; i < years.size(); ++i)
            if (years[i] == year) return static_cast<int>(i);
        return -1;
    };
    if (yearkind) {
        // A stored yearkind that is not listed falls through to processYear.
        if (int i = indexOf(*yearkind); i >= 0) return i;
    }
    if (int i = indexOf(processYear); i >= 0) return i;
    // Neither year is listed: the window's first choice, item 1, stays.
    return std::min(1, static_cast<int>(years.size()) - 1);
}

void resetEngineInstallOffer() { g_engineInstallOffered = false; }
bool engineInstallOffered() { return g_engineInstallOffered; }

bool CheckDatabaseEngine()
{
    std::string message;
    bool failed = false;
    {
        dbf::Table table;
        try {
            // The block limits the table to this check, so it is gone before any message is shown.
            table.open(data::yearContext().iniDir(), "school.dbf", dbf::Table::Mode::ReadOnly);
        } catch (const std::exception& e) {
            table.close();
            message = e.what();
            failed = true;
        }
    }
    // Success, an error mentioning "table/index", or an earlier offer in this run all let the
    // login continue.
    if (!failed || message.find("table/index") != std::string::npos || g_engineInstallOffered) return true;
    // The flag is set before the installer is looked for, so a missing installer also uses up the
    // offer.
    g_engineInstallOffered = true;
    const std::string installer = data::yearContext().appDir() + "BDE/BDE.exe";
    // Without the installer the login goes on despite the error.
    if (!fileops::exists(installer) || fileops::isDirectory(installer)) return true;
    auto& sys = os::platform();
    sys.showMessage(txt::fromUtf8("로미아 실행 필수 엔진(BDE)이 설치 되지 않아 자동 설치를 진행 합니다.\n오류내용:")
                    + errorTextCp949(message));
    // Pending events are handled before the installer is started.
    QCoreApplication::processEvents();
    if (!sys.startProgram(installer, {}, data::yearContext().appDir())) sys.showMessage(txt::fromUtf8("설정실패"));
    // False is returned even when the installer failed to start, so the login stops.
    return false;
}

const std::vector<std::string>& bdeSettingsKeys()
{
    static const std::vector<std::string> keys = {
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT",
        "HKEY_CURRENT_USER\\SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Borland\\Database Engine\\Settings\\System\\INIT",
        "HKEY_CURRENT_USER\\SOFTWARE\\Wow6432Node\\Borland\\Database Engine\\Settings\\System\\INIT",
    };
    return keys;
}

void FixBdeSharedMemorySettings()
{
    auto& sys = os::platform();
    for (const std::string& key : bdeSettingsKeys()) {
        // Only the first existing key is handled, then the function returns, whether or not it
        // wrote anything.
        if (!sys.registryKeyExists(key)) continue;
        const std::string location = sys.registryRead(key, kSharedMemLocation).value_or("");
        const std::string size = sys.registryRead(key, kSharedMemSize).value_or("");
        // Missing values read as "" and so are rewritten too.
        if (location != kSharedMemValue || size != kSharedMemValue) {
            sys.registryWrite(key, kSharedMemLocation, kSharedMemValue);
            sys.registryWrite(key, kSharedMemSize, kSharedMemValue);
        }
        return;
    }
}

bool KillProcessByName(const std::string& exeName)
{
    if (exeName.empty()) return false;
    return os::platform().killProcessByName(exeName);
}

LoginOutcome confirmLogin(int year, const std::string& typed)
{
    LoginOutcome out;
    // The engine check comes before the password, so a stopped engine never reaches it.
    if (!CheckDatabaseEngine()) {
        out.result = LoginResult::EngineStopped;
        return out;
    }
    ini::KvWin settings = ini::KvWin::inFolder(data::yearContext().iniDir());
    if (!settings.checkPassword(typed)) {
        out.result = LoginResult::WrongPassword;
        return out;
    }
    // Only a user who may log in gets the engine settings repaired.
    FixBdeSharedMemorySettings();
    // The user values are read before the year is written.
    const bool hasPassword = settings.hasPassword();
    const std::string userName = settings.userName();
    const std::string userExplain = settings.userExplain();
    const std::string winTitle = settings.winTitle();

    // The year goes to the context first, then to the ini, then its folder is prepared with
    // carry-over (true), and only then does the current folder change.
    data::yearContext().setYear(year);
    settings.setYear(year);
    data::PrepareYearDataFolder(year, true);
    if (::chdir(data::yearContext().appDir().c_str()) != 0) { /* relative names then fail as they would */ }

    if (hasPassword) {
        out.result = LoginResult::LoggedInAsUser;
        // For example, winTitle "W", userName "U" and userExplain "E" give "W - [U / E]".
        out.title = winTitle + " - [" + userName + " / " + userExplain + "]";
        out.userName = userName;
    } else {
        out.result = LoginResult::LoggedIn;
    }
    return out;
}

RemoteSupport remoteSupportSettings() { return readRemote("RemoteClient", "RemoteProcess", "RemoteDownload"); }

RemoteSupport messengerSupportSettings()
{
    return readRemote("MessengerClient", "MessengerProcess", "MessengerDownload");
}

void requestRemoteSupport(const RemoteSupport& support)
{
    // The running copy is ended even when the client file is missing; an empty process name ends
    // nothing.
    KillProcessByName(support.process);
    auto& sys = os::platform();
    if (const std::string path = clientPath(support.client); !path.empty()) {
        sys.startProgram(path, {}, data::yearContext().appDir());
        return;
    }
    // An empty client path falls back to the download address, and an empty address does nothing.
    if (!support.download.empty()) sys.openUrl(support.download);
}

void changeProcessYear(int year)
{
    data::yearContext().setYear(year);
    ini::KvWin::inFolder(data::yearContext().iniDir()).setYear(year);
    // Unlike the login, the folder is prepared without carry-over (false).
    data::PrepareYearDataFolder(year, false);
    loadProcessingYear();
}

}  // namespace shell
