// The semester-grade report into the four grids: the title line, the blocks
// told apart by their subject lists, the rows of later blocks found by the
// student's number, and the subject codes proposed from subname.dbf.
#include "data/imports/semester_load.h"
#include "semester_fixture.h"

#include <gtest/gtest.h>

using namespace imports;
using namespace semestertest;

namespace {

// The selection in force before a load: part 2, grade 3, class 5, second semester (semesterIndex
// 1). Any field the title does not settle keeps this value, so every expected value here can be
// told apart from the title's own.
const SemesterSelection kBefore{2, 3, 5, 1};

// ---- Title line -------------------------------------------------------------------

class SemesterTitle : public SemesterYear {};

// Each title is read against kBefore, and the four fields are compared one by one. A class number
// counts only if it lies in the class range that the year gives the chosen part and grade;
// otherwise the class becomes 0. When the grade ends the title, the class becomes the first class
// of that grade.
TEST_F(SemesterTitle, SelectsSemesterPartGradeAndClass)
{
    // One title with the selection expected from it, in the order part, grade, class, semester
    // index.
    struct Case {
        const char* title;
        SemesterSelection expected;
    };
    const Case cases[] = {
        {"2024학년도 2학기 인문계열 2학년 3반 학기말성적종합일람표", {1, 2, 3, 1}},
        {"2024학년도 1학기 인문계열 2학년 3반", {1, 2, 3, 0}},          // the class ends the title
        {"2024학년도 1학기 인문계열 3학년", {1, 3, 1, 0}},              // the grade ends it: first class
        {"2024학년도 인문계열 2학년 7반 ", {1, 2, 7, 1}},               // no semester word: unchanged
        {"2024학년도 2학기 인문 1학년 2반", {3, 1, 2, 1}},               // "인문" alone is part 3
        {"2024학년도 2학기 자연계열 2학년 8반", {2, 2, 0, 1}},           // 8 is no class of 3..7: none
        {"2024학년도 2학기 자연계열 3학년 1반", {2, 3, 0, 1}},           // a grade without classes
        {"2024학년도 2학기 예체능계열 2학년 12반", {1, 2, 0, 1}},        // no part named: part 1; 12 outside 1..8
        {"2024학년도 2학기 인문 2학년 9반", {3, 2, 0, 1}},               // 9 in a grade of classes 1..2
        {"2024학년도 2학기 인문 2학년 2반 9", {3, 2, 2, 1}},             // a bare number names no class
    };
    for (const Case& c : cases) {
        // Names the failing title in the test output.
        SCOPED_TRACE(c.title);
        const SemesterSelection s = titleSelection(year, k(c.title), kBefore);
        EXPECT_EQ(s.part, c.expected.part);
        EXPECT_EQ(s.grade, c.expected.grade);
        EXPECT_EQ(s.semesterIndex, c.expected.semesterIndex);
        EXPECT_EQ(s.cls, c.expected.cls);
    }
}

// The semester comes from the leading number of the exam-kind text, after its blanks are trimmed.
// A number of 3 or more gives the second semester (1). An empty text, a word, a negative sign or a
// number below 3 gives the first (0). "12번" shows that text after the digits is ignored.
TEST(SemesterExamKind, SecondSemesterAboveExamTwo)
{
    const std::pair<const char*, int> cases[] = {{"", 0}, {"1", 0}, {"2", 0}, {"3", 1}, {"4", 1}, {" 3 ", 1},
                                                 {"12번", 1}, {"x", 0}, {"-3", 0}};
    for (const auto& [text, index] : cases) EXPECT_EQ(semesterIndexOfExamKind(text), index) << text;
}

// Without the part 4 name, the first title shows that an empty part name matches nothing. Part 1
// still wins there over part 3, whose name is shorter.
TEST_F(SemesterTitle, LongestContainedPartNameWinsAndAnEmptyNameNeverMatches)
{
    // Part 1 "인문계열" contains part 3 "인문"; listed later, "인문" would win
    // a last-match rule. Part 4 has no name, which every title contains.
    EXPECT_EQ(titleSelection(year, k("2024학년도 1학기 인문계열 2학년 3반"), kBefore).part, 1);
    // Part 4 is given a name that contains part 1's name, so the title below contains both names
    // and the longer one must win.
    year.setPart({4, k("인문계열 심화"), "", {{{1, 1}, {1, 1}, {1, 1}}}});
    EXPECT_EQ(titleSelection(year, k("2024학년도 1학기 인문계열 심화 2학년 1반"), kBefore).part, 4);
}

// ---- Subject names and codes ------------------------------------------------------------

TEST(SemesterSubjectNames, CutsAtParenthesisAndOptionalMark)
{
    // The lookup name cuts off only the last parenthesis, and only when it starts far enough in. A
    // "[" mark is cut under the same kind of rule. When a name has both marks, as in the sixth
    // case, both are removed.
    const std::pair<const char*, const char*> cases[] = {
        {"국어(공통)", "국어"},
        {"국어(가)(나)", "국어(가)"},                    // the last "(" at byte 3..30
        {"(가)국어", "(가)국어"},                         // "(" at byte 0
        {"창의적 체험[재량]", "창의적 체험"},
        {"가[재량]", "가[재량]"},                         // "[" at byte 2
        {"창의적 체험[재량](2)", "창의적 체험"},
        {"생활과 윤리와 사상과 철학의 이해(심화)", "생활과 윤리와 사상과 철학의 이해(심화)"},   // "(" past byte 30
    };
    // Each NEIS name is compared with the name the subject table is searched by.
    for (const auto& [neis, lookup] : cases) EXPECT_EQ(u(subjectLookupName(k(neis))), lookup) << neis;
    // Every blank goes, both inside the text and around it.
    EXPECT_EQ(u(RemoveBlanks(k(" 창의적 체험 활동 "))), "창의적체험활동");
}

// Builds small grids to check the proposed subject codes. Row 0 holds the subject names, row 1 the
// code proposed for each column, and columns 0 and 1 are left for the number and the name.
class SemesterCodes : public SemesterYear {
protected:
    // Puts the names in row 0 from column 2 on, one column each.
    SemesterGrids gridWithNames(const std::vector<std::string>& names)
    {
        SemesterGrids g;
        for (std::size_t i = 0; i < names.size(); ++i) g.scores.setCell(0, static_cast<int>(i) + 2, k(names[i]));
        // Fixes the grid at exactly 3 rows and two columns more than there are names. A trailing
        // empty name still gets its column, and its code cell exists.
        g.resize(3, static_cast<int>(names.size()) + 2);
        return g;
    }
};

// The codes come from the subject-table rows of part 1, grade 2. Names are matched whole or by
// their lookup name. A name with no match gets "0-설정안됨", the unset item.
TEST_F(SemesterCodes, ProposedFromTheSubjectsOfThePartAndGrade)
{
    std::vector<subjecttest::Row> rows = subjects();
    // Extra table rows for part 1, grade 2. The fourth field is the code, and it shows up in the
    // proposed item, as in "40-…".
    rows.push_back({"1", "2", "Bob's 영어", "40", "", "1", "0", "1", "40", "1", "1"});
    rows.push_back({"1", "2", "수학", "41", "", "1", "0", "1", "41", "1", "1"});   // 수학 twice: the last wins
    subjecttest::writeSubjects(year.dataDir(), rows);

    // Columns 2 to 8. Column 7 is named "A" and column 8 has an empty name.
    SemesterGrids g = gridWithNames({"국어(공통)", "창의적 체험[재량]", "수학", "Bob's 영어", "물리학", "A", ""});
    // A code already in column 7 is kept, and the expected list checks this.
    g.scores.setCell(1, 7, "keep");
    LookUpSubjectCodes(year, 1, 2, g);
    // The item shows the table's own spelling of the name. For code 7 that spelling has no blanks,
    // while the column's name is cut and differs.
    const char* expected[] = {"1-국어", "7-창의적체험", "41-수학", "40-Bob's 영어", "0-설정안됨", "keep", ""};
    for (int c = 2; c < 9; ++c) EXPECT_EQ(u(g.scores.cell(1, c)), expected[c - 2]) << "column " << c;
    // The grids remember the part and grade their codes were looked up for, so a later save can
    // compare them with its own selection.
    EXPECT_EQ(g.codesPart, 1);
    EXPECT_EQ(g.codesGrade, 2);

    // Grade 1 of part 1 knows only 국어 (code 21).
    LookUpSubjectCodes(year, 1, 1, g);
    // Looking up again for another grade overwrites every code cell. A name that grade lacks falls
    // back to unset.
    EXPECT_EQ(u(g.scores.cell(1, 2)), "21-국어");
    EXPECT_EQ(u(g.scores.cell(1, 4)), "0-설정안됨");
    EXPECT_EQ(g.codesGrade, 1);
}

// The whole name is tried first, and the cut name only when the whole one is not in the table.
// "국어(심화)" and "창의적 체험[재량]" find their own rows, 30 and 31. "수학(심화)" is not in the table, so its
// cut name "수학" gives code 2.
TEST_F(SemesterCodes, TheWholeNameBeforeItsCut)
{
    std::vector<subjecttest::Row> rows = subjects();
    rows.push_back({"1", "2", "국어(심화)", "30", "", "2", "0", "1", "30", "1", "1"});
    rows.push_back({"1", "2", "창의적 체험[재량]", "31", "", "2", "0", "1", "31", "1", "1"});
    subjecttest::writeSubjects(year.dataDir(), rows);
    SemesterGrids g = gridWithNames({"국어", "국어(심화)", "국어(공통)", "수학(심화)", "창의적 체험[재량]"});
    LookUpSubjectCodes(year, 1, 2, g);
    const char* expected[] = {"1-국어", "30-국어(심화)", "1-국어", "2-수학", "31-창의적 체험[재량]"};
    for (int c = 2; c < 7; ++c) EXPECT_EQ(u(g.scores.cell(1, c)), expected[c - 2]) << "column " << c;
}

// When subname.dbf cannot be read, the lookup throws dbf::Error. Before it throws, it has set
// every code cell to unset, even the one preset to "1-국어" below.
TEST_F(SemesterCodes, UnreadableSubjectTableLeavesEveryColumnUnset)
{
    // Deleting the table makes it unreadable.
    std::filesystem::remove(year.dataDir() + "subname.dbf");
    SemesterGrids g = gridWithNames({"국어", "수학"});
    g.scores.setCell(1, 2, k("1-국어"));
    EXPECT_THROW(LookUpSubjectCodes(year, 1, 2, g), dbf::Error);
    EXPECT_EQ(u(g.scores.cell(1, 2)), "0-설정안됨");
    EXPECT_EQ(u(g.scores.cell(1, 3)), "0-설정안됨");
}

// The editor's items for part 1, grade 2 follow the table's row order, and "0-설정안됨" always comes
// last. A part and grade with no rows get that item alone.
TEST_F(SemesterCodes, EditorItemsInTableOrderThenUnset)
{
    std::vector<subjecttest::Row> rows = subjects();
    // Inserted first, so its item must come first. Its code is the fourth field (30), not the
    // ninth (99).
    rows.insert(rows.begin(), {"1", "2", "영어 회화", "30", "", "1", "0", "1", "99", "1", "1"});
    subjecttest::writeSubjects(year.dataDir(), rows);
    const std::vector<std::string> items = subjectCodeItems(year, 1, 2);
    // 13 subject items, the last being code 12 (index 12), plus the unset item.
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(u(items[0]), "30-영어 회화");
    EXPECT_EQ(u(items[1]), "1-국어");
    EXPECT_EQ(u(items[12]), "12-정보");
    EXPECT_EQ(u(items[13]), "0-설정안됨");
    const std::vector<std::string> none = subjectCodeItems(year, 3, 1);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(u(none[0]), "0-설정안됨");
}

// The code is the number before the first "-" of the text, after the blanks are trimmed. A bare
// number also counts. A text without a leading number gives 0, and so do "100-…" and a leading
// "-".
TEST(SemesterSubjectCode, LeadingNumberOfRowOne)
{
    const std::pair<const char*, int> cases[] = {
        {"3-국어", 3}, {" 12-정보 ", 12}, {"0-설정안됨", 0}, {"국어", 0}, {"", 0}, {"100-국어", 0}, {"-3-국어", 0}, {"7", 7}};
    for (const auto& [text, code] : cases) EXPECT_EQ(subjectCodeOf(k(text)), code) << text;
}

// ---- Report shapes ------------------------------------------------------------------------

class SemesterLoadShapes : public SemesterYear {
protected:
    // Loads with kBefore from a file path. The file label is the part after the last "/", as
    // OneBlock checks.
    SemesterLoad load(const Report& r) { return LoadSemesterSheet(year, reportSheet(reportRows(r)), kBefore, "/x/2반.xls"); }

    // Every student of the report in its row (report order of the first
    // block), with the texts of every subject under that subject's column.
    void expectPlaced(const SemesterLoad& l, const Report& r, const std::vector<int>& subjectColumns)
    {
        for (std::size_t i = 0; i < r.numbers.size(); ++i) {
            // Student rows start at row 2, below the names row and the codes row, and keep the
            // order of the first block.
            const int row = static_cast<int>(i) + 2, number = r.numbers[i];
            SCOPED_TRACE("student " + std::to_string(number));
            EXPECT_EQ(l.grids.scores.cell(row, 0), std::to_string(number));
            EXPECT_EQ(u(l.grids.scores.cell(row, 1)), studentName(number));
            for (std::size_t s = 0; s < subjectColumns.size(); ++s) {
                // The score, grade and rank texts that the report printed for this student and
                // subject.
                const Texts t = r.texts(number, static_cast<int>(s));
                const int c = subjectColumns[s];
                EXPECT_EQ(l.grids.scores.cell(row, c), t.score) << "column " << c;
                EXPECT_EQ(l.grids.grades.cell(row, c), t.grade) << "column " << c;
                EXPECT_EQ(l.grids.ranks.cell(row, c), t.rank) << "column " << c;
            }
        }
    }
};

// A report whose texts differ for each student and subject, so a value put in the wrong row or
// column shows up. The average of subject s is "6s.5(1s.5)": for s = 1 it is "61.5(11.5)".
Report placedReport(std::vector<std::vector<std::string>> blocks, int students)
{
    Report r = exampleReport(std::move(blocks), students);
    r.texts = placedTexts;
    r.average = [](int s) { return std::to_string(60 + s) + ".5(1" + std::to_string(s) + ".5)"; };
    return r;
}

TEST_F(SemesterLoadShapes, OneBlock)
{
    const Report r = placedReport({{"국어(공통)", "수학", "영어"}}, 30);
    const SemesterLoad l = load(r);
    EXPECT_EQ(l.blocks, 1);
    EXPECT_EQ(l.students, 30);
    EXPECT_EQ(l.subjects, 3);
    // 30 students plus the names row and the codes row.
    EXPECT_EQ(l.grids.rowCount(), 32);
    expectPlaced(l, r, {2, 3, 4});
    // The subject names head all four grids, uncut.
    for (const CellGrid* g : {&l.grids.scores, &l.grids.grades, &l.grids.ranks, &l.grids.averages})
        EXPECT_EQ(u(g->cell(0, 2)), "국어(공통)");
    // Codes are proposed from the cut name: "국어(공통)" becomes "국어", code 1.
    EXPECT_EQ(u(l.grids.scores.cell(1, 2)), "1-국어");
    EXPECT_EQ(u(l.grids.scores.cell(1, 4)), "3-영어");
    // Averages go in the student rows' grid at row 2. Subject 1 is in column 3, so it gets 60 + 1
    // = 61.5.
    EXPECT_EQ(l.grids.averages.cell(2, 3), "61.5(11.5)");
    // The title: 1학기, 인문계열, 2학년, 3반; the caption and label from the file name.
    EXPECT_TRUE(l.titleFound);
    // The fields are part 1, grade 2, class 3 and the first semester (0).
    EXPECT_EQ(l.selection, (SemesterSelection{1, 2, 3, 0}));
    EXPECT_EQ(u(l.caption), "학기말성적 읽어오기 파일명 => 2반.xls");
    EXPECT_EQ(u(l.fileLabel), "2반.xls");
}

// The second block's students come in reverse order, so each later-block line must find its row by
// the student's number and not by its position.
TEST_F(SemesterLoadShapes, SecondBlockFollowsTheFirstBlocksColumnsAndFindsStudentsByNumber)
{
    Report r = placedReport({{"국어", "수학"}, {"영어", "한국사", "체육"}}, 12);
    r.laterBlocksReversed = true;
    const SemesterLoad l = load(r);
    EXPECT_EQ(l.blocks, 2);
    EXPECT_EQ(l.students, 12);
    // 12 students plus 2 header rows. The second block adds no rows, since every number is already
    // known.
    EXPECT_EQ(l.grids.rowCount(), 14);
    // n = 7 cells a line (6 columns used + 1): the first block ends at column
    // 5, the second block's first subject (cell 4) is at column 6.
    EXPECT_EQ(u(l.grids.scores.cell(0, 6)), "영어");
    EXPECT_EQ(u(l.grids.scores.cell(0, 8)), "체육");
    // The first block's subjects are in columns 2 and 3, and the second block's three subjects are
    // in columns 6 to 8.
    expectPlaced(l, r, {2, 3, 6, 7, 8});
    // Column 7 is subject index 3 (한국사), so its average is 63.5(13.5).
    EXPECT_EQ(l.grids.averages.cell(2, 7), "63.5(13.5)");
    // 체육 is code 8 in the subject table.
    EXPECT_EQ(u(l.grids.scores.cell(1, 8)), "8-체육");
}

// When the later block has no numbers, its lines fill the rows in the first block's order.
TEST_F(SemesterLoadShapes, SecondBlockWithoutNumbersGoesByPosition)
{
    Report r = placedReport({{"국어"}, {"수학"}}, 5);
    r.laterBlocksWithoutNumbers = true;
    const SemesterLoad l = load(r);
    // Five students plus the two header rows.
    EXPECT_EQ(l.grids.rowCount(), 7);
    expectPlaced(l, r, {2, 4});
}

// A header repeated on later pages does not start a new block. The student rows of each page
// continue the block's rows, so the row count stays 37 (35 students plus 2).
TEST_F(SemesterLoadShapes, BlocksOverSeveralPagesContinueTheirRows)
{
    struct Case {
        const char* what;
        int pages;
        std::vector<std::vector<std::string>> blocks;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"a first block over two pages, then a second block", 2, {{"국어", "수학"}, {"영어"}}, {2, 3, 5}},
        {"one block, its header on four pages", 4, {{"국어", "수학", "영어"}}, {2, 3, 4}},
        {"two blocks on three pages each", 3, {{"국어"}, {"수학", "영어"}}, {2, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report r = placedReport(c.blocks, 35);
        // pages applies to the first block and laterPages to the later ones.
        r.pages = c.pages;
        r.laterPages = c.pages;
        const SemesterLoad l = load(r);
        EXPECT_EQ(l.blocks, static_cast<int>(c.blocks.size()));
        EXPECT_EQ(l.students, 35);
        EXPECT_EQ(l.grids.rowCount(), 37);
        // The expected columns depend on each block's layout, for example {2, 3, 5} when the
        // second block follows a two-subject first block.
        expectPlaced(l, r, c.columns);
    }
}

TEST_F(SemesterLoadShapes, NumberOnlyInALaterBlockGetsARowOfItsOwn)
{
    Report r = placedReport({{"국어"}, {"수학"}}, 3);
    // The second block lists student 9, whom the first block does not.
    std::vector<std::vector<std::string>> rows = reportRows(r);
    // A score line, a rank-grade line and a rank line for a number that the first block lacks.
    const std::vector<std::vector<std::string>> extra = {
        {"9", "전학생", "점수", "77"}, {"", "", "석차등급", "4"}, {"", "", "석차/", "5(1)/35"}};
    rows.insert(rows.end() - 2, extra.begin(), extra.end());   // before the second block's averages line
    const SemesterLoad l = LoadSemesterSheet(year, reportSheet(rows), kBefore, "r.xls");
    // Three known students, the two header rows, and one new row for number 9 at the end.
    EXPECT_EQ(l.grids.rowCount(), 6);
    EXPECT_EQ(l.grids.scores.cell(5, 0), "9");
    EXPECT_EQ(u(l.grids.scores.cell(5, 1)), "전학생");
    EXPECT_EQ(l.grids.scores.cell(5, 4), "77");
    EXPECT_EQ(l.grids.grades.cell(5, 4), "4");
    EXPECT_EQ(l.grids.ranks.cell(5, 4), "5(1)/35");
    // Number 9 has no score in the first block, so its first-block column stays empty.
    EXPECT_EQ(l.grids.scores.cell(5, 2), "");
}

// The rows of a report without the rank line of the student `number` in
// block `block` (0-based).
std::vector<std::vector<std::string>> withoutRankLine(const Report& r, std::size_t block, int number)
{
    std::vector<std::vector<std::string>> rows = reportRows(r);
    std::size_t seenBlocks = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every header line whose third cell is "교과목" counts as a block, including a header
        // repeated on a page.
        if (rows[i].size() > 2 && rows[i][2] == "교과목") ++seenBlocks;
        if (seenBlocks == block + 1 && rows[i].size() > 2 && rows[i][2] == "점수" && rows[i][0] == std::to_string(number)) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i) + 2);   // after its score and grade lines
            return rows;
        }
    }
    // If the student is not found, the test fails and the rows are returned unchanged.
    ADD_FAILURE() << "no student " << number << " in block " << block;
    return rows;
}

// The rank line of student 3 is removed from one block. The grade line of student 3 is then
// followed by student 4's score line, and it must not spill over to student 4. Only student 3's
// ranks in that block's subjects stay empty.
TEST_F(SemesterLoadShapes, EveryLineBelongsToTheStudentOfTheScoreLineAboveIt)
{
    struct Case {
        const char* what;
        std::size_t block;
    };
    for (const Case& c : {Case{"the first block", 0}, Case{"the second block", 1}}) {
        SCOPED_TRACE(c.what);
        const Report r = placedReport({{"국어", "수학"}, {"영어"}}, 6);
        const SemesterLoad l =
            LoadSemesterSheet(year, readRows(dir, "xls", withoutRankLine(r, c.block, 3)), kBefore, "r.xls");
        EXPECT_EQ(l.students, 6);
        EXPECT_EQ(l.grids.rowCount(), 8);
        const std::vector<int> columns = {2, 3, 5};
        for (int number = 1; number <= 6; ++number) {
            SCOPED_TRACE("student " + std::to_string(number));
            const int row = number + 1;
            EXPECT_EQ(l.grids.scores.cell(row, 0), std::to_string(number));
            for (std::size_t s = 0; s < columns.size(); ++s) {
                const Texts t = placedTexts(number, static_cast<int>(s));
                // Student 3 loses the ranks of the block without the line: subjects 0 and 1 in the
                // first block, subject 2 in the second.
                const bool lost = number == 3 && (c.block == 0 ? s < 2 : s == 2);
                EXPECT_EQ(l.grids.scores.cell(row, columns[s]), t.score);
                EXPECT_EQ(l.grids.grades.cell(row, columns[s]), t.grade);
                EXPECT_EQ(l.grids.ranks.cell(row, columns[s]), lost ? "" : t.rank);
            }
        }
    }
}

TEST_F(SemesterLoadShapes, ASheetWithNothingToImportIsTold)
{
    // The notice expected for every case: a text, a caption, and OK with an exclamation icon.
    const data::Notice told =
        data::boxNotice(k("불러온 파일에 가져올 성적이 없습니다.\n학기말성적종합일람표의 교과목 줄과 학생의 "
                          "점수 줄(셋째 칸이 점수인 줄)을 찾지 못했습니다."),
                        k("사용자 확인"), data::MB_OK | data::MB_ICONEXCLAMATION);
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
    };
    // None of these has both a "교과목" header line and a student score line. The written-exam report
    // has a different layout, and the last case has a header but no student.
    const Case cases[] = {
        {"an empty sheet", {}},
        {"a written-exam report",
         {{"2024학년도 1학기 인문계열 2학년 지필평가 교과목별일람표"}, {"교과목 : 국어"}, {"번호", "1반", "2반"}, {"1", "85", "90"}}},
        {"a header without students", {{"번호", "성명", "교과목", "국어"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SemesterLoad l = LoadSemesterSheet(year, reportSheet(c.rows), kBefore, "r.xls");
        // nothingToImport returns the notice only when nothing was loaded, so it is asserted
        // before it is dereferenced.
        ASSERT_TRUE(nothingToImport(l));
        EXPECT_EQ(*nothingToImport(l), told);
    }
    // One student in one block is enough to import.
    EXPECT_FALSE(nothingToImport(load(placedReport({{"국어"}}, 1))));
}

TEST_F(SemesterLoadShapes, LineRulesAndSchoolCells)
{
    // One student whose lines test the rules in their trailing comments. The fourth cell of the
    // score line is a school cell, so no score is taken from it.
    const std::vector<std::vector<std::string>> rows = {
        {"학기말성적종합일람표 (인쇄용)"},                              // no "학년도": not a title
        {"번호", "성명", "교과목", "국어", "수학"},
        {"1", "김민준", "점수", "85.5", "학교장 확인"},
        {"", "", "성취도", "A", "B"},                                 // 성취도 alone: not used in the first block
        {"", "", "석차등급", "2", "3"},
        {"", "", "석차/수강자수", "3(2)/35", "1/35"},
        {"담임교사 서명란 입니다", "", "", "99", "99"},              // c1 over 5 bytes, c3 empty: skipped
        {"과목평균(표준편차)", "학교평균", "", "72.3(15.2)", "7"},   // a 1-byte average is not copied
    };
    const SemesterLoad l = LoadSemesterSheet(year, reportSheet(rows), kBefore, "r.xls");
    EXPECT_FALSE(l.titleFound);
    EXPECT_EQ(l.selection, kBefore);
    // One student plus the two header rows. The signature line adds no row.
    EXPECT_EQ(l.grids.rowCount(), 3);
    EXPECT_EQ(l.grids.scores.cell(2, 2), "85.5");
    EXPECT_EQ(l.grids.scores.cell(2, 3), "");            // "학교" cells are never copied
    EXPECT_EQ(l.grids.grades.cell(2, 2), "2");
    // The grade comes from the "석차등급" line, not from the "성취도" line above it.
    EXPECT_EQ(l.grids.grades.cell(2, 3), "3");
    EXPECT_EQ(l.grids.ranks.cell(2, 3), "1/35");
    // In the averages line, the label in column 1 is not copied, and neither is the one-byte "7"
    // under column 3.
    EXPECT_EQ(l.grids.averages.cell(2, 1), "");
    EXPECT_EQ(l.grids.averages.cell(2, 2), "72.3(15.2)");
    EXPECT_EQ(l.grids.averages.cell(2, 3), "");
    // No title: the codes are proposed for the selection as it was (part 2, grade 3).
    EXPECT_EQ(l.grids.codesPart, 2);
    EXPECT_EQ(l.grids.codesGrade, 3);
}

// 130 subjects and 90 students: the columns run past the 100 of the initial layout.
TEST_F(SemesterLoadShapes, NoCapOnRowsOrColumns)
{
    std::vector<std::string> names;
    for (int s = 0; s < 130; ++s) names.push_back("과목" + std::to_string(s));
    const Report r = placedReport({names}, 90);
    const SemesterLoad l = load(r);
    EXPECT_EQ(l.grids.rowCount(), 92);
    EXPECT_EQ(l.subjects, 130);
    // The last subject, index 129, lands in column 129 + 2.
    EXPECT_EQ(u(l.grids.scores.cell(0, 131)), "과목129");
    EXPECT_EQ(l.grids.scores.cell(91, 131), placedTexts(90, 129).score);
    EXPECT_EQ(l.grids.ranks.cell(91, 131), placedTexts(90, 129).rank);
}

// A load with no subject table still fills the grids. It reports the failed lookup as one message,
// and every code stays unset.
TEST_F(SemesterLoadShapes, MissingSubjectTableIsToldAndTheGridsStay)
{
    std::filesystem::remove(year.dataDir() + "subname.dbf");
    const SemesterLoad l = load(placedReport({{"국어"}}, 2));
    ASSERT_EQ(l.messages.size(), 1u);
    EXPECT_EQ(u(l.messages[0].caption), "사용자 확인");
    EXPECT_NE(u(l.messages[0].text).find("과목 코드를 찾지 못했습니다"), std::string::npos);
    EXPECT_EQ(u(l.grids.scores.cell(1, 2)), "0-설정안됨");
    EXPECT_EQ(l.grids.scores.cell(3, 2), placedTexts(2, 0).score);
}

TEST(SemesterGrids, RowsKeepTheSizeAndEveryCellInItsPlace)
{
    // Grown cell by cell (the room doubles past the size), then cut and
    // grown again: the rows hold the size, not the room.
    CellGrid g;
    g.setCell(0, 0, "a");
    g.setCell(2, 3, "b");
    g.setCell(1, 1, "c");
    // Cutting to 3 × 3 drops "b" at (2, 3).
    g.resize(3, 3);
    EXPECT_EQ(g.rows(), (std::vector<std::vector<std::string>>{{"a", "", ""}, {"", "c", ""}, {"", "", ""}}));
    // Writing column 4 widens every row to five columns, not only row 1.
    g.setCell(1, 4, "d");
    EXPECT_EQ(g.rows(), (std::vector<std::vector<std::string>>{
                            {"a", "", "", "", ""}, {"", "c", "", "", "d"}, {"", "", "", "", ""}}));
    // A default grid has no rows.
    EXPECT_TRUE(CellGrid().rows().empty());
}

TEST(SemesterGrids, EqualGridsHoldTheSameTextsHoweverTheyWereWritten)
{
    // A cell written and emptied again, or cut off by a resize, is as
    // empty as one never written.
    CellGrid written(4, 5), plain(4, 5);
    written.setCell(1, 1, "x");
    written.setCell(1, 1, "");
    written.setCell(3, 4, "cut");
    // The shrink drops "cut", and growing back brings it back empty.
    written.resize(3, 4);
    written.resize(4, 5);
    EXPECT_EQ(written, plain);
    EXPECT_EQ(written.cell(3, 4), "");
    plain.setCell(2, 2, "z");
    EXPECT_FALSE(written == plain);
    written.setCell(2, 2, "z");
    EXPECT_EQ(written, plain);
    // The size counts, also when no cell holds text.
    EXPECT_FALSE(CellGrid(2, 2) == CellGrid(2, 3));
    // Writing past the size grows it; an empty text grows it too.
    CellGrid grown;
    // Writing an empty text to (4, 6) grows the grid to 5 rows and 7 columns.
    grown.setCell(4, 6, "");
    EXPECT_EQ(grown.rowCount(), 5);
    EXPECT_EQ(grown.columnCount(), 7);
    std::vector<std::string> seen;
    plain.setCell(0, 3, "a");
    // Only cells that hold text are visited, row by row. Here that is (0, 3) and then (2, 2).
    plain.forEachCell([&](int r, int c, const std::string& t) { seen.push_back(std::to_string(r) + std::to_string(c) + t); });
    EXPECT_EQ(seen, (std::vector<std::string>{"03a", "22z"}));
}

TEST(SemesterGrids, InitialLayout)
{
    // Every grid starts at 500 rows and 100 columns with the same header cells. Rows 2 to 81 hold
    // the numbers 1 to 80, right-aligned in four characters, and row 82 is empty.
    const SemesterGrids g = initialSemesterGrids();
    for (const CellGrid* grid : {&g.scores, &g.grades, &g.ranks, &g.averages}) {
        EXPECT_EQ(grid->rowCount(), 500);
        EXPECT_EQ(grid->columnCount(), 100);
        EXPECT_EQ(grid->cell(0, 0), "");
        EXPECT_EQ(u(grid->cell(0, 1)), "NEIS과목");
        EXPECT_EQ(u(grid->cell(1, 0)), " 번호");
        EXPECT_EQ(u(grid->cell(1, 1)), "Kv저장과목");
        EXPECT_EQ(grid->cell(2, 0), "   1");
        EXPECT_EQ(grid->cell(81, 0), "  80");
        EXPECT_EQ(grid->cell(82, 0), "");
    }
}

}  // namespace
