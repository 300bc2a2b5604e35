// The part globals and partname.dbf: the refresh when the parts window opens,
// the count change, the whole-grid check, and the save that changes the file
// and the globals together or not at all.
#include "setup/part_globals.h"

#include "setup_fixture.h"

#include <filesystem>

namespace {

using setuptest::k;

// Checks the part globals (maxPartCount, partNames, partCodes, partClassRanges) against
// school.dbf's CHOIDAE and partname.dbf through the setup functions. refreshPartGlobalsOnOpen
// reads both tables into the globals, setPartCount writes the count at once, checkPartRows judges
// a whole grid, and savePartTable checks the rows, writes the file and only then moves the
// globals. Each fixture test starts from a year folder whose partname.dbf has rows for parts 1, 2
// and 4, with its bytes kept for comparison. The tests read the globals directly, so the order of
// calls within a test decides what they hold. row builds one PartRow from a part number, name,
// code and three grade ranges.
setup::PartRow row(int part, const char* name, const char* code, std::array<setup::ClassRange, 3> g)
{
    return {part, k(name), code, g};
}

// SetUp must finish YearFolder's set-up first, since the rows are written into its dataDir.
class PartGlobals : public setuptest::YearFolder {
protected:
    void SetUp() override
    {
        YearFolder::SetUp();
        // writePartRows returns how many rows it wrote, and all three must land. Part 3 is not
        // written, and part 2's grade 3 is {0, 0}, which means no classes.
        ASSERT_EQ(setup::writePartRows(dataDir, {row(1, "보통과", "101", {{{1, 8}, {1, 8}, {1, 7}}}),
                                                 row(2, "기계과", "201", {{{9, 10}, {9, 10}, {0, 0}}}),
                                                 row(4, "전기과", "202", {{{1, 2}, {1, 2}, {1, 2}}})}),
                  3);
        // Taken after the write, so the refused-save test can show byte for byte that partname.dbf
        // was not touched.
        partBytes = testsupport::readBytes(path("partname.dbf"));
    }
    std::string partBytes;
};

TEST_F(PartGlobals, OpeningLoadsThePartsInUseOnly)
{
    setFirst("school.dbf", "CHOIDAE", "2");
    // Parts 4 and 7 are preset to show that the refresh clears names past the count, even though
    // partname.dbf holds a row for part 4.
    partNames[4] = "old";
    partNames[7] = "old";
    setup::refreshPartGlobalsOnOpen();
    EXPECT_EQ(maxPartCount, 2);
    EXPECT_EQ(partNames[1], k("보통과"));
    EXPECT_EQ(partCodes[2], "201");
    // Indexes run [part][grade][0 first, 1 last], with part and grade counted from 1. [2][1][0] is
    // part 2, grade 1, first class: 9 from the fixture's {9, 10}. [1][3][1] is part 1, grade 3,
    // last class: 7.
    EXPECT_EQ(partClassRanges[2][1][0], 9);
    EXPECT_EQ(partClassRanges[1][3][1], 7);
    EXPECT_EQ(partNames[4], "");   // cleared, not loaded
    EXPECT_EQ(partNames[7], "");
}

TEST_F(PartGlobals, OpeningClampsTheStoredCount)
{
    struct Case {
        const char* choidae;
        int count;
    } cases[] = {{"25", 20}, {"-3", 0}, {"0", 0}, {"4", 4}};
    for (const Case& c : cases) {
        setFirst("school.dbf", "CHOIDAE", c.choidae);
        setup::refreshPartGlobalsOnOpen();
        EXPECT_EQ(maxPartCount, c.count) << c.choidae;
    }
    // The last case leaves the count at 4, so part 4's row is now loaded.
    EXPECT_EQ(partNames[4], k("전기과"));
}

TEST_F(PartGlobals, AnUnreadableSchoolTableKeepsTheCount)
{
    // A preset count survives when school.dbf cannot be read, and the names are still loaded from
    // partname.dbf, so the two tables are read independently.
    maxPartCount = 2;
    std::filesystem::remove(path("school.dbf"));
    setup::refreshPartGlobalsOnOpen();
    EXPECT_EQ(maxPartCount, 2);
    EXPECT_EQ(partNames[2], k("기계과"));
}

TEST_F(PartGlobals, CountChangeIsStoredAtOnceAndClamped)
{
    // CHOIDAE is written right-aligned in four characters. A change clamps into 1..20: 30 gives 20
    // and 0 gives 1.
    EXPECT_TRUE(setup::setPartCount(5));
    EXPECT_EQ(maxPartCount, 5);
    EXPECT_EQ(stored("school.dbf", "CHOIDAE"), "   5");
    EXPECT_TRUE(setup::setPartCount(30));
    EXPECT_EQ(maxPartCount, 20);
    EXPECT_EQ(stored("school.dbf", "CHOIDAE"), "  20");
    EXPECT_TRUE(setup::setPartCount(0));
    EXPECT_EQ(maxPartCount, 1);

    std::filesystem::remove(path("school.dbf"));
    EXPECT_FALSE(setup::setPartCount(3));   // reported by the window
    // The global takes the new count even though the write to school.dbf failed.
    EXPECT_EQ(maxPartCount, 3);
}

// Part 1 is sound in every case, so each fault must be reported for part 2, with the grade counted
// from 1. A zero last class means the grade has no classes, whatever the first is. A nonzero last
// class needs a first class from 1 up to that last. A 30 is refused as a first or as a last.
TEST(PartCheck, TheWholeGridIsChecked)
{
    using F = setup::PartCheck::Fault;
    struct Case {
        std::array<setup::ClassRange, 3> grades;
        F fault;
        int grade;
    } cases[] = {
        {{{{1, 29}, {0, 0}, {5, 5}}}, F::None, 0},
        {{{{1, 30}, {0, 0}, {0, 0}}}, F::ClassAbove29, 1},
        {{{{30, 0}, {0, 0}, {0, 0}}}, F::ClassAbove29, 1},
        {{{{0, 0}, {0, 3}, {0, 0}}}, F::BadRange, 2},    // a last class needs a first
        {{{{0, 0}, {0, 0}, {5, 4}}}, F::BadRange, 3},    // first after last
        {{{{3, 0}, {0, 0}, {0, 0}}}, F::None, 0},        // no classes in that grade
    };
    for (const Case& c : cases) {
        const std::vector<setup::PartRow> rows = {row(1, "a", "1", {{{1, 2}, {1, 2}, {1, 2}}}),
                                                  row(2, "b", "2", c.grades)};
        const setup::PartCheck check = setup::checkPartRows(rows);
        EXPECT_EQ(check.fault, c.fault);
        if (c.fault != F::None) {
            EXPECT_EQ(check.part, 2);
            EXPECT_EQ(check.grade, c.grade);
        }
    }
    // A class above 29 anywhere wins over an earlier bad range.
    const auto check = setup::checkPartRows({row(1, "a", "1", {{{0, 3}, {0, 0}, {0, 0}}}),
                                             row(2, "b", "2", {{{1, 30}, {0, 0}, {0, 0}}})});
    EXPECT_EQ(check.fault, F::ClassAbove29);
    // The message for this fault names no part or grade.
    EXPECT_EQ(setup::partCheckMessage(check), k("30반이상 입력 불가능합니다. 반을조정해주세요."));
}

TEST_F(PartGlobals, SaveWritesTheRowsAndTheGlobalsTogether)
{
    maxPartCount = 3;
    const std::vector<setup::PartRow> rows = {row(1, "보통과", "101", {{{1, 9}, {1, 9}, {1, 9}}}),
                                              row(2, "기계과", "201", {{{10, 11}, {10, 11}, {10, 11}}}),
                                              row(3, "아주아주아주긴계열이름입니다", "99123", {{{0, 0}, {0, 0}, {12, 12}}})};
    EXPECT_TRUE(setup::savePartTable(rows).ok());
    const dbfcheck::File f(path("partname.dbf"));
    // The save neither adds nor drops records: partname.dbf still holds 20.
    ASSERT_EQ(f.count(), 20u);
    EXPECT_EQ(txt::trim(f.field(0, "PARTNAME")), k("보통과"));
    // Record 1 is part 2; its ONEEND is right-aligned in four characters, like CHOIDAE.
    EXPECT_EQ(f.field(1, "ONEEND"), "  11");
    EXPECT_EQ(f.field(2, "PARTNAME"), k("아주아주아주긴계열이"));   // cut to 20 bytes
    // KCODE keeps only the first three bytes of "99123". partCodes keeps all five bytes, and
    // partNames keeps the uncut name.
    EXPECT_EQ(f.field(2, "KCODE"), "991");
    EXPECT_EQ(f.field(2, "THREESTD"), "  12");
    EXPECT_EQ(txt::trim(f.field(3, "PARTNAME")), k("전기과"));   // part 4 untouched
    EXPECT_EQ(partNames[3], k("아주아주아주긴계열이름입니다"));
    EXPECT_EQ(partCodes[3], "99123");
    // Part 2, grade 2, last class: 11.
    EXPECT_EQ(partClassRanges[2][2][1], 11);
}

TEST_F(PartGlobals, ARefusedSaveChangesNothing)
{
    // Refreshing with count 2 first fills the globals with the fixture's values, which the refused
    // save must leave alone.
    setFirst("school.dbf", "CHOIDAE", "2");
    setup::refreshPartGlobalsOnOpen();
    const std::string before = partNames[1];
    // Part 2's {1, 30} refuses the whole save, though part 1's row alone is sound; the returned
    // PartCheck carries the fault.
    const auto check = setup::savePartTable({row(1, "새이름", "101", {{{1, 2}, {1, 2}, {1, 2}}}),
                                             row(2, "기계과", "201", {{{1, 30}, {0, 0}, {0, 0}}})});
    EXPECT_EQ(check.fault, setup::PartCheck::Fault::ClassAbove29);
    EXPECT_EQ(testsupport::readBytes(path("partname.dbf")), partBytes);
    EXPECT_EQ(partNames[1], before);
    // Still 10, the fixture's part 2 grade 1 last class, not the refused row's 30.
    EXPECT_EQ(partClassRanges[2][1][1], 10);
}

TEST_F(PartGlobals, AFailedWriteLeavesTheGlobals)
{
    // Count 1 loads part 1 only. The file is then removed so that the write throws dbf::Error. The
    // globals must still hold the loaded name, because they move only after the file is written.
    maxPartCount = 1;
    setup::refreshPartGlobalsOnOpen();
    std::filesystem::remove(path("partname.dbf"));
    EXPECT_THROW(setup::savePartTable({row(1, "새이름", "101", {{{1, 2}, {1, 2}, {1, 2}}})}), dbf::Error);
    EXPECT_EQ(partNames[1], k("보통과"));
}

TEST_F(PartGlobals, APartWithoutARowIsSkipped)
{
    // A dbf::Table session opens the file, goes to the first record, finds SCODE 2, deletes that
    // record and closes, leaving part 2 with no live row.
    dbf::Table t;
    t.open(dataDir, "partname.dbf");
    t.first();
    ASSERT_TRUE(t.locate("SCODE", {dbf::Value(2)}));
    t.remove();
    t.close();
    // Only part 1 is written; part 2's row has no record to go into, so it is skipped rather than
    // appended.
    EXPECT_EQ(setup::writePartRows(dataDir, {row(1, "a", "1", {}), row(2, "b", "2", {})}), 1);
    const auto rows = setup::readPartRows(dataDir);
    // The deleted record is left out of the 20, so the part numbers run 1, 3, and so on: rows[1]
    // is part 3.
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[0].name, "a");
    EXPECT_EQ(rows[1].part, 3);
}

TEST_F(PartGlobals, RowsFromTheGlobalsForTheGrid)
{
    // Count 4 loads parts 1, 2 and 4. Asking for 5 rows still gives 5, the fifth with an empty
    // name because names past the count were cleared. rows[1].grades[0] is part 2's grade 1, {9,
    // 10}.
    setFirst("school.dbf", "CHOIDAE", "4");
    setup::refreshPartGlobalsOnOpen();
    const auto rows = setup::partRowsFromGlobals(5);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].name, k("전기과"));
    EXPECT_EQ(rows[4].name, "");
    EXPECT_EQ(rows[1].grades[0], (setup::ClassRange{9, 10}));
}

}  // namespace
