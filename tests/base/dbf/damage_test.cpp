// Damaged table files: every kind of damage is a clear dbf::Error at open,
// never a crash or a read outside the file; harmless extras are accepted.
#include "base/dbf/table.h"

#include "base/dbf/query.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

using namespace dbftest;
using dbf::Table;

namespace {

// Two fields (N2, C3): header 32 + 64 + 1 = 97, record 6, three records.
std::string validImage()
{
    // Each call builds the table in its own temporary directory and returns its bytes, so every
    // case below damages the same known-good layout.
    testsupport::TempDir dir;
    dbf::createTable(dir.file("v.dbf"), {dbf::N("A", 2), dbf::C("B", 3)}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
    return testsupport::readBytes(dir.file("v.dbf"));
}

// Writes a 16-bit value low byte first, the way offsets 8 (header length) and 10 (record length)
// hold it; le16(5000) gives 0x88, 0x13 and le16(101) gives 0x65, 0x00.
std::string le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

TEST(DamagedTable, IsRefusedWithAClearError)
{
    const std::string good = validImage();
    // Pins the layout the offsets below rely on: 32 is the first descriptor, 48 its width byte, 64
    // the second descriptor, 96 the terminator and 97 the first record's flag.
    ASSERT_EQ(good.size(), 97u + 18);
    // In "field of width 0" the record length is also lowered to 4 (flag 1 + 0 + 3), so lengths
    // still agree and the zero width alone must be refused.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"header cut short", good.substr(0, 31)},
        {"descriptors cut short", good.substr(0, 60)},
        {"header length below one descriptor", replaced(good, 8, le16(33))},
        {"header length beyond the file", replaced(good, 8, le16(5000))},
        {"header length cutting the descriptors", replaced(good, 8, le16(80))},
        {"no terminator inside the header", replaced(good, 96, "X")},
        {"terminator too early", replaced(good, 64, "\x0D")},
        {"record length not the sum of widths", replaced(good, 10, le16(7))},
        {"record count beyond the data", replaced(good, 4, std::string("\x04\x00\x00\x00", 4))},
        {"record count at its maximum", replaced(good, 4, "\xFF\xFF\xFF\xFF")},
        {"last record cut", good.substr(0, good.size() - 1)},
        {"field of width 0", replaced(replaced(good, 32 + 16, std::string(1, '\0')), 10, le16(4))},
        {"field without a name", replaced(good, 32, std::string(1, '\0'))},
    };
    // One file name serves every case; each write replaces the bytes of the case before.
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeBytes(dir.file("bad.dbf"), c.bytes);
        // A fresh Table per case, so a refused open can't leave state that the next case would
        // see.
        Table t;
        try {
            t.open(dir.path(), "bad.dbf");
            ADD_FAILURE() << "opened";
        } catch (const dbf::Error& e) {
            // The error must name the file, so a message without "bad.dbf" fails even though an
            // Error was thrown.
            EXPECT_NE(std::string(e.what()).find("bad.dbf"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(t.isOpen());
        EXPECT_EQ(testsupport::readBytes(dir.file("bad.dbf")), c.bytes);   // a refused file is not touched
    }
}

// Good image plus five extra bytes is 120 bytes.
TEST(DamagedTable, ExtrasAfterTheRecordsAndAPaddedHeaderAreAccepted)
{
    const std::string good = validImage();
    testsupport::TempDir dir;

    // Bytes after the last record (an end marker and more): read; an append
    // writes its record over them and keeps the end marker after it.
    testsupport::writeBytes(dir.file("long.dbf"), good + "\x1A" + "junk");
    Table t;
    t.open(dir.path(), "long.dbf");
    EXPECT_EQ(t.recordCount(), 3u);
    t.append();
    t.setString("B", "new");
    t.post();
    const std::string after = testsupport::readBytes(dir.file("long.dbf"));
    // The 6-byte record starts where the extras began (115) and one 0x1A follows it: 115 + 6 + 1 =
    // 122, so "junk" is gone.
    EXPECT_EQ(after.size(), good.size() + 6 + 1);
    EXPECT_EQ(after.back(), '\x1A');
    // Record 3, counting from 0, is the appended one.
    EXPECT_EQ(dbfcheck::File(dir.file("long.dbf")).field(3, "B"), "new");

    // A header longer than its descriptors (padding after the 0x0D).
    std::string padded = good.substr(0, 97) + std::string(4, '\0') + good.substr(97);
    padded = replaced(padded, 8, le16(101));
    testsupport::writeBytes(dir.file("pad.dbf"), padded);
    Table p;
    p.open(dir.path(), "pad.dbf");
    // go counts from 0, so 2 is the third record, "3" and "z".
    p.go(2);
    EXPECT_EQ(p.asTrimmed("B"), "z");
    EXPECT_EQ(p.asInteger("A"), 3);
}

TEST(DamagedTable, AnyFlagByteOtherThanTheStarIsALiveRecord)
{
    std::string bytes = validImage();
    // Byte 97 is the flag of record 0; a NUL there must still count as live, for the count and for
    // a select with no conditions.
    bytes[97] = '\0';
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("f.dbf"), bytes);
    Table t;
    t.open(dir.path(), "f.dbf");
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(dbf::select(t, {}).size(), 3u);
}

TEST(DamagedTable, NoFieldsAtAllIsRefused)
{
    // A 33-byte header: version 3, header length 33, record length 1 (the flag only), a zero
    // record count and the 0x0D right at 32, so no descriptor at all.
    std::string bytes(33, '\0');
    bytes[0] = 3;
    bytes[8] = 33;
    bytes[10] = 1;
    bytes[32] = 0x0D;
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("n.dbf"), bytes);
    Table t;
    EXPECT_THROW(t.open(dir.path(), "n.dbf"), dbf::Error);
}

TEST(DamagedTable, AFolderIsNotATable)
{
    testsupport::TempDir dir;
    // A directory named like a table must give an Error, not a failed read or a crash.
    std::filesystem::create_directory(dir.file("x.dbf"));
    Table t;
    EXPECT_THROW(t.open(dir.path(), "x.dbf"), dbf::Error);
}

}  // namespace
