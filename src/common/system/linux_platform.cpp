/*
 * Implements the Platform seam on Linux with Qt, POSIX calls, the probes of linux_probes, the X11
 * helpers and RegistryFile. Message boxes turn Win32-style flags into a QMessageBox with Korean
 * button labels from kButtons and map the clicked button back to an answer id; without a
 * QApplication the text goes to stderr instead. Both lock methods take a non-blocking exclusive
 * flock and keep the descriptor in lockFds_, which only the destructor closes, so a lock lasts as
 * long as the single systemPlatform() object or the process. Window lookups run only when
 * x11Display() names an X display.
 */
#include "common/system/linux_platform.h"

#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "common/system/linux_probes.h"
#include "common/system/registry_file.h"
#include "common/system/x11_windows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>

namespace os {

namespace {

// Ties an answer id to the Qt standard button that shows it and the UTF-8 label put on that
// button.
struct ButtonText {
    int id;
    QMessageBox::StandardButton button;
    const char* label;
};

// Searched both ways: id to button in buttonText, clicked button back to id in messageBox; each id
// and each button appears once.
const ButtonText kButtons[] = {
    {IDOK, QMessageBox::Ok, "확인"},          {IDCANCEL, QMessageBox::Cancel, "취소"},
    {IDYES, QMessageBox::Yes, "예"},          {IDNO, QMessageBox::No, "아니오"},
    {IDABORT, QMessageBox::Abort, "중단"},    {IDRETRY, QMessageBox::Retry, "다시 시도"},
    {IDIGNORE, QMessageBox::Ignore, "무시"},
};

const ButtonText& buttonText(int id)
{
    for (const auto& b : kButtons)
        if (b.id == id) return b;
    // An unknown id falls back to the OK entry; every id buttonsOf returns is in the table.
    return kButtons[0];
}

QMessageBox::Icon iconOf(int flags)
{
    // Only the icon bits count; no icon bits, or an unknown combination, shows no icon.
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString nativePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The X display to look at, or "" when the program does not run on X.
std::string x11Display()
{
    // With a GUI application the Qt platform plugin decides, so offscreen or Wayland means no X
    // display even when DISPLAY is set; without one, DISPLAY alone decides.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

}  // namespace

void sizeMessageBoxToText(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return;
    // Polishing first applies the style, so the font measured below is the one the label draws
    // with.
    box.ensurePolished();
    label->ensurePolished();
    int maxWidth = 480;
    // The wrap width is 480 pixels or half the screen's available width, whichever is wider: a
    // 1920-pixel screen wraps at 960.
    if (const QScreen* screen = box.screen()) maxWidth = std::max(maxWidth, screen->availableGeometry().width() / 2);
    const QFontMetrics fm(label->font());
    // Measured line by line, with the font's full line height (ascent,
    // descent and leading), so the last line keeps its descenders.
    int width = 0;
    int lines = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
        // A very tall rectangle lets the height count every wrapped row; an empty line is measured
        // as a space so it still takes a row.
        const QRect r = fm.boundingRect(QRect(0, 0, maxWidth, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft,
                                        line.isEmpty() ? QStringLiteral(" ") : line);
        width = std::max(width, r.width());
        // Rows are the height over the line spacing, rounded to nearest, at least one: height 47
        // with spacing 16 gives (47 + 8) / 16 = 3 rows.
        lines += std::max(1, (r.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
    }
    label->setWordWrap(true);
    label->setMinimumSize(width + 4, lines * fm.lineSpacing() + fm.descent() + 4);
}

LinuxPlatform::~LinuxPlatform()
{
    // Closing a descriptor releases its flock.
    for (int fd : lockFds_) ::close(fd);
}

int LinuxPlatform::messageBox(const std::string& text, const std::string& caption, int flags)
{
    const std::vector<int> ids = buttonsOf(flags);
    // Without a widget application no box is shown; the first button, which is the default, is the
    // answer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::cerr << txt::toUtf8(caption) << ": " << txt::toUtf8(text) << std::endl;
        return ids.front();
    }
    QMessageBox box(iconOf(flags), txt::toQString(caption), txt::toQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (int id : ids) box.addButton(buttonText(id).button)->setText(QString::fromUtf8(buttonText(id).label));
    box.setDefaultButton(buttonText(ids.front()).button);
    sizeMessageBoxToText(box);
    // Escape answers Cancel when it is shown; a one-button box lets Escape answer OK; otherwise no
    // escape button is set.
    const bool hasCancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
    if (hasCancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (ids.size() == 1) box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& b : kButtons)
        if (b.button == clicked) return b.id;
    // When no table button was clicked, the answer is Cancel if shown, else the last button: IDNO
    // for Yes/No.
    return hasCancel ? IDCANCEL : ids.back();
}

void LinuxPlatform::showMessage(const std::string& text) { messageBox(text, applicationTitle(), MB_OK); }

void LinuxPlatform::beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

bool LinuxPlatform::startProgram(const std::string& absolutePath, const std::vector<std::string>& args,
                                 const std::string& workingDir)
{
    // Only absolute paths are started; an empty path or one not starting with '/' returns false.
    if (absolutePath.empty() || absolutePath.front() != '/') return false;
    QStringList arguments;
    for (const auto& a : args) arguments << txt::toQString(a);
    // Arguments are CP949 texts, while the path and folder go through the file-name decoding of
    // nativePath.
    return QProcess::startDetached(nativePath(absolutePath), arguments, nativePath(workingDir));
}

bool LinuxPlatform::openUrl(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(txt::toQString(url)));
}

bool LinuxPlatform::acquireSingleInstance(const std::string& name)
{
    const std::string path = probe::lockFilePath(name);
    // Close-on-exec keeps started programs from inheriting the descriptor and with it the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;   // no place for a lock: do not keep the program from starting
    // Non-blocking: when another process holds the lock this fails at once and the file is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFds_.push_back(fd);
    return true;
}

bool LinuxPlatform::acquireFolderLock(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path += "/." + name + ".lock";
    // Readable by all, so that another user's instance can take the same lock.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return true;   // no place for a lock: do not keep the program from starting
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFds_.push_back(fd);
    return true;
}

bool LinuxPlatform::registryKeyExists(const std::string& key)
{
    // Each registry call builds its own RegistryFile on the default path; this object keeps no
    // registry state.
    return RegistryFile(RegistryFile::defaultPath()).keyExists(key);
}

std::optional<std::string> LinuxPlatform::registryRead(const std::string& key, const std::string& name)
{
    return RegistryFile(RegistryFile::defaultPath()).read(key, name);
}

bool LinuxPlatform::registryWrite(const std::string& key, const std::string& name, const std::string& value)
{
    return RegistryFile(RegistryFile::defaultPath()).write(key, name, value);
}

void LinuxPlatform::setHangulInputMode(QWidget* widget, int mode)
{
    if (!widget || (mode != 1 && mode != 2)) return;
    // The Latin hints are cleared first, so mode 1 leaves them off and mode 2 sets both; the
    // widget's other hints stay.
    Qt::InputMethodHints hints = widget->inputMethodHints() & ~(Qt::ImhPreferLatin | Qt::ImhLatinOnly);
    if (mode == 2) hints |= Qt::ImhPreferLatin | Qt::ImhLatinOnly;
    widget->setInputMethodHints(hints);   // tells the input method when the widget has the focus
    widget->setProperty("hangulInputMode", mode);
}

bool LinuxPlatform::windowExists(const std::string& title)
{
    const std::string display = x11Display();
    // Titles are CP949 and go to the X lookup as UTF-8.
    return !display.empty() && x11::windowExists(display, txt::toUtf8(title));
}

bool LinuxPlatform::postQuitToWindow(const std::string& title)
{
    const std::string display = x11Display();
    return !display.empty() && x11::postClose(display, txt::toUtf8(title));
}

bool LinuxPlatform::killProcessByName(const std::string& exeName)
{
    // Only processes of the effective user count, this one skipped; listProcesses sorts by pid, so
    // the lowest matching pid is chosen.
    const auto pid = probe::pickProcess(probe::listProcesses(), exeName, ::geteuid(), ::getpid());
    // True means SIGTERM was sent to one process, not that it has ended.
    return pid && ::kill(*pid, SIGTERM) == 0;
}

bool LinuxPlatform::internetConnected()
{
    // An unreadable route file gives an empty text, no interfaces and so false.
    std::ifstream in("/proc/net/route", std::ios::binary);
    const std::string routes(std::istreambuf_iterator<char>(in), {});
    for (const auto& iface : probe::defaultRouteInterfaces(routes))
        if (probe::interfaceRunning(iface)) return true;
    return false;
}

std::chrono::system_clock::time_point LinuxPlatform::now() { return std::chrono::system_clock::now(); }

void LinuxPlatform::exitProcess(int code)
{
    // _Exit skips destructors, atexit handlers and stdio flushing, so pending output is flushed
    // first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

Platform& systemPlatform()
{
    // One object, created on first use and destroyed at normal exit, which closes the lock
    // descriptors.
    static LinuxPlatform real;
    return real;
}

}  // namespace os
