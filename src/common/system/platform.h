// The seam to the operating system: everything the system does for the
// program (message boxes, starting programs, the single-instance lock, the
// registry, the input method, other programs' windows and processes, the
// network state, the clock, ending the process) goes through os::platform().
//
// The running program uses LinuxPlatform (linux_platform.h); tests install a
// ScriptedPlatform (scripted_platform.h) with ScopedPlatform.
//
// Texts (message texts, captions, window titles, registry values, program
// arguments) are CP949 bytes like every text of the program. File system paths
// (program paths, working folders) are the file system's own bytes, as
// appDir holds them.
#pragma once

#include "data/notice.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace os {

// Message box flags: the values the data floor's notices carry.
using data::MB_OK;
using data::MB_OKCANCEL;
using data::MB_ABORTRETRYIGNORE;
using data::MB_YESNOCANCEL;
using data::MB_YESNO;
using data::MB_RETRYCANCEL;
using data::MB_ICONSTOP;
using data::MB_ICONQUESTION;
using data::MB_ICONEXCLAMATION;
using data::MB_ICONINFORMATION;
using data::MB_BUTTONMASK;
using data::MB_ICONMASK;

// Message box answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The buttons a flag value shows, left to right, as answer ids. The first
// one is the default button.
std::vector<int> buttonsOf(int flags);

// Thrown by the test double's exitProcess() in place of ending the process.
// Deliberately not a std::exception, so handlers and the guard let it pass.
struct ExitRequested {
    int code = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Modal message box; returns the answer id (IDOK, IDYES, ...).
    virtual int messageBox(const std::string& text, const std::string& caption, int flags) = 0;
    // The plain message: OK only, no icon, the application title as caption.
    virtual void showMessage(const std::string& text) = 0;
    virtual void beep() = 0;

    // Starts a program detached (not waited for), without a shell. A relative
    // path is refused. An empty workingDir keeps the current folder.
    // Returns false when the program could not be started.
    virtual bool startProgram(const std::string& absolutePath, const std::vector<std::string>& args,
                              const std::string& workingDir) = 0;
    // Opens an address with the desktop's default handler.
    virtual bool openUrl(const std::string& url) = 0;

    // True when no other process of this user holds the lock of this name.
    // The lock is kept until the process ends (also when it crashes).
    virtual bool acquireSingleInstance(const std::string& name) = 0;
    // True when no other process, of any user, holds the lock of this name
    // in the folder (a file ".<name>.lock" there): one instance per program
    // folder, whatever runtime folder each was started with. Kept until the
    // process ends (also when it crashes). A folder where no lock can be
    // made does not keep the program from starting.
    virtual bool acquireFolderLock(const std::string& folder, const std::string& name) = 0;

    // Registry-like settings, keys given as whole paths
    // ("HKEY_LOCAL_MACHINE\\SOFTWARE\\..."); key and value names are matched
    // without regard to ASCII case. Keys are never created: a read of a
    // missing key or value gives nullopt, a write into a missing key fails.
    virtual bool registryKeyExists(const std::string& key) = 0;
    virtual std::optional<std::string> registryRead(const std::string& key, const std::string& name) = 0;
    virtual bool registryWrite(const std::string& key, const std::string& name, const std::string& value) = 0;

    // Input mode of an edit: 1 Hangul, 2 alphanumeric, any other value leaves
    // it unchanged.
    virtual void setHangulInputMode(QWidget* widget, int mode) = 0;

    // Top-level windows of other programs, found by their exact title.
    virtual bool windowExists(const std::string& title) = 0;
    // Asks the first window with this title to close; false when none exists.
    virtual bool postQuitToWindow(const std::string& title) = 0;

    // Terminates the first process of this user (never this process) whose
    // executable name is exactly exeName; stops there. True when one was ended.
    virtual bool killProcessByName(const std::string& exeName) = 0;

    // True when the computer has a working network connection (no traffic).
    virtual bool internetConnected() = 0;

    virtual std::chrono::system_clock::time_point now() = 0;

    // Ends the process at once with this exit code.
    [[noreturn]] virtual void exitProcess(int code) = 0;
};

// The platform in use: the Linux implementation unless a test installed another.
Platform& platform();
// The platform of the machine the program runs on (one object for the life
// of the process), kept with its implementation.
Platform& systemPlatform();
// Installs a platform (nullptr: back to the Linux implementation). Not owned.
void setPlatform(Platform* p);

// Installs a platform for the lifetime of the object, then puts back the previous one.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& p);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* previous_;
};

// The application title (CP949): the caption of plain messages and of the
// error display. "vurivozazazu" until set.
void setApplicationTitle(std::string cp949);
const std::string& applicationTitle();

}  // namespace os
