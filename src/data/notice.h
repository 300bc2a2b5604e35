// A message the program gives the user, as data: what the logic beneath the
// windows decides to say, which a window shows through the message-box seam
// exactly as it stands.
//
// The message-box flags live here, on the lowest floor that speaks of
// messages; the seam (os::MB_*) takes these very values.
#pragma once

#include <string>
#include <utility>

namespace data {

// Message box flags: buttons (low four bits) ...
inline constexpr int MB_OK = 0;
inline constexpr int MB_OKCANCEL = 1;
inline constexpr int MB_ABORTRETRYIGNORE = 2;
inline constexpr int MB_YESNOCANCEL = 3;
inline constexpr int MB_YESNO = 4;
inline constexpr int MB_RETRYCANCEL = 5;
// ... and icon (next four bits).
inline constexpr int MB_ICONSTOP = 16;
inline constexpr int MB_ICONQUESTION = 32;
inline constexpr int MB_ICONEXCLAMATION = 48;
inline constexpr int MB_ICONINFORMATION = 64;
inline constexpr int MB_BUTTONMASK = 0x0F;
inline constexpr int MB_ICONMASK = 0xF0;

// One message as a window shows it: a message box of text, caption and
// flags, or a plain message (OK only, no icon, the program's title as
// caption: the seam's showMessage), optionally after a beep.
struct Notice {
    std::string text;      // CP949
    std::string caption;   // CP949; unused for a plain message
    int flags = MB_OK;     // unused for a plain message
    bool plain = false;
    bool beep = false;   // a beep comes first

    bool empty() const { return text.empty(); }
    bool operator==(const Notice&) const = default;
};

inline Notice plainNotice(std::string text) { return {std::move(text), {}, MB_OK, true, false}; }
inline Notice boxNotice(std::string text, std::string caption, int flags)
{
    return {std::move(text), std::move(caption), flags, false, false};
}

}   // namespace data
