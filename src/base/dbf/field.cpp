/*
 * Turns values into dBASE field bytes of exactly the field's width and stored bytes back into
 * text, refusing with a dbf::Error any value that does not fit. Numeric fields are right-aligned
 * and character fields left-aligned. Numeric text passes a strict sign, digits, dot, digits form.
 * When it has few enough digits it is written digit by digit, so floating point never changes a
 * digit; otherwise it is parsed to a double and rounded to the field's decimals. The string forms
 * allocate a blank buffer of the width and call the Into forms. checkFieldList checks a layout
 * before a new file is written.
 */
#include "base/dbf/field.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <array>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace dbf {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Blanks, NULs and the other control bytes below the blank (what trim cuts).
bool isBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The field as named in messages: name GRADE, type N, width 5, decimals 2 gives "GRADE(N5.2)";
// with decimals 0 the ".0" part is left out.
std::string describe(const FieldDef& f)
{
    std::string d = txt::toUtf8(f.name) + "(" + f.type + std::to_string(f.width);
    if (f.decimals) d += "." + std::to_string(f.decimals);
    return d + ")";
}

// Always throws. The shown value goes through toUtf8 like the name, so the message is UTF-8
// throughout.
[[noreturn]] void refuse(const FieldDef& f, std::string_view value, const char* why)
{
    throw Error("필드 " + describe(f) + "에 값 '" + txt::toUtf8(value) + "'을(를) 넣을 수 없습니다: " + why);
}

// Pads on the left to exactly the width: "42" in width 5 gives "   42". shown is only the text put
// in the message and may differ from s.
std::string fitRight(const FieldDef& f, std::string s, std::string_view shown)
{
    if (s.size() > f.width) refuse(f, shown, "자리수가 필드 폭보다 큽니다.");
    s.insert(0, f.width - s.size(), ' ');
    return s;
}

// Same rule as fitRight with the blanks after the text, for character fields.
std::string fitLeft(const FieldDef& f, std::string s, std::string_view shown)
{
    if (s.size() > f.width) refuse(f, shown, "자리수가 필드 폭보다 큽니다.");
    s.append(f.width - s.size(), ' ');
    return s;
}

// A formatted fixed-point text that reads as zero loses its minus sign
// ("-0.00" -> "0.00"), as a stored number has no negative zero.
std::string dropNegativeZero(std::string s)
{
    // Only an all-zero text loses its sign: "-0.00" gives "0.00", while "-0.01" and the empty
    // string come back as they are.
    if (s.empty() || s[0] != '-') return s;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] != '0' && s[i] != '.') return s;
    return s.substr(1);
}

// The strict number form accepted from text: optional sign, digits, optional
// dot and digits; at least one digit. Returns false for anything else.
bool parseStrict(std::string_view t, bool& negative, std::string_view& intDigits, std::string_view& fracDigits,
                 bool& hasDot)
{
    // Traces: "-.5" gives negative, no integer digits and fraction "5"; "1." is accepted with
    // hasDot and an empty fraction; "." fails for lack of any digit; "1e5" fails because the scan
    // stops at 'e' before the end.
    std::size_t i = 0;
    negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::size_t intStart = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    intDigits = t.substr(intStart, i - intStart);
    hasDot = i < t.size() && t[i] == '.';
    fracDigits = {};
    if (hasDot) {
        const std::size_t fracStart = ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
        fracDigits = t.substr(fracStart, i - fracStart);
    }
    return i == t.size() && (!intDigits.empty() || !fracDigits.empty());
}

}  // namespace

// An empty raw holds no byte that is not blank, so it counts as blank.
bool isBlank(std::string_view raw)
{
    for (char c : raw)
        if (!isBlankByte(c)) return false;
    return true;
}

std::string encodeNumber(const FieldDef& field, double value)
{
    // NaN and infinity have no text to show, so the message shows "?".
    if (!std::isfinite(value)) refuse(field, "?", "숫자가 아닙니다.");
    if (field.isNumeric()) {
        // The refusal message is built from a second call to formatFixed, so it keeps the minus
        // sign that dropNegativeZero removes.
        std::string s = dropNegativeZero(txt::formatFixed(value, 0, field.decimals));
        return fitRight(field, std::move(s), txt::formatFixed(value, 0, field.decimals));
    }
    // A character field takes the shortest general text instead of the declared decimals.
    return encodeGeneral(field, value);
}

std::string encodeGeneral(const FieldDef& field, double value)
{
    if (!std::isfinite(value)) refuse(field, "?", "숫자가 아닙니다.");
    // A reader of a numeric field stops at an exponent ("1e-05" would read as
    // 1): there the same 15 digits in positional notation.
    std::string s =
        dropNegativeZero(field.isNumeric() ? txt::formatGeneral15Positional(value) : txt::formatGeneral15(value));
    // encodeGeneral ignores the decimals even for a numeric field: 2.75 in an N5.0 field gives "
    // 2.75".
    return field.isNumeric() ? fitRight(field, s, s) : fitLeft(field, s, s);
}

namespace {

// The text right-aligned in the field's width at out, or refused.
void putRight(const FieldDef& f, std::string_view s, std::string_view shown, char* out)
{
    // Checked before anything is written, so a refused value leaves out untouched.
    if (s.size() > f.width) refuse(f, shown, "자리수가 필드 폭보다 큽니다.");
    const std::size_t pad = f.width - s.size();
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, s.data(), s.size());
}

}  // namespace

void encodeIntegerInto(const FieldDef& field, long long value, char* out)
{
    // The fast path covers non-negative whole numbers of at most 9 digits, the size of the digits
    // buffer, in numeric fields without decimals.
    if (field.isNumeric() && field.decimals == 0 && value >= 0 && value < 1000000000) {
        // The usual case (a grade, a class, a status): digits written from the right.
        char digits[9];
        std::size_t n = 0;
        // Digits are collected least significant first. The n == 0 test makes 0 still give one
        // '0'. For 305 in width 4 the buffer holds "503" and out becomes " 305".
        for (long long v = value; n == 0 || v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
        // A number wider than the field falls through to the general path, which refuses it with
        // its full digits in the message.
        if (n <= field.width) {
            std::memset(out, ' ', field.width - n);
            for (std::size_t i = 0; i < n; ++i) out[field.width - 1 - i] = digits[i];
            return;
        }
        // Too wide: refused below.
    }
    // 24 bytes hold the 20 characters of the most negative long long.
    std::array<char, 24> buf;   // a long long's digits and sign
    const std::string_view digits(buf.data(), static_cast<std::size_t>(
                                                  std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr - buf.data()));
    if (!field.isNumeric()) {
        if (digits.size() > field.width) refuse(field, digits, "자리수가 필드 폭보다 큽니다.");
        std::memcpy(out, digits.data(), digits.size());
        std::memset(out + digits.size(), ' ', field.width - digits.size());
        return;
    }
    // For -7 in an N6.2 field the digits "-7" plus ".00" make a length of 5, written as " -7.00".
    const std::size_t length = digits.size() + (field.decimals ? 1u + field.decimals : 0u);
    if (length > field.width)
        refuse(field, std::string(digits) + (field.decimals ? "." + std::string(field.decimals, '0') : ""),
               "자리수가 필드 폭보다 큽니다.");
    char* at = out + (field.width - length);
    std::memset(out, ' ', field.width - length);
    std::memcpy(at, digits.data(), digits.size());
    if (field.decimals) {
        at[digits.size()] = '.';
        std::memset(at + digits.size() + 1, '0', field.decimals);
    }
}

std::string encodeInteger(const FieldDef& field, long long value)
{
    std::string s(field.width, ' ');
    encodeIntegerInto(field, value, s.data());
    return s;
}

void encodeTextInto(const FieldDef& field, std::string_view text, char* out)
{
    // Character fields never refuse: fittingBytes keeps only whole characters within the width,
    // and the rest is filled with blanks.
    if (!field.isNumeric()) {
        // Cut at a character boundary (a text that fits is kept whole).
        const std::size_t n = txt::fittingBytes(text, field.width);
        std::memcpy(out, text.data(), n);
        std::memset(out + n, ' ', field.width - n);
        return;
    }
    const std::string_view t = txt::trimmedView(text);
    // Blank text leaves an all-blank field, read back as no value rather than zero.
    if (t.empty()) {
        std::memset(out, ' ', field.width);
        return;
    }
    bool negative = false, hasDot = false;
    std::string_view intDigits, fracDigits;
    if (!parseStrict(t, negative, intDigits, fracDigits, hasDot)) refuse(field, text, "숫자가 아닙니다.");
    std::size_t z = 0;
    while (z < intDigits.size() && intDigits[z] == '0') ++z;
    intDigits.remove_prefix(z);
    // For "12.5" in an N6.2 field, the fraction "5" fits 2 decimals and 2 + 2 <= 15, so it is
    // written as " 12.50". "1.239" has 3 fraction digits and goes through the double path below.
    if (fracDigits.size() <= field.decimals && (field.decimals == 0 || intDigits.size() + field.decimals <= 15)) {
        // Whole numbers, and numbers with no more decimals than the field's
        // and few enough digits that floating point would give them back as
        // they stand, are written from their digits: every digit kept, the
        // decimals padded with zeros.
        const bool zero = intDigits.find_first_not_of('0') == std::string_view::npos
                          && fracDigits.find_first_not_of('0') == std::string_view::npos;
        // A zero value drops its sign, so "-0.0" is written like "0.0".
        const bool minus = negative && !zero;
        const std::size_t length =
            (minus ? 1 : 0) + std::max<std::size_t>(intDigits.size(), 1) + (field.decimals ? 1u + field.decimals : 0u);
        if (length > field.width) refuse(field, text, "자리수가 필드 폭보다 큽니다.");
        std::memset(out, ' ', field.width - length);
        char* at = out + (field.width - length);
        if (minus) *at++ = '-';
        // A number with no integer digits (".5", or "000" after its zeros are stripped) still gets
        // a leading '0'.
        if (intDigits.empty()) *at++ = '0';
        at = std::copy(intDigits.begin(), intDigits.end(), at);
        if (field.decimals) {
            *at++ = '.';
            at = std::copy(fracDigits.begin(), fracDigits.end(), at);
            std::memset(at, '0', field.decimals - fracDigits.size());
        }
        return;
    }
    // The sign is kept apart and the text rebuilt with both digit parts present ("1." becomes
    // "1.0"), so from_chars in fixed format sees a plain unsigned decimal.
    double value = 0.0;
    const std::string unsignedText = std::string(intDigits.empty() ? "0" : intDigits) + "."
                                     + std::string(fracDigits.empty() ? "0" : fracDigits);
    const auto r = std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(), value,
                                   std::chars_format::fixed);
    // from_chars reports an error here only when the digit string is out of a double's range.
    if (r.ec != std::errc()) refuse(field, text, "숫자가 아닙니다.");
    // formatFixed rounds to the field's decimals; the sign is put back on the value before
    // formatting, and a result that rounds to zero loses it.
    putRight(field, dropNegativeZero(txt::formatFixed(negative ? -value : value, 0, field.decimals)), text, out);
}

std::string encodeText(const FieldDef& field, std::string_view text)
{
    std::string s(field.width, ' ');
    encodeTextInto(field, text, s.data());
    return s;
}

void checkFieldList(const FieldList& fields)
{
    if (fields.empty()) throw Error("필드가 하나도 없는 테이블은 만들 수 없습니다.");
    // Starts at 1 for the deletion flag byte that precedes the fields of every dBASE record.
    unsigned long recordLength = 1;
    for (const FieldDef& f : fields) {
        if (f.name.empty() || f.name.size() > 10)
            throw Error("필드 이름 '" + txt::toUtf8(f.name) + "'은(는) 1~10바이트여야 합니다.");
        if (f.name.find('\0') != std::string::npos)
            throw Error("필드 이름에 NUL 문자가 있습니다: " + txt::toUtf8(f.name));
        if (f.type != 'C' && f.type != 'N' && f.type != 'F' && f.type != 'D' && f.type != 'L')
            throw Error("필드 " + describe(f) + "의 형식은 지원하지 않습니다.");
        if (f.width == 0) throw Error("필드 " + describe(f) + "의 폭이 0입니다.");
        // A numeric field needs room for "0." before its decimals: N4.2 holds "0.00", while N3.2
        // is refused.
        if (f.decimals && (!f.isNumeric() || f.decimals + 2 > f.width))
            throw Error("필드 " + describe(f) + "의 소수 자리수가 맞지 않습니다.");
        recordLength += f.width;
    }
    if (recordLength > 0xFFFF) throw Error("레코드 길이가 65535바이트를 넘습니다.");
    // The header is 32 bytes, plus 32 per field descriptor, plus a terminator byte, and its length
    // must fit 16 bits.
    if (32 + 32 * fields.size() + 1 > 0xFFFF) throw Error("필드가 너무 많습니다.");
}

std::string fieldString(const FieldDef& field, std::string_view raw)
{
    // Numeric text is trimmed at both ends; character text keeps its leading blanks.
    return std::string(field.isNumeric() ? txt::trimmedView(raw) : txt::trimmedRightView(raw));
}

}  // namespace dbf
