/*
 * Tests ini::Profile on a file in a temporary folder, covering both reading and writing. Reads
 * match section and key names in any case, trim blanks and take the first match. Writes rewrite
 * only the line they touch, keep the file's own line ending and refuse anything that cannot stay
 * on one line. Each test writes raw bytes with writeBytes, opens a Profile on the path and
 * compares readBytes against an expected string built by editing the input, so any stray byte
 * change fails the test. folderEntries lists the test's own folder so a test can check that a
 * write leaves no other file behind.
 */
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

class ProfileFile : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Only a path inside the test's folder; the missing-file test shows that nothing exists there
    // until a write.
    std::string path = dir.file("test.ini");

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        // Names are sorted so the comparison with an expected vector does not depend on the order
        // directory_iterator yields them in.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// One CRLF file that packs in each read rule: a comment line, a padded key and value, an empty
// value, a quoted value holding a semicolon, a line without '=', a repeated key, the same section
// again in another case, and a last line with no line end.
const std::string kSample =
    "; settings of the program\r\n"
    "[Year]\r\n"
    "  YearKind = 2023  \r\n"
    "\r\n"
    "[PWD]\r\n"
    "pwd=\r\n"
    "username=\"kim\" ; not a comment\r\n"
    "junk line without equals\r\n"
    "pwd=second\r\n"
    "\r\n"
    "[year]\r\n"
    "yearkind=1999\r\n"
    "[gosa]\r\n"
    "gosakind=3";   // no line end at the end

TEST_F(ProfileFile, ReadsWithWindowsRules)
{
    writeBytes(path, kSample);
    const ini::Profile p(path);
    // 'year' and 'YEAR' both reach the first [Year] section and give 2023, not the later [year]'s
    // 1999. The line without '=' is not a key, so its lookup returns the default.
    const struct {
        const char *section, *key, *def, *expected;
    } cases[] = {
        {"year", "yearkind", "-", "2023"},        // any case, blanks trimmed, first section wins
        {"YEAR", "YEARKIND", "-", "2023"},
        {"pwd", "PWD", "-", ""},                  // present but empty: empty, not the default
        {"PWD", "username", "-", "\"kim\" ; not a comment"},   // taken as it stands
        {"PWD", "junk line without equals", "-", "-"},
        {"gosa", "gosakind", "-", "3"},
        {"gosa", "missing", "dflt", "dflt"},
        {"nosection", "pwd", "dflt", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.readString(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

    EXPECT_TRUE(p.sectionExists("pwd"));
    EXPECT_FALSE(p.sectionExists("Title"));
    // readSection gives key names in file order and keeps the duplicate pwd, so it lists lines,
    // not distinct keys.
    EXPECT_EQ(p.readSection("pwd"), (std::vector<std::string>{"pwd", "username", "pwd"}));
}

TEST_F(ProfileFile, ReadInteger)
{
    // Only a whole integer counts: c=12abc, the empty d, e=abc and f, beyond int range, all give
    // the default 77. Blanks around b and the plus sign in g are accepted.
    writeBytes(path, "[n]\na=12\nb= -3 \nc=12abc\nd=\ne=abc\nf=99999999999\ng=+4\n");
    const ini::Profile p(path);
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"a", 12}, {"b", -3}, {"c", 77}, {"d", 77}, {"e", 77}, {"f", 77}, {"g", 4}, {"none", 77}};
    for (const auto& c : cases) EXPECT_EQ(p.readInteger("n", c.key, 77), c.expected) << c.key;
}

TEST_F(ProfileFile, MissingFileReadsDefaultsAndStaysMissing)
{
    const ini::Profile p(path);
    EXPECT_EQ(p.readString("year", "yearkind", "2008"), "2008");
    EXPECT_EQ(p.readInteger("Set", "Reader", -1), -1);
    EXPECT_FALSE(p.sectionExists("year"));
    EXPECT_TRUE(p.readSection("year").empty());
    EXPECT_FALSE(testsupport::exists(path));
}

TEST_F(ProfileFile, RewriteChangesOnlyTheOneLine)
{
    writeBytes(path, kSample);
    ini::Profile p(path);

    p.writeString("YEAR", "yearkind", "2024");
    std::string expected = kSample;
    // 19 is the length of '  YearKind = 2023  '. The new line drops the padding and keeps the
    // file's spelling YearKind, not the YEAR/yearkind passed in.
    expected.replace(expected.find("  YearKind = 2023  "), 19, "YearKind=2024");
    EXPECT_EQ(readBytes(path), expected);

    p.writeString("pwd", "userexplain", "teacher");   // new key: after the section's last key
    // The first [PWD] section's last key line is 'pwd=second'; +2 steps past its CRLF, so the new
    // key lands before the blank line and before [year].
    expected.insert(expected.find("\r\n\r\n[year]") + 2, "userexplain=teacher\r\n");
    EXPECT_EQ(readBytes(path), expected);

    p.writeString("gosa", "extra", "x");   // section at the end without a line end
    // 'gosakind=3' had no line end, so the write first ends it with CRLF and then appends the new
    // line.
    expected += "\r\nextra=x\r\n";
    EXPECT_EQ(readBytes(path), expected);

    p.writeBool("Title", "on", true);      // new section at the end
    p.writeInteger("Title", "n", -12);
    // A new section goes at the end of the file; writeBool stores 1 and writeInteger the signed
    // decimal text.
    expected += "[Title]\r\non=1\r\nn=-12\r\n";
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(p.readString("year", "yearkind"), "2024");
}

TEST_F(ProfileFile, LfFileKeepsLf)
{
    writeBytes(path, "# tool file\n[Set]\nReader=1\n");
    ini::Profile p(path);
    // The key is matched ignoring case and keeps its spelling Reader. Every line the writer adds
    // ends with LF, as the file's lines already do.
    p.writeInteger("set", "reader", 9);
    p.writeInteger("Set", "Port", 2);
    p.writeString("Other", "k", "v");
    EXPECT_EQ(readBytes(path), "# tool file\n[Set]\nReader=9\nPort=2\n[Other]\nk=v\n");
}

TEST_F(ProfileFile, WriteCreatesFileWithCrlfAndLeavesNoTemporary)
{
    ini::Profile p(path);
    p.writeString("year", "yearkind", "2024");
    p.writeBool("CheckBox_PopUp_01", "Checked", false);
    // A file created from nothing gets CRLF line ends.
    EXPECT_EQ(readBytes(path), "[year]\r\nyearkind=2024\r\n[CheckBox_PopUp_01]\r\nChecked=0\r\n");
    // Only the ini itself remains, so any temporary used for the write is gone.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"test.ini"});
}

TEST_F(ProfileFile, WriteIntoMissingFolderFails)
{
    ini::Profile p(dir.file("nofolder/test.ini"));
    EXPECT_THROW(p.writeString("a", "b", "c"), ini::Error);
    // The failed write creates nothing, not even the missing folder.
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(ProfileFile, WhatCannotBeOneLineIsRefusedAndNothingWritten)
{
    writeBytes(path, "[a]\r\nb=1\r\n");
    ini::Profile p(path);
    // Each case would break the one-line form: a line end in the value or section, '=' in the key,
    // ']' in the section, an empty key, or a key starting with ';' that would read back as a
    // comment.
    const struct {
        const char *section, *key, *value;
    } cases[] = {
        {"a", "b", "1\r\n[x]"}, {"a", "b", "1\n"}, {"a", "b=c", "1"}, {"a]", "b", "1"},
        {"a\n", "b", "1"},      {"a", "", "1"},    {"a", ";b", "1"},
    };
    for (const auto& c : cases) EXPECT_THROW(p.writeString(c.section, c.key, c.value), ini::Error) << c.value;
    // After all refusals the file is unchanged byte for byte.
    EXPECT_EQ(readBytes(path), "[a]\r\nb=1\r\n");
}

TEST_F(ProfileFile, FileNameMatchedWithoutRegardToCase)
{
    const std::string existing = dir.file("kvwin.ini");
    writeBytes(existing, "[PWD]\r\nusername=lee\r\n");
    // The Profile is opened as KvWin.ini but finds kvwin.ini; the write goes into that file and no
    // second file appears.
    ini::Profile p(dir.file("KvWin.ini"));
    EXPECT_EQ(p.readString("pwd", "username"), "lee");
    p.writeString("PWD", "username", "park");
    EXPECT_EQ(readBytes(existing), "[PWD]\r\nusername=park\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"kvwin.ini"});
    // resolveFileName returns the existing file whose name matches ignoring case, and the path as
    // given when none does.
    EXPECT_EQ(ini::resolveFileName(dir.file("KVWIN.INI")), existing);
    EXPECT_EQ(ini::resolveFileName(dir.file("other.ini")), dir.file("other.ini"));
}

TEST_F(ProfileFile, Cp949ValuesKeptByteForByte)
{
    // 똠 ends with the byte 'c'; the others are ordinary Hangul and symbols.
    const std::string value = txt::fromUtf8("서울똠c고등학교 ①");
    const std::string section = txt::fromUtf8("학교");
    ini::Profile p(path);
    p.writeString(section, "name", value);
    // The section and value are written as the stored bytes, without conversion.
    EXPECT_EQ(readBytes(path), "[" + section + "]\r\nname=" + value + "\r\n");
    EXPECT_EQ(p.readString(section, "NAME"), value);
    // Rewriting with a longer value replaces the existing line, and the value still reads back
    // whole.
    p.writeString(section, "name", value + value);
    EXPECT_EQ(p.readString(section, "name"), value + value);
}

TEST_F(ProfileFile, TwoObjectsOnOneFileSeeEachOther)
{
    ini::Profile reader(path), writer(path);
    EXPECT_EQ(reader.readString("year", "yearkind"), "");
    writer.writeInteger("year", "yearkind", 2025);
    // The reader's earlier read, made while the file was missing, does not hide the other object's
    // later write.
    EXPECT_EQ(reader.readInteger("year", "yearkind", 0), 2025);
}

}  // namespace
