// Files written byte by byte: the exact header bytes, the pre-filled record
// slots of the score files, and the checked in-place patch of one field.
#include "base/dbf/slot_file.h"

#include "base/dbf/table.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

using namespace dbftest;
using dbf::SlotFile;

namespace {

// Ten classes of 80 slots make 800 records, each numbered in the fixed BAN and BUN fields from the
// moment the file is made.
TEST(DbaseHeader, ExamScoreFileOfTenClasses)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("1-2-1-05.dbf");
    ASSERT_TRUE(dbf::CreateSlotFile(path, 1, 10, examScoreFields(), ' '));
    const std::string bytes = testsupport::readBytes(path);
    EXPECT_EQ(bytes.size(), 103681u);   // 481 + 800 * 129
    EXPECT_EQ(bytes.substr(0, 4), "\x03\x63\x03\x03");
    EXPECT_EQ(bytes.substr(4, 8), std::string("\x20\x03\x00\x00\xE1\x01\x81\x00", 8));
    // Bytes 12 to 31 of the header are all zero.
    EXPECT_EQ(bytes.substr(12, 20), std::string(20, '\0'));
    // Byte 480 is the header's 0x0D terminator, the last of its 481 bytes.
    EXPECT_EQ(bytes[480], '\x0D');

    // The GEK descriptor, byte for byte.
    std::string gek("GEK", 3);
    gek.resize(11, '\0');
    gek += 'N';
    gek += std::string(4, '\0');
    gek += '\x08';
    gek += '\x04';
    gek += std::string(14, '\0');
    // GEK is the third descriptor, after BAN and BUN, so it starts at 32 + 2 * 32.
    EXPECT_EQ(bytes.substr(32 + 2 * 32, 32), gek);

    dbfcheck::File f(path);
    EXPECT_EQ(f.count(), 800u);
    EXPECT_EQ(f.fieldCount(), 14);
    // GEK starts after the flag byte and the two 2-byte fields BAN and BUN: 1 + 2 + 2 = 5.
    EXPECT_EQ(f.fieldDef(f.index("GEK")).offset, 5);
    EXPECT_EQ(f.fieldDef(f.index("DAB")).offset, 79);
    EXPECT_EQ(f.trailingBytes(), 0u);   // no end-of-file byte
    // Slot 0 is class 1, number 1; slot 799 class 10, number 80; blanks after.
    EXPECT_EQ(bytes.substr(481, 129), "  1 1" + std::string(124, ' '));
    // Slot 799 is (10 - 1) * 80 + 80 - 1, the last student of the last class.
    EXPECT_EQ(f.field(799, "BAN"), "10");
    EXPECT_EQ(f.field(799, "BUN"), "80");
    // Slot 83 is (2 - 1) * 80 + 4 - 1, class 2, number 4; its score fields start blank.
    EXPECT_EQ(f.field(83, "BUN"), " 4");
    EXPECT_EQ(f.field(83, "BAN"), " 2");
    EXPECT_EQ(f.field(83, "GEK"), "        ");
}

TEST(DbaseHeader, RecordCountBytesForOneAndThirtyTwoClasses)
{
    testsupport::TempDir dir;
    struct {
        int first, last;
        std::uint32_t records;
        const char* countBytes;
    } cases[] = {{4, 4, 80, "\x50\x00\x00\x00"}, {1, 32, 2560, "\x00\x0A\x00\x00"}, {1, 35, 2800, "\xF0\x0A\x00\x00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        const std::string path = dir.file("s" + std::to_string(c.last) + ".dbf");
        dbf::CreateSlotFile(path, c.first, c.last, examScoreFields(), ' ');
        const std::string bytes = testsupport::readBytes(path);
        EXPECT_EQ(bytes.substr(4, 4), std::string(c.countBytes, 4));
        // The file is the header plus the records and nothing else, for each record count.
        EXPECT_EQ(bytes.size(), 481u + c.records * 129u);   // nothing inserted before a 0x0A
        EXPECT_EQ(bytes[480], '\x0D');                        // the header is exactly its length
        EXPECT_EQ(bytes[481], ' ');
        EXPECT_EQ(dbfcheck::File(path).count(), c.records);
    }
}

TEST(DbaseHeader, TieRuleTableWithNoRecordsIsTheHeaderOnly)
{
    testsupport::TempDir dir;
    std::string header;
    dbf::WriteDbaseHeader(header, 0, tieRuleFields());
    // With 40 fields the header is 32 + 40 * 32 + 1 = 1313 bytes, and with no records that is the
    // whole file.
    EXPECT_EQ(header.size(), 1313u);
    EXPECT_EQ(header.substr(8, 4), std::string("\x21\x05\x7E\x00", 4));   // 1313, 126

    // The table layer's own creation gives the same bytes.
    dbf::createTable(dir.file("newdong.dbf"), tieRuleFields());
    EXPECT_EQ(testsupport::readBytes(dir.file("newdong.dbf")), header);
    dbfcheck::File f(dir.file("newdong.dbf"));
    EXPECT_EQ(f.fieldCount(), 40);
    EXPECT_EQ(f.fieldDef(f.index("MALP1")).offset, 60);
    EXPECT_EQ(f.fieldDef(f.index("MIDLMINI")).offset, 118);
    EXPECT_EQ(f.fieldDef(f.index("MIDLMINI")).decimals, 1);

    // Written through the table layer, then read back.
    dbf::Table t;
    // The open is given the upper-case name, yet the checks read newdong.dbf and find the appended
    // record there.
    t.open(dir.path(), "NEWDONG.DBF");
    t.append();
    t.setString("HAKGI", "1");
    t.setString("MALP1", "3.5");
    t.setNumber("MALMINI", 4);
    t.post();
    dbfcheck::File g(dir.file("newdong.dbf"));
    EXPECT_EQ(g.count(), 1u);
    // Values are written right-aligned in the field's width, here with one decimal digit.
    EXPECT_EQ(g.field(0, "MALP1"), "     3.5");
    EXPECT_EQ(g.field(0, "MALMINI"), "     4.0");
    // A field not set reads back as blanks.
    EXPECT_EQ(g.field(0, "PART"), "  ");
}

TEST(DbaseHeader, NamesAreUpperCaseAndReserved12IsKept)
{
    dbf::FieldList fields = {dbf::N("ban", 2), dbf::N("bun", 2), dbf::C(k("과목명"), 4)};
    // reserved12 set on BAN must be written into its descriptor, not reset.
    fields[0].reserved12 = 1;
    std::string header;
    dbf::WriteDbaseHeader(header, 7, fields);
    // The lower-case name is written upper-case, NUL-padded to 11 bytes and followed by the type
    // letter.
    EXPECT_EQ(header.substr(32, 12), std::string("BAN\0\0\0\0\0\0\0\0N", 12));
    // Bytes 44 to 47 are 32 + 12 on, the first descriptor's reserved12, holding the 1 set above.
    EXPECT_EQ(header.substr(44, 4), std::string("\x01\x00\x00\x00", 4));
    // The second descriptor's reserved12 was not set and stays zero.
    EXPECT_EQ(header.substr(64 + 12, 4), std::string(4, '\0'));
    // A name outside ASCII is written as the bytes k gives, untouched by the upper-casing.
    EXPECT_EQ(header.substr(96, 6), k("과목명"));
    // The record count passed in is stored at offset 4 as four little-endian bytes.
    EXPECT_EQ(header.substr(4, 4), le32(7));
}

TEST(SlotFileCreation, FillsNulFillerAndNeverTouchesAnExistingFile)
{
    testsupport::TempDir dir;
    const dbf::FieldList fields = {dbf::N("BAN", 2), dbf::N("BUN", 2), dbf::N("A", 8, 2), dbf::C("B", 3)};
    const std::string path = dir.file("g-1-1-01.dbf");
    ASSERT_TRUE(dbf::CreateSlotFile(path, 3, 3, fields, '\0'));
    const std::string bytes = testsupport::readBytes(path);
    // Four descriptors give a 161-byte header; a record is 1 + 2 + 2 + 8 + 3 = 16 bytes.
    const std::size_t hl = 32 + 4 * 32 + 1;
    // Slot 6 is class 3, number 7: flag, " 3", " 7", then NUL bytes.
    EXPECT_EQ(bytes.substr(hl + 6 * 16, 16), "  3 7" + std::string(11, '\0'));
    EXPECT_EQ(bytes.size(), hl + 80 * 16);

    // A second creation, even with other classes or filler, changes nothing.
    std::string changed = replaced(bytes, hl + 5, "  12.00");
    testsupport::writeBytes(path, changed);
    EXPECT_FALSE(dbf::CreateSlotFile(path, 1, 10, fields, ' '));
    // A name differing only in case is refused too, and no second file appears beside the first.
    EXPECT_FALSE(dbf::CreateSlotFile(dir.file("G-1-1-01.DBF"), 1, 10, fields, ' '));
    EXPECT_EQ(testsupport::readBytes(path), changed);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"g-1-1-01.dbf"});
}

TEST(SlotFileCreation, RefusesLayoutsThatAreNotSlotFiles)
{
    testsupport::TempDir dir;
    const auto make = [&](int first, int last, dbf::FieldList fields, char filler) {
        dbf::CreateSlotFile(dir.file("x.dbf"), first, last, fields, filler);
    };
    // Refused: first class after last, a negative class, 100 classes, a filler other than blank or
    // NUL, BUN before BAN, and a BAN wider than 2.
    EXPECT_THROW(make(5, 4, examScoreFields(), ' '), dbf::Error);
    EXPECT_THROW(make(-1, 4, examScoreFields(), ' '), dbf::Error);
    EXPECT_THROW(make(1, 100, examScoreFields(), ' '), dbf::Error);
    EXPECT_THROW(make(1, 2, examScoreFields(), 'x'), dbf::Error);
    EXPECT_THROW(make(1, 2, {dbf::N("BUN", 2), dbf::N("BAN", 2)}, ' '), dbf::Error);
    EXPECT_THROW(make(1, 2, {dbf::N("BAN", 3), dbf::N("BUN", 2)}, ' '), dbf::Error);
    EXPECT_THROW(dbf::CreateSlotFile(dir.file("nofolder/x.dbf"), 1, 1, examScoreFields(), ' '), dbf::Error);
    // No refused creation leaves a file behind.
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST(Slots, IndexAndOffset)
{
    // Class 5, number 80 in a file starting at class 3 is (5 - 3) * 80 + 80 - 1 = 239, and its GEK
    // lies at 481 + 239 * 129 + 5 = 31317.
    EXPECT_EQ(dbf::slotIndex(3, 5, 80), 239);
    EXPECT_EQ(dbf::slotOffset(481, 129, 3, 5, 80, 5), 31317);
    EXPECT_EQ(dbf::slotIndex(1, 1, 1), 0);
    // Field names are looked up without regard to case; an unknown name gives -1.
    EXPECT_EQ(dbf::fieldOffsetOf(examScoreFields(), "gek"), 5);
    EXPECT_EQ(dbf::fieldOffsetOf(examScoreFields(), "JERNIP"), 71);
    EXPECT_EQ(dbf::fieldOffsetOf(examScoreFields(), "NONE"), -1);
    // Fourteen descriptors give 32 + 14 * 32 + 1 = 481 header bytes.
    EXPECT_EQ(dbf::headerLengthOf(examScoreFields()), 481);
    EXPECT_EQ(dbf::recordLengthOf(examScoreFields()), 129);
}

TEST(Slots, PresenceOfANumericField)
{
    const std::string nul8(8, '\0');
    struct {
        std::string bytes;
        bool present;
    } cases[] = {{"        ", false}, {nul8, false},       {" 85.0000", true},  {"85      ", true},
                 {"       0", true},  {"\x7F       ", true}, {"\x80      \x80", false}, {"", false},
                 {std::string("\0\0\0\0\0\0\0", 7) + "1", true}};
    // All-blank, all-NUL and empty fields count as absent; a field with a digit anywhere, even
    // among NUL bytes, counts as present.
    for (const auto& c : cases) EXPECT_EQ(dbf::isFieldPresent(c.bytes), c.present) << c.bytes;
}

class ExamScoreSlots : public ::testing::Test {
protected:
    // Classes 3 to 6 give 4 * 80 = 320 slots in every test of this fixture.
    void SetUp() override
    {
        path = dir.file("1-1-3-12.dbf");
        dbf::CreateSlotFile(path, 3, 6, examScoreFields(), ' ');
        before = testsupport::readBytes(path);
    }
    testsupport::TempDir dir;
    std::string path;
    std::string before;
};

TEST_F(ExamScoreSlots, PatchWritesOneFieldOfOneStudentOnly)
{
    SlotFile f;
    ASSERT_TRUE(f.open(path, 3, examScoreFields())) << f.lastError();
    EXPECT_EQ(f.recordCount(), 320u);
    ASSERT_TRUE(f.patchField(5, 80, 5, " 85.0000"));
    ASSERT_TRUE(f.patchField(5, 80, 79, "1"));
    f.close();
    std::string expected = replaced(before, 31317, " 85.0000");
    // DAB sits at offset 79 of the same slot 239, so exactly two spots of the file differ.
    expected = replaced(expected, 481 + 239 * 129 + 79, "1");
    EXPECT_EQ(testsupport::readBytes(path), expected);

    SlotFile r;
    // Opened by the header and record lengths instead of a field list, read only.
    ASSERT_TRUE(r.open(path, 3, 481, 129, SlotFile::Mode::Read));
    std::string out;
    ASSERT_TRUE(r.readField(5, 80, 5, 8, out));
    EXPECT_EQ(out, " 85.0000");
    EXPECT_TRUE(dbf::isFieldPresent(out));
    ASSERT_TRUE(r.readField(5, 79, 5, 8, out));
    EXPECT_FALSE(dbf::isFieldPresent(out));
    // A read-only open refuses to patch and says why.
    EXPECT_FALSE(r.patchField(5, 80, 5, "        "));   // read-only
    EXPECT_FALSE(r.lastError().empty());
}

TEST_F(ExamScoreSlots, ARunOfPatchesIsPutOnDiskByOneSyncBeforeTheSaveSaysDone)
{
    int syncs = 0;
    FaultHook hook([&](std::string_view step) { syncs += step == "sync"; });
    SlotFile f;
    ASSERT_TRUE(f.open(path, 3, examScoreFields())) << f.lastError();
    ASSERT_TRUE(f.flush());
    // flush syncs only when patches are waiting: none before, one for thirty patches, none again
    // after.
    EXPECT_EQ(syncs, 0) << "nothing to put on disk";
    for (int number = 1; number <= 30; ++number) ASSERT_TRUE(f.patchField(3, number, 5, " 70.0000"));
    EXPECT_EQ(syncs, 0);
    ASSERT_TRUE(f.flush()) << f.lastError();
    EXPECT_EQ(syncs, 1);
    ASSERT_TRUE(f.flush());
    EXPECT_EQ(syncs, 1);
}

TEST_F(ExamScoreSlots, PatchesOutsideTheFilesSlotsAreRefused)
{
    SlotFile f;
    ASSERT_TRUE(f.open(path, 3, examScoreFields()));
    struct {
        const char* what;
        int cls, number, offset;
        std::string bytes;
    } cases[] = {
        {"class before the first", 2, 1, 5, "       1"},
        {"class past the file (range grew)", 7, 1, 5, "       1"},
        {"number 0", 3, 0, 5, "       1"},
        {"number 81", 3, 81, 5, "       1"},
        {"field past the record", 3, 1, 125, "12345"},
        {"offset 0 (the flag)", 3, 1, 0, "*"},
        {"nothing to write", 3, 1, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(f.patchField(c.cls, c.number, c.offset, c.bytes));
        EXPECT_FALSE(f.lastError().empty());
        std::string out;
        if (!c.bytes.empty()) {
            // A place that cannot be patched cannot be read either.
            EXPECT_FALSE(f.readField(c.cls, c.number, c.offset, static_cast<int>(c.bytes.size()), out));
        }
    }
    // Offset 124 plus 5 bytes ends exactly at the record's 129th byte, the end of the file, since
    // no end-of-file byte follows.
    EXPECT_TRUE(f.patchField(6, 80, 124, "12345"));   // the last bytes of the last record
    f.close();
    EXPECT_EQ(testsupport::readBytes(path), replaced(before, before.size() - 5, "12345"));
}

TEST_F(ExamScoreSlots, ARecordOfAnotherStudentIsNotPatched)
{
    // A file made when the range started at class 1 is addressed as if it
    // started at 3: the record found holds class 1, not 3.
    const std::string other = dir.file("other.dbf");
    dbf::CreateSlotFile(other, 1, 6, examScoreFields(), ' ');
    const std::string otherBefore = testsupport::readBytes(other);
    SlotFile f;
    ASSERT_TRUE(f.open(other, 3, examScoreFields()));
    EXPECT_FALSE(f.patchField(3, 1, 5, " 85.0000"));
    EXPECT_NE(f.lastError().find("1반"), std::string::npos) << f.lastError();
    f.close();
    EXPECT_EQ(testsupport::readBytes(other), otherBefore);

    // A record whose BAN/BUN were blanked is not patched either.
    testsupport::writeBytes(path, replaced(before, 481 + 1, "    "));
    ASSERT_TRUE(f.open(path, 3, examScoreFields()));
    EXPECT_FALSE(f.patchField(3, 1, 5, " 85.0000"));
}

TEST_F(ExamScoreSlots, FilesOfAnotherKindOrCutShortAreNotOpened)
{
    SlotFile f;
    // The lengths given do not match the file's 481-byte header and 129-byte records, so the open
    // fails and later patches are refused.
    EXPECT_FALSE(f.open(path, 3, 833, 201));   // a performance item file was expected
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(f.patchField(3, 1, 5, "       1"));

    // A file one byte short of its records, and one cut inside its header, are both refused.
    testsupport::writeBytes(path, before.substr(0, before.size() - 1));
    EXPECT_FALSE(f.open(path, 3, examScoreFields()));
    testsupport::writeBytes(path, before.substr(0, 20));
    EXPECT_FALSE(f.open(path, 3, examScoreFields()));
    EXPECT_FALSE(f.open(dir.file("missing.dbf"), 3, examScoreFields()));
    EXPECT_FALSE(f.lastError().empty());
}

TEST_F(ExamScoreSlots, TheTableLayerReadsTheSlotFile)
{
    SlotFile f;
    ASSERT_TRUE(f.open(path, 3, examScoreFields()));
    // Sixteen bytes cover GEK and JU, which lie next to each other, in one patch.
    ASSERT_TRUE(f.patchField(4, 9, 5, "  0.0000 85.0000"));   // GEK and JU at once
    f.close();
    dbf::Table t;
    t.open(dir.path(), "1-1-3-12.DBF", dbf::Table::Mode::ReadOnly);
    EXPECT_EQ(t.physicalCount(), 320u);
    ASSERT_TRUE(t.locate("BAN;BUN", {4, 9}));
    // Class 4, number 9 is slot (4 - 3) * 80 + 9 - 1 = 88, and the table's record number matches
    // the slot index.
    EXPECT_EQ(t.recNo(), 88u);
    EXPECT_EQ(t.asNumber("JU"), 85.0);
    // GEK holds 0.0000 and so is not empty; TSUM was never patched and is.
    EXPECT_FALSE(t.isEmpty("GEK"));
    EXPECT_TRUE(t.isEmpty("TSUM"));
}

}  // namespace
