// Code page 949 text: the form every text of this program is held and stored in.
//
// Text lives in std::string as CP949 bytes; lengths and widths are byte counts.
// Conversion to and from Unicode (UTF-8 here, QString in common/qt_text.h)
// happens only at the widget edge.
//
// A character is one byte, or two bytes when a lead byte 0x81..0xFE is
// followed by a trail byte 0x41..0x5A, 0x61..0x7A or 0x81..0xFE. A trail byte
// may be an ASCII letter, so byte-wise searching and case folding would go
// wrong: use find/contains/asciiUpper/equalsIgnoreCase from here.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace txt {

// Raised when a text typed by the user has a character that code page 949
// cannot hold (or is not valid UTF-8). what() is a Korean message in UTF-8
// that names the character by its code point ("U+1F600") and never quotes it,
// so the message itself always converts to code page 949 for display.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The character (0: the text is not valid UTF-8) and where it was typed,
    // in UTF-8 ("3번째 줄 '이름' 칸"; empty: "입력한 글").
    EncodingError(char32_t codePoint, std::string_view placeUtf8);

    bool namesCharacter() const { return made_; }
    char32_t codePoint() const { return codePoint_; }
    // The same error told for a place; an error not made from a character
    // stays as it is.
    EncodingError at(std::string_view placeUtf8) const;

private:
    char32_t codePoint_ = 0;
    bool made_ = false;
};

// UTF-8 -> CP949. Throws EncodingError (naming the character) when a
// character has no CP949 form.
std::string fromUtf8(std::string_view utf8);
// A message (UTF-8, as errors carry it) as the CP949 a message box takes; it
// never fails: a character CP949 cannot hold is written as its code point
// ("U+1F600"), and a text that is not valid UTF-8 is taken as CP949 already.
std::string messageFromUtf8(std::string_view utf8);
// CP949 -> UTF-8. Stored bytes are never changed silently: a byte sequence
// that is not valid CP949 is shown as U+FFFD per bad byte, and the caller keeps
// the original bytes (U+FFFD itself has no CP949 form, so such a text cannot
// be written back unnoticed).
std::string toUtf8(std::string_view cp949);

// A file or folder name (bytes as the file system holds them) as UTF-8 text
// fit for a message: a name in UTF-8 is kept, a name in CP949 is converted,
// and whatever a message could not show (a character CP949 cannot hold, a
// control character, a byte that is no character at all) is named by its code
// point ("U+1F600") or byte value ("0xFF") instead of being quoted.
std::string nameForMessage(std::string_view name);

// True for a byte that can start a double-byte character (0x81..0xFE).
bool isLeadByte(unsigned char c);
// True for a byte that can end a double-byte character.
bool isTrailByte(unsigned char c);
// Byte size (1 or 2) of the character starting at s[i] (i < s.size()).
std::size_t charSize(std::string_view s, std::size_t i);

// Byte length (same as size(); kept for the readability of call sites).
inline std::size_t byteLength(std::string_view s) { return s.size(); }

// How many of s's first bytes fit in maxBytes without splitting a
// double-byte character (all of them when s fits).
std::size_t fittingBytes(std::string_view s, std::size_t maxBytes);
// Cuts s to at most maxBytes bytes without splitting a double-byte character.
std::string cutBytes(std::string_view s, std::size_t maxBytes);

// Character-aligned search: a match must start and end on character
// boundaries of the haystack (never in the middle of a double-byte
// character). Returns std::string_view::npos when not found.
std::size_t find(std::string_view haystack, std::string_view needle, std::size_t from = 0);
bool contains(std::string_view haystack, std::string_view needle);

// Trimming of blanks, NUL bytes and other control bytes (every byte up to
// 0x20, as the old Trim did; no trail byte lies in that range).
std::string trimRight(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trim(std::string_view s);
// The same, as views into s (no copy). Inline: every field and cell read
// goes through them.
inline std::string_view trimmedRightView(std::string_view s)
{
    std::size_t end = s.size();
    while (end > 0 && static_cast<unsigned char>(s[end - 1]) <= 0x20) --end;
    return s.substr(0, end);
}
inline std::string_view trimmedView(std::string_view s)
{
    s = trimmedRightView(s);
    std::size_t start = 0;
    while (start < s.size() && static_cast<unsigned char>(s[start]) <= 0x20) ++start;
    return s.substr(start);
}

// Upper-casing of the ASCII letters only (CP949 double-byte characters are
// left as they are, their trail bytes included).
std::string asciiUpper(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);   // ASCII letters only

}  // namespace txt
