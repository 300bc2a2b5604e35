// The table layer on its main paths: opening, reading fields, the cursor,
// writing values byte-exactly, posting, appending and deleting, checked on
// disk with the independent reader.
#include "base/dbf/table.h"

#include "base/dbf/query.h"
#include "base/text/numbers.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace dbftest;
using dbf::Table;

namespace {

// Fixture that writes a fresh five-record roster file into a temporary folder for each test. It
// keeps the file's bytes in before, so a test can predict the whole file after a write by splicing
// only the bytes that should change into before.
class RosterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("student.dbf");
        // Rows may list fewer values than there are fields. The third and fifth rows stop early.
        // The second row gives empty ZIP and SCORE, which
        // CreatedFileIsReadBackByTheIndependentReader expects as blanks.
        dbf::createTable(path, rosterFields(),
                         {{"1", "1", "1", "1", k("김철수"), "1", "123-456", "85.5"},
                          {"1", "1", "1", "2", k("이영희"), "1", "", ""},
                          {"1", "1", "2", "1", k("박민수"), "0"},
                          {"1", "2", "1", "1", k("최지우"), "2", "", "90"},
                          {"2", "1", "1", "1", k("정다은"), "1"}});
        before = testsupport::readBytes(path);
    }
    // Byte offset of physical record r (0-based) plus an offset inside it, computed as header
    // length plus r whole records. Offset 0 is the deletion flag byte, which the tests overwrite
    // with "*" to delete a record on disk.
    std::size_t recordAt(int r, int offset = 0) const { return kRosterHeader + r * kRosterRecord + offset; }

    testsupport::TempDir dir;
    std::string path;
    std::string before;
};

TEST_F(RosterTable, CreatedFileIsReadBackByTheIndependentReader)
{
    dbfcheck::File f(path);
    EXPECT_EQ(f.count(), 5u);
    EXPECT_EQ(f.headerLength(), kRosterHeader);
    EXPECT_EQ(f.recordLength(), kRosterRecord);
    EXPECT_EQ(f.trailingBytes(), 0u);   // no end-of-file byte
    // SCORE is a 6-byte numeric with 2 decimals, so the input "85.5" is stored right-aligned as "
    // 85.50".
    EXPECT_EQ(f.field(0, "SCORE"), " 85.50");
    // NAME holds three two-byte characters (6 bytes), padded with four blanks to its 10-byte
    // width.
    EXPECT_EQ(f.field(0, "NAME"), k("김철수") + "    ");
    EXPECT_EQ(f.field(1, "SCORE"), "      ");
    EXPECT_EQ(f.field(4, "SCODE"), " 2");
    EXPECT_EQ(f.fieldDef(7).decimals, 2);
    EXPECT_EQ(f.fieldDef(7).type, 'N');
    // createTable writes these version and header date bytes itself;
    // PostKeepsTheFilesDateAndTrailingBytes shows that a later post leaves them alone.
    EXPECT_EQ(f.table().version, 0x03);
    EXPECT_EQ(f.table().year, 99);
    EXPECT_EQ(f.table().month, 3);
    EXPECT_EQ(f.table().day, 3);
}

TEST_F(RosterTable, OpensByNameWithoutRegardToCase)
{
    // Only the on-disk spelling changes. open must still find the file from a lower-case name and
    // report the real name through path().
    std::filesystem::rename(path, dir.file("STUDENT.DBF"));
    Table t;
    t.open(dir.path(), "student.dbf");
    EXPECT_EQ(t.path(), dir.file("STUDENT.DBF"));
    EXPECT_EQ(t.recordCount(), 5u);
    Table u;
    // substr drops the last character, which assumes dir.path() ends in '/'. This checks that open
    // joins folder and name correctly either way.
    u.open(dir.path().substr(0, dir.path().size() - 1), "Student.Dbf");   // folder without trailing '/'
    EXPECT_EQ(u.path(), dir.file("STUDENT.DBF"));
}

TEST_F(RosterTable, MissingFileIsAnError)
{
    Table t;
    // A failed open throws and must not leave the table half-open.
    EXPECT_THROW(t.open(dir.path(), "nothere.dbf"), dbf::Error);
    EXPECT_FALSE(t.isOpen());
}

TEST_F(RosterTable, ReadsFieldsByNameAsTextIntegerAndEmpty)
{
    Table t;
    t.open(dir.path(), "student.dbf");
    ASSERT_FALSE(t.eof());
    // Field names match without regard to case, as "name", "NAME" and "Score" all resolve.
    EXPECT_EQ(t.asTrimmed("name"), k("김철수"));
    EXPECT_EQ(t.asString("NAME"), k("김철수"));
    // asString drops the numeric field's leading blank. raw below returns the stored bytes
    // unchanged, blank included.
    EXPECT_EQ(t.asString("SCORE"), "85.50");
    // asInteger takes the leading digits of "85.50" and stops at the point, giving 85.
    EXPECT_EQ(t.asInteger("Score"), 85);   // leading digits
    EXPECT_DOUBLE_EQ(t.asNumber("SCORE"), 85.5);
    EXPECT_FALSE(t.isEmpty("SCORE"));
    EXPECT_EQ(t.raw("BAN"), " 1");
    t.next();
    // The second record's SCORE is all blanks. It reads as empty, and as 0 through asInteger.
    EXPECT_TRUE(t.isEmpty("SCORE"));
    EXPECT_EQ(t.asInteger("SCORE"), 0);
    EXPECT_EQ(t.asTrimmed("ZIP"), "");
    EXPECT_THROW(t.asTrimmed("NOSUCH"), dbf::Error);
    // Lookup needs the whole name: the prefix "NAM" is refused like an unknown name.
    EXPECT_THROW(t.isEmpty("NAM"), dbf::Error);
}

TEST_F(RosterTable, WalksLiveRecordsAndKeepsTheLastOneAtEof)
{
    // Record 2 deleted on disk.
    testsupport::writeBytes(path, replaced(before, recordAt(2), "*"));
    Table t;
    t.open(dir.path(), "student.dbf");
    // physicalCount counts every stored record; recordCount leaves out the one flagged deleted.
    EXPECT_EQ(t.physicalCount(), 5u);
    EXPECT_EQ(t.recordCount(), 4u);
    std::vector<std::uint32_t> seen;
    // first and next skip the deleted physical record 2, so recNo runs 0, 1, 3, 4.
    for (t.first(); !t.eof(); t.next()) seen.push_back(t.recNo());
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 1, 3, 4}));
    // Stepping past the last live record sets eof but leaves record 4 current for reads.
    EXPECT_EQ(t.asTrimmed("NAME"), k("정다은"));   // fields still read the last record
    // go addresses a physical record number, so it can land on a deleted record.
    t.go(2);
    EXPECT_TRUE(t.isDeleted());
    EXPECT_EQ(t.asTrimmed("NAME"), k("박민수"));
    // Valid physical numbers are 0 to 4 here; 5 is one past the end.
    EXPECT_THROW(t.go(5), dbf::Error);
}

TEST_F(RosterTable, EmptyTableIsAtEofAndReadsEmpty)
{
    // Fields only, no rows: a header with a record count of 0.
    dbf::createTable(dir.file("empty.dbf"), rosterFields());
    Table t;
    t.open(dir.path(), "empty.dbf");
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.hasRecord());
    EXPECT_EQ(t.recordCount(), 0u);
    // With no current record, reads return empty text and 0 instead of throwing. Edits and
    // removals below do throw.
    EXPECT_EQ(t.asTrimmed("NAME"), "");
    EXPECT_EQ(t.asInteger("SCODE"), 0);
    EXPECT_TRUE(t.isEmpty("SCODE"));
    EXPECT_THROW(t.edit(), dbf::Error);
    EXPECT_THROW(t.remove(), dbf::Error);
}

TEST_F(RosterTable, EditPostWritesOnlyTheRecordAndKeepsUnassignedBytes)
{
    // NUL-filled numerics (as other writers leave them) must stay NUL.
    std::string withNuls = replaced(before, recordAt(1, oSCORE), std::string(6, '\0'));
    // The JAEHAK byte is also set to NUL, so the unassigned bytes of record 1 are NUL rather than
    // blanks.
    withNuls = replaced(withNuls, recordAt(1, oJAEHAK), std::string(1, '\0'));
    testsupport::writeBytes(path, withNuls);

    Table t;
    t.open(dir.path(), "student.dbf");
    t.next();
    t.edit();
    t.setString("NAME", k("이수정"));
    t.post();

    // Post writes the buffer loaded from the record. Only the NAME bytes may differ, and the NUL
    // bytes of SCORE and JAEHAK must come back unchanged.
    const std::string expected = replaced(withNuls, recordAt(1, oNAME), k("이수정") + "    ");
    EXPECT_EQ(testsupport::readBytes(path), expected);
    EXPECT_EQ(t.asTrimmed("NAME"), k("이수정"));
    // A NUL-filled numeric field reads as empty, just as a blank one does.
    EXPECT_TRUE(t.isEmpty("SCORE"));
}

TEST_F(RosterTable, PostKeepsTheFilesDateAndTrailingBytes)
{
    // A file written by another program: its own date and an end-of-file byte.
    std::string other = replaced(before, 1, "\x7B\x0C\x1F");
    other += '\x1A';
    testsupport::writeBytes(path, other);

    Table t;
    t.open(dir.path(), "student.dbf");
    t.edit();
    t.setInteger("JAEHAK", 3);
    t.post();
    // Post writes only the JAEHAK byte of record 0. The header date spliced in above and the
    // trailing byte survive.
    EXPECT_EQ(testsupport::readBytes(path), replaced(other, recordAt(0, oJAEHAK), "3"));
}

TEST_F(RosterTable, AppendUpdatesTheCountAndKeepsTheEndMarkerOnlyWhenThereWasOne)
{
    struct Case {
        const char* what;
        std::string tail;
    } cases[] = {{"no end marker", ""}, {"end marker", "\x1A"}};
    // Each case rewrites the file from before, so the two cases do not see each other's appended
    // record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeBytes(path, before + c.tail);
        Table t;
        t.open(dir.path(), "student.dbf");
        t.append();
        t.setInteger("SCODE", 3);
        t.setString("NAME", k("새학생"));
        t.post();
        // The new record takes physical number 5, after the existing records 0 to 4.
        EXPECT_EQ(t.recNo(), 5u);
        EXPECT_EQ(t.recordCount(), 6u);

        const std::string after = testsupport::readBytes(path);
        // The file grows by exactly one record, and the tail, if any, stays after it.
        ASSERT_EQ(after.size(), before.size() + kRosterRecord + c.tail.size());
        // The record count sits in header bytes 4 to 7, least significant byte first: 6 is 06 00
        // 00 00.
        EXPECT_EQ(after.substr(4, 4), std::string("\x06\x00\x00\x00", 4));
        EXPECT_EQ(after.substr(after.size() - c.tail.size()), c.tail);
        dbfcheck::File f(path);
        EXPECT_EQ(f.count(), 6u);
        EXPECT_EQ(f.trailingBytes(), c.tail.size());
        EXPECT_EQ(f.field(5, "SCODE"), " 3");
        // Fields the append did not set are written as blanks.
        EXPECT_EQ(f.field(5, "BAN"), "  ");       // unassigned fields are blank
        EXPECT_EQ(f.field(5, "NAME"), k("새학생") + "    ");
        EXPECT_FALSE(f.deleted(5));
        EXPECT_EQ(f.bytes().substr(0, 4), before.substr(0, 4));   // version and date untouched
    }
}

TEST(TableCount, AppendedCountWithA0x0AByteIsWrittenInBinary)
{
    // 2559 records, then one more: the count becomes 0x00000A00.
    testsupport::TempDir dir;
    // 2559 one-value rows, so one append makes 2560 records, which is 0x0A00.
    std::vector<std::vector<std::string>> rows(2559, std::vector<std::string>{"7"});
    dbf::createTable(dir.file("t.dbf"), {dbf::N("X", 2)}, rows);
    Table t;
    t.open(dir.path(), "t.dbf");
    t.append();
    t.setInteger("X", 10);   // 0x0A inside the record too
    t.post();
    const std::string bytes = testsupport::readBytes(dir.file("t.dbf"));
    // 2560 is stored little-endian as 00 0A 00 00. The size check below catches any byte added
    // while writing the 0x0A byte.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x00\x0A\x00\x00", 4));
    // 32-byte header, one 32-byte field descriptor, 1 terminator byte, then 2560 records of 3
    // bytes each: a flag byte plus the 2-byte X field.
    EXPECT_EQ(bytes.size(), 32u + 32 + 1 + 2560u * 3);
    dbfcheck::File f(dir.file("t.dbf"));
    EXPECT_EQ(f.count(), 2560u);
    EXPECT_EQ(f.field(2559, "X"), "10");
}

TEST_F(RosterTable, RemoveFlagsTheRecordAndMovesOn)
{
    Table t;
    t.open(dir.path(), "student.dbf");
    t.go(1);
    t.remove();
    // remove flags the current record and moves to the next live one, here physical record 2.
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recordCount(), 4u);
    // Only the flag byte of record 1 changes on disk.
    EXPECT_EQ(testsupport::readBytes(path), replaced(before, recordAt(1), "*"));
    EXPECT_TRUE(dbfcheck::File(path).deleted(1));

    t.go(4);
    // Record 4 is the last live record. With no live record after it, the table is at eof with
    // record 3, the previous live one, current.
    t.remove();   // the last record: eof, the previous live record current
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_FALSE(t.isDeleted());
}

TEST_F(RosterTable, MovingWhileEditingPostsWhatWasSet)
{
    Table t;
    t.open(dir.path(), "student.dbf");
    t.edit();
    t.setString("ZIP", "999-999");
    // Moving while editing posts first, so the ZIP set above is written to record 0.
    t.next();   // posts
    EXPECT_FALSE(t.isEditing());
    // An edit with nothing set is dropped on the move, so the file ends up differing from before
    // only in record 0's ZIP.
    t.edit();   // nothing set: moving cancels, nothing written
    t.first();
    EXPECT_EQ(testsupport::readBytes(path), replaced(before, recordAt(0, oZIP), "999-999"));
}

TEST_F(RosterTable, CancelDropsAnEditAndAnAppend)
{
    Table t;
    t.open(dir.path(), "student.dbf");
    t.go(3);
    t.edit();
    t.setString("NAME", "X");
    EXPECT_EQ(t.asTrimmed("NAME"), "X");   // reads see the buffer while editing
    t.cancel();
    EXPECT_EQ(t.asTrimmed("NAME"), k("최지우"));
    // An append is dropped by cancel as well. The cursor returns to record 3 and no record is
    // added to the file.
    t.append();
    t.setInteger("SCODE", 9);
    t.cancel();
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_EQ(t.physicalCount(), 5u);
    EXPECT_EQ(testsupport::readBytes(path), before);
}

// Runs the same three changes once by field name and once through resolved FieldRefs. It records
// the file from the first run, restores before, and requires byte-identical output from the
// second.
TEST_F(RosterTable, SettersThroughResolvedFieldsWriteWhatSettersByNameWrite)
{
    Table byName, byRef;
    byName.open(dir.path(), "student.dbf");
    byName.next();
    byName.edit();
    byName.setString("NAME", k("이수정"));
    byName.setInteger("BAN", 7);
    byName.clearField("ZIP");
    byName.post();
    const std::string expected = testsupport::readBytes(path);
    testsupport::writeBytes(path, before);

    byRef.open(dir.path(), "student.dbf");
    // References are resolved before editing, and by a lower-case name. Using one still requires
    // an edit in progress, as the next check shows.
    const dbf::FieldRef name = byRef.fieldRef("name"), ban = byRef.fieldRef("BAN"), zip = byRef.fieldRef("ZIP");
    EXPECT_THROW(byRef.setString(name, "x"), dbf::Error) << "not editing";
    byRef.next();
    byRef.edit();
    byRef.setString(name, k("이수정"));
    byRef.setInteger(ban, 7);
    byRef.clearField(zip);
    // A default FieldRef and index 99 name no field of this table, and both are refused.
    EXPECT_THROW(byRef.setInteger(dbf::FieldRef{}, 1), dbf::Error);
    EXPECT_THROW(byRef.setInteger(dbf::FieldRef{99}, 1), dbf::Error);
    // 1234 needs four bytes but BAN is 2 wide; the value is refused, not cut.
    EXPECT_THROW(byRef.setInteger(ban, 1234), dbf::Error) << "wider than BAN";
    byRef.post();
    EXPECT_EQ(testsupport::readBytes(path), expected);
}

TEST_F(RosterTable, SettersNeedAnEditAndAWritableTable)
{
    Table t;
    t.open(dir.path(), "student.dbf");
    EXPECT_THROW(t.setString("NAME", "x"), dbf::Error);
    t.edit();
    EXPECT_THROW(t.setString("NOSUCH", "x"), dbf::Error);
    // setRaw takes bytes of exactly the field's width. BAN is 2 wide, so "123" is refused.
    EXPECT_THROW(t.setRaw("BAN", "123"), dbf::Error);   // raw bytes must be the width
    t.cancel();

    Table r;
    // A read-only table refuses to start an edit or an append, and the file stays byte-identical.
    r.open(dir.path(), "student.dbf", Table::Mode::ReadOnly);
    EXPECT_THROW(r.edit(), dbf::Error);
    EXPECT_THROW(r.append(), dbf::Error);
    EXPECT_EQ(testsupport::readBytes(path), before);
}

// Values written into fields: the exact bytes, or a refusal that changes nothing.
TEST(FieldValues, AreWrittenRightAlignedOrRefused)
{
    using dbf::C;
    using dbf::N;
    // Chooses which encoder a case calls: encodeText, encodeInteger, encodeNumber or
    // encodeGeneral.
    enum How { Text, Integer, Number, General };
    // Each case gives a field, an input and the exact bytes expected. For example, 999.99999 in N
    // 8,4 rounds to 1000.0000, nine bytes, so it is refused. "-0.00001" rounds to zero and is
    // written without a minus sign.
    struct Case {
        dbf::FieldDef field;
        How how;
        std::string text;
        double number;
        const char* expected;   // nullptr: refused
    } cases[] = {
        {N("A", 4), Text, "7", 0, "   7"},
        {N("A", 4), Text, " 12 ", 0, "  12"},
        {N("A", 4), Text, "-5", 0, "  -5"},
        {N("A", 4), Text, "+5", 0, "   5"},
        {N("A", 4), Text, "007", 0, "   7"},
        {N("A", 4), Text, "", 0, "    "},
        {N("A", 4), Text, "1234", 0, "1234"},
        {N("A", 4), Text, "12345", 0, nullptr},     // never cut
        {N("A", 4), Text, "abc", 0, nullptr},
        {N("A", 4), Text, "3반", 0, nullptr},
        {N("A", 4), Text, "1.4", 0, "   1"},
        {N("A", 8, 4), Text, "85", 0, " 85.0000"},
        {N("A", 8, 4), Text, "-0.00001", 0, "  0.0000"},   // no negative zero
        {N("A", 8, 4), Text, "1000", 0, nullptr},        // 1000.0000 is 9 bytes
        {N("A", 8, 4), Number, "", 85.00001, " 85.0000"},
        {N("A", 8, 4), Number, "", 999.99999, nullptr},  // rounds to 1000.0000
        {N("A", 8, 1), Number, "", 4, "     4.0"},
        {N("A", 8, 1), Text, "3.5", 0, "     3.5"},
        {N("A", 8, 1), Text, "72.3", 0, "    72.3"},
        {N("A", 8, 4), Text, "007.50", 0, "  7.5000"},
        {N("A", 8, 4), Text, ".5", 0, "  0.5000"},
        {N("A", 8, 4), Text, "-0.0", 0, "  0.0000"},
        {N("A", 8, 2), Text, "85.126", 0, "   85.13"},   // more decimals than the field: rounded
        {N("A", 20, 4), Text, "123456789012.5", 0, "   123456789012.5000"},
        {N("A", 20, 4), Text, "-12345678901234.5", 0, "-12345678901234.5000"},
        {N("A", 8, 1), Integer, "", 4, "     4.0"},
        {N("A", 2), Integer, "", 99, "99"},
        {N("A", 2), Integer, "", -1, "-1"},
        {N("A", 2), Integer, "", 100, nullptr},
        {N("A", 2), Integer, "", -10, nullptr},
        {N("A", 2), Integer, "", 10, "10"},
        {N("A", 2), Integer, "", 0, " 0"},
        {N("A", 1), Integer, "", 10, nullptr},
        {N("A", 10), Integer, "", 999999999, " 999999999"},
        {N("A", 10), Integer, "", 1000000000, "1000000000"},
        {C("A", 5), Text, "abcdefg", 0, "abcde"},
        {C("A", 5), Text, "ab", 0, "ab   "},
        {C("A", 5), Integer, "", 123, "123  "},
        {C("A", 5), Integer, "", 123456, nullptr},
        {C("A", 5), Number, "", 3.5, "3.5  "},
        // The general decimal text, whatever the decimals the field declares.
        {N("A", 8, 1), General, "", 2.75, "    2.75"},
        {N("A", 8, 1), General, "", 4, "       4"},
        {N("A", 8, 1), General, "", 0, "       0"},
        {N("A", 8, 1), General, "", -0.0, "       0"},
        {N("A", 8, 1), General, "", 100.25, "  100.25"},
        {N("A", 8, 1), General, "", 0.00001, " 0.00001"},   // never an exponent a reader stops at
        {N("A", 8, 1), General, "", 1234567.5, nullptr},    // 9 bytes: never cut
        {N("A", 8, 1), General, "", 1.0 / 3, nullptr},
        {C("A", 5), General, "", 2.75, "2.75 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.field.type) + std::to_string(c.field.width) + " <- '" + c.text + "' / "
                     + std::to_string(c.number));
        // Encoders are called directly, without a table or file. A refusal shows only as a thrown
        // dbf::Error.
        const auto encode = [&] {
            switch (c.how) {
            case Text: return dbf::encodeText(c.field, txt::fromUtf8(c.text));
            // Integer cases carry their value in the double field number, converted here.
            case Integer: return dbf::encodeInteger(c.field, static_cast<long long>(c.number));
            case General: return dbf::encodeGeneral(c.field, c.number);
            default: return dbf::encodeNumber(c.field, c.number);
            }
        };
        if (c.expected) EXPECT_EQ(encode(), c.expected);
        else EXPECT_THROW(encode(), dbf::Error);
    }
}

TEST(FieldValues, CharacterFieldsAreCutAtACharacterBoundary)
{
    // "가나다" is 6 bytes: a 5-byte field keeps "가나" and a blank.
    EXPECT_EQ(dbf::encodeText(dbf::C("A", 5), k("가나다")), k("가나") + " ");
    EXPECT_EQ(dbf::encodeText(dbf::C("A", 6), k("가나다")), k("가나다"));
    // A one-byte field cannot hold any part of a two-byte character, so it stays a single blank.
    EXPECT_EQ(dbf::encodeText(dbf::C("A", 1), k("가")), " ");
}

// A value set through the table goes into its field of the record being
// edited and nowhere else: a text cut at a character boundary, blanks after
// it, the fields on either side as they were; a refused value leaves the
// whole record as it was. By name and through a resolved field alike.
TEST(FieldValues, ASetterWritesItsFieldOnlyAndARefusalNothing)
{
    using dbf::C;
    using dbf::N;
    // Per case: a field placed between two 3-byte neighbours, the setter to use, the input, and
    // the expected field bytes.
    struct Case {
        dbf::FieldDef field;
        bool integer;
        std::string text;   // CP949
        long long number;
        std::string expected;   // empty: refused
    } cases[] = {
        {C("M", 5), false, "abcdefg", 0, "abcde"},
        {C("M", 5), false, "ab", 0, "ab   "},
        {C("M", 5), false, "", 0, "     "},
        {C("M", 5), false, k("가나다"), 0, k("가나") + " "},
        {C("M", 5), false, "abc" + k("가"), 0, "abc" + k("가")},
        {C("M", 4), false, "abc" + k("가"), 0, "abc "},
        {C("M", 5), false, "abcd\xB0", 0, "abcd\xB0"},   // a lone lead byte that fits is kept as it is
        {C("M", 3), false, "ab\xB0\xA1", 0, "ab "},
        {C("M", 5), true, "", 123, "123  "},
        {C("M", 5), true, "", 123456, ""},
        {N("M", 4), false, "7", 0, "   7"},
        {N("M", 4), false, "12345", 0, ""},
        {N("M", 4), false, "abc", 0, ""},
        {N("M", 8, 4), false, "85", 0, " 85.0000"},
        {N("M", 8, 4), false, "1000", 0, ""},
        {N("M", 8, 4), false, "-0.0", 0, "  0.0000"},
        {N("M", 8, 2), false, "85.126", 0, "   85.13"},
        {N("M", 9, 2), false, "12345.1", 0, " 12345.10"},
        {N("M", 8, 2), false, "123456.1", 0, ""},
        {N("M", 8, 1), true, "", 4, "     4.0"},
        {N("M", 2), true, "", 100, ""},
        {N("M", 2), true, "", -1, "-1"},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        // Each case runs twice, once by name and once through a FieldRef. Both paths must write
        // the same bytes or refuse alike.
        for (const bool byRef : {false, true}) {
            SCOPED_TRACE(std::string(1, c.field.type) + std::to_string(c.field.width) + " <- '" + txt::toUtf8(c.text)
                         + "' / " + std::to_string(c.number) + (byRef ? ", by a resolved field" : ", by name"));
            const std::string path = dir.file("m.dbf");
            // Three fields L, M and R in one record, so stray writes into the neighbours would
            // show.
            dbf::createTable(path, {C("L", 3), c.field, C("R", 3)}, {{"lll", "", "rrr"}});
            Table t;
            t.open(dir.path(), "m.dbf");
            t.edit();
            // Fills M with '#' and posts. A field the setter leaves partly unwritten, or a refusal
            // that still wrote, then shows as leftover or missing '#'.
            t.setRaw("M", std::string(c.field.width, '#'));
            t.post();
            // In-memory bytes of record 0 after the fill, compared below after a refused set.
            const std::string was(t.record(0));
            t.edit();
            const dbf::FieldRef m = t.fieldRef("M");
            const auto set = [&] {
                if (c.integer) byRef ? t.setInteger(m, c.number) : t.setInteger("M", c.number);
                else byRef ? t.setString(m, c.text) : t.setString("M", c.text);
            };
            if (c.expected.empty()) {
                EXPECT_THROW(set(), dbf::Error);
                EXPECT_EQ(t.record(0), was);
                // After a refusal the edit is still open. Setting R and posting proves that, and
                // shows that M kept its '#' bytes on disk.
                t.setString("R", "xyz");   // the record is still being edited
                t.post();
                // 33 is the 32-byte header plus the 1-byte descriptor terminator. 3 * 32 covers
                // the three field descriptors, and the last 1 skips the record's flag byte, so the
                // substring runs from L through R.
                EXPECT_EQ(dbfcheck::File(path).bytes().substr(33 + 3 * 32 + 1, 3 + c.field.width + 3),
                          "lll" + std::string(c.field.width, '#') + "xyz");
            } else {
                ASSERT_NO_THROW(set());
                t.post();
                const dbfcheck::File f(path);
                EXPECT_EQ(f.field(0, "L"), "lll");
                EXPECT_EQ(f.field(0, "M"), c.expected);
                EXPECT_EQ(f.field(0, "R"), "rrr");
            }
        }
    }
}

TEST(FieldValues, NumbersIgnoreTheLocale)
{
    const char* chosen = nullptr;
    // Tries locales that use a decimal comma and keeps the first one setlocale accepts.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if ((chosen = std::setlocale(LC_ALL, name))) break;
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(dbf::encodeNumber(dbf::N("A", 8, 4), 3.5), "  3.5000");
    EXPECT_EQ(dbf::encodeText(dbf::N("A", 8, 2), "3.25"), "    3.25");
    EXPECT_DOUBLE_EQ(txt::readLeadingDecimal(" 3.25"), 3.25);
    // Restores the "C" locale for later tests. The checks above are EXPECT, not ASSERT, so a
    // failure does not skip this line.
    std::setlocale(LC_ALL, "C");
}

TEST(FieldNames, Cp949NamesAreFoundAndTrailBytesAreNotCaseFolded)
{
    // "똠" is 0x8C 0x63: its trail byte is an ASCII 'c'; "똂" is 0x8C 0x43 ('C').
    testsupport::TempDir dir;
    dbf::createTable(dir.file("PARTCODE.DBF"), {dbf::C(k("학과명"), 29), dbf::C(k("학과코드"), 11), dbf::C(k("똠"), 2)},
                     {{k("기계과"), "12345", "x"}});
    dbfcheck::File f(dir.file("PARTCODE.DBF"));
    EXPECT_EQ(std::string(f.fieldDef(0).name), k("학과명"));
    // The 11-byte raw name area holds the 8-byte name followed by 3 NUL bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.fieldDef(1).raw), 11), k("학과코드") + std::string(3, '\0'));

    Table t;
    t.open(dir.path(), "partcode.dbf");
    EXPECT_EQ(t.asTrimmed(k("학과명")), k("기계과"));
    EXPECT_EQ(t.asTrimmed(k("학과코드")), "12345");
    // fieldIndex returns -1 when no field matches. The second name differs only in the case of an
    // ASCII-valued trail byte and must not match.
    EXPECT_EQ(t.fieldIndex(k("똠")), 2);
    EXPECT_EQ(t.fieldIndex(k("똂")), -1);
}

// Records given as their field bytes go in as they are; bytes of another
// width are refused before anything is written.
TEST(CreateTable, FromFieldBytesWritesThemAsGiven)
{
    testsupport::TempDir dir;
    const dbf::FieldList fields = {dbf::N("A", 2), dbf::N("P", 8, 1)};
    // "2.75" is 4 bytes, but P is 8 wide, so the call is refused before any file is created.
    EXPECT_THROW(dbf::createTableFromFieldBytes(dir.file("a.dbf"), fields, {{" 1", "2.75"}}), dbf::Error);
    EXPECT_TRUE(folderEntries(dir.path()).empty());
    // The second row gives only A, and its P is written as 8 blanks.
    dbf::createTableFromFieldBytes(dir.file("a.dbf"), fields, {{" 1", dbf::encodeGeneral(fields[1], 2.75)}, {" 2"}});
    dbfcheck::File f(dir.file("a.dbf"));
    ASSERT_EQ(f.count(), 2ul);
    EXPECT_EQ(f.field(0, "P"), "    2.75");
    EXPECT_EQ(f.field(1, "A"), " 2");
    EXPECT_EQ(f.field(1, "P"), "        ");
    Table t;
    t.open(dir.path(), "a.dbf", Table::Mode::ReadOnly);
    EXPECT_DOUBLE_EQ(t.asNumber("P"), 2.75);
}

TEST(CreateTable, RefusesWhatCannotBeWrittenAndReplacesACaseVariant)
{
    testsupport::TempDir dir;
    EXPECT_THROW(dbf::createTable(dir.file("a.dbf"), {}), dbf::Error);
    // "ELEVENCHARS" is 11 characters and is refused.
    EXPECT_THROW(dbf::createTable(dir.file("a.dbf"), {dbf::C("ELEVENCHARS", 3)}), dbf::Error);
    EXPECT_THROW(dbf::createTable(dir.file("a.dbf"), {dbf::C("A", 0)}), dbf::Error);
    // A numeric 3 wide with 2 decimals is refused.
    EXPECT_THROW(dbf::createTable(dir.file("a.dbf"), {dbf::N("A", 3, 2)}), dbf::Error);
    EXPECT_THROW(dbf::createTable(dir.file("a.dbf"), {dbf::N("A", 2)}, {{"123"}}), dbf::Error);
    EXPECT_THROW(dbf::createTable(dir.file("a.dbf"), {dbf::N("A", 2)}, {{"1", "2"}}), dbf::Error);
    // None of the refused calls above left a file in the folder.
    EXPECT_TRUE(folderEntries(dir.path()).empty());   // nothing half-written

    dbf::createTable(dir.file("TEMPLATE.DBF"), {dbf::N("A", 2)}, {{"1"}});
    // Writing to a name that differs only in case replaces the existing file. The folder then
    // holds one entry, still spelled as it first was, with the new rows.
    dbf::createTable(dir.file("template.dbf"), {dbf::N("A", 2)}, {{"2"}, {"3"}});
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"TEMPLATE.DBF"});
    EXPECT_EQ(dbfcheck::File(dir.file("TEMPLATE.DBF")).count(), 2u);
}

TEST_F(RosterTable, AMovedTableKeepsItsCursorAndLeavesAClosedOne)
{
    Table t;
    t.open(dir.path(), "student.dbf");
    t.go(3);
    // The moved-to table takes the file and cursor. The moved-from one reports closed and eof, and
    // its reads throw.
    Table moved(std::move(t));
    EXPECT_EQ(moved.asTrimmed("NAME"), k("최지우"));
    EXPECT_FALSE(t.isOpen());
    EXPECT_TRUE(t.eof());
    EXPECT_THROW(t.asTrimmed("NAME"), dbf::Error);
    t = std::move(moved);
    EXPECT_EQ(t.recNo(), 3u);
}

TEST_F(RosterTable, RefreshSeesWhatAnotherWriterDid)
{
    Table t;
    t.open(dir.path(), "student.dbf");
    t.go(3);
    Table other;
    other.open(dir.path(), "student.dbf");
    other.go(3);
    other.edit();
    other.setString("NAME", k("바뀐이름"));
    other.post();
    // Without refresh, t still returns the name as it was when t read the record, even after
    // another table posted a change to that record.
    EXPECT_EQ(t.asTrimmed("NAME"), k("최지우"));
    // refresh rereads from the file and keeps the current record number.
    t.refresh();
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_EQ(t.asTrimmed("NAME"), k("바뀐이름"));
}

}  // namespace
