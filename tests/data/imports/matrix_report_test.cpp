// The subject reports of all classes as the two imports read them: which
// lines are kept, what the title and subject lines choose, the item name,
// and which student each cell of the display grid names.
#include "data/imports/matrix_import.h"
#include "data/imports/matrix_report.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace imports;
using importtest::k;

namespace {

// A sheet from rows given in UTF-8.
sheet::Sheet sheetOf(const std::vector<std::vector<const char*>>& rows)
{
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : rows) {
        cells.emplace_back();
        for (const char* c : row) cells.back().push_back(k(c));
    }
    return sheet::Sheet(cells);
}

std::vector<std::vector<std::string>> rowsOf(const std::vector<std::vector<const char*>>& rows)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (const char* c : row) out.back().push_back(k(c));
    }
    return out;
}

DisplayGrid gridOf(const std::vector<std::vector<const char*>>& rows) { return DisplayGrid(rowsOf(rows)); }

// Subject lists by part and grade, as a test gives them.
TitleNames namesOf(std::vector<const char*> parts,
                   std::map<std::pair<int, int>, std::vector<std::pair<int, const char*>>> subjects)
{
    TitleNames n;
    for (const char* p : parts) n.parts.push_back(k(p));
    n.subjects = [subjects](int part, int grade) {
        std::vector<SubjectChoice> list;
        const auto it = subjects.find({part, grade});
        if (it != subjects.end())
            for (const auto& [code, name] : it->second) list.push_back({code, k(name)});
        return list;
    };
    return n;
}

// ---- Lines kept for the display grid --------------------------------------------

TEST(MatrixReportLoad, KeepsNumberedAndHeaderLinesOnly)
{
    MatrixSelection sel;
    const MatrixReport r = ParseMatrixReport(sheetOf({
                                                 {"지필평가 일람표"},
                                                 {"번호", "3반", "4반"},
                                                 {"1", "85", "병결"},
                                                 {"0", "10", "11"},
                                                 {"60", "70", ""},
                                                 {"61", "71", ""},
                                                 {"평균", "80.5", "70"},
                                                 {" 2", "", "90"},
                                                 {"3/15", "77", ""},
                                             }),
                                             sel, namesOf({}, {}));
    const std::vector<std::vector<std::string>> expected = rowsOf({
        {" 번호", "3반", "4반", ""},   // the title cell, whatever the line held there
        {"1", "85", "병결", ""},
        {"60", "70", "", ""},
        {" 2", "", "90", ""},
        {"3/15", "77", "", ""},
    });
    EXPECT_EQ(r.grid.rows(), expected);
    EXPECT_EQ(r.grid.columnCount(), 4);   // used columns and the empty one after them
    EXPECT_FALSE(r.titleLine);
    EXPECT_FALSE(r.subjectLine);
}

TEST(MatrixReportLoad, FirstKeptLineIsRowZeroEvenWhenAStudent)
{
    MatrixSelection sel;
    const MatrixReport r = ParseMatrixReport(sheetOf({{"1", "85"}, {"2", "90"}}), sel, namesOf({}, {}));
    ASSERT_EQ(r.grid.rowCount(), 2);
    EXPECT_EQ(r.grid.cell(0, 0), kNumberTitle);
    EXPECT_EQ(r.grid.cell(0, 1), "85");
    EXPECT_EQ(r.grid.cell(1, 0), "2");
    EXPECT_EQ(r.grid.cell(1, 7), "");   // past the end of the row
    EXPECT_EQ(r.grid.cell(2, 0), "");   // past the last row
}

// ---- Title and subject lines ----------------------------------------------------------

TEST(MatrixReportLoad, GradeIsATokenNotTheTailOfTheYear)
{
    struct Case {
        const char* line;
        int grade;
    };
    const Case cases[] = {
        {"2022학년도 2학기 인문 3학년", 3},      // "2학년" inside the year is no grade
        {"2022학년도 2학기 인문", 0},
        {"2021학년도 1학년", 1},
        {"2학년 2023학년도", 2},
        {"12학년 3학년도", 0},                    // neither is a grade
        {"학년도:2024 학년:3학년", 3},
        {"1학년 3학년", 1},                        // checked in the order 1, 2, 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(gradeOfTitle(k(c.line)), c.grade);
    }
}

TEST(MatrixReportLoad, LongestContainedNameWins)
{
    struct Case {
        const char* line;
        std::vector<const char*> names;
        int chosen;
    };
    const Case cases[] = {
        {"전자공업 3학년", {"전자공업", "공업"}, 0},       // the last match would take 공업
        {"전자공업 3학년", {"공업", "전자공업"}, 1},
        {"인문 3학년", {"", "인문", ""}, 1},                // an empty name is contained in every line
        {"자연 3학년", {"인문", "예체"}, -1},
        {"인문 자연", {"인문", "자연"}, 1},                // equally long: the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> names;
        for (const char* n : c.names) names.push_back(k(n));
        EXPECT_EQ(longestContainedName(k(c.line), names), c.chosen);
    }
}

TEST(MatrixReportLoad, TitleLineChoosesPartGradeAndTheirSubjects)
{
    const TitleNames names = namesOf({"전자공업", "공업"}, {
                                                              {{1, 1}, {{1, "국어"}}},
                                                              {{1, 3}, {{4, "전자회로"}, {7, "회로"}, {9, "물리"}}},
                                                              {{2, 3}, {{1, "기계"}}},
                                                          });
    MatrixSelection sel;
    sel.exam = 3;
    sel.subjectIndex = 2;
    ParseMatrixReport(sheetOf({{"2022학년도 2학기 전자공업 3학년"}}), sel, names);
    EXPECT_EQ(sel.exam, 3);   // the load never chooses the exam
    EXPECT_EQ(sel.part, 1);
    EXPECT_EQ(sel.grade, 3);
    ASSERT_EQ(sel.subjects.size(), 3u);
    // The position went through grade 1's list of one subject first.
    EXPECT_EQ(sel.subjectIndex, 0);
    EXPECT_EQ(sel.subjectCode(), 4);

    // A subject line: the longest contained name, not the last.
    const MatrixReport r = ParseMatrixReport(sheetOf({{"교과목 : 전자회로 (3단위)"}}), sel, names);
    EXPECT_TRUE(r.subjectLine);
    EXPECT_EQ(sel.subjectCode(), 4);
    EXPECT_EQ(sel.subjectName(), k("전자회로"));

    // No part named: part 1; no grade named: grade 1. A subject line naming
    // none of the list chooses none: the save then asks for one.
    sel.part = 2;
    sel.subjectIndex = 0;
    ParseMatrixReport(sheetOf({{"2024학년도 1학기"}, {"교과목 : 체육"}}), sel, names);
    EXPECT_EQ(sel.part, 1);
    EXPECT_EQ(sel.grade, 1);
    EXPECT_EQ(sel.subjectIndex, -1);
    EXPECT_EQ(sel.subjectCode(), 0);
}

TEST(MatrixReportLoad, SubjectIsLookedForInTheSubjectsOwnText)
{
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"교과목 : 문학  영역 : 통계 보고서 쓰기", " : 문학  "},
        {"교과목 : 문학  영역 : 통계 보고서 쓰기   영역만점 : 20", " : 문학  "},
        {"교과목 : 확률과 통계", " : 확률과 통계"},                 // no area: to the end
        {"영역 : 통계  교과목 : 문학", " : 문학"},                   // an area before the subject
        {"과목 문학", "과목 문학"},                                     // no "교과목": the whole line
    };
    for (const Case& c : cases) EXPECT_EQ(subjectTextOfLine(k(c.line)), k(c.text)) << c.line;

    // 문학 and 통계 are equally long, 통계 listed later: the area's name
    // would take it.
    const TitleNames names = namesOf({"인문"}, {{{1, 3}, {{2, "문학"}, {12, "확률과 통계"}, {13, "통계"}}}});
    MatrixSelection sel;
    const MatrixReport r =
        ParseMatrixReport(sheetOf({{"2024학년도 1학기 인문 3학년"}, {"교과목 : 문학  영역 : 통계 보고서 쓰기"}}), sel, names);
    EXPECT_EQ(sel.subjectCode(), 2);
    EXPECT_EQ(r.itemName, k("통계 보고서 쓰기"));
}

TEST(MatrixReportLoad, SubjectPositionSurvivesOnlyWithinTheNewList)
{
    struct Case {
        int index, count, clamped;
    };
    const Case cases[] = {{0, 5, 0}, {4, 5, 4}, {7, 5, 4}, {3, 0, -1}, {-1, 5, -1}};
    for (const Case& c : cases) EXPECT_EQ(clampSubjectIndex(c.index, c.count), c.clamped) << c.index << " " << c.count;

    MatrixSelection none;
    none.subjectIndex = -1;
    none.subjects = {{3, "a"}};
    EXPECT_EQ(none.subjectCode(), 0);
    EXPECT_EQ(none.subjectName(), "");
}

TEST(MatrixReportLoad, ItemNameOfTheSubjectLine)
{
    struct Case {
        const char* line;
        const char* name;
    };
    const Case cases[] = {
        {"교과목 : 국어 영역 : 논술형 평가   영역만점 : 30", "논술형 평가"},
        {"교과목 : 국어 영역 : 논술형 평가", "논술형 평가"},        // without 영역만점: to the end
        {"교과목 국어", "국어"},                                      // without 영역: after six bytes
        {"교과목 : 국어 영역", ""},                                    // the cut lies past the text
        {"교과목 : 국어 영역만점 : 30", ""},                         // 영역만점 before the cut
        {"교과목 국어 영역ab논술   영역만점 20", "논술"},            // the cut keeps a character it would split
        {"영역만점 영역 : 실험", ""},                                  // the text ends at the first 영역만점
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(itemNameOfSubjectLine(k(c.line)), k(c.name));
    }
    MatrixSelection sel;
    const MatrixReport r =
        ParseMatrixReport(sheetOf({{"교과목 : 국어 영역 : 발표   영역만점 : 10"}, {"교과목 : 국어 영역 : 토론"}}), sel,
                          namesOf({}, {}));
    EXPECT_EQ(r.itemName, k("토론"));   // the last subject line's
}

// ---- Cells and the students they name ----------------------------------------------------

TEST(MatrixReportWalk, LabelsAndHeaderRows)
{
    // Rows 1..11 of block one (classes 1 and 2), then the header of block two
    // at display row 12 (classes 4 and 5).
    static const char* const numbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    std::vector<std::vector<const char*>> rows = {{" 번호", "1반", "2반"}};
    for (const char* n : numbers) rows.push_back({n, n == numbers[0] ? "81" : "", ""});
    rows.push_back({"번호", "4반", "5반"});
    rows.push_back({"2", "", "92"});
    rows.push_back({"3/15", "77", ""});   // a label with a slash names its class itself
    rows.push_back({"12/3", "", "66"});
    const MatrixWalk w = WalkMatrix(gridOf(rows), {1, 12});
    ASSERT_EQ(w.cells.size(), 4u);
    const auto at = [&](std::size_t i) { return std::make_tuple(w.cells[i].cls, w.cells[i].number, w.cells[i].text); };
    EXPECT_EQ(at(0), std::make_tuple(1, 1, std::string("81")));
    EXPECT_EQ(at(1), std::make_tuple(5, 2, std::string("92")));
    EXPECT_EQ(at(2), std::make_tuple(3, 15, std::string("77")));
    EXPECT_EQ(at(3), std::make_tuple(12, 3, std::string("66")));
    EXPECT_EQ(w.skipped.total(), 0);
}

TEST(MatrixReportWalk, AHeaderRowNamingClassesIsTakenWhereverItStands)
{
    // Block two right after a block of five students, at display row 6; a
    // "번호" row naming no class further down leaves its classes.
    const MatrixWalk w = WalkMatrix(gridOf({
                                        {" 번호", "1반", "2반"},
                                        {"1", "61", ""},
                                        {"2", "", "72"},
                                        {"3", "", ""},
                                        {"4", "", ""},
                                        {"5", "", ""},
                                        {"번호", "4반", "5반"},
                                        {"1", "81", ""},
                                        {"번호", "성명", ""},
                                        {"2", "", "92"},
                                    }),
                                    {1, 5});
    ASSERT_EQ(w.cells.size(), 4u);
    const auto at = [&](std::size_t i) { return std::make_tuple(w.cells[i].cls, w.cells[i].number, w.cells[i].text); };
    EXPECT_EQ(at(0), std::make_tuple(1, 1, std::string("61")));
    EXPECT_EQ(at(1), std::make_tuple(2, 2, std::string("72")));
    EXPECT_EQ(at(2), std::make_tuple(4, 1, std::string("81")));
    EXPECT_EQ(at(3), std::make_tuple(5, 2, std::string("92")));
    EXPECT_EQ(w.skipped.total(), 0);
}

TEST(MatrixReportLoad, ASheetWithoutStudentLinesIsTold)
{
    const data::Notice told =
        data::boxNotice(k("불러온 파일에 가져올 성적이 없습니다.\n지필평가 교과목별일람표의 학생 줄(첫 칸이 "
                          "번호인 줄)을 찾지 못했습니다."),
                        k("사용자 확인"), data::MB_OK | data::MB_ICONEXCLAMATION);
    struct Case {
        const char* what;
        std::vector<std::vector<const char*>> rows;
    };
    const Case cases[] = {
        {"an empty sheet", {}},
        {"a register export", {{"재학구분", "학적변동", "변동일자", "학년", "학과", "반", "번호", "성명"},
                               {"재학", "입학", "2024.03.02", "1", "인문", "1", "1", "김민준"}}},
        {"header lines only", {{"2024학년도 인문 3학년"}, {"교과목 : 문학"}, {"번호", "1반", "2반"}}},
    };
    const std::string name = k("지필평가 교과목별일람표");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatrixSelection sel;
        const MatrixReport r = ParseMatrixReport(sheetOf(c.rows), sel, namesOf({}, {}));
        ASSERT_TRUE(nothingToImport(r, name));
        EXPECT_EQ(*nothingToImport(r, name), told);
    }
    MatrixSelection sel;
    EXPECT_FALSE(nothingToImport(ParseMatrixReport(sheetOf({{"번호", "1반"}, {"1", "85"}}), sel, namesOf({}, {})), name));
}

TEST(MatrixReportWalk, SkippedCellsByReason)
{
    const MatrixWalk w = WalkMatrix(gridOf({
                                        {" 번호", "3반", "9반", "비고", "4반"},
                                        {"1", "85", "90", "x", ""},      // class 9 outside 3..5; 비고 has no class
                                        {"3/0", "70", "", "", ""},       // number 0
                                        {"3/81", "70", "", "", ""},      // number above 80
                                        {"4/80", "", "", "", "  60 "},   // kept, trimmed
                                        {"번호", "3반", "", "", ""},     // a header row: not a student
                                        {"2", " ", "", "", ""},          // blank cells name nobody
                                    }),
                                    {3, 5});
    ASSERT_EQ(w.cells.size(), 2u);
    EXPECT_EQ(w.cells[1].cls, 4);
    EXPECT_EQ(w.cells[1].number, 80);
    EXPECT_EQ(w.cells[1].text, "60");
    EXPECT_EQ(w.skipped.outsideRange, 1);
    EXPECT_EQ(w.skipped.noClass, 1);
    EXPECT_EQ(w.skipped.badNumber, 2);
}

TEST(MatrixReportWalk, NumberAfterTheSlashReadWithinFiveBytes)
{
    struct Case {
        const char* label;
        int cls, number;
    };
    // The bytes up to the slash count as zeros, but only the first five.
    const Case cases[] = {{"3/15", 3, 15}, {"12/3", 12, 3}, {"3/ 15", 3, 0}, {"1234/5", 1234, 5}, {"12345/6", 12345, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MatrixWalk w = WalkMatrix(gridOf({{" 번호", "1반"}, {c.label, "50"}}), {0, 99999});
        if (c.number == 0) {
            EXPECT_TRUE(w.cells.empty());
            EXPECT_EQ(w.skipped.badNumber, 1);
        } else {
            ASSERT_EQ(w.cells.size(), 1u);
            EXPECT_EQ(w.cells[0].cls, c.cls);
            EXPECT_EQ(w.cells[0].number, c.number);
        }
    }
}

// ---- The subject list ---------------------------------------------------------------------

class SubjectChoices : public importtest::ImportYear {};

TEST_F(SubjectChoices, ListedByCodeWithWholeNames)
{
    subjecttest::writeSubjects(year.dataDir(), {
                                                   {"1", "3", "확률과 통계", "12", "", "4", "0", "1", "2", "1", "1"},
                                                   {"1", "3", "문학", "2", "", "4", "0", "1", "5", "1", "1"},
                                                   // 27 bytes: longer than the old 23-byte slots
                                                   {"1", "3", "인공지능 기초와 데이터 과학", "30", "", "2", "0", "1", "1", "1", "1"},
                                                   {"1", "2", "국어", "1", "", "4", "0", "1", "1", "1", "1"},
                                                   // the same code later in print order takes the place
                                                   {"1", "3", "옛 이름", "7", "", "2", "0", "1", "3", "1", "1"},
                                                   {"1", "3", "새 이름", "7", "", "2", "0", "1", "4", "1", "1"},
                                               });
    const std::vector<SubjectChoice> expected = {
        {2, k("문학")}, {7, k("새 이름")}, {12, k("확률과 통계")}, {30, k("인공지능 기초와 데이터 과학")}};
    EXPECT_EQ(LoadSubjectChoices(year, 1, 3), expected);
    EXPECT_TRUE(LoadSubjectChoices(year, 2, 3).empty());
}

TEST_F(SubjectChoices, FailedLoadLeavesTheSelection)
{
    MatrixSelection sel;
    sel.exam = 2, sel.part = 2, sel.grade = 2, sel.subjectIndex = 4;
    const auto unchanged = [&] {
        EXPECT_EQ(std::make_tuple(sel.exam, sel.part, sel.grade, sel.subjectIndex), std::make_tuple(2, 2, 2, 4));
    };
    {
        SCOPED_TRACE("a text file under an .xls name");
        testsupport::writeBytes(dir.file("renamed.xls"), "2024학년도 인문 3학년\n번호\t1반\n");
        const MatrixLoad l = LoadMatrixReport(dir.file("renamed.xls"), sel, titleNamesOf(year));
        EXPECT_FALSE(l.loaded);
        EXPECT_NE(l.message.find("renamed.xls"), std::string::npos) << l.message;
        unchanged();
    }
    {
        SCOPED_TRACE("a subject table that cannot be read");
        sheettest::writeSheet("xls", dir.file("report.xls"), R"([["2024학년도 인문 3학년"], ["번호", "1반"], [1, 80]])");
        testsupport::writeBytes(year.dataDir() + "subname.dbf", "not a table");
        const MatrixLoad l = LoadMatrixReport(dir.file("report.xls"), sel, titleNamesOf(year));
        EXPECT_FALSE(l.loaded);
        EXPECT_NE(l.message.find("subname.dbf"), std::string::npos) << l.message;
        unchanged();
    }
}

TEST(ImportSelection, ExamOfGosakind)
{
    struct Case {
        const char* value;
        int exam;
    };
    const Case cases[] = {{"", 3}, {"  ", 3}, {"2", 2}, {" 4 ", 4}, {"0", 0}, {"5", 0}, {"x", 0}, {"2a", 0}, {"-1", 0}};
    for (const Case& c : cases) EXPECT_EQ(examOfGosakind(c.value, 3), c.exam) << "'" << c.value << "'";
    EXPECT_EQ(examName(2), k("1학기기말고사"));
    EXPECT_EQ(examName(0), "");
}

}  // namespace
