// What the login dialog and the year window compute without widgets: the
// current year, the year lists and which entry starts selected, the database
// check before a login, the repair of the engine's shared-memory settings,
// the login itself (password first, then the year and its folder), the
// remote-support buttons and the change of the processing year during a run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

// The first year a year list offers.
inline constexpr int kFirstListYear = 2008;

// The calendar year of os::platform().now() in local time.
int currentYear();

// The years kFirstListYear .. current, ascending; {2019} when that range is
// empty (a clock set before 2008).
std::vector<int> loginYears(int current);

// Index of the entry whose decimal text equals yearkind; the last entry when
// none does (-1 for an empty list).
int loginYearSelection(const std::vector<int>& years, const std::string& yearkind);

// The year window's list: kFirstListYear .. current (empty when current is
// before kFirstListYear), shown as "2008년도" ... (yearItemText).
std::vector<int> yearWindowYears(int current);
std::string yearItemText(int year);   // CP949
// The entry of yearkind when the list has it, else that of processYear, else
// item 1 (the only item of a one-item list; -1 for an empty list).
int yearWindowSelection(const std::vector<int>& years, std::optional<int> yearkind, int processYear);

// Opens the ini folder's school.dbf to see that tables can be read. On an
// error whose message lacks "table/index", the first time in a run, when the
// program folder holds the engine installer BDE/BDE.exe: says so (plain
// message with the error), starts the installer and returns false (the login
// stops there). Every other case returns true.
bool CheckDatabaseEngine();
// The installer is offered once per run; tests start a fresh run with this.
void resetEngineInstallOffer();
bool engineInstallOffered();

// The four registry keys of the engine's settings, in the order they are tried.
const std::vector<std::string>& bdeSettingsKeys();
// In the first of bdeSettingsKeys() that exists: when SHAREDMEMLOCATION or
// SHAREDMEMSIZE is not "4096", both become "4096". No key: nothing.
void FixBdeSharedMemorySettings();

// Ends the first process of this user whose executable name is exeName
// (nothing for an empty name). True when one was ended.
bool KillProcessByName(const std::string& exeName);

enum class LoginResult {
    EngineStopped,      // the engine installer was started; the dialog stays
    WrongPassword,      // nothing was written, no folder prepared
    LoggedIn,           // no password stored
    LoggedInAsUser,     // a password stored and typed right
};

struct LoginOutcome {
    LoginResult result = LoginResult::WrongPassword;
    std::string title;      // LoggedInAsUser: wintitle + " - [" + username + " / " + userexplain + "]"
    std::string userName;   // LoggedInAsUser: [PWD] username
};

// 확인 of the login dialog: CheckDatabaseEngine, FixBdeSharedMemorySettings,
// the password check, and only after a good password: processYear = year,
// [year] yearkind written, the year folder prepared with carry-over, the
// program folder made the current folder. typed is CP949.
LoginOutcome confirmLogin(int year, const std::string& typed);

// The settings of the two remote-support buttons, from [Remote] of the ini
// folder's Site.ini; every value is empty unless the installation sets it.
struct RemoteSupport {
    std::string client;     // file name of the client inside the program folder
    std::string process;    // executable name of its running process
    std::string download;   // address to open when the client is not there
};
RemoteSupport remoteSupportSettings();     // RemoteClient, RemoteProcess, RemoteDownload
RemoteSupport messengerSupportSettings();  // MessengerClient, MessengerProcess, MessengerDownload

// Ends a running copy of the client, then starts the client from the program
// folder, or, when it is not there, opens the download address. An empty
// setting does its part of nothing. A client name that leaves the program
// folder (absolute, or with "..") is never started.
void requestRemoteSupport(const RemoteSupport& support);

// 설정 of the year window: processYear = year, [year] yearkind written, the
// year folder prepared without carry-over, then the program follows the new
// year with the same steps as the start-up after the login
// (loadProcessingYear of year_steps.h).
void changeProcessYear(int year);

}  // namespace shell
