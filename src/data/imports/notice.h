// A message an import gives the user, as data: the window shows it through
// the message-box seam exactly as it stands.
//
// Texts are CP949. The flag values are those of the message-box seam
// (os::MB_*): buttons in the low four bits, the icon in the next four.
#pragma once

#include <string>

namespace imports {

inline constexpr int kBoxOk = 0;               // OK, no icon
inline constexpr int kBoxStop = 16;            // OK with the stop icon
inline constexpr int kBoxYesNoQuestion = 36;   // Yes / No with the question icon
inline constexpr int kBoxYesNo = 4;            // Yes / No, no icon
inline constexpr int kBoxExclamation = 48;     // OK with the exclamation icon

struct Notice {
    // A plain message (OK only, no icon, the program's title as caption:
    // the seam's showMessage) or a message box of caption and flags.
    bool plain = false;
    std::string text;
    std::string caption;
    int flags = kBoxOk;

    bool empty() const { return text.empty(); }
    bool operator==(const Notice&) const = default;
};

inline Notice plainNotice(std::string text) { return {true, std::move(text), {}, kBoxOk}; }
inline Notice boxNotice(std::string text, std::string caption, int flags)
{
    return {false, std::move(text), std::move(caption), flags};
}

}  // namespace imports
