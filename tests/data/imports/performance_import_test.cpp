// The performance import from a report file to the bytes of the
// performance item file: one item column, the totals, the item's name.
#include "data/imports/performance_import.h"
#include "import_fixture.h"
#include "matrix_reports.h"

#include "data/scorefiles/performance_file.h"
#include "data/scorefiles/score_layouts.h"

#include <gtest/gtest.h>

using namespace imports;
using importtest::blankRecord;
using importtest::k;
using importtest::kPerformanceReport;
using importtest::put;
using importtest::recordAt;
namespace perf = scorefiles::performance;

namespace {

class PerformanceImport : public importtest::ImportYear {
protected:
    std::string itemFile() const { return file("c21-312.dbf"); }
};

// Items 1 and 3 are filled first, so the import has to replace item 3 and rebuild the totals from
// whatever items remain. For example, 3/1 keeps item 1 at 70 and gets 85 in item 3, so CHONG
// becomes 155.00 and AVER becomes 77.50.
TEST_F(PerformanceImport, ItemThreeWithTotalsOverThePresentItems)
{
    // Items 1 and 3 already hold scores for some of the students.
    ASSERT_TRUE(scorefiles::SavePerformanceItem(year.dataDir(), {2, 1, 3, 12}, {1, 5}, 1, k("발표"),
                                                {{3, 1, 70.0}, {4, 2, 80.0}})
                    .saved());
    // Only 4/2 has an item 3 score here, under an older name. The import must overwrite that name
    // and also clear 4/2's item 3, because the report gives 4/2 the word 결시.
    ASSERT_TRUE(scorefiles::SavePerformanceItem(year.dataDir(), {2, 1, 3, 12}, {1, 5}, 3, k("옛 항목"), {{4, 2, 60.0}}).saved());

    // Both formats save into the same file and are checked against the same bytes. The second pass
    // therefore re-imports over the first pass's result, and it must come out the same.
    for (const std::string format : {"xls", "xlsx"}) {
        SCOPED_TRACE(format);
        MatrixSelection sel = selection();
        // Loading reads the subject line and sets the selection's subject to 12. It also takes the
        // item name from the 영역 part of the title line.
        const MatrixReport report = load(format, kPerformanceReport, sel);
        EXPECT_EQ(sel.subjectCode(), 12);
        EXPECT_EQ(report.itemName, k("탐구 보고서"));

        // The name is passed with spaces around it. The confirmation shows it trimmed, inside the
        // parentheses after the item number.
        const SaveQuestion q = AskPerformanceSave(year, sel, 3, "  " + report.itemName + " ");
        ASSERT_FALSE(q.refusal);
        EXPECT_EQ(q.confirmation,
                  (data::boxNotice(k("자료변환이 이상이 없고 저장할 대상이 1학기기말고사 인문 3학년 확률과 통계  "
                                     "3번항목(탐구 보고서)이 맞습니까?"),
                                   k("사용자 확인"), data::MB_YESNO)));

        int stepsDone = 0;
        // Each call overwrites stepsDone, giving -1 unless done equals total. The final value of 1
        // therefore means the last call reported 1 of 1.
        const data::SaveResult r = SavePerformanceReport(year, sel, 3, report.itemName, report.grid,
                                                     [&](int done, int total) { stepsDone = done == total ? done : -1; });
        ASSERT_TRUE(r.saved()) << txt::toUtf8(r.notice.text);
        // Four cells become scores: 85, (90), (결시) read as 0, and 70.25. The word 결시 for 4/2
        // blanks one item. The null cell for 3/3 is not counted at all.
        EXPECT_EQ(r.notice,
                  (data::boxNotice(k("저장이 모두 끝났습니다.\n"
                                     "c21-312.dbf 파일의 3번 항목에 점수 4명을 저장했습니다. 점수가 아닌 칸의 1명은 "
                                     "항목을 비웠습니다."),
                                   k("사용자 확인"), data::MB_OK)));
        // When no line is skipped, the report heading is the same text as the notice.
        EXPECT_EQ(r.reportHeading, r.notice.text);   // nothing skipped
        EXPECT_TRUE(r.skipped.empty());
        EXPECT_EQ(stepsDone, 1);

        const dbfcheck::File f(itemFile());
        const std::string all = f.bytes();
        struct Expected {
            int cls, number;
            const char* item1;
            const char* item3;
            const char* totals;   // CHONG and AVER; nullptr: never written
        };
        const Expected cases[] = {
            {3, 1, "   70.00", "   85.00", "  155.00   77.50"},
            {4, 1, nullptr, "   90.00", "   90.00   90.00"},   // "(90)"
            {3, 2, nullptr, "    0.00", "    0.00    0.00"},   // "(결시)": the parenthesis read as 0
            {4, 2, "   80.00", nullptr, "   80.00   80.00"},   // "결시" empties item 3 and the totals follow
            {4, 3, nullptr, "   70.25", "   70.25   70.25"},
            {3, 3, nullptr, nullptr, nullptr},
        };
        for (const Expected& e : cases) {
            std::string expected = blankRecord(e.cls, e.number, 201);
            if (e.item1) put(expected, perf::itemOffset(1), e.item1);
            if (e.item3) put(expected, perf::itemOffset(3), e.item3);
            if (e.totals) put(expected, perf::kCHONG, e.totals);
            // Only the bytes before kITEMNAME are compared per student. The item names stored in
            // the records are checked separately below.
            EXPECT_EQ(recordAt(f, all, 1, e.cls, e.number).substr(0, perf::kITEMNAME), expected.substr(0, perf::kITEMNAME))
                << e.cls << "/" << e.number;
        }
        // The name of item 3 in the record of slot 2, that of item 1 in slot 0.
        EXPECT_EQ(all.substr(833 + 2 * 201 + 181, 20), k("탐구 보고서") + std::string(9, ' '));
        // Item 1's name is still the one given when item 1 was saved. Names are padded with spaces
        // to 20 bytes.
        EXPECT_EQ(all.substr(833 + 181, 20), k("발표") + std::string(16, ' '));
    }
}

// The subject comes from the text after 교과목 and before 영역. A subject name that appears inside the
// area's name must not win.
TEST_F(PerformanceImport, SubjectOfTheSubjectLineNotOfItsArea)
{
    // 문학 and 통계 are both subjects of the list; the area's name holds 통계.
    MatrixSelection sel = selection();
    // The selection starts at index 2. Whatever it held before, after loading the subject name has
    // to be 문학.
    sel.subjectIndex = 2;
    const MatrixReport report = load("xls", R"([["2024학년도 1학기 인문 3학년 수행평가 교과목별일람표"],
        ["교과목 : 문학  영역 : 통계 보고서 쓰기   영역만점 : 20"], ["번호", "3반"], [1, 18]])",
                                     sel);
    EXPECT_EQ(sel.subjectName(), k("문학"));
    EXPECT_EQ(report.itemName, k("통계 보고서 쓰기"));
    const data::SaveResult r = SavePerformanceReport(year, sel, 1, report.itemName, report.grid);
    ASSERT_TRUE(r.saved()) << txt::toUtf8(r.notice.text);
    std::string expected = blankRecord(3, 1, 201);
    // With a single item of 18, the total, the average and item 1 are all 18.00.
    put(expected, perf::kCHONG, "   18.00   18.00   18.00");   // CHONG AVER ITEM1
    EXPECT_EQ(scoretest::recordOf(file("c21-302.dbf"), 1, 3, 1), expected);
    // The save writes only the chosen subject's item file.
    EXPECT_FALSE(testsupport::exists(file("c21-313.dbf")));

    // A subject line naming no subject of the list (기하) chooses none: the
    // save asks for one and writes nothing.
    const MatrixReport other = load("xls", R"([["2024학년도 1학기 인문 3학년 수행평가 교과목별일람표"],
        ["교과목 : 기하  영역 : 증명 쓰기"], ["번호", "3반"], [1, 17]])",
                                    sel);
    // An unmatched subject line clears the selection rather than keeping the earlier 문학.
    EXPECT_EQ(sel.subjectIndex, -1);
    const data::Notice noSubject =
        data::boxNotice(k("저장할 과목을 먼저 선택하세요."), k("사용자 확인"), data::MB_OK | data::MB_ICONEXCLAMATION);
    EXPECT_EQ(AskPerformanceSave(year, sel, 1, other.itemName).refusal, noSubject);
    // The save refuses with the same notice as the question, without needing the confirmation step
    // first.
    EXPECT_EQ(SavePerformanceReport(year, sel, 1, other.itemName, other.grid).notice, noSubject);
    // The refused save leaves 3/1's record exactly as the first save wrote it.
    EXPECT_EQ(scoretest::recordOf(file("c21-302.dbf"), 1, 3, 1), expected);
}

// Blanking an item recomputes the totals from what is left. When nothing is left, the totals are
// emptied rather than written as zeros.
TEST_F(PerformanceImport, TheLastItemBlankedLeavesNoTotals)
{
    // Item 2 of class 3, number 1 and 2 saved, then blanked by 결시: number
    // 1 has no item left, number 2 still has item 1.
    ASSERT_TRUE(scorefiles::SavePerformanceItem(year.dataDir(), {2, 1, 3, 12}, {1, 5}, 1, k("발표"), {{3, 2, 10.0}}).saved());
    MatrixSelection sel = selection();
    const MatrixReport scored = load("xls", R"([["교과목 : 확률과 통계"], ["번호", "3반"], [1, 15], [2, 16]])", sel);
    // An empty item name is accepted for the save.
    ASSERT_TRUE(SavePerformanceReport(year, sel, 2, "", scored.grid).saved());
    // 3/1 has only item 2, which is 15, so CHONG and AVER are both 15.00.
    EXPECT_EQ(scoretest::recordOf(itemFile(), 1, 3, 1).substr(perf::kCHONG, 16), "   15.00   15.00");
    const MatrixReport absent =
        load("xlsx", R"([["교과목 : 확률과 통계"], ["번호", "3반"], [1, "결시"], [2, "결시"]])", sel);
    const data::SaveResult r = SavePerformanceReport(year, sel, 2, "", absent.grid);
    ASSERT_TRUE(r.saved()) << txt::toUtf8(r.notice.text);
    // Both 결시 cells count as blanked items.
    EXPECT_EQ(r.figures.blanked, 2);
    // 3/1 ends with no item, so its whole record is blank again, totals included.
    EXPECT_EQ(scoretest::recordOf(itemFile(), 1, 3, 1), blankRecord(3, 1, 201));
    std::string stillOne = blankRecord(3, 2, 201);
    // Only item 1's 10 remains for 3/2, so the total and the average fall back to 10.00.
    put(stillOne, perf::kCHONG, "   10.00   10.00   10.00");   // CHONG AVER ITEM1
    EXPECT_EQ(scoretest::recordOf(itemFile(), 1, 3, 2), stillOne);
}

TEST_F(PerformanceImport, RefusalsAndCaption)
{
    MatrixSelection sel = selection();
    sel.subjectIndex = 1;
    const data::Notice badItem = data::boxNotice(k("항목위치를 1에서 20 사이에서 선택하세요."), k("사용자 확인"),
                                                 data::MB_OK | data::MB_ICONEXCLAMATION);
    // 0 and 21 lie just outside the accepted item positions 1 to 20.
    for (int item : {0, 21}) {
        const SaveQuestion q = AskPerformanceSave(year, sel, item, "x");
        ASSERT_TRUE(q.refusal);
        EXPECT_EQ(*q.refusal, badItem);
        // Saving also refuses a bad item position, even with a grid that could otherwise be saved.
        EXPECT_EQ(SavePerformanceReport(year, sel, item, "x", DisplayGrid({{" 번호", "3반"}, {"1", "50"}})).notice, badItem);
    }
    // An exam of 0 counts as no exam chosen, and the question refuses before anything else
    // happens.
    sel.exam = 0;
    EXPECT_EQ(AskPerformanceSave(year, sel, 3, "x").refusal->text, k("저장할 고사를 먼저 선택하세요."));
    // Since the save was refused, neither item file may exist afterwards.
    EXPECT_FALSE(testsupport::exists(file("c01-312.dbf")));
    EXPECT_FALSE(testsupport::exists(file("c21-312.dbf")));
    EXPECT_EQ(performanceLoadCaption(k("수행.xls")), k("수행평가 읽어오기 파일명 => 수행.xls"));
}

TEST_F(PerformanceImport, CellTexts)
{
    struct Case {
        const char* text;
        std::optional<double> score;
    };
    // Surrounding spaces are trimmed. A parenthesised cell gives its inner number, or 0 when the
    // inside is not a number, as with (결시) or a lone "(". Unparenthesised text that is not a
    // number gives no score.
    const Case cases[] = {{"85", 85.0},     {" 85.5 ", 85.5}, {"(90)", 90.0}, {"(결시)", 0.0}, {"(", 0.0},
                          {"결시", std::nullopt}, {"-", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(performanceScore(k(c.text)), c.score) << c.text;
}

}  // namespace
