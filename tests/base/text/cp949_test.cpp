/*
 * Tests the txt text helpers: CP949 conversion to and from UTF-8, byte operations that respect
 * double-byte characters, and number reading and formatting. Conversion into CP949 throws
 * EncodingError for bad UTF-8 or a character without a CP949 form. Conversion back replaces each
 * bad byte with U+FFFD, and the message helpers turn names and text into something that converts
 * whole. Some CP949 trail bytes are ASCII letters, so find, cutBytes and case folding must step
 * from character starts rather than single bytes. The number tests pin three readers with
 * different grammars, and formatters that must give printf's C-locale output under any locale.
 */
#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <clocale>
#include <cstdio>
#include <locale>

namespace {

using txt::fromUtf8;
using txt::toUtf8;
constexpr auto npos = std::string_view::npos;

// ---- conversion ----------------------------------------------------------

TEST(Cp949Conversion, KnownCharactersBothWays)
{
    // Each pair is checked in both directions; the rows whose trail byte is an ASCII letter are
    // the ones the byte tests below rely on.
    const struct {
        const char* utf8;
        std::string cp949;
    } cases[] = {
        {"", ""},
        {"Abc 123", "Abc 123"},
        {"가", "\xB0\xA1"},
        {"학교", "\xC7\xD0\xB1\xB3"},
        {"힝", "\xC8\xFE"},
        {"힣", "\xC6\x52"},       // extended Hangul: trail byte is 'R'
        {"똠", "\x8C\x63"},       // extended Hangul: trail byte is 'c'
        {"갂", "\x81\x41"},       // trail byte is 'A'
        {"1학년A", "1\xC7\xD0\xB3\xE2" "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromUtf8(c.utf8), c.cp949) << c.utf8;
        EXPECT_EQ(toUtf8(c.cp949), c.utf8) << c.utf8;
    }
}

TEST(Cp949Conversion, EveryHangulSyllableHasAForm)
{
    // Covers the whole precomposed Hangul range; each syllable must become exactly two bytes and
    // convert back.
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
        // Hand-built three-byte UTF-8 holding 4, 6 and 6 bits of the code point. U+AC00 gives
        // 0xE0|0xA, 0x80|0x30, 0x80, that is EA B0 80.
        const char u[] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F)), 0};
        const std::string bytes = fromUtf8(u);
        ASSERT_EQ(bytes.size(), 2u) << std::hex << unsigned(cp);
        ASSERT_EQ(toUtf8(bytes), u) << std::hex << unsigned(cp);
    }
}

// A stored double-byte code that has a Unicode form comes back unchanged
// after a trip through the widgets.
TEST(Cp949Conversion, EveryMappedDoubleByteCodeRoundTrips)
{
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            // Only pairs whose second byte isTrailByte accepts are real two-byte codes.
            if (!txt::isTrailByte(static_cast<unsigned char>(trail))) continue;
            const std::string bytes{char(lead), char(trail)};
            const std::string u = toUtf8(bytes);
            if (u.find("\xEF\xBF\xBD") != std::string::npos) continue;   // no Unicode form
            ASSERT_EQ(fromUtf8(u), bytes) << std::hex << lead << ' ' << trail;
        }
}

TEST(Cp949Conversion, CharacterWithoutCp949FormThrowsNamingItsCodePoint)
{
    // The message names the character by its code point only: quoting the
    // character itself would make the message unconvertible for display.
    const struct {
        const char* utf8;
        const char* character;
        const char* message;
    } cases[] = {
        {"학생😀", "😀", "입력한 글에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요."},
        {"ʃ", "ʃ", "입력한 글에 저장할 수 없는 문자(U+0283)가 있습니다. 다른 문자로 바꾸어 입력하세요."},
        {"\xE3\x90\x80", "\xE3\x90\x80",   // U+3400, a rare Hanja
         "입력한 글에 저장할 수 없는 문자(U+3400)가 있습니다. 다른 문자로 바꾸어 입력하세요."},
        {"a\xEF\xBF\xBD", "\xEF\xBF\xBD",   // a shown bad byte cannot go back unnoticed
         "입력한 글에 저장할 수 없는 문자(U+FFFD)가 있습니다. 다른 문자로 바꾸어 입력하세요."},
    };
    // Each case must throw. The message must equal the expected text, must not contain the
    // character itself and must itself convert. namesCharacter must report that a code point was
    // named.
    for (const auto& c : cases) {
        try {
            fromUtf8(c.utf8);
            ADD_FAILURE() << "no error for " << c.utf8;
        } catch (const txt::EncodingError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what, c.message);
            EXPECT_EQ(what.find(c.character), std::string::npos) << what;
            EXPECT_NO_THROW(fromUtf8(what)) << "the message itself must convert: " << what;
            EXPECT_TRUE(e.namesCharacter());
        }
    }
}

TEST(Cp949Conversion, AnEncodingErrorCanBeToldForThePlaceItCameFrom)
{
    try {
        fromUtf8("둘😀");
        ADD_FAILURE() << "no error";
    } catch (const txt::EncodingError& e) {
        // codePoint gives the character that failed, and at() builds an error whose message starts
        // with the given place instead of the general wording.
        EXPECT_EQ(e.codePoint(), U'\U0001F600');
        EXPECT_EQ(std::string(e.at("40번째 줄 '이름' 칸").what()),
                  "40번째 줄 '이름' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요.");
    }
    try {
        fromUtf8("ab\xFF");
        ADD_FAILURE() << "no error";
    } catch (const txt::EncodingError& e) {
        // Invalid UTF-8 gives a different message with no code point, still placed by at().
        EXPECT_EQ(std::string(e.at("'주소' 칸").what()), "'주소' 칸에 잘못된 문자 코드가 있어 저장할 수 없습니다.");
    }
    // An error made from a text of its own is told as it stands.
    EXPECT_EQ(std::string(txt::EncodingError("저장할 수 없는 글자").at("'주소' 칸").what()), "저장할 수 없는 글자");
}

TEST(Cp949Conversion, MessagesAlwaysConvertForDisplay)
{
    const struct {
        std::string utf8;
        std::string cp949;
    } cases[] = {
        {"저장이 완료되었습니다", fromUtf8("저장이 완료되었습니다")},
        {"'😀끝' 파일", fromUtf8("'U+1F600끝' 파일")},
        {"\xE3\x90\x80\xF0\x9F\x98\x80", "U+3400U+1F600"},
        {"", ""},
        {"\xBF\xA1\xB7\xAF", "\xBF\xA1\xB7\xAF"},   // already CP949 (not UTF-8): kept
    };
    // Unlike fromUtf8, messageFromUtf8 writes a character without a CP949 form as U+ text, and
    // passes input that is not UTF-8 through unchanged.
    for (const auto& c : cases) EXPECT_EQ(txt::messageFromUtf8(c.utf8), c.cp949) << c.utf8;
}

TEST(Cp949Conversion, InvalidUtf8Throws)
{
    // A cut-off sequence, a byte that never starts UTF-8, an encoded surrogate and an overlong
    // form are all rejected.
    for (const char* bad : {"\xC3", "ab\xFF", "\xED\xA0\x80", "\xC0\xAF"})
        EXPECT_THROW(fromUtf8(bad), txt::EncodingError) << bad;
}

TEST(Cp949Conversion, BadStoredBytesShowAsReplacementPerByte)
{
    const struct {
        std::string cp949;
        const char* utf8;
    } cases[] = {
        {"A\x80" "B", "A\uFFFDB"},
        {"\xB0\xA1\xB0", "가\uFFFD"},        // lead byte cut off at the end
        {"\xB0\x30", "\uFFFD" "0"},           // lead byte before a non-trail byte
        {"\xFF\xFF", "\uFFFD\uFFFD"},
    };
    // One U+FFFD per bad byte: the lone 0x80, a lead byte at the end, a lead before a byte that
    // cannot trail (that '0' survives), and each 0xFF.
    for (const auto& c : cases) EXPECT_EQ(toUtf8(c.cp949), c.utf8);
}

TEST(Cp949Conversion, NamesInMessagesConvertWholeAndNameWhatTheyCannotShow)
{
    const struct {
        std::string name;
        const char* shown;
    } cases[] = {
        {"2026data/student.dbf", "2026data/student.dbf"},
        {"/home/\xEC\x84\xA0\xEC\x83\x9D/\xED\x95\x99\xEC\x83\x9D.dbf", "/home/선생/학생.dbf"},   // UTF-8 kept
        {txt::fromUtf8("학생.dbf"), "학생.dbf"},                                                       // CP949 converted
        {"smile\xF0\x9F\x98\x80.dbf", "smileU+1F600.dbf"},                                            // no CP949 form
        {"line\nbreak.dbf", "lineU+000Abreak.dbf"},                                                   // a control character
        {"bad\xFF.dbf", "bad0xFF.dbf"},                                                               // no character at all
    };
    for (const auto& c : cases) {
        // nameForMessage accepts UTF-8 or CP949 names and returns UTF-8. A character without a
        // CP949 form or a control character becomes U+ text, and a byte that forms no character
        // becomes 0x hex.
        const std::string shown = txt::nameForMessage(c.name);
        EXPECT_EQ(shown, c.shown);
        EXPECT_NO_THROW((void)txt::fromUtf8(shown)) << "the message must convert whole";
    }
}

// ---- byte positions ------------------------------------------------------

TEST(Cp949Bytes, CutKeepsWholeCharacters)
{
    const std::string ga = fromUtf8("가나다");
    const struct {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {ga, 0, ""},
        {ga, 1, ""},
        {ga, 3, fromUtf8("가")},
        {ga, 4, fromUtf8("가나")},
        {ga, 99, ga},
        {"A" + ga, 2, "A"},
        {"A" + ga, 3, fromUtf8("A가")},
        {fromUtf8("똠c"), 1, ""},   // the 'c' is the trail byte of 똠
        {fromUtf8("똠c"), 3, fromUtf8("똠c")},
        {"AB\xB0", 3, "AB\xB0"},    // a broken last byte is left as it was
    };
    // cutBytes keeps at most max bytes without splitting a character. With max 3, 가나다 keeps only
    // 가, since 나 would need bytes 3 and 4. A lone lead byte at the end is kept when it fits.
    for (const auto& c : cases) EXPECT_EQ(txt::cutBytes(c.text, c.max), c.expected) << c.text << " / " << c.max;
}

TEST(Cp949Bytes, FindMatchesOnCharacterBoundariesOnly)
{
    const std::string ttom = fromUtf8("똠");        // 8C 63: trail byte 'c'
    const std::string gak = "\x81\x41";              // 갂: trail byte 'A'
    const std::string gaga = fromUtf8("가각");       // B0 A1 B0 A2
    const struct {
        std::string haystack, needle;
        std::size_t from, expected;
    } cases[] = {
        {ttom, "c", 0, npos},
        {ttom + "c", "c", 0, 2},
        {gak + "A", "A", 0, 2},
        {"x" + gak, "A", 0, npos},
        {gaga, "\xA1\xB0", 0, npos},               // would start on a trail byte
        {"A" + gaga, "A\xB0", 0, npos},              // would end inside 가
        {gaga, fromUtf8("각"), 0, 2},
        {"(1)(2)", ")", 3, 5},
        {"(1)(2)", ")", 6, npos},
        {fromUtf8("1학년(2)"), "(", 0, 5},
        {"abc", "", 1, 1},
        {"", "a", 0, npos},
    };
    // A match may neither start on a trail byte nor end inside a character. The 'c' inside 똠's
    // bytes is not found, but a real 'c' after it is found at index 2. An empty needle matches at
    // from.
    for (const auto& c : cases)
        EXPECT_EQ(txt::find(c.haystack, c.needle, c.from), c.expected) << c.haystack << " / " << c.needle;
    // contains follows the same rule, so a trail byte never counts as the letter.
    EXPECT_FALSE(txt::contains(fromUtf8("똠방각하"), "c"));
    EXPECT_TRUE(txt::contains(fromUtf8("똠방각하 c"), "c"));
}

TEST(Cp949Bytes, CaseFoldingLeavesDoubleByteCharactersAlone)
{
    const std::string gak = "\x81\x61";   // lead byte + trail 'a'
    EXPECT_EQ(txt::asciiUpper("kvWin.ini"), "KVWIN.INI");
    // Only ASCII letters that are not trail bytes change: the 'a' after lead 0x81 stays, while x
    // and y become X and Y.
    EXPECT_EQ(txt::asciiUpper("x" + gak + "y"), "X" + gak + "Y");
    EXPECT_EQ(txt::asciiUpper(fromUtf8("똠c")), fromUtf8("똠C"));
    EXPECT_TRUE(txt::equalsIgnoreCase("CheckBox_PopUp_01", "checkbox_popup_01"));
    // Folding the trail 0x61 to 0x41 would make two different characters equal, so they compare as
    // different.
    EXPECT_FALSE(txt::equalsIgnoreCase(gak, "\x81\x41"));   // two different characters
    EXPECT_FALSE(txt::equalsIgnoreCase("year", "years"));
}

// ---- numbers -------------------------------------------------------------

TEST(Numbers, LeadingNumber)
{
    const struct {
        std::string text;
        long expected;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"12", 12},
        {"  12  ", 12},
        {std::string("\0\0 7", 4), 7},
        {"12abc", 12},
        {"3.9", 3},
        {"-5", -5},
        {"+7", 7},
        {"- 5", 0},
        {"--5", 0},
        {"abc", 0},
        {fromUtf8("2학년"), 2},
        {"99999999999999999999999", LONG_MAX},
        {"-99999999999999999999999", LONG_MIN},
        {"9223372036854775807", LONG_MAX},
        {"-9223372036854775808", LONG_MIN},
    };
    // Leading blanks and NUL bytes are skipped, and one sign must touch the digits. Reading stops
    // at the first non-digit and overflow clamps to LONG_MAX or LONG_MIN; a sign before a blank or
    // a second sign gives 0.
    for (const auto& c : cases) EXPECT_EQ(txt::readLeadingInteger(c.text), c.expected) << c.text;
    // readLeadingInt clamps the same reading to int range.
    EXPECT_EQ(txt::readLeadingInt("99999999999"), INT_MAX);
    EXPECT_EQ(txt::readLeadingInt("-99999999999"), INT_MIN);
    EXPECT_EQ(txt::readLeadingInt(" 42x"), 42);
}

TEST(Numbers, IsInteger)
{
    // The whole text, apart from surrounding blanks, must be an optional sign and at least one
    // digit; hex, a dot or an inner blank fail.
    for (const char* yes : {"0", "12", " 12 ", "-3", "+3", "2023"}) EXPECT_TRUE(txt::isInteger(yes)) << yes;
    for (const char* no : {"", " ", "-", "+", "12a", "1 2", "3.0", "abc", "0x10"})
        EXPECT_FALSE(txt::isInteger(no)) << no;
}

TEST(Numbers, LeadingDecimalAsANumericFieldHoldsIt)
{
    struct {
        const char* text;
        double value;
    } cases[] = {{"  85.0000", 85}, {"3반", 3}, {"", 0},     {"abc", 0}, {"-2.5x", -2.5},
                 {"+7", 7},         {"5.", 5},  {".5", 0.5}, {" - 3", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Sign, digits and one dot are read, with digits optional on either side of the dot.
        // Reading stops at any other byte, such as a Hangul lead byte, and text with no number
        // gives 0.
        EXPECT_DOUBLE_EQ(txt::readLeadingDecimal(txt::fromUtf8(c.text)), c.value);
    }
    EXPECT_DOUBLE_EQ(txt::readLeadingDecimal(std::string("\0\0 12", 5)), 12);
}

TEST(Numbers, LeadingGeneralAsASpreadsheetCellWritesIt)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"85", 85}, {"85.5", 85.5}, {" 7", 7},   {"1e2", 100},   {"85점", 85},
                          {"3.", 3},  {"", 0},        {"병결", 0}, {"-4.5", -4.5}, {"1e-400", 0}};
    // readLeadingGeneral also takes an exponent. Underflow gives 0 and overflow infinity, not an
    // error.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(txt::readLeadingGeneral(fromUtf8(c.text)), c.value) << c.text;
    EXPECT_TRUE(std::isinf(txt::readLeadingGeneral("1e400")));
}

// The readers differ where their texts do: a field's number stops before an
// exponent and the integer reader at the dot, a cell's number takes both.
TEST(Numbers, EachReaderKeepsItsOwnRule)
{
    // '+3,5' gives 3 for every reader because a comma never acts as a decimal point. '1e3' shows
    // the integer and decimal readers stopping at the 'e'.
    struct {
        const char* text;
        long integer;
        double decimal, general;
    } cases[] = {
        {" 12.75", 12, 12.75, 12.75}, {"1e3", 1, 1, 1000},    {"2.5E-1x", 2, 2.5, 0.25},
        {".5", 0, 0.5, 0.5},          {"-.5", 0, -0.5, -0.5}, {"+3,5", 3, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(txt::readLeadingInteger(c.text), c.integer);
        EXPECT_DOUBLE_EQ(txt::readLeadingDecimal(c.text), c.decimal);
        EXPECT_DOUBLE_EQ(txt::readLeadingGeneral(c.text), c.general);
    }
}

TEST(Numbers, FormatTable)
{
    const struct {
        double value;
        int width, decimals;
        const char* expected;
    } fixed[] = {
        {3.5, 8, 4, "  3.5000"},
        {87.00001, 8, 4, " 87.0000"},
        {100, 8, 4, "100.0000"},
        {-1.5, 8, 2, "   -1.50"},
        {12345.6789, 8, 2, "12345.68"},
        {123456.5, 8, 4, "123456.5000"},   // wider than width: in full
        {0.125, 0, 2, "0.12"},             // as printf rounds (to even)
        {2.5, 3, 0, "  2"},
    };
    // Padding is on the left as with printf's %*.*f, and a wider number is never cut. 2.5 with no
    // decimals gives 2 because an exact half rounds to even.
    for (const auto& c : fixed) EXPECT_EQ(txt::formatFixed(c.value, c.width, c.decimals), c.expected) << c.value;

    EXPECT_EQ(txt::formatInt(7, 2), " 7");
    EXPECT_EQ(txt::formatInt(-3, 4), "  -3");
    EXPECT_EQ(txt::formatInt(123, 2), "123");
    EXPECT_EQ(txt::formatInt(2023), "2023");
    // LONG_MIN must print in full, and a value wider than the width is kept whole.
    EXPECT_EQ(txt::formatInt(LONG_MIN), "-9223372036854775808");
}

// "%.15g" and its two forms without an exponent: rounded to 15 digits (what a
// numeric field's reader needs), or fixed down to the 15th digit's place.
TEST(Numbers, General15Forms)
{
    struct {
        double value;
        const char *general, *positional, *orFixed;
    } cases[] = {
        {85.5, "85.5", "85.5", "85.5"},
        {91, "91", "91", "91"},
        {0.1 + 0.2, "0.3", "0.3", "0.3"},
        {-3.25, "-3.25", "-3.25", "-3.25"},
        {2.75, "2.75", "2.75", "2.75"},
        {0.00001, "1e-05", "0.00001", "0.00001"},
        {-0.0, "-0", "-0", "-0"},
        {123456789012345678.0, "1.23456789012346e+17", "123456789012346000", "123456789012345680"},
        {1e15, "1e+15", "1000000000000000", "1000000000000000"},
    };
    // For 123456789012345678 the positional form rounds to 15 digits and fills with zeros, while
    // the fixed form prints the double's integer value 123456789012345680.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.general);
        EXPECT_EQ(txt::formatGeneral15(c.value), c.general);
        EXPECT_EQ(txt::formatGeneral15Positional(c.value), c.positional);
        EXPECT_EQ(txt::formatGeneral15OrFixed(c.value), c.orFixed);
    }
    // NaN and infinity both print as 'nan' in this form.
    EXPECT_EQ(txt::formatGeneral15OrFixed(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(txt::formatGeneral15OrFixed(HUGE_VAL), "nan");
}

TEST(Numbers, FormatFixedMatchesPrintfInTheCLocale)
{
    // Values such as 1.005 and 2.675 are not exact in binary, so they test rounding at the edge
    // against snprintf for every width and decimals pair.
    const double values[] = {0, -0.0, 0.5, 1.005, 2.675, 0.00001, 99.99995, -99.99999, 123.456789, 1e10, 1.0 / 3};
    for (double v : values)
        for (int decimals : {0, 1, 2, 4})
            for (int width : {0, 6, 8}) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
                EXPECT_EQ(txt::formatFixed(v, width, decimals), buf) << v << " " << width << "." << decimals;
            }
}

// Formatting must give a dot whatever locale the program or a library set.
class CommaLocale : public ::testing::Test {
protected:
    // Both the C++ global locale and the C locale are reset, so a comma locale does not leak into
    // later tests.
    void TearDown() override
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    // The expected text uses a dot and no grouping, whatever locale is in force.
    static void expectDotFormats()
    {
        EXPECT_EQ(txt::formatFixed(3.5, 8, 4), "  3.5000");
        EXPECT_EQ(txt::formatFixed(1234567.25, 0, 2), "1234567.25");
        EXPECT_EQ(txt::formatInt(1234567, 8), " 1234567");
    }
};

// The marks are swapped: ',' for decimals and '.' between groups of three digits, the opposite of
// the expected output.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(CommaLocale, CppGlobalLocale)
{
    // This locale has no name, so locale::global changes only the C++ global locale and leaves the
    // C locale as it was.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    expectDotFormats();
}

TEST_F(CommaLocale, CLocale)
{
    bool found = false;
    // The first of these locales that installs and really uses a comma decimal point is kept in
    // force.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            found = true;
            break;
        }
    if (!found) GTEST_SKIP() << "no comma-decimal locale installed (see locale -a)";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5");   // the locale is really in force
    expectDotFormats();
}

}  // namespace
