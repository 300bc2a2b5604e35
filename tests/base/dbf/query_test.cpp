// The matching rules (one table of cases), locate, typed selects, and the
// update and delete of matching records.
#include "base/dbf/query.h"

#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

using namespace dbftest;
using dbf::Op;
using dbf::Table;
using dbf::Value;

namespace {

// fieldMatches gets a field definition, its raw stored bytes, an operator and a value, and reads
// nothing from a table.
TEST(MatchingRules, OneFieldAgainstOneValue)
{
    using dbf::C;
    using dbf::N;
    // Two NUL bytes stand for a numeric field that holds no digits at all; they must count as
    // empty just as blanks do.
    const std::string nul2(2, '\0');
    // Note the split for empties: a blank numeric fails = 0 and <> 0, yet = '' is true, and " 0"
    // fails = '', so only the empty string matches emptiness.
    struct Case {
        const char* what;
        dbf::FieldDef field;
        std::string raw;
        Op op;
        Value value;
        bool expected;
    } cases[] = {
        // A blank numeric is empty: it equals nothing, differs from nothing, orders nowhere.
        {"blank N = 0", N("A", 2), "  ", Op::Equal, 0, false},
        {"blank N <> 0", N("A", 2), "  ", Op::NotEqual, 0, false},
        {"blank N < 5", N("A", 2), "  ", Op::Less, 5, false},
        {"blank N > -1", N("A", 2), "  ", Op::Greater, -1, false},
        {"blank N = '0'", N("A", 2), "  ", Op::Equal, "0", false},
        {"blank N is empty", N("A", 2), "  ", Op::IsEmpty, {}, true},
        {"NUL N = 0", N("A", 2), nul2, Op::Equal, 0, false},
        {"NUL N is empty", N("A", 2), nul2, Op::IsEmpty, {}, true},
        {"blank N = ''", N("A", 2), "  ", Op::Equal, "", true},
        {"blank N <> ''", N("A", 2), "  ", Op::NotEqual, "", false},
        {"0 = ''", N("A", 2), " 0", Op::Equal, "", false},
        {"0 <> ''", N("A", 2), " 0", Op::NotEqual, "", true},
        {"0 = 0", N("A", 2), " 0", Op::Equal, 0, true},
        {"0 = '0'", N("A", 2), " 0", Op::Equal, "0", true},
        {"0 is not empty", N("A", 2), " 0", Op::IsEmpty, {}, false},
        {"3 <> 0", N("A", 2), " 3", Op::NotEqual, 0, true},
        // Numbers compare as numbers, text by its leading number.
        {"85.0000 = 85", N("A", 8, 4), " 85.0000", Op::Equal, 85, true},
        {"85.0000 = '85'", N("A", 8, 4), " 85.0000", Op::Equal, "85", true},
        {"85.0000 > 84.9", N("A", 8, 4), " 85.0000", Op::Greater, 84.9, true},
        {"85.0000 <= 85", N("A", 8, 4), " 85.0000", Op::LessEqual, 85, true},
        {"85.0000 < 85", N("A", 8, 4), " 85.0000", Op::Less, 85, false},
        {"10 > 9 (not as text)", N("A", 2), "10", Op::Greater, 9, true},
        {"3 = '3반'", N("A", 2), " 3", Op::Equal, k("3반"), true},
        {"-2 < 1", N("A", 2), "-2", Op::Less, 1, true},
        {"5 >= 5", N("A", 2), " 5", Op::GreaterEqual, 5, true},
        // Character fields compare trimmed, byte by byte.
        {"C trimmed =", C("A", 10), "abc       ", Op::Equal, "abc", true},
        {"C value trimmed", C("A", 10), "abc       ", Op::Equal, " abc ", true},
        {"C leading blanks", C("A", 10), "  abc     ", Op::Equal, "abc", true},
        {"C NUL padding", C("A", 5), std::string("abc\0\0", 5), Op::Equal, "abc", true},
        {"C shorter value", C("A", 10), "abc       ", Op::Equal, "ab", false},
        {"C <>", C("A", 10), "abc       ", Op::NotEqual, "abd", true},
        {"C <", C("A", 10), "abc       ", Op::Less, "abd", true},
        {"C > prefix", C("A", 10), "abc       ", Op::Greater, "ab", true},
        {"C bytes unsigned", C("A", 4), k("가") + "  ", Op::Greater, "z", true},
        {"C '10' < '9' as text", C("A", 2), "10", Op::Less, "9", true},
        {"C blank = ''", C("A", 10), std::string(10, ' '), Op::Equal, "", true},
        {"C blank <> ''", C("A", 10), std::string(10, ' '), Op::NotEqual, "", false},
        {"C name <> ''", C("A", 10), "x         ", Op::NotEqual, "", true},
        {"C name = ''", C("A", 10), "x         ", Op::Equal, "", false},
        {"C is empty", C("A", 10), std::string(10, '\0'), Op::IsEmpty, {}, true},
        // LIKE 'x%' and LIKE '%x%'.
        {"prefix", C("A", 10), k("국어") + "II    ", Op::Prefix, k("국어"), true},
        {"prefix not at start", C("A", 10), k("국어") + "II    ", Op::Prefix, k("어"), false},
        {"prefix keeps value blanks", C("A", 10), k("국어") + "II    ", Op::Prefix, k("국어 "), false},
        {"empty prefix on blank C", C("A", 10), std::string(10, ' '), Op::Prefix, "", true},
        {"contains", C("A", 10), k("고급국어") + "  ", Op::Contains, k("국어"), true},
        {"contains on a boundary only", C("A", 4), k("가나"), Op::Contains, std::string("\xA1\xB3"), false},
        {"prefix on N", N("A", 4), "  12", Op::Prefix, "1", true},
        {"prefix on blank N", N("A", 4), "    ", Op::Prefix, "", false},
        // A number against a character field uses the field's leading number.
        {"C '12' = 12", C("A", 5), "12   ", Op::Equal, 12, true},
        {"C blank = 0", C("A", 5), "     ", Op::Equal, 0, false},
    };
    // SCOPED_TRACE puts the case name on any failure, since every case shares the one EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dbf::fieldMatches(c.field, c.raw, c.op, c.value), c.expected);
    }
}

// A roster with enough variety for selects, updates and deletes.
class Roster : public ::testing::Test {
protected:
    // Seven records; the tests read the columns as SCODE, HAK, BAN, BUN, NAME, JAEHAK, ZIP, SCORE.
    void SetUp() override
    {
        // Records 2, 4 and 6 are the edge rows the comments mark: empty values in different
        // columns for the empty rules.
        dbf::createTable(dir.file("student.dbf"), rosterFields(),
                         {
                             {"1", "1", "2", "1", k("가"), "1", "111-111", "70"},    // 0
                             {"1", "1", "1", "2", k("나"), "1", "222-222", "90"},    // 1
                             {"1", "1", "1", "1", k("다"), "0", "", ""},             // 2: empty place
                             {"1", "2", "1", "1", k("라"), "2", "333-333", "80"},    // 3
                             {"2", "1", "1", "1", k("마"), "", "", ""},              // 4: status blank
                             {"1", "1", "10", "1", k("바"), "5", "444-444", "85"},   // 5
                             {"1", "1", "1", "3", "", "1", "", ""},                  // 6: no name
                         });
        table.open(dir.path(), "student.dbf");
        // The bytes as created, so later tests can prove that a refused call wrote nothing.
        before = testsupport::readBytes(dir.file("student.dbf"));
    }
    // Turns rows into record indexes, so one vector compare checks both which records were chosen
    // and in what order.
    static std::vector<std::uint32_t> indexes(const std::vector<dbf::Row>& rows)
    {
        std::vector<std::uint32_t> out;
        for (const auto& r : rows) out.push_back(r.recordIndex());
        return out;
    }
    using Idx = std::vector<std::uint32_t>;

    testsupport::TempDir dir;
    Table table;
    std::string before;
};

TEST_F(Roster, SelectFiltersAndOrders)
{
    // In the second ordered case SCODE = 1 and HAK = 1 leave 0, 1, 2, 5, 6; by BAN then BUN, BAN 1
    // gives 2, 1, 6 (BUN 1, 2, 3), then BAN 2 (record 0), then BAN 10 (record 5), so 10 sorts
    // after 2 as a number.
    struct Case {
        const char* what;
        dbf::Conditions where;
        dbf::SelectOptions options;
        Idx expected;
    } cases[] = {
        {"everything", {}, {}, {0, 1, 2, 3, 4, 5, 6}},
        {"one class, by number", {{"SCODE", Op::Equal, 1}, {"HAK", Op::Equal, 1}, {"BAN", Op::Equal, 1}}, {{"BUN"}}, {2, 1, 6}},
        {"part and grade, by class and number (numbers, not text)",
         {{"scode", Op::Equal, 1}, {"hak", Op::Equal, 1}},
         {{"BAN", "BUN"}},
         {2, 1, 6, 0, 5}},
        {"status <> 0 leaves out 0 and blank", {{"JAEHAK", Op::NotEqual, "0"}}, {}, {0, 1, 3, 5, 6}},
        {"status < 6", {{"JAEHAK", Op::Less, 6}}, {}, {0, 1, 2, 3, 5, 6}},
        {"status between 2 and 5", {{"JAEHAK", Op::GreaterEqual, 2}, {"JAEHAK", Op::LessEqual, 5}}, {}, {3, 5}},
        {"status empty", {{"JAEHAK", Op::IsEmpty, {}}}, {}, {4}},
        {"name = ''", {{"NAME", Op::Equal, ""}}, {}, {6}},
        {"name <> '', by name descending", {{"NAME", Op::NotEqual, ""}}, {{{"NAME", true}}}, {5, 4, 3, 2, 1, 0}},
        {"score order puts empty first", {{"HAK", Op::Equal, 1}, {"SCODE", Op::Equal, 1}}, {{"SCORE"}}, {2, 6, 0, 5, 1}},
        {"zip prefix", {{"ZIP", Op::Prefix, "3"}}, {}, {3}},
        {"distinct classes of part 1 grade 1", {{"SCODE", Op::Equal, 1}, {"HAK", Op::Equal, 1}},
         {{"BAN"}, {"BAN"}}, {1, 0, 5}},
    };
    // "score order" gives 2, 6, 0, 5, 1: both empty scores sort first in record order, then 70,
    // 85, 90. "distinct" keeps record 1 for class 1, the lowest index among 1, 2 and 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(indexes(dbf::select(table, c.where, c.options)), c.expected);
    }
}

TEST_F(Roster, RowsGiveValuesByName)
{
    // Field names match in any case, as "ban" shows.
    const auto rows = dbf::select(table, {{"NAME", Op::Equal, k("바")}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("ban"), 10);
    EXPECT_EQ(rows[0].text("ZIP"), "444-444");
    // raw keeps the stored padding, while text gives the value trimmed.
    EXPECT_EQ(rows[0].raw("SCORE"), " 85.00");
    EXPECT_DOUBLE_EQ(rows[0].number("SCORE"), 85);
    EXPECT_FALSE(rows[0].isEmpty("SCORE"));
    EXPECT_THROW(rows[0].text("NOPE"), dbf::Error);
    const auto blank = dbf::select(table, {{"NAME", Op::Equal, k("마")}});
    // Record 4 has a blank status: isEmpty is true and integer still gives 0, so a caller needs
    // isEmpty to tell blank from zero.
    EXPECT_TRUE(blank.at(0).isEmpty("JAEHAK"));
    EXPECT_EQ(blank.at(0).integer("JAEHAK"), 0);
}

TEST_F(Roster, UnknownFieldsAreErrorsEvenWithNoRecords)
{
    // Every name is checked before any record is read or written; each form throws, and the file
    // bytes stay equal to before.
    EXPECT_THROW(dbf::select(table, {{"NOPE", Op::Equal, 1}}), dbf::Error);
    EXPECT_THROW(dbf::select(table, {}, {{"NOPE"}}), dbf::Error);
    EXPECT_THROW(dbf::select(table, {}, {{}, {"NOPE"}}), dbf::Error);
    EXPECT_THROW(dbf::updateWhere(table, {}, {{"NOPE", "x"}}), dbf::Error);
    EXPECT_THROW(dbf::deleteWhere(table, {{"NOPE", Op::IsEmpty, {}}}), dbf::Error);
    EXPECT_EQ(testsupport::readBytes(dir.file("student.dbf")), before);
}

TEST_F(Roster, SelectSeesDeletedRecordsAsGone)
{
    // Removing record 1 drops it from select at once: BAN = 1 and HAK = 1 matched 1, 2, 4, 6, so
    // 2, 4, 6 remain.
    table.go(1);
    table.remove();
    EXPECT_EQ(indexes(dbf::select(table, {{"BAN", Op::Equal, 1}, {"HAK", Op::Equal, 1}})), (Idx{2, 4, 6}));
}

TEST_F(Roster, UpdateWhereEmptiesTheAddressOfOnePartAndGrade)
{
    // update student set zip = '', juso = '' where scode = 1 and hak = 1
    const std::size_t n =
        dbf::updateWhere(table, {{"SCODE", Op::Equal, 1}, {"HAK", Op::Equal, 1}}, {{"ZIP", ""}, {"NAME", Value("")}});
    // SCODE = 1 and HAK = 1 match records 0, 1, 2, 5 and 6, so five.
    EXPECT_EQ(n, 5u);
    dbfcheck::File f(dir.file("student.dbf"));
    for (unsigned long r : {0ul, 1ul, 2ul, 5ul, 6ul}) {
        SCOPED_TRACE(r);
        // An empty value is written as a full blank field: 7 blanks for ZIP, 10 for NAME.
        EXPECT_EQ(f.field(r, "ZIP"), "       ");
        EXPECT_EQ(f.field(r, "NAME"), std::string(10, ' '));
    }
    EXPECT_EQ(f.field(3, "ZIP"), "333-333");   // grade 2 untouched
    EXPECT_EQ(f.field(4, "NAME"), k("마") + std::string(8, ' '));
}

TEST_F(Roster, UpdateWhereSetsNumbersAndRefusesValuesThatDoNotFitBeforeWriting)
{
    // JAEHAK = 1 matches records 0, 1 and 6; a text "7" is taken by a numeric field.
    EXPECT_EQ(dbf::updateWhere(table, {{"JAEHAK", Op::Equal, 1}}, {{"SCORE", 12.3456}, {"JAEHAK", "7"}}), 3u);
    dbfcheck::File f(dir.file("student.dbf"));
    EXPECT_EQ(f.field(0, "SCORE"), " 12.35");   // rounded to the field's two decimals
    EXPECT_EQ(f.field(0, "JAEHAK"), "7");
    EXPECT_EQ(f.field(2, "JAEHAK"), "0");

    const std::string now = testsupport::readBytes(dir.file("student.dbf"));
    // SCODE 100 doesn't fit, and "abc" is not a number. The whole update is refused before any
    // write, so even ZIP, which is listed first, keeps its bytes.
    EXPECT_THROW(dbf::updateWhere(table, {}, {{"ZIP", "1"}, {"SCODE", 100}}), dbf::Error);
    EXPECT_THROW(dbf::updateWhere(table, {}, {{"SCODE", "abc"}}), dbf::Error);
    EXPECT_EQ(testsupport::readBytes(dir.file("student.dbf")), now);
}

TEST_F(Roster, DeleteWhereRemovesTheRowsWithoutAName)
{
    // delete from subname where gamok = ''
    EXPECT_EQ(dbf::deleteWhere(table, {{"NAME", Op::Equal, ""}}), 1u);
    // recordCount counts only live records: 7 minus the one deleted.
    EXPECT_EQ(table.recordCount(), 6u);
    // The only change on disk is the flag byte of record 6, set to '*'.
    EXPECT_EQ(testsupport::readBytes(dir.file("student.dbf")), replaced(before, kRosterHeader + 6 * kRosterRecord, "*"));
    // delete from student where scode = '1' and hak = '1'
    EXPECT_EQ(dbf::deleteWhere(table, {{"SCODE", Op::Equal, "1"}, {"HAK", Op::Equal, "1"}}), 4u);
    dbfcheck::File f(dir.file("student.dbf"));
    // Only records 3 and 4 stay live, and a second Table opened on the file counts them, so the
    // flags reached disk.
    for (unsigned long r = 0; r < 7; ++r) EXPECT_EQ(f.deleted(r), r != 3 && r != 4) << r;
    Table again;
    again.open(dir.path(), "student.dbf");
    EXPECT_EQ(again.recordCount(), 2u);
}

TEST_F(Roster, LocateUsesTheSameRules)
{
    // Same rules as select: fields split on ';' and match in any case, numbers and text alike, and
    // recNo is the 0-based index found.
    EXPECT_TRUE(table.locate("SCODE;HAK;BAN;BUN", {1, 1, 1, 2}));
    EXPECT_EQ(table.recNo(), 1u);
    EXPECT_TRUE(table.locate("scode;hak;ban;bun", {"1", "2", "1", "1"}));   // text values on numeric fields
    EXPECT_EQ(table.recNo(), 3u);
    EXPECT_TRUE(table.locate("BAN", {10}));
    EXPECT_EQ(table.recNo(), 5u);

    // A blank status never equals 0; the record with 0 is found instead.
    EXPECT_TRUE(table.locate("SCODE;JAEHAK", {2, 0}) == false);
    EXPECT_EQ(table.recNo(), 5u);   // not found: the cursor stays
    EXPECT_TRUE(table.locate("JAEHAK", {0}));
    EXPECT_EQ(table.recNo(), 2u);
    // The empty string matches record 4's blank status, as in the table of cases.
    EXPECT_TRUE(table.locate("JAEHAK;SCODE", {"", 2}));
    EXPECT_EQ(table.recNo(), 4u);

    // The searched value is trimmed before comparing, as for C fields in the cases.
    EXPECT_TRUE(table.locate("NAME", {" " + k("라") + " "}));
    EXPECT_EQ(table.recNo(), 3u);
    // Only with the partial flag is the last value "44" a prefix, matching record 5's "444-444";
    // without it ZIP must equal "44" and nothing does.
    EXPECT_TRUE(table.locate("SCODE;ZIP", {1, "44"}, true));   // partial key: the last value is a prefix
    EXPECT_EQ(table.recNo(), 5u);
    EXPECT_FALSE(table.locate("SCODE;ZIP", {1, "44"}));
}

TEST_F(Roster, LocateSkipsDeletedRecordsAndChecksItsArguments)
{
    table.go(1);
    table.remove();
    // Record 1 was the only match; a deleted record is skipped, not found.
    EXPECT_FALSE(table.locate("SCODE;HAK;BAN;BUN", {1, 1, 1, 2}));
    // Errors: a count of values unlike the count of fields, an empty field list, an unknown name.
    EXPECT_THROW(table.locate("SCODE;HAK", {1}), dbf::Error);
    EXPECT_THROW(table.locate("", {}), dbf::Error);
    EXPECT_THROW(table.locate("SCODE;NOPE", {1, 1}), dbf::Error);
}

TEST_F(Roster, LocateEditOrAppendKeepsOneRecordPerKey)
{
    // The upsert every keyed writer does.
    const auto upsert = [&](int ban, int bun, const std::string& name) {
        // The first call finds (1, 2) at record 1 and edits it; the second appends (1, 9) as
        // record 7; the third finds record 7 and edits it.
        if (table.locate("SCODE;HAK;BAN;BUN", {1, 1, ban, bun})) {
            table.edit();
        } else {
            table.append();
            table.setInteger("SCODE", 1);
            table.setInteger("HAK", 1);
            table.setInteger("BAN", ban);
            table.setInteger("BUN", bun);
        }
        table.setString("NAME", name);
        table.post();
    };
    upsert(1, 2, "A");
    upsert(1, 9, "B");
    upsert(1, 9, "C");
    // One append in all, so 7 + 1 = 8 physical records, and one row for (1, 9) holding the last
    // name.
    EXPECT_EQ(table.physicalCount(), 8u);
    const auto rows = dbf::select(table, {{"BAN", Op::Equal, 1}, {"BUN", Op::Equal, 9}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("NAME"), "C");
    EXPECT_EQ(dbfcheck::File(dir.file("student.dbf")).field(1, "NAME"), "A         ");
}


// The index of located keys through hundreds of new keys (it grows many
// times over), keys changed away and back, and records deleted: it finds
// what a scan finds, the first record of a key among several.
TEST_F(Roster, LocateFindsWhatAScanFindsAfterManyAppendsChangesAndDeletes)
{
    // All changes here stay in the cache, and cancelUpdates at the end drops them.
    table.setCachedUpdates(true);
    const auto expectSame = [&](int ban, int bun) {
        // For each key the answer from a scan is the reference: found exactly when select returns
        // rows, and then at the first row's record.
        const auto rows = dbf::select(table, {{"SCODE", Op::Equal, 3}, {"BAN", Op::Equal, ban}, {"BUN", Op::Equal, bun}});
        const bool found = table.locate("SCODE;BAN;BUN", {3, ban, bun});
        ASSERT_EQ(found, !rows.empty()) << ban << "/" << bun;
        if (found) {
            EXPECT_EQ(table.recNo(), rows.front().recordIndex()) << ban << "/" << bun;
        }
    };
    // SCODE 3 is in no record yet, so the index is built before any of the keys exist.
    expectSame(1, 1);   // the index is made while the table holds none of these keys
    for (int i = 0; i < 600; ++i) {
        table.append();
        table.setInteger("SCODE", 3);
        table.setInteger("HAK", 1);
        table.setInteger("BAN", i % 30 + 1);
        // i = 45 gives BAN 45 % 30 + 1 = 16 and BUN 45 / 30 % 15 + 1 = 2.
        table.setInteger("BUN", i / 30 % 15 + 1);   // every key twice
        table.post();
    }
    const auto checkAll = [&](const char* when) {
        SCOPED_TRACE(when);
        // The ranges reach one past each side (BAN 0 and 31, BUN 0 and 16), so absent keys are
        // probed too; BUN 16 exists only after the changes below.
        for (int ban = 0; ban <= 31; ++ban)
            for (int bun = 0; bun <= 16; ++bun) ASSERT_NO_FATAL_FAILURE(expectSame(ban, bun));
    };
    checkAll("after the appends");
    // The first appended record; with seven in the roster it is 7.
    const std::uint32_t first = table.physicalCount() - 600;
    for (std::uint32_t r = first; r < first + 600; r += 3) {   // some keys changed away, some set as they were
        table.go(r);
        table.edit();
        // When r / 3 is odd the key moves to BUN 16; r = 10 gives 3, so 16. When it is even the
        // same BUN is written back; r = 7 gives 2, so its BUN stays.
        table.setInteger("BUN", (r / 3) % 2 ? 16 : table.asInteger("BUN"));
        table.post();
    }
    // Every fifth appended record goes; some of them were edited above, so the index must handle
    // both on one record.
    for (std::uint32_t r = first; r < first + 600; r += 5) {
        table.go(r);
        table.remove();
    }
    checkAll("after changes and deletes");
    table.cancelUpdates();
}

TEST_F(Roster, RowsAndTheCursorReadEveryFieldAlike)
{
    const auto rows = dbf::select(table, {});
    ASSERT_EQ(rows.size(), table.recordCount());
    for (const dbf::FieldDef& f : table.fields()) {
        // A FieldRef found by name must give the same index as fieldIndex, and each accessor must
        // agree whether it is given the name or the ref.
        const dbf::FieldRef ref = table.fieldRef(f.name);
        EXPECT_EQ(ref.index, table.fieldIndex(f.name));
        for (const dbf::Row& row : rows) {
            SCOPED_TRACE(f.name + " of record " + std::to_string(row.recordIndex()));
            // The cursor moves to the row's record, so the Row and the Table read the same stored
            // bytes.
            table.go(row.recordIndex());
            EXPECT_EQ(row.asString(f.name), table.asString(f.name));
            EXPECT_EQ(row.asString(ref), table.asString(ref));
            EXPECT_EQ(row.asTrimmed(ref), table.asTrimmed(f.name));
            EXPECT_EQ(row.asInteger(ref), table.asInteger(ref));
            EXPECT_EQ(row.asNumber(ref), table.asNumber(f.name));
            EXPECT_EQ(row.isEmpty(ref), table.isEmpty(ref));
            EXPECT_EQ(row.raw(ref), table.raw(f.name));
            EXPECT_EQ(row.text(f.name), table.asTrimmed(ref));
        }
    }
    EXPECT_THROW(table.fieldRef("NOPE"), dbf::Error);
    // Refs outside the fields (99, or -1) throw rather than read past the record.
    EXPECT_THROW(table.asString(dbf::FieldRef{99}), dbf::Error);
    EXPECT_THROW(rows[0].asString(dbf::FieldRef{-1}), dbf::Error);
}

// locate() answers from an index of the located fields; it must find what a
// scan with the same rules finds, whatever changed the records since.
TEST_F(Roster, LocateFindsWhatAScanFindsWhateverChangedTheRecords)
{
    // Probes mix ints, text, doubles and text that only leads with a number. 2.5 matches no BUN,
    // and (1, 1, 1, 9) matches only after the key edit below.
    const std::vector<std::vector<dbf::Value>> probes = {
        {1, 1, 1, 2}, {"1", "1", "1", "2"}, {1, 1, 1, 1}, {1, 1, 10, 1}, {"1", "1", "10", "1"}, {1, 1, 1, 3},
        {1, 1, 1, 9}, {2, 1, 1, 1},         {"1", "2", "1", "1"}, {1.0, 1, 1, 2.5}, {"1반", 1, 1, 1}};
    const std::vector<std::vector<dbf::Value>> byName = {{k("라")}, {" " + k("라") + " "}, {""}, {k("없음")}, {"X"}};
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Builds one Equal condition per listed field, in the order of the values, so select and
        // locate are asked the same question.
        const auto expectSame = [&](const char* fields, const std::vector<dbf::Value>& values) {
            dbf::Conditions where;
            std::string list(fields);
            std::size_t i = 0;
            // Using <= takes the last name as well. For "SCODE;HAK", ';' at 5 gives "SCODE" and
            // start 6; find then gives npos, clamped to 9, which gives "HAK" and start 10, ending
            // the loop.
            for (std::size_t start = 0; start <= list.size(); ++i) {
                const std::size_t semi = std::min(list.find(';', start), list.size());
                where.push_back({list.substr(start, semi - start), Op::Equal, values[i]});
                start = semi + 1;
            }
            const auto rows = dbf::select(table, where);
            // A failed locate must leave the cursor here.
            const std::uint32_t was = table.recNo();
            const bool found = table.locate(fields, values);
            EXPECT_EQ(found, !rows.empty()) << fields;
            EXPECT_EQ(table.recNo(), rows.empty() ? was : rows.front().recordIndex()) << fields;
        };
        // One list of fields at every stage: the index of the last list
        // located stays and follows the changes.
        for (const auto& v : probes) expectSame("SCODE;HAK;BAN;BUN", v);
        // The lists change only at the first and last stage; returning to the four-field list
        // afterwards shows that locate follows a change of list.
        if (std::string_view(when) == "as read" || std::string_view(when) == "at the end") {
            for (const auto& v : byName) expectSame("NAME", v);
            expectSame("JAEHAK", {""});
            expectSame("JAEHAK", {0});
            for (const auto& v : probes) expectSame("SCODE;HAK;BAN;BUN", v);
        }
    };
    check("as read");
    // Record 1's key moves to BUN 9 and record 5's name to "X", so the old keys must vanish from
    // the index and the new ones appear.
    table.go(1);   // keys change
    table.edit();
    table.setInteger("BUN", 9);
    table.post();
    table.go(5);
    table.edit();
    table.setString("NAME", "X");
    table.post();
    check("after edits of keys");
    table.go(0);
    // The deleted key (1, 1, 2, 1) goes, and the appended (1, 1, 1, 1) shares its key with record
    // 2, which must still come first.
    table.remove();
    table.append();
    table.setInteger("SCODE", 1);
    table.setInteger("HAK", 1);
    table.setInteger("BAN", 1);
    table.setInteger("BUN", 1);
    table.post();
    check("after a delete and an append of the same key");

    table.setCachedUpdates(true);
    table.go(2);
    table.edit();
    table.setInteger("BUN", 3);
    table.post();
    // A cached edit must count for locate before it is applied, and after cancelUpdates it must no
    // longer count.
    check("with a cached change");
    table.cancelUpdates();
    check("after the cache was dropped");
    {
        // The remove of record 3 is seen inside the transaction, and after the rollback record 3
        // matches again.
        dbf::Transaction tx({&table});
        tx.begin();
        table.go(3);
        table.remove();
        check("inside a transaction");
        tx.rollback();
    }
    check("after a rollback");

    // A second Table writes the file directly, so this table learns of the change only when
    // refresh reads the file again.
    Table other;   // another writer changes a key behind the table's back
    other.open(dir.path(), "student.dbf");
    other.go(3);
    other.edit();
    other.setInteger("HAK", 1);
    other.post();
    // Cached updates are turned off before the refresh.
    table.setCachedUpdates(false);
    table.refresh();
    check("after a refresh");
    check("at the end");
}

}  // namespace
