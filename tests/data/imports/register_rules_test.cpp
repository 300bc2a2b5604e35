// The register import's rules without a sheet file: enrolment statuses,
// change dates, departments and the mapping dialog, and the load of sheets
// given cell by cell (lines, spacer columns, the department question, the
// unknown departments).
#include "data/imports/department_map.h"
#include "data/imports/register_load.h"
#include "data/imports/register_save.h"
#include "data/sheet/sheet.h"
#include "register_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace imports;
using registertest::k;
using registertest::RegisterYear;

// A sheet from UTF-8 cells; nullptr is an empty cell.
sheet::Sheet sheetOf(const std::vector<std::vector<const char*>>& utf8)
{
    // Each inner vector becomes one row of the same length; a nullptr cell becomes an empty string
    // rather than being dropped, so column positions stay exactly as written in the test tables,
    // which the spacer and postal-code tests depend on.
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : utf8) {
        rows.emplace_back();
        for (const char* c : line) rows.back().push_back(c ? k(c) : std::string());
    }
    return sheet::Sheet(rows);
}

// A grid row as the load gives it, from UTF-8 cells 1.. (column 0 is the number).
RegisterRow gridRow(int number, const std::vector<const char*>& cells)
{
    // Column 0 holds registerRowLabel(number), the label the load puts in the row-number column,
    // and the given cells follow from column 1 on.
    RegisterRow row{registerRowLabel(number)};
    for (const char* c : cells) row.push_back(k(c));
    // Resizing pads with empty strings up to kRegisterColumns, so a short cell list, such as the
    // eight cells in the unknown-department test, equals a loaded row whose trailing fields are
    // empty.
    row.resize(kRegisterColumns);
    return row;
}

// ---- statuses and change dates ----------------------------------------------------

TEST(RegisterStatus, FoundStudentTakesTheFirstWordThatMatches)
{
    // kind is the enrolment cell, change the change word, before the student's stored status, and
    // expected the status StatusOfFoundStudent must return.
    struct Case {
        const char* kind;
        const char* change;
        int before, expected;
    };
    // Several words contain others: 편입학, 재입학 and 전입학 all contain 입학, yet give 3, 4 and 2 rather
    // than 1, so the longer words have to be tried before 입학; with no match, 제적 turns both 1 and 5
    // into 9 but leaves 6 as 6.
    const Case cases[] = {
        {"재학", "입학", 0, 1},      {"재학", "편입학", 1, 3},   {"재학", "재입학", 6, 4},
        {"재학", "전입학", 1, 2},    {"재학아님", "전입학", 6, 2},
        {"재학", "전입", 1, 2},      {"재학", "복학", 6, 5},     {"재학아님", "휴학", 1, 6},
        {"재학아님", "퇴학", 1, 7},  {"재학아님", "전학", 1, 8}, {"재학아님", "유예", 1, 9},
        {"재학아님", "전출", 1, 8},  {"재학아님", "자퇴", 1, 7}, {"재학", "재학", 5, 1},
        // no word matches: 제적 of a student in school defers, anything else keeps
        {"재학아님", "제적", 1, 9},  {"재학아님", "제적", 5, 9}, {"재학아님", "제적", 6, 6},
        {"재학", "제적", 2, 2},      {"재학아님", "사망", 2, 2}, {"재학아님", "", 7, 7},
    };
    // The failure message prints the case's inputs, so a broken expectation names its row of the
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(StatusOfFoundStudent(k(c.kind), k(c.change), c.before), c.expected)
            << c.kind << " " << c.change << " " << c.before;
}

// There is no stored status here: with no matching word, 재학 gives 1 and 재학아님 gives 9, while an
// empty kind gives 0 even when the change word is 입학.
TEST(RegisterStatus, NewStudentStartsInSchoolUnlessTheRowSaysOtherwise)
{
    struct Case {
        const char* kind;
        const char* change;
        int expected;
    };
    const Case cases[] = {
        {"재학", "입학", 1},     {"재학", "", 1},         {"재학", "편입학", 3},   {"재학", "재입학", 4},
        {"재학", "전입", 2},     {"재학", "복학", 5},     {"재학아님", "휴학", 6}, {"재학아님", "전출", 8},
        {"재학아님", "자퇴", 7}, {"재학아님", "유예", 9}, {"재학아님", "퇴학", 7},
        // a student not in school whose word matches nothing is not counted in school
        {"재학아님", "제적", 9}, {"재학아님", "", 9},     {"", "입학", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusOfNewStudent(k(c.kind), k(c.change)), c.expected) << c.kind << " " << c.change;
}

// ChangeDate gives the date as the number yyyymmdd: dots, dashes, slashes or no separator, one
// trailing dot and surrounding spaces are accepted, as are one-digit months and days between
// separators; mixed separators, a month of 0 or 13, extra digits or trailing text give nullopt.
// For example "2024/3/2" reads as 20240302.
TEST(RegisterChangeDates, DatesInEveryFormReadAlike)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"2024.03.02", 20240302},  {"2024-03-02", 20240302}, {"20240302", 20240302},
        {"2024/3/2", 20240302},    {"2024.03.02.", 20240302}, {" 2024.12.31 ", 20241231},
        {"", std::nullopt},        {"2024", std::nullopt},    {"2024.13.01", std::nullopt},
        {"2024.03-02", std::nullopt}, {"2024.03.02.1", std::nullopt}, {"202403021", std::nullopt},
        {"2024년 3월 2일", std::nullopt}, {"20240230x", std::nullopt}, {"2024.00.10", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ChangeDate(k(text)), expected) << text;
}

// When both texts read as dates their numbers are compared, so "2024.6.1" is 20240601 and comes
// before 20241001; only when a side is no date do the bytes decide.
TEST(RegisterChangeDates, ComparedAsDatesAndAsBytesOnlyWhenOneIsNoDate)
{
    // The same day in two formats compares equal, since only the parsed numbers count.
    EXPECT_EQ(CompareChangeDates("2024.03.02", "2024-03-02"), 0);
    EXPECT_EQ(CompareChangeDates("20240302", "2024.3.2"), 0);
    // as bytes "2024.6.1" would come after "2024.10.01"
    EXPECT_LT(CompareChangeDates("2024.6.1", "2024.10.01"), 0);
    EXPECT_GT(CompareChangeDates("2024-10-01", "2024.6.1"), 0);
    // An empty text is no date, so the byte comparison puts it before any date, in either argument
    // order.
    EXPECT_GT(CompareChangeDates("2024.03.02", ""), 0);
    EXPECT_LT(CompareChangeDates("", "2024.03.02"), 0);
    EXPECT_EQ(CompareChangeDates("", ""), 0);
    // Neither text is a date, so the converted bytes decide the order.
    EXPECT_LT(CompareChangeDates(k("미상"), k("미정")), 0);
}

// ---- departments ----------------------------------------------------------------------

TEST_F(RegisterYear, DepartmentsAreWholeNames)
{
    // The map comes from the fixture year's three named parts; partOf trims surrounding spaces,
    // matches only a whole name and returns 0 for no part.
    const DepartmentMap map(year);
    EXPECT_EQ(map.partOf(k("인문계열")), 1);
    EXPECT_EQ(map.partOf(k(" 자연계열 ")), 2);
    EXPECT_EQ(map.partOf(k("7차일반")), 3);
    EXPECT_EQ(map.partOf(k("인문")), 0);   // a name cut short is no part's
    // Two part names run together match neither part.
    EXPECT_EQ(map.partOf(k("인문계열자연계열")), 0);
    EXPECT_EQ(map.partOf(""), 0);

    // setParts replaces the year's parts with two, the second one unnamed.
    setParts({{1, "인문계열", {}}, {2, "", {}}});
    EXPECT_EQ(DepartmentMap(year).partOf(""), 0);   // an unnamed part takes no row without a department
    // The unnamed part still counts as a part even though no name leads to it.
    EXPECT_EQ(DepartmentMap(year).partCount(), 2);
}

TEST_F(RegisterYear, MappingDialogAssignsConsecutiveNamesToConsecutiveParts)
{
    // The dialog takes the sheet's department names as rows; partChoices shows each part as
    // "number=>name", and assigned starts with one empty entry per sheet name.
    DepartmentMapping dialog(year, {k("인문사회"), k("이공"), k("예체능")});
    EXPECT_EQ(dialog.partChoices(), (std::vector<std::string>{k("1=>인문계열"), k("2=>자연계열"), k("3=>7차일반")}));
    EXPECT_EQ(dialog.assigned(), std::vector<std::string>(3));

    using Rows = DepartmentMapping::Rows;
    // apply(nameRow, partRow) gives the sheet name at nameRow to the part at partRow and returns
    // the next pair of rows to select, both one further down: (1,2) returns (2,3).
    EXPECT_EQ(dialog.apply(1, 2), (Rows{2, 3}));
    EXPECT_EQ(dialog.apply(2, 3), (Rows{3, 3}));   // the part grid stays on its last row
    // Name row 3 is the last, and part row 3 is the last of three parts, so neither row moves.
    EXPECT_EQ(dialog.apply(3, 3), (Rows{3, 3}));
    // Name row 4 lies beyond the three sheet names, so no assignment is made and the rows come
    // back as given.
    EXPECT_EQ(dialog.apply(4, 1), (Rows{4, 1}));   // outside the grid: nothing
    // Each sheet name's entry holds the choice text of the part it was last given.
    EXPECT_EQ(dialog.assigned(), (std::vector<std::string>{k("2=>자연계열"), k("3=>7차일반"), k("3=>7차일반")}));

    // process turns the assignments into a map in which each part answers to its own name and to
    // every sheet name given to it.
    const DepartmentMap map = dialog.process();
    EXPECT_EQ(map.partOf(k("인문사회")), 2);
    EXPECT_EQ(map.partOf(k("자연계열")), 2);   // a part keeps its own name
    EXPECT_EQ(map.partOf(k("이공")), 3);       // and every name given to it
    EXPECT_EQ(map.partOf(k("예체능")), 3);
    EXPECT_EQ(map.partOf(k("7차일반")), 3);
    // Part 1 received no sheet name but still answers to its own name.
    EXPECT_EQ(map.partOf(k("인문계열")), 1);
}

TEST_F(RegisterYear, ProcessingWithoutAssigningKeepsThePlainNames)
{
    DepartmentMapping dialog(year, {k("인문사회"), k("이공")});
    // Only 이공 is given to part 1; 인문사회 stays unassigned.
    dialog.apply(2, 1);
    const DepartmentMap map = dialog.process();
    // An unassigned sheet name maps to no part.
    EXPECT_EQ(map.partOf(k("인문사회")), 0);
    EXPECT_EQ(map.partOf(k("이공")), 1);
    // namesOf lists the names a part answers to; part 2 got no sheet name, so only its own is
    // listed.
    EXPECT_EQ(map.namesOf(2), std::vector<std::string>{k("자연계열")});
    // The fixture year has three parts, so part 4 has no names.
    EXPECT_TRUE(map.namesOf(4).empty());
}

// ---- the load -------------------------------------------------------------------------

const std::vector<const char*> kHeader = {"재학구분", "학적변동", "변동일자", "학년", "학과",
                                          "반",       "번호",     "성명",     "우편번호", "주소"};
// Without the department column the fifth header cell is 반, and every later heading sits one place
// to the left of kHeader.
const std::vector<const char*> kHeaderWithoutDepartment = {"재학구분", "학적변동", "변동일자", "학년", "반",
                                                           "번호",     "성명",     "우편번호", "주소"};

// Only rows whose first cell is exactly 재학 or 재학아님 are students: 재학생 and 재학 with a trailing space
// are dropped, as are the title, the print-date line, the header and the 계 total line.
TEST_F(RegisterYear, StudentLinesAreThoseMarkedExactly)
{
    const RegisterLoad load = LoadRegisterSheet(
        sheetOf({{"학적현황조회"},
                 {"2024학년도", nullptr, "출력일자 2024.03.04"},
                 kHeader,
                 {"재학", "입학", "2024.03.02", "1", "인문계열", "1", "1", "김민준", "03154", "서울특별시 종로구 1"},
                 {"재학생", "입학", "2024.03.02", "1", "인문계열", "1", "2", "이서연", "03154", "서울특별시"},
                 {"재학 ", "입학", "2024.03.02", "1", "인문계열", "1", "3", "박지호", "03154", "서울특별시"},
                 {"재학아님", "전출", "2024.05.01", "2", "자연계열", "4", "7", "최수아", nullptr, "부산광역시 중구"},
                 {"계", nullptr, nullptr, nullptr, nullptr, nullptr, "2"}}),
        year);
    // The rows are numbered by load order, not by sheet line: 최수아 is the sheet's seventh line but
    // gets label 2.
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded);
    ASSERT_EQ(load.rows.size(), 2u);
    // The header has no heading beyond the known ones, so the width is exactly kRegisterColumns.
    EXPECT_EQ(load.columnCount, kRegisterColumns);
    EXPECT_EQ(load.rows[0], gridRow(1, {"재학", "입학", "2024.03.02", "1", "인문계열", "1", "1", "김민준", "03154",
                                        "서울특별시 종로구 1"}));
    // the empty postal code keeps its column
    EXPECT_EQ(load.rows[1], gridRow(2, {"재학아님", "전출", "2024.05.01", "2", "자연계열", "4", "7", "최수아", "",
                                        "부산광역시 중구"}));
    // Both departments are part names, so none is unknown, and load.departments is the map the
    // load matched them with.
    EXPECT_TRUE(load.unknownDepartments.empty());
    EXPECT_EQ(load.departments.partOf(k("자연계열")), 2);
}

TEST_F(RegisterYear, SpacerColumnsAreLeftOutAndEmptyDataCellsKeepTheirPlace)
{
    // Spacers after the name and after the postal code, empty in the header
    // too; no student has a postal code, so only the header tells that
    // column from a spacer.
    const RegisterLoad load = LoadRegisterSheet(
        sheetOf({{"학적현황조회"},
                 {"재학구분", "학적변동", "변동일자", "학년", "학과", "반", "번호", "성명", nullptr, "우편번호",
                  nullptr, nullptr, "주소"},
                 {"재학", "입학", "2024.03.02", "1", "인문계열", "1", "1", "김민준", nullptr, nullptr, nullptr,
                  nullptr, "서울특별시 종로구 1"},
                 {"재학", "전입", "2024.04.01", "1", nullptr, "2", "3", "이서연", nullptr, nullptr, nullptr, nullptr,
                  nullptr}}),
        year);
    // Columns that are empty in the header are dropped; 우편번호 has a heading, so it stays though
    // every student leaves it empty.
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded);
    ASSERT_EQ(load.rows.size(), 2u);
    // The four empty cells between 성명 and 주소 collapse to the single kept postal-code column.
    EXPECT_EQ(load.rows[0], gridRow(1, {"재학", "입학", "2024.03.02", "1", "인문계열", "1", "1", "김민준", "",
                                        "서울특별시 종로구 1"}));
    // the empty department keeps its column as well
    EXPECT_EQ(load.rows[1], gridRow(2, {"재학", "전입", "2024.04.01", "1", "", "2", "3", "이서연", "", ""}));
}

// 3500 students with 28 spacer columns before the address and an extra 보호자 column after it.
TEST_F(RegisterYear, NoRowOrColumnCap)
{
    std::vector<std::vector<const char*>> lines = {kHeader};
    lines[0].insert(lines[0].begin() + 9, 28, nullptr);   // the address in column 38
    lines[0].push_back("보호자");
    // The number strings are all built before any c_str is taken, so no reallocation can leave a
    // stored pointer dangling before sheetOf copies the cells.
    std::vector<std::string> numbers;
    for (int n = 1; n <= 3500; ++n) numbers.push_back(std::to_string(n));
    for (int n = 0; n < 3500; ++n) {
        std::vector<const char*> line = {"재학", "입학", "2024.03.02", "3", "인문계열", "2", numbers[n].c_str(),
                                         "김민준", "03154"};
        line.insert(line.end(), 28, nullptr);
        line.push_back("서울특별시 종로구 1");
        line.push_back("김보호");
        lines.push_back(line);
    }
    const RegisterLoad load = LoadRegisterSheet(sheetOf(lines), year);
    ASSERT_EQ(load.rows.size(), 3500u);
    // The 보호자 heading beyond the known columns widens the rows by one and is kept at index
    // kRegisterColumns.
    EXPECT_EQ(load.columnCount, kRegisterColumns + 1);
    // The last label is 3500, so neither the row count nor the extra columns are capped.
    EXPECT_EQ(load.rows[3499][kRegRowNumber], "3500");
    EXPECT_EQ(load.rows[3499][kRegNumber], "3500");
    EXPECT_EQ(load.rows[3499][kRegAddress], k("서울특별시 종로구 1"));
    EXPECT_EQ(load.rows[3499][kRegisterColumns], k("김보호"));
}

TEST_F(RegisterYear, DepartmentWordsInTheFifthCellMarkTheDepartmentColumn)
{
    // 학과, the same word with one or two inner spaces, or 계열 in the fifth header cell each mark
    // that column as the department, so the class is read from the cell after it.
    for (const char* word : {"학과", "학 과", "학  과", "계열"}) {
        std::vector<const char*> header = kHeader;
        header[4] = word;
        const RegisterLoad load = LoadRegisterSheet(
            sheetOf({header, {"재학", "입학", "2024.03.02", "1", "국제계열", "1", "1", "김민준", "03154", "서울"}}),
            year);
        ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded) << word;
        EXPECT_EQ(load.rows[0][kRegDepartment], k("국제계열")) << word;
        EXPECT_EQ(load.rows[0][kRegClass], "1") << word;
    }
    // any other word there counts as no department column
    std::vector<const char*> header = kHeader;
    // 학과명 is none of those words, so the sheet counts as having no department column and the load
    // asks for one.
    header[4] = "학과명";
    EXPECT_EQ(LoadRegisterSheet(sheetOf({header, {"재학", "입학", "2024.03.02", "1", "국제계열", "1", "1"}}), year)
                  .outcome,
              RegisterLoad::Outcome::AskDepartment);
}

TEST_F(RegisterYear, WithoutADepartmentColumnTheDepartmentIsAskedOrTakenFromTheParts)
{
    // The header lacks the department column, so each student row has nine cells, the class
    // directly after the grade.
    const sheet::Sheet sheet =
        sheetOf({kHeaderWithoutDepartment,
                 {"재학", "입학", "2024.03.02", "1", "1", "1", "김민준", "03154", "서울특별시 종로구 1"},
                 {"재학", "입학", "2024.03.02", "2", "5", "2", "이서연", nullptr, "부산광역시 중구"}});

    // three parts: asked once, with part 1's name as the default
    RegisterLoad load = LoadRegisterSheet(sheet, year);
    // With several parts and no answer, the load stops before producing rows and hands back a
    // question.
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::AskDepartment);
    // The question holds a caption, the prompt and, as the default answer, part 1's name.
    EXPECT_EQ(load.question,
              (DepartmentQuestion{k("계열확인"),
                                  k("해당엑셀파일에 학과정보가 없습니다. 불러온 엑셀의 학과명을(ex)7차일반) "
                                    "입력해주세요.      "),
                                  k("인문계열")}));
    EXPECT_TRUE(load.rows.empty());

    // An answer passed as the third argument is trimmed and written into every row's department
    // column, and the cells after it move one place right to the kHeader layout.
    load = LoadRegisterSheet(sheet, year, k(" 국제계열 "));
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded);
    EXPECT_EQ(load.rows[0], gridRow(1, {"재학", "입학", "2024.03.02", "1", "국제계열", "1", "1", "김민준", "03154",
                                        "서울특별시 종로구 1"}));
    EXPECT_EQ(load.rows[1], gridRow(2, {"재학", "입학", "2024.03.02", "2", "국제계열", "5", "2", "이서연", "",
                                        "부산광역시 중구"}));
    // 국제계열 is no part's name, so it is reported once although two rows carry it.
    EXPECT_EQ(load.unknownDepartments, std::vector<std::string>{k("국제계열")});

    // an empty answer ends the load with its message
    for (const char* answer : {"", "   "}) {
        load = LoadRegisterSheet(sheet, year, k(answer));
        // A blank answer, even one of spaces only, stops the load with a fixed notice and no rows.
        EXPECT_EQ(load.outcome, RegisterLoad::Outcome::Stopped);
        EXPECT_EQ(load.notice,
                  data::plainNotice(k("학과정보를 알수없어 저장이 불가능합니다. 확인후 다시 시도해주세요.")));
        EXPECT_TRUE(load.rows.empty());
    }

    // one part: its name, without asking
    setParts({{1, "인문계열", {}}});
    // With a single part no question is asked; its name fills the department column and the
    // address still lands in kRegAddress.
    load = LoadRegisterSheet(sheet, year);
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded);
    EXPECT_EQ(load.rows[1][kRegDepartment], k("인문계열"));
    EXPECT_EQ(load.rows[1][kRegAddress], k("부산광역시 중구"));

    // no part: nothing is put there, the class lands in the department column
    year.setMaxPartCount(0);
    load = LoadRegisterSheet(sheet, year);
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded);
    // Nothing is inserted, so every cell from the class on sits one column early: the class 5 ends
    // up under kRegDepartment and the address under kRegZip.
    EXPECT_EQ(load.rows[1][kRegDepartment], "5");
    EXPECT_EQ(load.rows[1][kRegZip], k("부산광역시 중구"));
}

// Departments are trimmed before matching, so " 국제계열" and 국제계열 count as one name; the list keeps
// the order of first appearance.
TEST_F(RegisterYear, UnknownDepartmentsOfEveryNumberedRowOnce)
{
    const std::vector<RegisterRow> rows = {
        gridRow(1, {"재학", "입학", "", "1", "인문계열", "1", "1", "가"}),
        gridRow(2, {"재학", "입학", "", "1", "인문", "1", "2", "나"}),   // cut short
        gridRow(3, {"재학아님", "전출", "", "2", "국제계열", "1", "3", "다"}),
        gridRow(4, {"재학", "복학", "", "2", " 국제계열", "1", "4", "라"}),
        gridRow(5, {"재학", "입학", "", "1", "체육계열", "1", "", "마"}),   // no number
        gridRow(6, {"재학", "입학", "", "1", "체육계열", "1", "0", "바"}),
        gridRow(7, {"재학", "입학", "", "1", "", "1", "7", "사"}),
    };
    // 인문 is reported as a name cut short; 체육계열 appears only in rows whose number is empty or 0, so
    // it is not reported; the empty department is not reported either.
    EXPECT_EQ(FindUnknownDepartments(rows, year), (std::vector<std::string>{k("인문"), k("국제계열")}));
}

}  // namespace
