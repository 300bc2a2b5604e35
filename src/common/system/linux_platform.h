// The platform of the running program on Linux.
//
//   message boxes   QMessageBox with Korean buttons, modal over the active window
//                   (without a QApplication: the text goes to stderr, the
//                   default button is the answer)
//   programs        QProcess::startDetached, no shell; URLs QDesktopServices
//   single instance flock() on probe::lockFilePath(name), kept open
//   registry        RegistryFile::defaultPath()
//   input mode      Qt input-method hints, and the widget property "hangulInputMode"
//   windows         X11 (xcb) when the program runs on an X display; elsewhere
//                   (offscreen, Wayland) no window is ever found
//   processes       /proc, same user only, SIGTERM
//   internet        a running non-loopback interface with a default route
//   exitProcess     flushes the standard streams and ends at once (no
//                   destructors run, as when the system ends a process)
#pragma once

#include "common/system/platform.h"

class QMessageBox;

namespace os {

// Sizes a message box's text area to its text: every line (the text's own
// line breaks, and long lines wrapped at a width that suits the screen) is
// shown whole in the box's font.
void sizeMessageBoxToText(QMessageBox& box);

class LinuxPlatform : public Platform {
public:
    LinuxPlatform() = default;
    ~LinuxPlatform() override;

    int messageBox(const std::string& text, const std::string& caption, int flags) override;
    void showMessage(const std::string& text) override;
    void beep() override;
    bool startProgram(const std::string& absolutePath, const std::vector<std::string>& args,
                      const std::string& workingDir) override;
    bool openUrl(const std::string& url) override;
    bool acquireSingleInstance(const std::string& name) override;
    bool acquireFolderLock(const std::string& folder, const std::string& name) override;
    bool registryKeyExists(const std::string& key) override;
    std::optional<std::string> registryRead(const std::string& key, const std::string& name) override;
    bool registryWrite(const std::string& key, const std::string& name, const std::string& value) override;
    void setHangulInputMode(QWidget* widget, int mode) override;
    bool windowExists(const std::string& title) override;
    bool postQuitToWindow(const std::string& title) override;
    bool killProcessByName(const std::string& exeName) override;
    bool internetConnected() override;
    std::chrono::system_clock::time_point now() override;
    [[noreturn]] void exitProcess(int code) override;

private:
    std::vector<int> lockFds_;   // open for the life of the process
};

}  // namespace os
