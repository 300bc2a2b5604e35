// The file-open dialog seam: the program asks for a file to open through
// os::fileDialog(); the running program shows Qt's dialog, a test installs a
// ScriptedFileDialog and chooses the file before the code asks.
//
//   os::ScriptedFileDialog files;
//   os::ScopedFileDialog use(files);
//   files.setNextFileName(dir + "exam.xls");
//   ... the handler asks and gets that name ...
//   EXPECT_EQ(files.requests[0].title, txt::fromUtf8("..."));
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace os {

struct OpenFileRequest {
    std::string title;        // CP949
    std::string filter;       // Qt filter text, e.g. "Excel (*.xls)"; empty: all files
    std::string defaultExt;   // without the dot, added when the name typed has none
    std::string folder;       // starting folder (file system bytes); empty: the current folder
    std::string fileName;     // what the name field starts with (e.g. "*.xls"); empty: nothing
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // The chosen file's path (file system bytes), or nullopt when cancelled.
    // The current folder is left as it was.
    virtual std::optional<std::string> getOpenFileName(const OpenFileRequest& request) = 0;
};

// The dialog in use: Qt's unless a test installed another.
FileDialog& fileDialog();
void setFileDialog(FileDialog* d);   // nullptr: back to Qt's

class ScopedFileDialog {
public:
    explicit ScopedFileDialog(FileDialog& d);
    ~ScopedFileDialog();
    ScopedFileDialog(const ScopedFileDialog&) = delete;
    ScopedFileDialog& operator=(const ScopedFileDialog&) = delete;

private:
    FileDialog* previous_;
};

// The test double: answers the scripted names in order (nullopt: the user
// cancelled); with none left it cancels and counts unscriptedAnswers.
class ScriptedFileDialog : public FileDialog {
public:
    void setNextFileName(std::string path) { answers.emplace_back(std::move(path)); }
    void setNextCancel() { answers.emplace_back(std::nullopt); }
    std::optional<std::string> getOpenFileName(const OpenFileRequest& request) override;

    std::deque<std::optional<std::string>> answers;
    std::vector<OpenFileRequest> requests;
    int unscriptedAnswers = 0;
};

}  // namespace os
