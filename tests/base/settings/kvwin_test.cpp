/*
 * Tests the two settings files in a temporary folder. For KvWin.ini they check that passwords are
 * validated and stored only as argon2id hashes, that a refused update leaves the file
 * byte-identical, that numbers which fail to parse read as absent, and that writes produce the
 * exact CRLF layout other programs read. Raw bytes written with writeBytes stand in for files
 * written elsewhere. For ReaderSet.ini they check the defaults for a missing file, the round trip,
 * and values that are present but empty or bad.
 */
#include "base/settings/kvwin.h"
#include "base/settings/readerset.h"
#include "base/text/cp949.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

class KvWinFile : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir exists before path and kv use it.
    testsupport::TempDir dir;
    std::string path = dir.file("KvWin.ini");
    ini::KvWin kv = ini::KvWin::inFolder(dir.path());

    // A missing key reads as "<absent>", so "" here means a key that is present but empty.
    std::string storedPwd() const { return ini::Profile(path).readString("PWD", "pwd", "<absent>"); }
};

TEST(KvWinPassword, ValidPasswords)
{
    // Accepted passwords are 1 to 10 lowercase letters or digits. Eleven characters, uppercase,
    // spaces, punctuation and non-ASCII bytes are refused.
    for (const char* ok : {"a", "abc", "0", "abc123", "abcdefghij", "1234567890"})
        EXPECT_TRUE(ini::isValidPassword(ok)) << ok;
    for (const char* bad : {"", "abcdefghijk", "ABC", "abC", "ab c", "a-b", "a_b", " ab", "\xC7\xD0"})
        EXPECT_FALSE(ini::isValidPassword(bad)) << bad;
}

TEST_F(KvWinFile, PasswordStoredAsSaltedHashAndVerified)
{
    kv.setPassword("abc");
    const std::string first = storedPwd();
    // An rfind from position 0 that returns 0 is a prefix test.
    EXPECT_EQ(first.rfind("$argon2id$", 0), 0u) << first;
    EXPECT_EQ(first.find("abc"), std::string::npos);
    EXPECT_TRUE(kv.hasPassword());

    EXPECT_TRUE(kv.checkPassword("abc"));
    for (const char* wrong : {"", "abd", "ab", "abcd", "ABC", "bcd"}) EXPECT_FALSE(kv.checkPassword(wrong)) << wrong;

    // Each set draws a new salt, so the stored text differs each time, yet a new KvWin on the same
    // file still verifies.
    kv.setPassword("abc");   // a new salt every time
    EXPECT_NE(storedPwd(), first);
    EXPECT_TRUE(ini::KvWin(path).checkPassword("abc"));   // a later object (the next login)
}

TEST_F(KvWinFile, InvalidPasswordRefusedAndStoredOneKept)
{
    kv.setPassword("good1");
    const std::string before = readBytes(path);
    for (const char* bad : {"", "Upper", "toolongpassword", "\xC7\xD0"})
        EXPECT_THROW(kv.setPassword(bad), std::invalid_argument) << bad;
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(KvWinFile, UserIsStoredWholeOrNotAtAll)
{
    kv.setUser("abc1", txt::fromUtf8("홍길동"), txt::fromUtf8("교무부"));
    EXPECT_TRUE(kv.checkPassword("abc1"));
    EXPECT_EQ(kv.userName(), txt::fromUtf8("홍길동"));
    EXPECT_EQ(kv.userExplain(), txt::fromUtf8("교무부"));
    const std::string before = readBytes(path);
    EXPECT_EQ(before.find("[PWD]\r\npwd=$argon2id$"), 0u) << before;

    const struct {
        const char* what;
        const char* password;
        std::string name;
        std::string explain;
    } refused[] = {
        {"a name with a line break", "new2", "kim\nlee", "x"},
        {"a description with a line break", "new2", "kim", "x\r\ny"},
        {"an invalid password", "NEW", "kim", "x"},
    };
    // Each refused call throws and leaves the file byte-identical: the user is written whole or
    // not at all.
    for (const auto& c : refused) {
        EXPECT_ANY_THROW(kv.setUser(c.password, c.name, c.explain)) << c.what;
        EXPECT_EQ(readBytes(path), before) << c.what;
    }

    // An empty password switches it off, with the name and description as given.
    kv.setUser("", "", "");
    EXPECT_FALSE(kv.hasPassword());
    EXPECT_EQ(readBytes(path), "[PWD]\r\npwd=\r\nusername=\r\nuserexplain=\r\n");
}

TEST_F(KvWinFile, NoPasswordLetsOnlyTheEmptyTextIn)
{
    // Missing file, then an explicit "no password".
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(kv.hasPassword());
        EXPECT_TRUE(kv.checkPassword(""));
        EXPECT_FALSE(kv.checkPassword("abc"));
        kv.setPassword("abc");
        kv.clearPassword();
    }
    EXPECT_EQ(storedPwd(), "");
    EXPECT_NE(readBytes(path).find("[PWD]\r\npwd=\r\n"), std::string::npos);
}

TEST_F(KvWinFile, StoredValueThatIsNoHashNeverVerifies)
{
    const char* stored[] = {
        "bcd",                                 // a password kept in an older form
        "$argon2id$",                          // a hash prefix without the rest
        "$argon2i$v=19$m=4096,t=3,p=1$xx$yy",  // another algorithm
    };
    // Here hasPassword is true, yet no typed text verifies, not even the stored text itself.
    for (const char* s : stored) {
        writeBytes(path, std::string("[PWD]\r\npwd=") + s + "\r\n");
        EXPECT_TRUE(kv.hasPassword()) << s;
        for (const char* typed : {"", "abc", "bcd", s}) EXPECT_FALSE(kv.checkPassword(typed)) << s << " / " << typed;
    }
}

TEST_F(KvWinFile, NumbersThatAreNotNumbersReadAsAbsent)
{
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"2023", 2023}, {" 2023 ", 2023}, {"0", 0}, {"", std::nullopt}, {"abc", std::nullopt},
        {"20a3", std::nullopt}, {"3.5", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        // The same text goes into all four keys with bare LF line ends. Spaces are trimmed, and
        // 99999999999 does not fit an int, so it reads as absent.
        writeBytes(path, std::string("[year]\nyearkind=") + c.text + "\n[spcd]\nspcdtype=" + c.text
                             + "\n[spce]\nspcetype=" + c.text + "\n[gosa]\ngosakind=" + c.text + "\n");
        EXPECT_EQ(kv.year(), c.expected) << c.text;
        EXPECT_EQ(kv.spcdType(), c.expected) << c.text;
        EXPECT_EQ(kv.spceType(), c.expected) << c.text;
        EXPECT_EQ(kv.gosaKind(), c.expected) << c.text;
        EXPECT_EQ(kv.gosaKindText(), txt::trim(c.text)) << c.text;
    }
    std::filesystem::remove(path);
    EXPECT_EQ(kv.year(), std::nullopt);
    EXPECT_EQ(kv.gosaKindText(), "");
}

// Sibling programs read this file: sections, keys and value forms are fixed.
TEST_F(KvWinFile, WritesTheKeysSiblingProgramsRead)
{
    kv.setYear(2024);
    kv.setUserName(txt::fromUtf8("홍길동"));
    kv.setUserExplain(txt::fromUtf8("교무부"));
    kv.setScreenKind(1);
    kv.setZipCode("12345");
    kv.setSpcdType(20);
    kv.setSpceType(0);
    kv.setPopUpChecked(3, true);
    kv.setPopUpTime(3, txt::fromUtf8("2024년 3월 4일 월요일"));
    kv.setPopUpChecked(1, false);
    // Sections come out in the order they were first written, with CRLF line ends and two-digit
    // popup numbers.
    EXPECT_EQ(readBytes(path), "[year]\r\nyearkind=2024\r\n"
                               "[PWD]\r\nusername=" + txt::fromUtf8("홍길동") + "\r\nuserexplain=" + txt::fromUtf8("교무부") + "\r\n"
                               "[screen]\r\nscreenkind=1\r\nzipcode=12345\r\n"
                               "[spcd]\r\nspcdtype=20\r\n[spce]\r\nspcetype=0\r\n"
                               "[CheckBox_PopUp_03]\r\nChecked=1\r\nTime=" + txt::fromUtf8("2024년 3월 4일 월요일") + "\r\n"
                               "[CheckBox_PopUp_01]\r\nChecked=0\r\n");

    EXPECT_EQ(kv.year(), 2024);
    EXPECT_EQ(kv.userName(), txt::fromUtf8("홍길동"));
    EXPECT_EQ(kv.userExplain(), txt::fromUtf8("교무부"));
    EXPECT_EQ(kv.screenKind(), 1);
    EXPECT_EQ(kv.zipCode(), "12345");
    EXPECT_EQ(kv.spcdType(), 20);
    EXPECT_EQ(kv.spceType(), 0);
    EXPECT_TRUE(kv.popUpChecked(3));
    EXPECT_FALSE(kv.popUpChecked(1));
    EXPECT_FALSE(kv.popUpChecked(2));
    EXPECT_EQ(kv.popUpTime(3), txt::fromUtf8("2024년 3월 4일 월요일"));
    EXPECT_EQ(kv.popUpTime(4), "");
    // Popup numbers 1 to 4 are accepted; 0 and 5 throw.
    EXPECT_THROW(kv.popUpChecked(5), std::out_of_range);
    EXPECT_THROW(kv.setPopUpChecked(0, true), std::out_of_range);
}

TEST_F(KvWinFile, ReadsValuesOtherProgramsWrote)
{
    // Section and key names here differ in case from those KvWin writes and are still found; a
    // non-numeric ScreenKind reads as absent.
    writeBytes(path, "[Title]\r\nwintitle=" + txt::fromUtf8("성적처리") + "\r\n[GOSA]\r\nGosaKind=3\r\n"
                     "[Screen]\r\nScreenKind=abc\r\n");
    EXPECT_EQ(kv.winTitle(), txt::fromUtf8("성적처리"));
    EXPECT_EQ(kv.gosaKind(), 3);
    EXPECT_EQ(kv.screenKind(), std::nullopt);
    EXPECT_EQ(kv.userName(), "");
}

// ---- ReaderSet.ini -------------------------------------------------------

class ReaderSetFile : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    ini::ReaderSet rs = ini::ReaderSet::inFolder(dir.path());
};

TEST_F(ReaderSetFile, MissingFileGivesTheDefaults)
{
    const ini::ReaderSettings s = rs.read();
    EXPECT_EQ(std::vector<int>({s.reader, s.port, s.baud, s.parity, s.databit, s.stopbit, s.omrCount}),
              std::vector<int>({-1, -1, -1, 1, 0, 1, 1}));
    EXPECT_EQ(rs.readerText(), "1");
    EXPECT_EQ(rs.readerCode(), 0);
}

TEST_F(ReaderSetFile, WriteAndReadBack)
{
    rs.write({9, 2, 1, 0, 1, 0, 3});
    EXPECT_EQ(readBytes(dir.file("ReaderSet.ini")),
              "[Set]\r\nReader=9\r\nPort=2\r\nBaud=1\r\nParity=0\r\nDatabit=1\r\nStopbit=0\r\nOmrCount=3\r\n");
    const ini::ReaderSettings s = rs.read();
    EXPECT_EQ(std::vector<int>({s.reader, s.port, s.baud, s.parity, s.databit, s.stopbit, s.omrCount}),
              std::vector<int>({9, 2, 1, 0, 1, 0, 3}));
    EXPECT_EQ(rs.readerText(), "9");
    EXPECT_EQ(rs.readerCode(), 9);
}

TEST_F(ReaderSetFile, BadOrEmptyValues)
{
    // The file name is written in lower case and the reader still finds it.
    writeBytes(dir.file("readerset.ini"), "[set]\r\nreader=\r\nport=x\r\nbaud=2\r\n");
    const ini::ReaderSettings s = rs.read();
    EXPECT_EQ(s.reader, -1);
    EXPECT_EQ(s.port, -1);
    EXPECT_EQ(s.baud, 2);
    // A reader key that is present but empty gives "" rather than the default "1", and code 0.
    EXPECT_EQ(rs.readerText(), "");   // present but empty: not the default
    EXPECT_EQ(rs.readerCode(), 0);
}

}  // namespace
