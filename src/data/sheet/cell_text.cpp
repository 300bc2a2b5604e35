/*
 * Text helpers for reading sheet cells into CP949 fields: spreadsheet-style cell names, short
 * decimal text for numbers, UTF-8 to CP949 conversion and serial dates. CP949 conversion uses a
 * reverse table built once from txt's own CP949-to-UTF-8 direction, falling back to txt::fromUtf8
 * for characters the table lacks. It reports the first character it cannot convert so
 * unmappableMessage can name it. serialDate handles both the 1900 and 1904 epochs through a pair
 * of day-count conversions.
 */
#include "data/sheet/cell_text.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sheet {
namespace {

// Unicode (BMP) -> CP949 for the double-byte characters code page 949 has,
// built once (a few milliseconds) from the converter's own CP949 -> UTF-8
// direction, one character at a time: 0 where it has none.
const std::vector<std::uint16_t>& cp949Table()
{
    // A function-local static, so the table is built on the first call only and then shared.
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t(0x10000, 0);
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x41; trail <= 0xFE; ++trail) {
                // Only trail bytes the converter accepts are tried; the others are no characters.
                if (!txt::isTrailByte(static_cast<unsigned char>(trail))) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string one = txt::toUtf8(std::string_view(pair, 2));
                const auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(one[i])); };
                unsigned cp = 0;
                // Pairs that decode to one 3-byte or 2-byte UTF-8 sequence give a code point;
                // anything longer or malformed stays 0 and is skipped.
                if (one.size() == 3 && (b(0) & 0xF0) == 0xE0)
                    cp = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
                else if (one.size() == 2 && (b(0) & 0xE0) == 0xC0)
                    cp = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
                // !t[cp] keeps the first pair found when two pairs decode to the same character.
                if (cp && cp != 0xFFFD && !t[cp]) t[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
        return t;
    }();
    return table;
}

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    // The origin moves to 0000-03-01 so February ends the counting year; z = 0 traces to era 4,
    // doy 306, mp 10 and comes out as 1970-01-01.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months are counted from March (March 0, February 11), matching civilFromDays.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

std::string columnName(std::uint32_t column)
{
    std::string s;
    // Bijective base 26: column 0 gives "A", 25 gives "Z" and 26 gives "AA".
    for (std::uint64_t c = std::uint64_t{column} + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string cellName(std::uint32_t row, std::uint32_t column)
{
    // Row and column are 0-based: (0, 2) gives "C1".
    return columnName(column) + std::to_string(std::uint64_t{row} + 1);
}

// Most cells hold a whole number or a few decimals: when v times 10^d
// (d <= 4) is a whole number k below 10^14, v lies within a unit in its last
// place of k / 10^d, which "%.15g" therefore prints (k has at most 14 digits,
// so that unit is far below half of the 15th digit); the rest take the long
// way.
void appendNumber(std::string& out, double v)
{
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    for (int d = 0; d < 5; ++d) {
        const double scaled = v * kScale[d];
        // Magnitudes of 1e14 or more, NaN and infinities all leave the loop for the general form.
        if (!(std::fabs(scaled) < 1e14)) break;
        const long long k = static_cast<long long>(scaled);
        // Moves to the next power of ten when the scaled value is not whole: 0.005 becomes whole
        // only at d = 3, as 5.
        if (static_cast<double>(k) != scaled) continue;
        const unsigned long long m = k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
        char buf[48];
        char* p = buf;
        if (k < 0) *p++ = '-';
        char* end = std::to_chars(p, p + 24, m).ptr;
        const int n = static_cast<int>(end - p);
        // The last d digits move one place right and '.' goes in the gap: 855 with d = 1 gives
        // "85.5".
        if (d > 0 && n > d) {   // 855 -> 85.5
            for (char* q = end; q > end - d; --q) *q = q[-1];
            end[-d] = '.';
            ++end;
        } else if (d > 0) {     // 5 -> 0.005
            // Room for "0." and d - n zeros: 5 with d = 3 gives shift 4 and "0.005".
            const int shift = d - n + 2;
            for (int i = n - 1; i >= 0; --i) p[i + shift] = p[i];
            p[0] = '0';
            p[1] = '.';
            for (int i = 2; i < shift; ++i) p[i] = '0';
            end += shift;
        }
        out.append(buf, static_cast<std::size_t>(end - buf));
        return;
    }
    // Everything else goes through txt::formatGeneral15.
    out += txt::formatGeneral15(v);
}

bool appendPlainDecimal(std::string& out, std::string_view text)
{
    // Accepts only [-]digits[.digits] text and writes it without leading integer zeros or trailing
    // fraction zeros, so "-007.250" gives "-7.25"; a false return leaves out as it was.
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const std::size_t intFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t intTo = i;
    std::size_t fracFrom = i, fracTo = i;
    if (i < text.size() && text[i] == '.') {
        fracFrom = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        fracTo = i;
        // "5." with no fraction digits is refused, as is text with no integer digits such as ".5".
        if (fracTo == fracFrom) return false;
    }
    if (i != text.size() || intTo == intFrom) return false;
    std::string_view whole = text.substr(intFrom, intTo - intFrom), fraction = text.substr(fracFrom, fracTo - fracFrom);
    while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    const bool zeroWhole = whole == "0";
    if (zeroWhole && fraction.empty()) {   // zero, whatever its sign
        out += '0';
        return true;
    }
    std::size_t significant = zeroWhole ? 0 : whole.size();
    if (zeroWhole) {
        std::size_t lead = 0;
        while (lead < fraction.size() && fraction[lead] == '0') ++lead;
        // Four or more zeros after the point ("0.00005") would need an exponent, so the text is
        // refused.
        if (lead >= 4) return false;   // below 0.0001: written with an exponent
        // Leading fraction zeros do not count as significant: "0.0012" has 2.
        significant = fraction.size() - lead;
    } else {
        significant += fraction.size();
    }
    // More than 15 significant digits is refused, which also covers a long integer part.
    if (significant > 15) return false;
    if (negative) out += '-';
    out.append(whole);
    if (!fraction.empty()) {
        out += '.';
        out.append(fraction);
    }
    return true;
}

// Returns 0 when every character was appended; otherwise out is cut back to its size on entry and
// the first character that failed is returned, or 0xFFFD for a malformed byte.
char32_t appendCp949(std::string& out, std::string_view utf8)
{
    const std::size_t start = out.size();
    const std::vector<std::uint16_t>& table = cp949Table();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        // Runs of ASCII bytes are copied unchanged in one append.
        if (*p < 0x80) {
            const unsigned char* run = p;
            while (p < end && *p < 0x80) ++p;
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
            continue;
        }
        // One character: its code point and length (0xFFFD, 1 for a bad byte).
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        const std::size_t left = static_cast<std::size_t>(end - p);
        if ((p[0] & 0xE0) == 0xC0 && left >= 2 && (p[1] & 0xC0) == 0x80) {
            cp = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
            // A 2-byte sequence for a code point below 0x80 is overlong and treated as a single
            // bad byte.
            len = cp >= 0x80 ? 2 : 1;
            if (len == 1) cp = 0xFFFD;
        } else if ((p[0] & 0xF0) == 0xE0 && left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            len = 3;
            // Overlong 3-byte forms and UTF-16 surrogate code points are treated as bad bytes too.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = 0xFFFD;
                len = 1;
            }
        } else if ((p[0] & 0xF8) == 0xF0 && left >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80
                   && (p[3] & 0xC0) == 0x80) {
            cp = (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) {
                cp = 0xFFFD;
                len = 1;
            }
        }
        // Code points above the BMP have no table entry and go to the converter below.
        const std::uint16_t code = cp < 0x10000 ? table[cp] : 0;
        if (code) {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else if (len > 1 && cp != 0xFFFD) {
            // A character outside the table (code page 949 has a few single
            // bytes above 0x7F): the converter decides.
            try {
                out += txt::fromUtf8(std::string_view(reinterpret_cast<const char*>(p), len));
            } catch (const txt::EncodingError&) {
                out.resize(start);
                return cp;
            }
        } else {
            // A malformed byte, or a valid character with no table entry that fell through here,
            // ends the conversion.
            out.resize(start);
            return cp;
        }
        p += len;
    }
    return 0;
}

std::string serialDate(double serial, bool epoch1904, DateForm form)
{
    // Negative values, NaN and serials of 2958466 or more give an empty string.
    if (!(serial >= 0) || serial >= 2958466) return {};
    long long days = static_cast<long long>(std::floor(serial));
    long long seconds = std::llround((serial - static_cast<double>(days)) * 86400.0);
    // Rounding can reach a whole day: 0.9999999 rounds to 86400 seconds, which carries to the next
    // day at 00:00:00.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    long long y = 0;
    unsigned m = 0, d = 0;
    if (epoch1904) {
        // In the 1904 epoch serial 0 is 1904-01-01.
        civilFromDays(daysFromCivil(1904, 1, 1) + days, y, m, d);
    } else if (days == 60) {   // the 29th of February 1900 the 1900 epoch counts
        y = 1900;
        m = 2;
        d = 29;
    } else {
        // Below serial 60 the base is 1899-12-31, so serial 1 is 1900-01-01; from 61 it is
        // 1899-12-30, so serial 61 is 1900-03-01.
        civilFromDays(daysFromCivil(1899, 12, days < 60 ? 31 : 30) + days, y, m, d);
    }
    char buf[48];
    // Hours, minutes and seconds of the rounded time of day; each form prints only the parts it
    // needs.
    const int hh = static_cast<int>(seconds / 3600), mm = static_cast<int>(seconds / 60 % 60), ss = static_cast<int>(seconds % 60);
    switch (form) {
    case DateForm::Date: std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", y, m, d); break;
    case DateForm::DateTime:
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", y, m, d, hh, mm, ss);
        break;
    case DateForm::Time: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, mm, ss); break;
    }
    return buf;
}

std::string codePointName(char32_t codePoint)
{
    char buf[16];
    // At least four hex digits: 0x20AC gives "U+20AC" and 0x1F600 gives "U+1F600".
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(codePoint));
    return buf;
}

std::string unmappableMessage(const std::string& cell, char32_t codePoint)
{
    // 0xFFFD is what appendCp949 returns for unreadable bytes, so it gets a message of its own
    // instead of a character name.
    if (codePoint == 0xFFFD)
        return cell + " 칸에 글자로 읽을 수 없는 바이트가 있어 읽어올 수 없습니다. 엑셀에서 고친 뒤 다시 불러오세요.";
    return cell + " 칸의 " + codePointName(codePoint)
           + " 문자는 이 프로그램이 쓰는 한글 코드(CP949)에 없는 문자라 읽어올 수 없습니다. 엑셀에서 고친 뒤 다시 불러오세요.";
}

}  // namespace sheet
