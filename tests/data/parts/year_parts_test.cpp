// The parts of the year context and partname.dbf: the refresh when the parts
// window opens, the count change, the whole-grid check, and the save that
// changes the file and the year context together or not at all.
#include "data/parts/year_parts.h"

#include "tools/year_folder_fixture.h"

#include <filesystem>

namespace {

using datatest::k;

// Builds a part row from a part number, a UTF-8 name turned into the stored form, a code, and the
// class ranges of grades 1 to 3 as {first, last}.
data::PartRow row(int part, const char* name, const char* code, std::array<data::ClassRange, 3> g)
{
    return {part, k(name), code, g};
}

class YearParts : public datatest::YearFolder {
protected:
    void SetUp() override
    {
        YearFolder::SetUp();
        // writePartRows returns how many rows it wrote. Part 2 has no third-grade classes, and
        // part 3 keeps its empty row.
        ASSERT_EQ(data::writePartRows(year, {row(1, "보통과", "101", {{{1, 8}, {1, 8}, {1, 7}}}),
                                                 row(2, "기계과", "201", {{{9, 10}, {9, 10}, {0, 0}}}),
                                                 row(4, "전기과", "202", {{{1, 2}, {1, 2}, {1, 2}}})}),
                  3);
        // These bytes let a refused save be checked against the file as written here.
        partBytes = testsupport::readBytes(path("partname.dbf"));
    }
    std::string partBytes;
};

TEST_F(YearParts, OpeningLoadsThePartsInUseOnly)
{
    setFirst("school.dbf", "CHOIDAE", "2");
    // Parts set in the year before opening must not survive a refresh.
    year.setPart({4, "old", "", {}});
    year.setPart({7, "old", "", {}});
    data::refreshPartsOnOpen(year);
    // The stored count 2 limits loading to parts 1 and 2. Names, codes and ranges are indexed by
    // part number and then by grade from 1.
    EXPECT_EQ(year.maxPartCount(), 2);
    EXPECT_EQ(year.partNames()[1], k("보통과"));
    EXPECT_EQ(year.partCodes()[2], "201");
    EXPECT_EQ(year.partClassRanges()[2][1].first, 9);
    EXPECT_EQ(year.partClassRanges()[1][3].last, 7);
    EXPECT_EQ(year.partNames()[4], "");   // cleared, not loaded
    EXPECT_EQ(year.partNames()[7], "");
}

TEST_F(YearParts, OpeningClampsTheStoredCount)
{
    struct Case {
        const char* choidae;
        int count;
    } cases[] = {{"25", 20}, {"-3", 0}, {"0", 0}, {"4", 4}};
    for (const Case& c : cases) {
        setFirst("school.dbf", "CHOIDAE", c.choidae);
        data::refreshPartsOnOpen(year);
        EXPECT_EQ(year.maxPartCount(), c.count) << c.choidae;
    }
    // The last case stores 4, so part 4 is loaded.
    EXPECT_EQ(year.partNames()[4], k("전기과"));
}

TEST_F(YearParts, AnUnreadableSchoolTableKeepsTheCount)
{
    year.setMaxPartCount(2);
    std::filesystem::remove(path("school.dbf"));
    data::refreshPartsOnOpen(year);
    // Without school.dbf the count set before stays, and the parts are still read from
    // partname.dbf.
    EXPECT_EQ(year.maxPartCount(), 2);
    EXPECT_EQ(year.partNames()[2], k("기계과"));
}

TEST_F(YearParts, CountChangeIsStoredAtOnceAndClamped)
{
    EXPECT_TRUE(data::setPartCount(year, 5));
    EXPECT_EQ(year.maxPartCount(), 5);
    // The count is stored right-aligned in four characters.
    EXPECT_EQ(stored("school.dbf", "CHOIDAE"), "   5");
    EXPECT_TRUE(data::setPartCount(year, 30));
    EXPECT_EQ(year.maxPartCount(), 20);
    EXPECT_EQ(stored("school.dbf", "CHOIDAE"), "  20");
    EXPECT_TRUE(data::setPartCount(year, 0));
    // Here 0 is raised to 1, while opening keeps a stored 0.
    EXPECT_EQ(year.maxPartCount(), 1);

    std::filesystem::remove(path("school.dbf"));
    EXPECT_FALSE(data::setPartCount(year, 3));   // reported by the window
    // The year takes the count even though the write fails.
    EXPECT_EQ(year.maxPartCount(), 3);
}

TEST(PartCheck, TheWholeGridIsChecked)
{
    using F = data::PartCheck::Fault;
    // grade is counted from 1 and is checked only when there is a fault.
    struct Case {
        std::array<data::ClassRange, 3> grades;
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
        // Part 1 is always valid, so any fault lies in part 2.
        const std::vector<data::PartRow> rows = {row(1, "a", "1", {{{1, 2}, {1, 2}, {1, 2}}}),
                                                  row(2, "b", "2", c.grades)};
        const data::PartCheck check = data::checkPartRows(rows);
        EXPECT_EQ(check.fault, c.fault);
        if (c.fault != F::None) {
            EXPECT_EQ(check.part, 2);
            EXPECT_EQ(check.grade, c.grade);
        }
    }
    // A class above 29 anywhere wins over an earlier bad range.
    const auto check = data::checkPartRows({row(1, "a", "1", {{{0, 3}, {0, 0}, {0, 0}}}),
                                             row(2, "b", "2", {{{1, 30}, {0, 0}, {0, 0}}})});
    EXPECT_EQ(check.fault, F::ClassAbove29);
    EXPECT_EQ(data::partCheckMessage(check), k("30반이상 입력 불가능합니다. 반을조정해주세요."));
}

TEST_F(YearParts, SaveWritesTheRowsAndTheYearTogether)
{
    year.setMaxPartCount(3);
    const std::vector<data::PartRow> rows = {row(1, "보통과", "101", {{{1, 9}, {1, 9}, {1, 9}}}),
                                              row(2, "기계과", "201", {{{10, 11}, {10, 11}, {10, 11}}}),
                                              row(3, "아주아주아주긴계열이름입니다", "99123", {{{0, 0}, {0, 0}, {12, 12}}})};
    EXPECT_TRUE(data::savePartTable(year, rows).ok());
    const dbfcheck::File f(path("partname.dbf"));
    // Every one of the 20 part records is in the file.
    ASSERT_EQ(f.count(), 20u);
    EXPECT_EQ(txt::trim(f.field(0, "PARTNAME")), k("보통과"));
    EXPECT_EQ(f.field(1, "ONEEND"), "  11");
    // Ten two-byte characters fill the 20-byte field. KCODE keeps the first three characters of
    // the code, while the year keeps both in full.
    EXPECT_EQ(f.field(2, "PARTNAME"), k("아주아주아주긴계열이"));   // cut to 20 bytes
    EXPECT_EQ(f.field(2, "KCODE"), "991");
    EXPECT_EQ(f.field(2, "THREESTD"), "  12");
    // Only parts up to the count of 3 are written.
    EXPECT_EQ(txt::trim(f.field(3, "PARTNAME")), k("전기과"));   // part 4 untouched
    EXPECT_EQ(year.partNames()[3], k("아주아주아주긴계열이름입니다"));
    EXPECT_EQ(year.partCodes()[3], "99123");
    EXPECT_EQ(year.partClassRanges()[2][2].last, 11);
}

TEST_F(YearParts, ARefusedSaveChangesNothing)
{
    setFirst("school.dbf", "CHOIDAE", "2");
    data::refreshPartsOnOpen(year);
    const std::string before = year.partNames()[1];
    const auto check = data::savePartTable(year, {row(1, "새이름", "101", {{{1, 2}, {1, 2}, {1, 2}}}),
                                             row(2, "기계과", "201", {{{1, 30}, {0, 0}, {0, 0}}})});
    EXPECT_EQ(check.fault, data::PartCheck::Fault::ClassAbove29);
    // A refused save leaves the file byte for byte as the fixture wrote it, and leaves the year as
    // the refresh set it.
    EXPECT_EQ(testsupport::readBytes(path("partname.dbf")), partBytes);
    EXPECT_EQ(year.partNames()[1], before);
    EXPECT_EQ(year.partClassRanges()[2][1].last, 10);
}

TEST_F(YearParts, AFailedWriteLeavesTheYear)
{
    year.setMaxPartCount(1);
    data::refreshPartsOnOpen(year);
    std::filesystem::remove(path("partname.dbf"));
    // With partname.dbf gone the save throws, and the year keeps the loaded name.
    EXPECT_THROW(data::savePartTable(year, {row(1, "새이름", "101", {{{1, 2}, {1, 2}, {1, 2}}})}), dbf::Error);
    EXPECT_EQ(year.partNames()[1], k("보통과"));
}

TEST_F(YearParts, APartWithoutARowIsSkipped)
{
    dbf::Table t;
    t.open(year.dataDir(), "partname.dbf");
    t.first();
    // The record of part 2 is located by SCODE and removed.
    ASSERT_TRUE(t.locate("SCODE", {dbf::Value(2)}));
    t.remove();
    t.close();
    // Part 2's row finds no record, so only part 1's row is written.
    EXPECT_EQ(data::writePartRows(year, {row(1, "a", "1", {}), row(2, "b", "2", {})}), 1);
    const auto rows = data::readPartRows(year);
    // 19 records remain after the removal, so part 3 now follows part 1.
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[0].name, "a");
    EXPECT_EQ(rows[1].part, 3);
}

TEST_F(YearParts, RowsFromTheYearForTheGrid)
{
    setFirst("school.dbf", "CHOIDAE", "4");
    data::refreshPartsOnOpen(year);
    // partRowsOfYear gives the asked number of rows even past the stored count of 4, and the fifth
    // row is empty. grades[0] is grade 1.
    const auto rows = data::partRowsOfYear(year, 5);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].name, k("전기과"));
    EXPECT_EQ(rows[4].name, "");
    EXPECT_EQ(rows[1].grades[0], (data::ClassRange{9, 10}));
}

}  // namespace
