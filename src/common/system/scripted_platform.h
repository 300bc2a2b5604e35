// The test double of the platform: records what the program asked for and
// answers what the test scripted. Install it with os::ScopedPlatform.
//
//   os::ScriptedPlatform sys;
//   os::ScopedPlatform use(sys);
//   sys.pushAnswer(os::IDNO);
//   ... run the handler ...
//   ASSERT_EQ(sys.boxes.size(), 1u);
//   EXPECT_EQ(sys.boxes[0].text, txt::fromUtf8("모든작업을 종료하시겠습니까?"));
//   EXPECT_EQ(sys.unscriptedAnswers, 0);
//
// Message boxes with a choice (any flags but OK only) take the next scripted
// answer; with none left they get their first button (OK or Yes) and count
// in unscriptedAnswers. OK-only boxes and plain messages answer IDOK and take
// nothing from the queue.
#pragma once

#include "common/system/platform.h"

#include <deque>
#include <functional>
#include <map>
#include <set>

namespace os {

class ScriptedPlatform : public Platform {
public:
    struct Box {
        std::string text;      // CP949
        std::string caption;   // CP949; the application title for plain messages
        int flags = 0;
        bool plain = false;    // true for showMessage
        int answer = 0;
    };
    struct ProgramStart {
        std::string path;
        std::vector<std::string> args;
        std::string workingDir;
        bool started = false;
    };

    ScriptedPlatform();

    // ---- Messages ----
    void pushAnswer(int id) { answers.push_back(id); }
    std::deque<int> answers;
    std::vector<Box> boxes;
    int unscriptedAnswers = 0;
    int beeps = 0;
    // Called for every box before it is answered (e.g. to look at the state
    // the program is in while the message shows).
    std::function<void(const Box&)> onBox;
    // The texts of the boxes, in order (handy for EXPECT_THAT).
    std::vector<std::string> texts() const;

    // ---- Programs and pages ----
    std::vector<ProgramStart> programs;
    bool programsStart = true;   // false: every start fails
    std::vector<std::string> urls;
    bool urlsOpen = true;

    // ---- Single instance ----
    bool singleInstanceFree = true;
    std::vector<std::string> lockNames;
    bool folderLockFree = true;
    std::vector<std::pair<std::string, std::string>> folderLocks;   // (folder, name) per call

    // ---- Registry: key path -> (value name -> value); a key exists when present.
    // Lookups ignore ASCII case, as the real one does.
    std::map<std::string, std::map<std::string, std::string>> registry;
    void addRegistryKey(const std::string& key) { registry[key]; }

    // ---- Input mode: (widget objectName, mode) per call ----
    std::vector<std::pair<std::string, int>> inputModes;

    // ---- Other programs' windows and processes ----
    std::set<std::string> windows;          // titles of existing windows (CP949)
    std::vector<std::string> quitsPosted;   // titles the quit was posted to
    std::vector<std::string> processes;     // running executable names
    std::vector<std::string> killed;        // names of the processes ended

    // ---- Network and clock ----
    bool internet = false;
    std::chrono::system_clock::time_point clock;   // now(); 2024-03-15 09:30:00 local at start
    void setClock(int year, int month, int day, int hour = 9, int minute = 30, int second = 0);

    // ---- Exit: exitProcess() records the code and throws ExitRequested ----
    std::optional<int> exitCode;

    int messageBox(const std::string& text, const std::string& caption, int flags) override;
    void showMessage(const std::string& text) override;
    void beep() override { ++beeps; }
    bool startProgram(const std::string& absolutePath, const std::vector<std::string>& args,
                      const std::string& workingDir) override;
    bool openUrl(const std::string& url) override;
    bool acquireSingleInstance(const std::string& name) override;
    bool acquireFolderLock(const std::string& folder, const std::string& name) override;
    bool registryKeyExists(const std::string& key) override;
    std::optional<std::string> registryRead(const std::string& key, const std::string& name) override;
    bool registryWrite(const std::string& key, const std::string& name, const std::string& value) override;
    void setHangulInputMode(QWidget* widget, int mode) override;
    bool windowExists(const std::string& title) override { return windows.count(title) > 0; }
    bool postQuitToWindow(const std::string& title) override;
    bool killProcessByName(const std::string& exeName) override;
    bool internetConnected() override { return internet; }
    std::chrono::system_clock::time_point now() override { return clock; }
    [[noreturn]] void exitProcess(int code) override;

private:
    std::map<std::string, std::string>* findKey(const std::string& key);
};

}  // namespace os
