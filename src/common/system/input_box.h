// The input box seam: a caption, a prompt and an edit with a default text.
// The running program shows a Qt input dialog; a test installs a
// ScriptedInputBox and scripts the answer.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace os {

class InputBox {
public:
    virtual ~InputBox() = default;
    // The text the user confirmed, or nullopt when cancelled. CP949 in and out.
    virtual std::optional<std::string> ask(const std::string& caption, const std::string& prompt,
                                           const std::string& defaultText) = 0;
};

InputBox& inputBox();
void setInputBox(InputBox* box);   // nullptr: back to Qt's

class ScopedInputBox {
public:
    explicit ScopedInputBox(InputBox& box);
    ~ScopedInputBox();
    ScopedInputBox(const ScopedInputBox&) = delete;
    ScopedInputBox& operator=(const ScopedInputBox&) = delete;

private:
    InputBox* previous_;
};

// The old InputBox: the confirmed text, or the default text when cancelled.
std::string inputBoxText(const std::string& caption, const std::string& prompt, const std::string& defaultText);

// The test double: answers in order (nullopt: cancel); with none left it
// cancels and counts unscriptedAnswers. Every question is recorded.
class ScriptedInputBox : public InputBox {
public:
    struct Question {
        std::string caption, prompt, defaultText;   // CP949
    };
    void pushAnswer(std::string cp949) { answers.emplace_back(std::move(cp949)); }
    void pushCancel() { answers.emplace_back(std::nullopt); }
    std::optional<std::string> ask(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultText) override;

    std::deque<std::optional<std::string>> answers;
    std::vector<Question> questions;
    int unscriptedAnswers = 0;
};

}  // namespace os
