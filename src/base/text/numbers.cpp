/*
 * Reads numbers from the start of a text and writes them back as text, always through
 * std::from_chars and std::to_chars, so the locale never changes a digit or a decimal point. The
 * readers skip leading bytes up to 0x20, take an optional sign by hand and stop at the first byte
 * that does not fit, saturating instead of failing: integers clamp to the range of long or int,
 * and decimals become plus or minus HUGE_VAL. The writers pad on the left to a width and never
 * cut. The general15 forms give up to 15 significant digits, and two of them turn exponent output
 * into positional text.
 */
#include "base/text/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace txt {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view skipBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

std::string padLeft(std::string_view s, int width)
{
    std::string out;
    // "42" at width 5 becomes "   42"; a width of 0 or below, or "123456" at width 3, is left as
    // it is.
    if (width > 0 && s.size() < static_cast<std::size_t>(width)) out.assign(width - s.size(), ' ');
    out.append(s);
    return out;
}

std::string general15(double value)
{
    std::array<char, 64> buf{};
    // Precision 15 in general format matches printf's %.15g: 0.1 gives "0.1", 1e20 gives "1e+20".
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 15);
    return std::string(buf.data(), r.ptr);
}

}  // namespace

// ---- Reading ---------------------------------------------------------------------

long readLeadingInteger(std::string_view s)
{
    const std::string_view t = skipBlanks(s);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // The cap is one past LONG_MAX, so the magnitude of LONG_MIN can still be held before the sign
    // is applied.
    constexpr unsigned long long cap = static_cast<unsigned long long>(LONG_MAX) + 1;
    unsigned long long value = 0;
    for (; i < t.size() && isDigit(t[i]); ++i)
        value = value > cap / 10 ? cap : std::min(cap, value * 10 + (t[i] - '0'));
    // "-" alone or "x" reads as 0; "  -12abc" reads as -12.
    if (negative) return value >= cap ? LONG_MIN : -static_cast<long>(value);
    return value > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(value);
}

int readLeadingInt(std::string_view s)
{
    const long v = readLeadingInteger(s);
    // A number past the range of int, such as "99999999999", gives INT_MAX.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

bool isInteger(std::string_view s)
{
    std::string_view t = skipBlanks(s);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    // Unlike the leading readers, the whole trimmed text must be the number: " 12 " and "-7" pass,
    // while "", "+" and "1 2" fail.
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (!isDigit(t[i])) return false;
    return true;
}

double readLeadingDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) ++j, digits = true;
        // A lone dot after digits ("5.") is read as far as the digits.
        i = j > i + 1 ? j : i;
    }
    // No digit on either side of the dot, as in "-." or "abc", reads as 0.
    if (!digits) return 0.0;
    double value = 0.0;
    // The sign was taken above, so from_chars sees only the magnitude from the first digit or from
    // the dot of ".5"; fixed format and the end at i keep it from reading an exponent.
    const auto r = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) value = HUGE_VAL;
    else if (r.ec != std::errc()) value = 0.0;
    return negative ? -value : value;
}

double readLeadingGeneral(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A bare sign, "inf" and "nan" read as 0, since from_chars would otherwise accept the words.
    if (i >= text.size() || !(isDigit(text[i]) || text[i] == '.')) return 0.0;
    double value = 0.0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large, or too small to tell from 0: by the sign of the exponent.
        const std::string_view read(text.data() + i, static_cast<std::size_t>(r.ptr - (text.data() + i)));
        const std::size_t e = read.find_first_of("eE");
        // "1e-400" is out of range with a negative exponent and reads as 0; "1e400" reads as
        // HUGE_VAL.
        value = e != std::string_view::npos && e + 1 < read.size() && read[e + 1] == '-' ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// ---- Writing ---------------------------------------------------------------------

std::string formatFixed(double value, int width, int decimals)
{
    // std::to_chars never looks at the locale; 309 integer digits at most.
    std::array<char, 512> buf{};
    // 150 decimals plus the 309 integer digits of the largest double, a sign and a dot fit in 512
    // bytes.
    decimals = std::clamp(decimals, 0, 150);
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    return padLeft(std::string_view(buf.data(), r.ptr - buf.data()), width);
}

std::string formatInt(long value, int width)
{
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return padLeft(std::string_view(buf.data(), r.ptr - buf.data()), width);
}

std::string formatGeneral15(double value) { return general15(value); }

std::string formatGeneral15Positional(double value)
{
    std::string s = general15(value);
    if (s.find('e') == std::string::npos) return s;
    double rounded = 0;
    std::from_chars(s.data(), s.data() + s.size(), rounded);
    std::array<char, 400> buf{};
    // The 15-digit value is printed in shortest positional form: 1.5e-7 gives "0.00000015" and
    // 1e20 gives "100000000000000000000".
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), rounded, std::chars_format::fixed);
    return std::string(buf.data(), r.ptr);
}

std::string formatGeneral15OrFixed(double value)
{
    // Infinities are written as "nan" too.
    if (!std::isfinite(value)) return "nan";
    std::string s = general15(value);
    if (s.find('e') == std::string::npos) return s;
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Decimals enough for 15 significant digits: 1.23456e-7 has exponent -7 and gets 21 decimals,
    // "0.000000123456000000000", which the zero trimming cuts to "0.000000123456"; large exponents
    // clamp to 0 decimals.
    const int decimals = std::clamp(14 - exponent, 0, 300);
    std::array<char, 512> wide{};
    const auto r = std::to_chars(wide.data(), wide.data() + wide.size(), value, std::chars_format::fixed, decimals);
    s.assign(wide.data(), r.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace txt
