/*
 * Converts between UTF-8 and CP949 with iconv, keeping one converter per direction and thread, and
 * lets each caller decide what happens at a sequence iconv refuses: fromUtf8 throws,
 * messageFromUtf8 writes the code point, toUtf8 writes U+FFFD. The same UTF-8 decoding feeds the
 * error messages and the rendering of file names. The byte-level helpers step through text by
 * charSize, so searching, cutting and case folding never split a double-byte character.
 */
#include "base/text/cp949.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace txt {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    // iconv_open reports failure as (iconv_t)-1, not null; throwing here leaves no half-built
    // converter for the thread_local to keep.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; onError(offset) is called for a sequence iconv refuses at
    // that offset of in and returns the number of input bytes to skip (after
    // appending what it wants to out).
    template <class OnError>
    std::string run(std::string_view in, OnError onError)
    {
        // The descriptor is reused for every call on this thread, so its shift state is reset
        // before each new text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A first guess at the output size: CP949 to UTF-8 turns two bytes into at most three, and
        // UTF-8 to CP949 never grows; E2BIG below enlarges it when the guess is short.
        std::string out(in.size() * 2 + 8, '\0');
        std::size_t done = 0, pos = 0;
        while (pos < in.size()) {
            char* src = const_cast<char*>(in.data() + pos);
            std::size_t srcLeft = in.size() - pos;
            char* dst = out.data() + done;
            std::size_t dstLeft = out.size() - done;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // errno is taken at once, before the resizes below can change it.
            const int err = errno;
            pos = in.size() - srcLeft;
            done = out.size() - dstLeft;
            // A result other than -1 means iconv consumed all of the input.
            if (r != static_cast<std::size_t>(-1)) break;
            if (err == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // out is cut to the bytes written so far, so onError appends right after them.
            out.resize(done);
            pos += onError(pos, out);
            done = out.size();
            // Room is made again for the rest of the input, by the same rule as the first guess.
            out.resize(done + (in.size() - pos) * 2 + 8);
        }
        out.resize(done);
        return out;
    }

private:
    iconv_t cd_;
};

// Decodes one UTF-8 character at s[i]; returns its length (0 when invalid).
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4;
    // a continuation byte or 0xF8 and above gives 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    // The lead byte keeps its payload bits only: 0x7F >> 2 is 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and surrogates are all
    // refused.
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string codePointText(char32_t cp)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    return code;
}

std::string encodingMessage(char32_t cp, std::string_view place)
{
    const std::string where = place.empty() ? std::string("입력한 글") : std::string(place);
    // Code point 0 is the sign of invalid UTF-8 rather than of one character CP949 lacks.
    if (cp == 0) return where + "에 잘못된 문자 코드가 있어 저장할 수 없습니다.";
    return where + "에 저장할 수 없는 문자(" + codePointText(cp) + ")가 있습니다. 다른 문자로 바꾸어 입력하세요.";
}

bool isUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(s, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }
// True when [pos, pos + len) of s ends on a character boundary, walking
// from the boundary pos.
bool endsOnBoundary(std::string_view s, std::size_t pos, std::size_t len)
{
    // A double-byte character that straddles the end carries q past it: for bytes B0 41 with pos 0
    // and len 1, q reaches 2, not 1.
    std::size_t q = pos;
    while (q < pos + len) q += charSize(s, q);
    return q == pos + len;
}

}  // namespace

EncodingError::EncodingError(char32_t codePoint, std::string_view placeUtf8)
    : std::runtime_error(encodingMessage(codePoint, placeUtf8)), codePoint_(codePoint), made_(true)
{
}

EncodingError EncodingError::at(std::string_view placeUtf8) const
{
    // Only the code-point constructor sets made_, so an error built from a plain message keeps its
    // text.
    return made_ ? EncodingError(codePoint_, placeUtf8) : *this;
}

std::string fromUtf8(std::string_view utf8)
{
    thread_local Converter conv("CP949", "UTF-8");
    return conv.run(utf8, [&](std::size_t pos, std::string&) -> std::size_t {
        char32_t cp = 0;
        // When the bytes at pos decode, iconv refused a character CP949 lacks and the message
        // names it; otherwise the input is not UTF-8 and 0 is passed.
        if (decodeUtf8(utf8, pos, cp) == 0) cp = 0;
        throw EncodingError(cp, {});
    });
}

std::string messageFromUtf8(std::string_view utf8)
{
    // A text that fails the UTF-8 check is returned byte for byte, taken as CP949 already.
    if (!isUtf8(utf8)) return std::string(utf8);
    thread_local Converter conv("CP949", "UTF-8");
    return conv.run(utf8, [&](std::size_t pos, std::string& out) -> std::size_t {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, pos, cp);
        out += codePointText(cp);
        // isUtf8 passed, so len is never 0 here; the 1 only guards the loop against standing
        // still.
        return len > 0 ? len : 1;
    });
}

std::string toUtf8(std::string_view cp949)
{
    thread_local Converter conv("UTF-8", "CP949");
    return conv.run(cp949, [](std::size_t, std::string& out) -> std::size_t {
        // One U+FFFD per refused byte, then a single byte is skipped, so the conversion goes on
        // after it.
        out += "\xEF\xBF\xBD";
        return 1;
    });
}

namespace {

// True when the UTF-8 character can go into a message shown through CP949.
bool showable(std::string_view utf8Char, char32_t cp)
{
    // Control characters are never shown as they stand; ASCII always is, and anything else only
    // when fromUtf8 finds a CP949 form for it.
    if (cp < 0x20 || cp == 0x7F) return false;
    if (cp < 0x80) return true;
    try {
        (void)fromUtf8(utf8Char);
        return true;
    } catch (const EncodingError&) {
        return false;
    }
}

}  // namespace

std::string nameForMessage(std::string_view name)
{
    std::string out;
    // A name that is valid UTF-8, pure ASCII included, is read as UTF-8 even when it would also be
    // valid CP949.
    if (isUtf8(name)) {
        char32_t cp = 0;
        for (std::size_t i = 0; i < name.size();) {
            const std::size_t n = decodeUtf8(name, i, cp);
            out += showable(name.substr(i, n), cp) ? std::string(name.substr(i, n)) : codePointText(cp);
            i += n;
        }
        return out;
    }
    // CP949 bytes: whole characters are converted, anything else named.
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t n = i + 1 < name.size() && isLeadByte(c) && isTrailByte(static_cast<unsigned char>(name[i + 1])) ? 2 : 1;
        std::string piece;
        if (n == 2 || (c >= 0x20 && c < 0x7F)) {
            piece = toUtf8(name.substr(i, n));
            // A pair that toUtf8 could not convert falls back to its byte values, just as control
            // bytes and lone bytes do.
            if (piece.find("\xEF\xBF\xBD") != std::string::npos) piece.clear();
        }
        if (piece.empty()) {
            char code[8];
            for (std::size_t k = 0; k < n; ++k) {
                std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(name[i + k]));
                out += code;
            }
        } else {
            out += piece;
        }
        i += n;
    }
    return out;
}

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

bool isTrailByte(unsigned char c)
{
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

std::size_t charSize(std::string_view s, std::size_t i)
{
    return i + 1 < s.size() && isLeadByte(static_cast<unsigned char>(s[i]))
                   && isTrailByte(static_cast<unsigned char>(s[i + 1]))
               ? 2
               : 1;
}

std::size_t fittingBytes(std::string_view s, std::size_t maxBytes)
{
    // A text that fits is taken whole without walking it.
    if (s.size() <= maxBytes) return s.size();
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t size = charSize(s, i);
        // For bytes B0 A1 41 and maxBytes 1, the two-byte character does not fit, so 0 is
        // returned.
        if (i + size > maxBytes) break;
        i += size;
    }
    return i;
}

std::string cutBytes(std::string_view s, std::size_t maxBytes)
{
    return std::string(s.substr(0, fittingBytes(s, maxBytes)));
}

std::size_t find(std::string_view haystack, std::string_view needle, std::size_t from)
{
    // Not even as bytes: nowhere on a character boundary either.
    if (!needle.empty() && haystack.find(needle, from) == std::string_view::npos) return std::string_view::npos;
    // i visits every character boundary and also size(), so an empty needle matches at the first
    // boundary at or after from, and a from inside a double-byte character moves on to the next
    // boundary.
    for (std::size_t i = 0; i <= haystack.size(); i += i < haystack.size() ? charSize(haystack, i) : 1) {
        if (i < from) continue;
        // For haystack B0 41 41 and needle "A", the bytes match at 1, but 1 is a trail byte, so
        // the loop passes it and returns 2.
        if (haystack.compare(i, needle.size(), needle) == 0 && endsOnBoundary(haystack, i, needle.size()))
            return i;
    }
    return std::string_view::npos;
}

bool contains(std::string_view haystack, std::string_view needle)
{
    return find(haystack, needle) != std::string_view::npos;
}

std::string trimRight(std::string_view s) { return std::string(trimmedRightView(s)); }

std::string trimLeft(std::string_view s)
{
    std::size_t start = 0;
    while (start < s.size() && isBlank(s[start])) ++start;
    return std::string(s.substr(start));
}

std::string trim(std::string_view s) { return std::string(trimmedView(s)); }

std::string asciiUpper(std::string_view s)
{
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t size = charSize(out, i);
        // Only single-byte characters are folded, so a trail byte 0x61..0x7A keeps its case.
        if (size == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
        i += size;
    }
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t size = charSize(a, i);
        // Character sizes come from a alone; where a has a double-byte character the bytes must
        // match exactly, so trail letters are never folded.
        if (size == 1) {
            if (upper(a[i]) != upper(b[i])) return false;
        } else if (a.substr(i, size) != b.substr(i, size)) {
            return false;
        }
        i += size;
    }
    return true;
}

}  // namespace txt
