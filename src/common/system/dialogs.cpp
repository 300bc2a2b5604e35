// The file-open dialog and the input box: Qt's dialogs for the running
// program, the scripted doubles for the tests.
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "common/system/file_dialog.h"
#include "common/system/input_box.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace os {
namespace {

// Opens Qt's own file dialog modally over the active window.
class QtFileDialog : public FileDialog {
public:
    std::optional<std::string> getOpenFileName(const OpenFileRequest& r) override
    {
        // Each field uses its own encoding: the title goes through the CP949 conversion, the
        // folder and file name are file system bytes, and the filter and default extension are
        // UTF-8.
        QFileDialog dialog(QApplication::activeWindow(), txt::toQString(r.title),
                           r.folder.empty() ? QDir::currentPath() : QString::fromLocal8Bit(r.folder.c_str()),
                           QString::fromUtf8(r.filter.c_str()));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!r.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromUtf8(r.defaultExt.c_str()));
        if (!r.fileName.empty()) dialog.selectFile(QString::fromLocal8Bit(r.fileName.c_str()));
        // A filter's patterns may spell every case ("*.[xX][lL][sS]"): the
        // user reads its name.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        // A cancel and an accepted dialog with no selection both yield nullopt.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        // encodeName turns the path back into file system bytes, the same form in which folder and
        // fileName arrive.
        const QByteArray path = QFile::encodeName(dialog.selectedFiles().first());
        return std::string(path.constData(), static_cast<std::size_t>(path.size()));
    }
};

class QtInputBox : public InputBox {
public:
    std::optional<std::string> ask(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultText) override
    {
        bool ok = false;
        const QString answer = QInputDialog::getText(QApplication::activeWindow(), txt::toQString(caption),
                                                     txt::toQString(prompt), QLineEdit::Normal,
                                                     txt::toQString(defaultText), &ok);
        // A cancel yields nullopt even if the user had typed text.
        if (!ok) return std::nullopt;
        return txt::fromQString(answer);
    }
};

// The next scripted answer; with none left, a cancel counted as unscripted.
template <typename T>
std::optional<T> nextAnswer(std::deque<std::optional<T>>& answers, int& unscripted)
{
    if (answers.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    // Each answer is used once, front first; a scripted nullopt is a cancel that does not count as
    // unscripted.
    std::optional<T> a = std::move(answers.front());
    answers.pop_front();
    return a;
}

// The installed doubles, with nullptr meaning Qt's implementation. They are not owned here, so
// whoever installs one keeps it alive while it is installed.
FileDialog* g_fileDialog = nullptr;
InputBox* g_inputBox = nullptr;

}  // namespace

FileDialog& fileDialog()
{
    static QtFileDialog real;
    return g_fileDialog ? *g_fileDialog : real;
}

void setFileDialog(FileDialog* d) { g_fileDialog = d; }
// Saves whatever was installed and restores it on destruction, so nested scopes unwind correctly
// only when they end in the reverse order of their creation.
ScopedFileDialog::ScopedFileDialog(FileDialog& d) : previous_(g_fileDialog) { g_fileDialog = &d; }
ScopedFileDialog::~ScopedFileDialog() { g_fileDialog = previous_; }

std::optional<std::string> ScriptedFileDialog::getOpenFileName(const OpenFileRequest& request)
{
    // The request is recorded before answering, so unscripted calls also show up in requests.
    requests.push_back(request);
    return nextAnswer(answers, unscriptedAnswers);
}

InputBox& inputBox()
{
    static QtInputBox real;
    return g_inputBox ? *g_inputBox : real;
}

void setInputBox(InputBox* box) { g_inputBox = box; }
ScopedInputBox::ScopedInputBox(InputBox& box) : previous_(g_inputBox) { g_inputBox = &box; }
ScopedInputBox::~ScopedInputBox() { g_inputBox = previous_; }

std::string inputBoxText(const std::string& caption, const std::string& prompt, const std::string& defaultText)
{
    // A cancel collapses into the default text, so the caller cannot tell it apart from confirming
    // the default unchanged.
    return inputBox().ask(caption, prompt, defaultText).value_or(defaultText);
}

std::optional<std::string> ScriptedInputBox::ask(const std::string& caption, const std::string& prompt,
                                                 const std::string& defaultText)
{
    questions.push_back({caption, prompt, defaultText});
    return nextAnswer(answers, unscriptedAnswers);
}

}  // namespace os
