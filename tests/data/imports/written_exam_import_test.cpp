// The written-exam import from a report file to the bytes of the exam score
// file and dab.dbf, as the suite's other programs read them.
#include "data/imports/written_exam_import.h"
#include "import_fixture.h"
#include "matrix_reports.h"

#include "data/scorefiles/question_points.h"
#include "data/scorefiles/score_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace imports;
using importtest::k;
using importtest::kWrittenReport;
using importtest::put;
using importtest::recordAt;
using importtest::writtenRecord;
namespace exam = scorefiles::exam;

namespace {

// These tests check that the written-exam import turns a report grid into exact score-file bytes
// and a question-points row in dab.dbf, reading both back with the tests' own reader. Each test
// gets the fixture's selection, lets load() parse a report into a grid and adjust the selection,
// and then calls SaveWrittenExamReport; some tests first call AskWrittenExamSave. The score file's
// name takes its first place from the exam and then follows with part, grade and subject code.
// That is why selection(1) writes 1-1-3-12.dbf and part 2 would write 2-2-3-12.dbf.
class WrittenExamImport : public importtest::ImportYear {
protected:
    std::string scoreFile() const { return file("2-1-3-12.dbf"); }
};

TEST_F(WrittenExamImport, ReportOfThreeClassesWritesItsStudentsAndNothingElse)
{
    // Each format pass deletes the score file and recreates an empty dab.dbf, so both passes
    // expect created to be true and exactly one points row.
    for (const std::string format : {"xls", "xlsx"}) {
        SCOPED_TRACE(format);
        std::filesystem::remove(scoreFile());
        dbf::createTable(dab(), data::dabFields(), {});

        MatrixSelection sel = selection();
        // The index set here does not hold: load() picks the subject again from the report's
        // lines, and the checks below confirm part 1, grade 3 and subject code 12.
        sel.subjectIndex = 2;   // 통계: the report's lines choose again
        const MatrixReport report = load(format, kWrittenReport, sel);
        EXPECT_EQ(sel.part, 1);
        EXPECT_EQ(sel.grade, 3);
        EXPECT_EQ(sel.subjectCode(), 12);
        EXPECT_EQ(report.grid.rowCount(), 8);   // the header and seven numbers

        const SaveQuestion q = AskWrittenExamSave(year, sel);
        ASSERT_FALSE(q.refusal);
        EXPECT_EQ(q.confirmation,
                  (data::boxNotice(
                      k("자료변환이 이상이 없고 저장할 대상이 1학기기말고사 인문 3학년 확률과 통계 과목이 맞습니까?"),
                      k("사용자 확인"), data::MB_YESNO)));

        std::vector<std::pair<int, int>> steps;
        // The callback records each (done, total) pair so that the test can check the two progress
        // steps that follow.
        const data::SaveResult r =
            SaveWrittenExamReport(year, sel, report.grid, [&](int done, int total) { steps.emplace_back(done, total); });
        ASSERT_TRUE(r.saved()) << txt::toUtf8(r.notice.text);
        EXPECT_TRUE(r.created);
        // The notice counts 5 scores and 4 absences written and names one skipped
        // vocational-course cell. Its last line comes from the skip list, not from the heading.
        EXPECT_EQ(r.notice,
                  (data::boxNotice(k("저장이 모두 끝났습니다.\n"
                                     "2-1-3-12.dbf 파일에 점수 5명, 결시 4명을 저장했습니다.\n"
                                     "dab.dbf에 이 과목의 배점 행(총점 100)을 추가했습니다.\n"
                                     "건너뛴 칸: 직업과정위탁교육 1칸"),
                                   k("사용자 확인"), data::MB_OK)));
        // The same, for a report of its own: the lines above the skipped
        // cells, and those by reason; the score file, then dab.dbf.
        EXPECT_EQ(r.reportHeading, k("저장이 모두 끝났습니다.\n"
                               "2-1-3-12.dbf 파일에 점수 5명, 결시 4명을 저장했습니다.\n"
                               "dab.dbf에 이 과목의 배점 행(총점 100)을 추가했습니다."));
        EXPECT_EQ(r.skipped, (std::vector<data::SaveResult::Skip>{{k("직업과정위탁교육"), 1, {}, {}}}));
        EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));

        // Every record of the file, read back with the tests' reader.
        const dbfcheck::File f(scoreFile());
        // 400 records means 5 classes times 80 numbers, each record 129 bytes long, so the file
        // holds a slot for every student whether or not the report names them.
        ASSERT_EQ(f.count(), 400u);
        ASSERT_EQ(f.recordLength(), 129);
        const std::string all = f.bytes();
        // Every slot is compared in full, so blank slots prove that the import touched nothing
        // outside the report's students.
        for (int cls = 1; cls <= 5; ++cls)
            for (int number = 1; number <= 80; ++number)
                ASSERT_EQ(recordAt(f, all, 1, cls, number), writtenRecord(cls, number)) << cls << "/" << number;
        // The 16 bytes starting at GEK cover GEK itself ("  0.0000") and the 8 bytes after it ("
        // 85.0000") for class 4, number 9.
        EXPECT_EQ(recordAt(f, all, 1, 4, 9).substr(exam::kGEK, 16), "  0.0000 85.0000");

        // dab.dbf: one row for the key, JU and TSUM 100.
        const dbfcheck::File d(dab());
        ASSERT_EQ(d.count(), 1u);
        // Each key field is 4 characters wide, right-aligned: part 1, grade 3, exam 2, subject 12.
        EXPECT_EQ(d.field(0, "SCODE") + d.field(0, "HAK") + d.field(0, "GOSA") + d.field(0, "SGCODE"),
                  "   1   3   2  12");
        EXPECT_EQ(d.field(0, "JU"), "100.00");
        EXPECT_EQ(d.field(0, "TSUM"), "100.00");
    }
}

// A second import over an existing file must keep fields it never writes and must not add a
// duplicate points row.
TEST_F(WrittenExamImport, SecondImportKeepsWhatItDoesNotWrite)
{
    MatrixSelection sel = selection();
    const MatrixReport report = load("xls", kWrittenReport, sel);
    // The first import creates the score file and the dab.dbf row that the second import will
    // find.
    ASSERT_TRUE(SaveWrittenExamReport(year, sel, report.grid).saved());
    {
        // Between the imports: a performance score, and an absence code of a
        // student who has a score in the report.
        dbf::SlotFile f;
        ASSERT_TRUE(f.open(scoreFile(), 1, scorefiles::examScoreFields()));
        // The SIL field of class 3, number 1 is patched in place through the slot file, in its
        // usual 8-character number form.
        ASSERT_TRUE(f.patchField(3, 1, exam::kSIL, " 17.5000"));
        // Class 4, number 9 has a score in the report. Giving it an absence code tests whether the
        // second import overwrites that code.
        ASSERT_TRUE(f.patchField(4, 9, exam::kEABS, "2"));
    }
    const data::SaveResult second = SaveWrittenExamReport(year, sel, report.grid);
    ASSERT_TRUE(second.saved()) << txt::toUtf8(second.notice.text);
    // The notice must say the points row was left as it was, because a row with this key already
    // exists.
    EXPECT_FALSE(second.created);
    EXPECT_NE(second.notice.text.find(k("배점이 있어 그대로 두었습니다")), std::string::npos);

    const dbfcheck::File f(scoreFile());
    const std::string all = f.bytes();
    std::string withSil = writtenRecord(3, 1);
    put(withSil, exam::kSIL, " 17.5000");
    EXPECT_EQ(recordAt(f, all, 1, 3, 1), withSil);
    std::string withEabs = writtenRecord(4, 9);
    put(withEabs, exam::kEABS, "2");
    // The absence code "2" survives even though the report gives this student a score.
    EXPECT_EQ(recordAt(f, all, 1, 4, 9), withEabs);
    EXPECT_EQ(dbfcheck::File(dab()).count(), 1u);   // no second row with the key
}

// Two blocks share the grid, and the second block has its own header row. Block-two rows must map
// to classes 4 and 5, never to the first block's columns.
TEST_F(WrittenExamImport, LaterBlockWithItsOwnHeaderRow)
{
    // Block one: classes 1..3, numbers 1..12; block two below it: classes 4 and 5.
    std::string rows = R"([["2024학년도 1학기 인문 3학년"], ["교과목 : 확률과 통계"], ["번호", "1반", "2반", "3반"])";
    for (int n = 1; n <= 12; ++n)
        rows += ", [" + std::to_string(n) + ", " + std::to_string(60 + n) + ", null, " + (n == 12 ? "99" : "null") + "]";
    rows += R"(, ["번호", "4반", "5반"], [1, 71, null], [2, null, 72]])";

    MatrixSelection sel = selection(1);
    const MatrixReport report = load("xls", rows, sel);
    // The count of 16 is a header, 12 numbers, a second header and 2 numbers, so the two title
    // lines are not part of the grid.
    ASSERT_EQ(report.grid.rowCount(), 16);
    const data::SaveResult r = SaveWrittenExamReport(year, sel, report.grid);
    ASSERT_TRUE(r.saved()) << txt::toUtf8(r.notice.text);
    // The 15 scores are 12 for class 1, 1 for class 3, and 1 each for classes 4 and 5.
    EXPECT_EQ(r.figures.scores, 15);

    const dbfcheck::File f(file("1-1-3-12.dbf"));
    const std::string all = f.bytes();
    const auto tsum = [&](int cls, int number) { return recordAt(f, all, 1, cls, number).substr(exam::kTSUM, 8); };
    EXPECT_EQ(tsum(1, 12), " 72.0000");
    EXPECT_EQ(tsum(3, 12), " 99.0000");
    EXPECT_EQ(tsum(4, 1), " 71.0000");
    EXPECT_EQ(tsum(5, 2), " 72.0000");
    EXPECT_EQ(tsum(1, 1), " 61.0000");
    // Block two's row 2 sits in the second column, which in block one meant class 2, yet class 2
    // number 2 stays blank.
    EXPECT_EQ(tsum(2, 2), "        ");   // block two's students are not taken for classes 1 and 2
    EXPECT_EQ(tsum(1, 2), " 62.0000");
}

// This time the second header follows only five numbered rows, directly under block one.
TEST_F(WrittenExamImport, LaterBlockRightAfterAShortFirstBlock)
{
    // Block one: classes 1..3, numbers 1..5; block two's header at display
    // row 6: classes 4 and 5, never classes 1 and 2.
    std::string rows = R"([["2024학년도 1학기 인문 3학년"], ["교과목 : 확률과 통계"], ["번호", "1반", "2반", "3반"])";
    for (int n = 1; n <= 5; ++n)
        rows += ", [" + std::to_string(n) + ", " + std::to_string(60 + n) + ", " + std::to_string(70 + n) + ", null]";
    rows += R"(, ["번호", "4반", "5반"], [1, 81, null], [2, null, 92]])";

    MatrixSelection sel = selection(1);
    const MatrixReport report = load("xls", rows, sel);
    // The count of 9 is a header, 5 numbers, a header and 2 numbers.
    ASSERT_EQ(report.grid.rowCount(), 9);
    const data::SaveResult r = SaveWrittenExamReport(year, sel, report.grid);
    ASSERT_TRUE(r.saved()) << txt::toUtf8(r.notice.text);
    // The 12 scores are 5 for class 1, 5 for class 2, 1 for class 4 and 1 for class 5.
    EXPECT_EQ(r.figures.scores, 12);

    std::map<std::pair<int, int>, std::string> scores;
    for (int n = 1; n <= 5; ++n) {
        scores[{1, n}] = " " + std::to_string(60 + n) + ".0000";
        scores[{2, n}] = " " + std::to_string(70 + n) + ".0000";
    }
    scores[{4, 1}] = " 81.0000";
    scores[{5, 2}] = " 92.0000";
    const dbfcheck::File f(file("1-1-3-12.dbf"));
    const std::string all = f.bytes();
    for (int cls = 1; cls <= 5; ++cls)
        for (int number = 1; number <= 80; ++number) {
            // A scored slot is a blank record with GEK 0, the score in both JU and TSUM, and DAB
            // set to "1". Every other slot must stay fully blank.
            std::string expected = importtest::blankRecord(cls, number, 129);
            if (const auto it = scores.find({cls, number}); it != scores.end()) {
                put(expected, exam::kGEK, "  0.0000");
                put(expected, exam::kJU, it->second);
                put(expected, exam::kTSUM, it->second);
                put(expected, exam::kDAB, "1");
            }
            ASSERT_EQ(recordAt(f, all, 1, cls, number), expected) << cls << "/" << number;
        }
}

TEST_F(WrittenExamImport, RefusedWithoutExamOrSubject)
{
    MatrixSelection sel = selection();
    const MatrixReport report = load("xls", kWrittenReport, sel);
    struct Case {
        const char* what;
        int exam;
        int subjectIndex;
        const char* text;
    };
    // Exam 0 lies outside the accepted range of exams, and subject index -1 means no subject is
    // chosen. Each case must be refused both by the question and by the save.
    const Case cases[] = {
        {"no exam (gosakind outside 1..4)", 0, 2, "저장할 고사를 먼저 선택하세요."},
        {"no subject", 2, -1, "저장할 과목을 먼저 선택하세요."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sel.exam = c.exam;
        sel.subjectIndex = c.subjectIndex;
        const data::Notice expected =
            data::boxNotice(k(c.text), k("사용자 확인"), data::MB_OK | data::MB_ICONEXCLAMATION);
        const SaveQuestion q = AskWrittenExamSave(year, sel);
        ASSERT_TRUE(q.refusal);
        EXPECT_EQ(*q.refusal, expected);
        const data::SaveResult r = SaveWrittenExamReport(year, sel, report.grid);
        EXPECT_FALSE(r.saved());
        EXPECT_EQ(r.notice, expected);
    }
    // After both refusals, the data directory holds only the fixture's two tables, so neither call
    // created a score file.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(year.dataDir())) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"dab.dbf", "subname.dbf"}));
    EXPECT_EQ(dbfcheck::File(dab()).count(), 0u);
}

TEST_F(WrittenExamImport, ScoreFileThatCannotBeWrittenStopsBeforeTheQuestionPoints)
{
    MatrixSelection sel = selection();
    const MatrixReport report = load("xls", kWrittenReport, sel);
    ASSERT_TRUE(SaveWrittenExamReport(year, sel, report.grid).saved());
    dbf::createTable(dab(), data::dabFields(), {});
    const std::string scores = testsupport::readBytes(scoreFile());
    const std::string points = testsupport::readBytes(dab());
    // The existing score file is made read-only so that the save fails on the score file.
    std::filesystem::permissions(scoreFile(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);

    const data::SaveResult r = SaveWrittenExamReport(year, sel, report.grid);
    EXPECT_FALSE(r.saved());
    // A failed score-file write reports zero records written, names the file, and leaves both
    // files byte-for-byte unchanged, so dab.dbf is not touched after the failure.
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.notice.caption, k("사용자 확인"));
    EXPECT_EQ(r.notice.flags, data::MB_OK | data::MB_ICONSTOP);
    EXPECT_NE(r.notice.text.find("2-1-3-12.dbf"), std::string::npos) << txt::toUtf8(r.notice.text);
    EXPECT_EQ(r.notice.text.find(k("저장이 모두 끝났습니다.")), std::string::npos);
    EXPECT_EQ(testsupport::readBytes(scoreFile()), scores);
    EXPECT_EQ(testsupport::readBytes(dab()), points);
}

TEST_F(WrittenExamImport, NothingToWriteMakesNoFileAndSaysSo)
{
    // Part 2 of grade 3 has classes 6..8: the report's classes 3..5 have no place.
    MatrixSelection sel = selection();
    const MatrixReport report = load("xls", kWrittenReport, sel);
    // Part 2 of grade 3 covers classes 6 to 8, so every report cell falls outside that range.
    sel.part = 2;
    sel.subjects = {{12, k("확률과 통계")}};
    sel.subjectIndex = 0;
    const data::SaveResult r = SaveWrittenExamReport(year, sel, report.grid);
    EXPECT_TRUE(r.saved());
    EXPECT_EQ(r.written, 0);
    // Ten cells are skipped, all for the class-range reason. The result still counts as saved, but
    // it writes nothing.
    EXPECT_EQ(r.skippedCount(k("반 범위(6~8반) 밖")), 10);
    EXPECT_EQ(r.notice,
              (data::boxNotice(k("저장할 학생 자료가 없어 아무것도 저장하지 않았습니다.\n"
                                 "건너뛴 칸: 반 범위(6~8반) 밖 10칸"),
                               k("사용자 확인"), data::MB_OK | data::MB_ICONEXCLAMATION)));
    EXPECT_EQ(r.reportHeading, k("저장할 학생 자료가 없어 아무것도 저장하지 않았습니다."));
    EXPECT_EQ(r.skipped, (std::vector<data::SaveResult::Skip>{{k("반 범위(6~8반) 밖"), 10, {}, {}}}));
    // No score file is created when nothing is written, and no points row is added.
    EXPECT_FALSE(testsupport::exists(file("2-2-3-12.dbf")));
    EXPECT_EQ(dbfcheck::File(dab()).count(), 0u);
}

TEST_F(WrittenExamImport, AbsenceWords)
{
    struct Case {
        const char* word;
        int code;
    };
    // Two words map to code 5. Unknown words, the empty string, and a known word with a trailing
    // space all give 0, so the input is not trimmed.
    const Case cases[] = {{"공결", 1}, {"병결", 2},   {"사고결", 3}, {"상고", 4},  {"미인정", 5},
                          {"무단결", 5}, {"기타결", 6}, {"결시", 0},   {"병결 ", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(absenceCode(k(c.word)), c.code) << c.word;
    EXPECT_TRUE(isVocationalCourse(k("직업과정위탁교육")));
    // Only the full course name is recognised, and a prefix of it is not.
    EXPECT_FALSE(isVocationalCourse(k("직업과정")));
    EXPECT_EQ(writtenExamLoadCaption(k("지필.xls")), k("학기말성적 읽어오기 파일명 => 지필.xls"));
}

}  // namespace
