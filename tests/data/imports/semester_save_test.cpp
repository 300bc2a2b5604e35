// The semester-grade import's save: the values derived from the texts, and
// class reports made by the sheet generator, read through the reader chain,
// loaded and saved as a user would, then read back byte for byte with the
// tests' own reader.
#include "data/imports/semester_load.h"
#include "data/imports/semester_save.h"
#include "data/score_file_fixture.h"
#include "semester_fixture.h"

#include "base/dbf/slot_file.h"
#include "common/system/platform.h"
#include "base/text/numbers.h"
#include "data/scorefiles/score_layouts.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace imports;
using namespace semestertest;
using scoretest::prefilled;
using scoretest::put;
using scoretest::recordOf;

namespace {

namespace fs = std::filesystem;

// ---- Derived values ---------------------------------------------------------------------

TEST(SemesterValues, FromTheTextsOfOneStudentAndSubject)
{
    // One set of texts with every value derived from them. rank_ is the rank number; rankGrade is
    // the grade number.
    struct Case {
        const char *score, *grade, *rank, *average;
        double stored;
        int band, rounded, raw, standard, rankGrade, rank_, ties, takers;
        double avg, deviation;
    };
    // Worked standard score for the first case: 50 + 10 × (86 − 72.3) / 15.2 = 59.01, which rounds
    // to 59. The result is kept within 0..100 (210 becomes 100, −124 becomes 0), and a deviation
    // of 0 is taken as 1. For "51" with average "50" that gives 50 + 10 × 1 = 60. The grade words
    // seen here map to numbers: "미흡" to 9, "우수" to 1, "보통" to 5 and "A" to 0. A score text
    // starting with "-3" rounds to −2.
    const Case cases[] = {
        // The example: 85.5, grade 2, 3(2)/35, 72.3(15.2).
        {"85.5", "2", "3(2)/35", "72.3(15.2)", 85.5, 4, 86, 86, 59, 2, 3, 2, 35, 72.3, 15.2},
        // A slash: the stored score after it, everything else from before it.
        {"82/91", "2", "3(2)/35", "72.3(15.2)", 91, 4, 82, 82, 56, 2, 3, 2, 35, 72.3, 15.2},
        {"100.5/98.5", "1", "1/35", "72.3(15.2)", 98.5, 5, 101, 101, 69, 1, 1, 1, 35, 72.3, 15.2},
        {"82/ 91", "1", "1/35", "72.3(15.2)", 0, 4, 82, 82, 56, 1, 1, 1, 35, 72.3, 15.2},
        // No ties given: 1; a "(" past the first 12 bytes: 0.
        {"70", "미흡", "7/35", "70(10)", 70, 3, 70, 70, 50, 9, 7, 1, 35, 70, 10},
        {"70", "A", "7           (3)/35", "70(10)", 70, 3, 70, 70, 50, 0, 7, 0, 0, 70, 10},
        {"70", "우수", "7(3)", "70", 70, 3, 70, 70, 50, 1, 7, 3, 0, 70, 0},
        {"70", "보통", "", "", 70, 3, 70, 70, 100, 5, 0, 1, 0, 0, 0},
        // Bands at their edges; the rounded score of 89.5 is 90, its band 4.
        {"59.99", "", "", "60(10)", 59.99, 1, 60, 60, 50, 0, 0, 1, 0, 60, 10},
        {"60", "", "", "60(10)", 60, 2, 60, 60, 50, 0, 0, 1, 0, 60, 10},
        {"89.5", "", "", "90(10)", 89.5, 4, 90, 90, 50, 0, 0, 1, 0, 90, 10},
        {"-3", "", "", "0(10)", -3, 0, -2, -2, 48, 0, 0, 1, 0, 0, 10},
        // A raw score in brackets; a standard score kept to 0..100; a deviation of 0 divides by 1.
        {"85.5(100)", "", "", "20(5)", 85.5, 4, 86, 100, 100, 0, 0, 1, 0, 20, 5},
        {"10(3)", "", "", "90(5)", 10, 1, 10, 3, 0, 0, 0, 1, 0, 90, 5},
        {"55", "", "", "50(0)", 55, 1, 55, 55, 100, 0, 0, 1, 0, 50, 0},
        {"51", "", "", "50", 51, 1, 51, 51, 60, 0, 0, 1, 0, 50, 0},
        // Blanks around every text are ignored.
        {"  85.5 ", " 2 ", " 3(2)/35 ", " 72.3(15.2) ", 85.5, 4, 86, 86, 59, 2, 3, 2, 35, 72.3, 15.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.score) + " | " + c.grade + " | " + c.rank + " | " + c.average);
        // Each text passes through k before the call, as the load hands it over.
        const scorefiles::SemesterStudent v = semesterValues(k(c.score), k(c.grade), k(c.rank), k(c.average));
        EXPECT_DOUBLE_EQ(v.score, c.stored);
        EXPECT_EQ(v.band, c.band);
        EXPECT_EQ(v.roundedScore, c.rounded);
        EXPECT_EQ(v.rawScore, c.raw);
        EXPECT_EQ(v.standardScore, c.standard);
        EXPECT_EQ(v.rankGrade, c.rankGrade);
        EXPECT_EQ(v.rank, c.rank_);
        EXPECT_EQ(v.ties, c.ties);
        EXPECT_EQ(v.takers, c.takers);
        EXPECT_DOUBLE_EQ(v.average, c.avg);
        EXPECT_DOUBLE_EQ(v.deviation, c.deviation);
    }
}

// ---- Whole reports --------------------------------------------------------------------------

class SemesterSave : public SemesterYear {
protected:
    // Load as the window does after the reader chain, then save with the
    // selections the title line made.
    data::SaveResult loadAndSave(const sheet::Sheet& sheet, SemesterLoad* loaded = nullptr)
    {
        // Starts from a default selection, so part, grade, class and semester come only from the
        // report's title line.
        const SemesterLoad l = LoadSemesterSheet(year, sheet, SemesterSelection{}, "report.xls");
        // The load is copied out for tests that also check the selection.
        if (loaded) *loaded = l;
        return SaveSemesterSheet(year, l.selection, l.grids, hooks);
    }

    // A g-, q- or h-file as created for classes 1..8, with the records of
    // class 3, numbers 1..students, as `record` makes them.
    std::string expectedFile(const std::string& name, const dbf::FieldList& fields, int recordLength, int students,
                             const std::function<std::string(int number)>& record)
    {
        // A fresh file in a separate directory gives the bytes the save started from.
        testsupport::TempDir fresh;
        // Created for classes 1 to 8: 8 classes of 80 slots each, so 640 records follow the
        // header.
        dbf::CreateSlotFile(fresh.file(name), 1, 8, fields, '\0');
        std::string bytes = testsupport::readBytes(fresh.file(name));
        // The header length is whatever comes before the 640 records.
        const std::size_t header = bytes.size() - 640u * static_cast<std::size_t>(recordLength);
        for (int n = 1; n <= students; ++n)
            bytes.replace(header + static_cast<std::size_t>((2 * 80 + n - 1) * recordLength),
                          static_cast<std::size_t>(recordLength), record(n));
        return bytes;
    }

    // The 3.123 example in every record of class 3, numbers 1..students, of
    // the subject's three files; every other byte as created.
    void expectExampleFiles(int subject, int students)
    {
        SCOPED_TRACE("subject " + std::to_string(subject));
        const std::string g = scorefiles::gFileName(1, 2, subject), q = scorefiles::qFileName(1, 2, subject),
                          h = scorefiles::hFileName(1, 2, subject);
        EXPECT_EQ(testsupport::readBytes(year.dataDir() + g),
                  expectedFile(g, scorefiles::gFileFields(), 128, students, [](int n) {
                      // The record as made for class 3, number n, with the saved fields put over
                      // it at their byte offsets.
                      std::string r = prefilled(3, n, 128, '\0');
                      put(r, 5, " 85.5000 85.5000");   // ONEHAB ONEJIB
                      put(r, 53, "     4");             // ONEPY
                      put(r, 83, "  3  2 35");          // GRD13 DONG13 MEM13
                      return r;
                  }));
        EXPECT_EQ(testsupport::readBytes(year.dataDir() + q),
                  expectedFile(q, scorefiles::qFileFields(), 233, students, [](int n) {
                      std::string r = prefilled(3, n, 233, '\0');
                      // The q-file holds the rounded score 86, the standard score 59, the average
                      // and the deviation, then the rank grade 2 and the 35 takers.
                      put(r, 81, "      86      59    72.3    15.2 2  35");   // JUM13 TJUM13 AVE13 STD13 GRD13 MEM13
                      return r;
                  }));
        EXPECT_EQ(testsupport::readBytes(year.dataDir() + h),
                  expectedFile(h, scorefiles::hFileFields(), 57, students, [](int n) {
                      std::string r = prefilled(3, n, 57, '\0');
                      put(r, 5, " 86.0000   3   22   3   22");   // WHAN1 OGRD1 ODONG1 OGIJUN1 EGRD1 EDONG1 EGIJUN1
                      return r;
                  }));
    }

    // A file whose name starts with g, q or h counts as a result file. subname.dbf does not.
    bool anyResultFile() const
    {
        for (const auto& e : fs::directory_iterator(year.dataDir())) {
            const std::string name = e.path().filename().string();
            if (name[0] == 'g' || name[0] == 'q' || name[0] == 'h') return true;
        }
        return false;
    }

    std::vector<data::Notice> notices;
    std::vector<std::pair<int, int>> progress;
    // The hooks record every notice and every progress step the save reports, for the tests to
    // compare.
    SemesterSaveHooks hooks {[this](const data::Notice& m) { notices.push_back(m); },
                             [this](int done, int total) { progress.emplace_back(done, total); }};
};

TEST_F(SemesterSave, ReportShapesFromBothGeneratorsHoldTheExampleValues)
{
    struct Shape {
        const char* what;
        std::vector<std::vector<std::string>> blocks;
        int pages = 1;
        const char* title = nullptr;
    };
    const Shape shapes[] = {
        {"one block", {{"국어(공통)", "수학", "영어"}}},
        {"two blocks", {{"국어", "수학"}, {"영어", "한국사"}}},
        {"a first block over two pages, then a second block", {{"국어", "수학"}, {"영어"}}, 2},
        {"four repeated headers", {{"국어", "수학", "영어"}}, 4},
        {"a title ending in 3반", {{"국어", "영어"}}, 1, "2024학년도 1학기 인문계열 2학년 3반"},
    };
    // Every shape is read from both formats through the reader chain.
    for (const char* format : {"xls", "xlsx"}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(format) + ": " + shape.what);
            // Empties the data directory except the subject table, so files saved from an earlier
            // shape cannot pass a later check.
            for (const auto& e : fs::directory_iterator(year.dataDir()))
                if (e.path().filename() != "subname.dbf") fs::remove(e.path());
            Report r = exampleReport(shape.blocks);
            r.pages = shape.pages;
            if (shape.title) r.title = shape.title;
            SemesterLoad loaded;
            const data::SaveResult result = loadAndSave(readReport(dir, format, r), &loaded);
            // Every title used here names part 1, grade 2, class 3 and the first semester. That
            // includes the one ending in the class.
            EXPECT_EQ(loaded.selection, (SemesterSelection{1, 2, 3, 0}));
            ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved) << u(result.notice.text);

            std::vector<int> codes;
            for (const auto& block : shape.blocks)
                for (const std::string& name : block) codes.push_back(name == "수학" ? 2 : name == "영어" ? 3 : name == "한국사" ? 4 : 1);
            for (int code : codes) expectExampleFiles(code, 35);
            // Each student is written to three files per subject.
            EXPECT_EQ(result.written, 35 * 3 * static_cast<int>(codes.size()));
            EXPECT_EQ(result.figures.subjects, static_cast<int>(codes.size()));
            EXPECT_EQ(result.figures.students, 35);
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(u(result.notice.text),
                      "저장이 모두 끝났습니다. 모든 학급을 불러온뒤 \r\n고사별종합처리에서 3번,4번만 체크하고 처리하세요"
                      "\r\n\r\n저장한 과목 " + std::to_string(codes.size()) + "개, 학생 35명");
            EXPECT_EQ(u(result.notice.caption), "사용자 확인");
            EXPECT_EQ(result.notice.flags, os::MB_OK);
        }
    }
}

// The two blocks run over two pages each, and the later blocks are reversed. Each value names its
// own student and subject, so a value saved to the wrong slot or file fails.
TEST_F(SemesterSave, EveryStudentUnderTheRightSubject)
{
    // Two blocks over two pages each, the second listing the students the
    // other way round: each value tells its student and subject apart.
    Report r = exampleReport({{"국어", "수학"}, {"영어", "한국사", "체육"}}, 35);
    r.texts = placedTexts;
    r.pages = r.laterPages = 2;
    r.laterBlocksReversed = true;
    const data::SaveResult result = loadAndSave(readReport(dir, "xls", r));
    ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved) << u(result.notice.text);
    // The codes of 국어, 수학, 영어, 한국사 and 체육 in the subject table.
    const int codes[] = {1, 2, 3, 4, 8};
    for (int s = 0; s < 5; ++s) {
        dbfcheck::File g(year.dataDir() + scorefiles::gFileName(1, 2, codes[s]));
        dbfcheck::File h(year.dataDir() + scorefiles::hFileName(1, 2, codes[s]));
        for (int n = 1; n <= 35; ++n) {
            SCOPED_TRACE("subject " + std::to_string(s) + ", number " + std::to_string(n));
            // Class 3, number n.
            const unsigned long slot = 2 * 80 + static_cast<unsigned long>(n) - 1;
            const Texts t = placedTexts(n, s);
            // The saved score has four decimals, so a one-decimal text gains "000".
            EXPECT_EQ(txt::trim(g.field(slot, "ONEHAB")), t.score + "000");
            // The rank is the student's number and the ties are 1 + the subject index, which
            // checks the pairing inside the rank text.
            EXPECT_EQ(txt::trim(g.field(slot, "GRD13")), std::to_string(n));
            EXPECT_EQ(txt::trim(g.field(slot, "DONG13")), std::to_string(1 + s));
            // The grade text is stored as it stands in OGIJUN1.
            EXPECT_EQ(h.field(slot, "OGIJUN1"), t.grade);
        }
    }
}

TEST_F(SemesterSave, SecondSemesterKeepsTheFirst)
{
    Report first = exampleReport({{"국어", "수학"}}, 30);
    // The first-semester save comes first. The second one must add its fields without touching
    // these.
    ASSERT_EQ(loadAndSave(readReport(dir, "xls", first)).outcome, data::SaveResult::Outcome::Saved);
    Report second = exampleReport({{"국어", "수학"}}, 30);
    second.title = "2024학년도 2학기 인문계열 2학년 3반";
    // Every student in the second semester has 91, rank grade 1, rank 1 with 1 tie out of 30.
    second.texts = [](int, int) { return Texts{"91", "1", "1(1)/30"}; };
    second.average = [](int) { return std::string("80.5(9.5)"); };
    SemesterLoad loaded;
    ASSERT_EQ(loadAndSave(readReport(dir, "xlsx", second), &loaded).outcome, data::SaveResult::Outcome::Saved);
    // "2학기" in the title gives semester index 1.
    EXPECT_EQ(loaded.selection.semesterIndex, 1);
    for (int code : {1, 2}) {
        dbfcheck::File g(year.dataDir() + scorefiles::gFileName(1, 2, code));
        dbfcheck::File q(year.dataDir() + scorefiles::qFileName(1, 2, code));
        dbfcheck::File h(year.dataDir() + scorefiles::hFileName(1, 2, code));
        // Slots 160 and 189 are numbers 1 and 30 of class 3.
        for (unsigned long slot : {160ul, 189ul}) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            EXPECT_EQ(g.field(slot, "ONEHAB"), " 85.5000");
            EXPECT_EQ(g.field(slot, "GRD13") + g.field(slot, "DONG13") + g.field(slot, "MEM13"), "  3  2 35");
            EXPECT_EQ(g.field(slot, "TWOHAB") + g.field(slot, "TWOJIB"), " 91.0000 91.0000");
            // 91 falls in band 5.
            EXPECT_EQ(g.field(slot, "TWOPY"), "     5");
            EXPECT_EQ(g.field(slot, "GRD23") + g.field(slot, "DONG23") + g.field(slot, "MEM23"), "  1  1 30");
            EXPECT_EQ(q.field(slot, "JUM13") + q.field(slot, "TJUM13"), "      86      59");
            EXPECT_EQ(q.field(slot, "JUM23") + q.field(slot, "TJUM23") + q.field(slot, "AVE23") + q.field(slot, "STD23"),
                      "      91      61    80.5     9.5");
            EXPECT_EQ(q.field(slot, "GRD23") + q.field(slot, "MEM23"), " 1  30");
            EXPECT_EQ(h.field(slot, "WHAN1"), " 86.0000");
            EXPECT_EQ(h.field(slot, "WHAN2") + h.field(slot, "OGRD2") + h.field(slot, "OGIJUN2"), " 91.0000   11");
            // A field that neither semester writes stays as made, filled with NULs.
            EXPECT_EQ(g.field(slot, "MALHAB"), std::string(8, '\0'));
        }
    }
}

// ---- Refusals, notices and the end message --------------------------------------------------

class SemesterSaveChecks : public SemesterSave {
protected:
    // Students 1..3 in 국어 and 수학, loaded from a sheet in memory.
    SemesterLoad loaded()
    {
        Report r = exampleReport({{"국어", "수학"}}, 3);
        return LoadSemesterSheet(year, reportSheet(reportRows(r)), SemesterSelection{}, "r.xls");
    }
};

TEST_F(SemesterSaveChecks, RefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(SemesterLoad&)> change;
        std::vector<const char*> told;
    };
    // Row 2 is student 1 and columns 2 and 3 are 국어 and 수학, so each changed cell names its student
    // and subject in the notice. The last three checks are about field width: 1000 takers do not
    // fit three places, rank grade 12 does not fit one, and 1000.0000 does not fit the eight-place
    // ONEHAB.
    const Case cases[] = {
        {"codes of another grade",
         [](SemesterLoad& l) { l.selection.grade = 1; },
         {"저장과목 코드는 인문계열 2학년의 과목입니다", "인문계열 1학년"}},
        {"codes of another part",
         [](SemesterLoad& l) { l.selection.part = 2; },
         {"인문계열 2학년의 과목입니다", "자연계열 2학년의 과목 코드를 다시 찾은 뒤"}},
        {"takers above 999",
         [](SemesterLoad& l) { l.grids.ranks.setCell(3, 3, "3(2)/1000"); },
         {"3반 2번 박지호2 학생의 수학 과목 수강자 수 (MEM13) 값 1000이(가) 3자리 칸에 들어가지 않습니다",
          "아무것도 저장하지 않았습니다."}},
        {"a rank grade above 9",
         [](SemesterLoad& l) { l.grids.grades.setCell(4, 2, "12"); },
         {"3반 3번 최수아3 학생의 국어 과목 석차등급 (OGIJUN1) 값 12이(가) 1자리"}},
        {"a score of 1000",
         [](SemesterLoad& l) { l.grids.scores.setCell(2, 2, "1000"); },
         {"1번 이서연1 학생의 국어 과목 점수 (ONEHAB) 값 1000이(가) 8자리"}},
        {"no class (a title naming a class the grade does not have)",
         [](SemesterLoad& l) { l.selection.cls = 0; },
         {"저장할 학급을 고르세요."}},
        {"a grade without classes",
         [this](SemesterLoad& l) {
             // Grade 2 of part 1 gets the class range {0, 0}, that is, no classes.
             year.setPart({1, k("인문계열"), "", {{{1, 8}, {0, 0}, {1, 8}}}});
             (void)l;
         },
         {"반이 없어"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SemesterLoad l = loaded();
        c.change(l);
        const data::SaveResult result = SaveSemesterSheet(year, l.selection, l.grids, hooks);
        EXPECT_EQ(result.outcome, data::SaveResult::Outcome::Refused);
        for (const char* words : c.told) EXPECT_NE(u(result.notice.text).find(words), std::string::npos) << u(result.notice.text);
        EXPECT_EQ(u(result.notice.caption), "사용자 확인");
        EXPECT_EQ(result.notice.flags, os::MB_OK | os::MB_ICONSTOP);
        // A refusal writes no g-, q- or h-file and gives no notice along the way.
        EXPECT_FALSE(anyResultFile());
        EXPECT_TRUE(notices.empty());
        // Restores part 1 with classes 1 to 8 in every grade, since the last case changes it.
        year.setPart({1, k("인문계열"), "", {{{1, 8}, {1, 8}, {1, 8}}}});
    }
}

TEST_F(SemesterSaveChecks, CodesLookedUpAgainForANewGradeAreSaved)
{
    SemesterLoad l = loaded();
    // Once the codes are looked up again for grade 1, they match the selection and the save goes
    // ahead.
    l.selection.grade = 1;
    LookUpSubjectCodes(year, 1, 1, l.grids);   // grade 1 has 국어 as code 21, no 수학
    const data::SaveResult result = SaveSemesterSheet(year, l.selection, l.grids, hooks);
    ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved) << u(result.notice.text);
    EXPECT_TRUE(fs::exists(year.dataDir() + "g-1-1-21.dbf"));
    // 수학 has no code in grade 1, so it is skipped and listed under the NoCode reason.
    EXPECT_EQ(result.skippedNames(SemesterSkipReason(SemesterSkip::NoCode)), std::vector<std::string>{k("수학")});
}

// 물리학 and 화학 are not in the subject table. Their columns are told one by one while saving and
// listed again in the end message.
TEST_F(SemesterSaveChecks, ColumnsWithoutCodeAndStudentsWithoutRecordAreTold)
{
    Report r = exampleReport({{"국어", "물리학", "수학", "화학"}}, 4);
    SemesterLoad l = LoadSemesterSheet(year, reportSheet(reportRows(r)), SemesterSelection{}, "r.xls");
    l.grids.scores.setCell(3, 0, "81");   // number 2 becomes 81: no file has a record for it
    l.grids.scores.setCell(4, 0, "");     // number 3 loses its number
    l.grids.scores.setCell(5, 2, "");     // number 4 has no 국어 score: skipped, not told
    const data::SaveResult result = SaveSemesterSheet(year, l.selection, l.grids, hooks);
    ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved);

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], data::plainNotice(k("물리학는 과목이 설정되지 않아 저장되지 않습니다.")));
    EXPECT_EQ(u(notices[1].text), "화학는 과목이 설정되지 않아 저장되지 않습니다.");
    // One progress step per column, including the two without a code.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(result.written, 3 * 3);   // 국어: number 1; 수학: numbers 1 and 4
    EXPECT_EQ(result.figures.subjects, 2);
    // Only numbers 1 and 4 were saved. Number 1 has both subjects and number 4 has only 수학.
    EXPECT_EQ(result.figures.students, 2);
    EXPECT_EQ(u(result.notice.text),
              "저장이 모두 끝났습니다. 모든 학급을 불러온뒤 \r\n고사별종합처리에서 3번,4번만 체크하고 처리하세요\r\n"
              "\r\n저장한 과목 2개, 학생 2명"
              "\r\n저장과목이 설정되지 않아 저장하지 않은 과목: 물리학, 화학"
              "\r\n성적 파일에 그 반과 번호의 자리가 없어 저장하지 않은 학생: 81번 박지호2, (번호 없음) 최수아3");
    dbfcheck::File g(year.dataDir() + "g-1-2-01.dbf");
    // Slot 163 is class 3, number 4. Its 국어 record is not written.
    EXPECT_EQ(g.field(163, "ONEHAB"), std::string(8, '\0'));   // number 4 without a 국어 score
}

TEST_F(SemesterSaveChecks, NothingSavedWhenNoStudentHasARecord)
{
    // Class 9 lies outside the files' classes 1..8; the files are still made,
    // and a code column without any score makes its files too.
    SemesterLoad l = loaded();
    l.selection.cls = 9;
    // Empties the 수학 scores of all three students.
    for (int row = 2; row < 5; ++row) l.grids.scores.setCell(row, 3, "");
    const data::SaveResult result = SaveSemesterSheet(year, l.selection, l.grids, hooks);
    ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved);
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(u(result.notice.text),
              "저장된 내용이 없습니다.\r\n\r\n성적 파일에 그 반과 번호의 자리가 없어 저장하지 않은 학생: "
              "1번 이서연1, 2번 박지호2, 3번 최수아3");
    // Both subjects' files are created anyway, and each keeps its created size since nothing was
    // written to it.
    for (const char* name : {"g-1-2-01.dbf", "q-1-2-01.dbf", "h-1-2-01.dbf", "g-1-2-02.dbf", "h-1-2-02.dbf"})
        EXPECT_EQ(fs::file_size(year.dataDir() + name), std::string(name)[0] == 'g' ? 82945u
                                                        : std::string(name)[0] == 'q' ? 150369u : 37025u) << name;
}

TEST_F(SemesterSaveChecks, AFileThatCannotBeWrittenStopsTheSaveAndKeepsWhatWasWritten)
{
    // A directory with the q-file's name makes writing 수학 fail after 국어 has been saved.
    fs::create_directory(year.dataDir() + "q-1-2-02.dbf");
    const SemesterLoad l = loaded();
    const data::SaveResult result = SaveSemesterSheet(year, l.selection, l.grids, hooks);
    EXPECT_EQ(result.outcome, data::SaveResult::Outcome::Failed);
    EXPECT_NE(u(result.notice.text).find("수학 과목을 저장하지 못했습니다."), std::string::npos) << u(result.notice.text);
    EXPECT_NE(u(result.notice.text).find("이 과목 앞의 1과목은 저장되었습니다."), std::string::npos);
    EXPECT_EQ(result.notice.flags, os::MB_OK | os::MB_ICONSTOP);
    // 국어, saved before the failure, stays in its files.
    EXPECT_EQ(dbfcheck::File(year.dataDir() + "h-1-2-01.dbf").field(160, "WHAN1"), " 86.0000");
    // Only the 국어 column reported progress before the save stopped.
    EXPECT_EQ(progress.size(), 1u);
}

TEST_F(SemesterSave, EveryLineBelongsToTheStudentOfTheScoreLineAboveIt)
{
    // Student 3's rank line is missing from the first block: the ranks of
    // students 4 to 6 stay theirs, and student 3 gets no one else's.
    Report r = exampleReport({{"국어", "수학"}}, 6);
    r.texts = placedTexts;
    std::vector<std::vector<std::string>> rows = reportRows(r);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].size() > 2 && rows[i][0] == "3" && rows[i][2] == "점수") {
            // The line two below student 3's score line is the rank line. Its grade line stays.
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    const data::SaveResult result = loadAndSave(readRows(dir, "xls", rows));
    ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved) << u(result.notice.text);
    for (int code : {1, 2}) {
        const int subject = code - 1;
        dbfcheck::File g(year.dataDir() + scorefiles::gFileName(1, 2, code));
        dbfcheck::File h(year.dataDir() + scorefiles::hFileName(1, 2, code));
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE("subject " + std::to_string(code) + ", number " + std::to_string(n));
            const unsigned long slot = 2 * 80 + static_cast<unsigned long>(n) - 1;
            const std::string rankFields = g.field(slot, "GRD13") + g.field(slot, "DONG13") + g.field(slot, "MEM13");
            // The own ranks are the number as rank, 1 + the subject index as ties, and 35 takers.
            // Student 3 gets rank 0, the default tie count 1, and 0 takers.
            const std::string own = txt::formatInt(n, 3) + txt::formatInt(1 + subject, 3) + " 35";
            EXPECT_EQ(rankFields, n == 3 ? "  0  1  0" : own);
            EXPECT_EQ(txt::trim(h.field(slot, "OGRD1")), n == 3 ? "0" : std::to_string(n));
            EXPECT_EQ(txt::trim(g.field(slot, "ONEHAB")), placedTexts(n, subject).score + "000");
        }
    }
}

TEST_F(SemesterSaveChecks, TwoColumnsOfOneSubjectAreRefusedNamingBoth)
{
    std::vector<subjecttest::Row> rows = subjects();
    // Adds 수학Ⅰ with code 20 to part 1, grade 2.
    rows.push_back({"1", "2", "수학Ⅰ", "20", "", "4", "0", "1", "20", "1", "1"});
    subjecttest::writeSubjects(year.dataDir(), rows);
    // 수학Ⅰ(심화) is no subject of the school: it is proposed as 수학Ⅰ too.
    Report r = exampleReport({{"국어", "수학Ⅰ", "수학Ⅰ(심화)"}}, 3);
    SemesterLoad l = LoadSemesterSheet(year, readReport(dir, "xls", r), SemesterSelection{}, "r.xls");
    EXPECT_EQ(u(l.grids.scores.cell(1, 3)), "20-수학Ⅰ");
    EXPECT_EQ(u(l.grids.scores.cell(1, 4)), "20-수학Ⅰ");
    const data::SaveResult result = SaveSemesterSheet(year, l.selection, l.grids, hooks);
    EXPECT_EQ(result.outcome, data::SaveResult::Outcome::Refused);
    // The notice names both columns with their places (second and third subject) and the shared
    // code.
    EXPECT_EQ(result.notice,
              data::boxNotice(k("수학Ⅰ(2번째 과목)과 수학Ⅰ(심화)(3번째 과목)의 저장과목이 모두 20-수학Ⅰ입니다. "
                                "한 저장과목에 두 과목을 저장할 수 없어 아무것도 저장하지 않았습니다. "
                                "저장과목을 고친 뒤 다시 저장하세요."),
                              k("사용자 확인"), data::MB_OK | data::MB_ICONSTOP));
    EXPECT_FALSE(anyResultFile());
    EXPECT_TRUE(notices.empty());
    // A column set to no subject is no second column of it.
    l.grids.scores.setCell(1, 4, k("0-설정안됨"));
    EXPECT_EQ(SaveSemesterSheet(year, l.selection, l.grids, hooks).outcome, data::SaveResult::Outcome::Saved);
}

TEST_F(SemesterSaveChecks, AWordInAScoreCellIsNoScoreAndIsTold)
{
    Report r = exampleReport({{"국어", "체육"}}, 6);
    // Students 1 to 4 have a word instead of a score in 체육. Everyone else has the example texts.
    r.texts = [](int number, int subject) {
        // Index 0 is never used, since number runs from 1.
        const char* words[] = {"", "P", "결시", "-", "F"};   // students 1..4 in 체육
        if (subject == 1 && number >= 1 && number <= 4) return Texts{words[number], "", ""};
        return Texts{"85.5", "2", "3(2)/35"};
    };
    const data::SaveResult result = loadAndSave(readReport(dir, "xls", r));
    ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved) << u(result.notice.text);
    EXPECT_EQ(u(result.notice.text),
              "저장이 모두 끝났습니다. 모든 학급을 불러온뒤 \r\n고사별종합처리에서 3번,4번만 체크하고 처리하세요\r\n"
              "\r\n저장한 과목 2개, 학생 6명"
              "\r\n점수가 아니어서 저장하지 않은 칸: 1번 이서연1 체육(P), 2번 박지호2 체육(결시), 3번 최수아3 체육(-), "
              "4번 정예준4 체육(F)");
    EXPECT_EQ(result.notice.caption, k("사용자 확인"));
    // 국어 for all six students, and 체육 only for students 5 and 6.
    EXPECT_EQ(result.written, 6 * 3 + 2 * 3);
    // Their records are left as made; 국어 and students 5 and 6 are written.
    for (const char* name : {"g-1-2-08.dbf", "q-1-2-08.dbf", "h-1-2-08.dbf"}) {
        const int recordLength = dbfcheck::File(year.dataDir() + name).recordLength();
        for (int n = 1; n <= 6; ++n) {
            const std::string record = recordOf(year.dataDir() + name, 1, 3, n);
            const std::string made = prefilled(3, n, recordLength, '\0');
            // A cell that is not a score leaves that student's 체육 records exactly as made in all
            // three files.
            if (n <= 4) EXPECT_EQ(record, made) << name << " " << n;
            else EXPECT_NE(record, made) << name << " " << n;
        }
    }
    // 85.5 falls in band 4.
    EXPECT_EQ(dbfcheck::File(year.dataDir() + "g-1-2-01.dbf").field(160, "ONEPY"), "     4");
}

TEST_F(SemesterSaveChecks, AStudentAResultFileHasNoRecordForIsTold)
{
    // The q-file of 수학 was made when the grade had classes 1 and 2: class
    // 3 has no record in it, while its g- and h-file have.
    dbf::CreateSlotFile(year.dataDir() + scorefiles::qFileName(1, 2, 2), 1, 2, scorefiles::qFileFields(), '\0');
    const std::string qBefore = testsupport::readBytes(year.dataDir() + scorefiles::qFileName(1, 2, 2));
    const SemesterLoad l = loaded();
    const data::SaveResult result = SaveSemesterSheet(year, l.selection, l.grids, hooks);
    ASSERT_EQ(result.outcome, data::SaveResult::Outcome::Saved) << u(result.notice.text);
    EXPECT_EQ(u(result.notice.text),
              "저장이 모두 끝났습니다. 모든 학급을 불러온뒤 \r\n고사별종합처리에서 3번,4번만 체크하고 처리하세요\r\n"
              "\r\n저장한 과목 2개, 학생 3명"
              "\r\nq-1-2-02.dbf 파일에 그 반과 번호의 자리가 없어 그 파일에 저장하지 않은 학생: 1번 이서연1, 2번 박지호2, "
              "3번 최수아3");
    // 국어 in three files, and 수학 only in its g- and h-file.
    EXPECT_EQ(result.written, 3 * 3 + 3 * 2);
    // The q-file is left byte for byte as it was.
    EXPECT_EQ(testsupport::readBytes(year.dataDir() + scorefiles::qFileName(1, 2, 2)), qBefore);
    EXPECT_EQ(dbfcheck::File(year.dataDir() + "g-1-2-02.dbf").field(160, "ONEHAB"), " 85.5000");
    EXPECT_EQ(dbfcheck::File(year.dataDir() + "h-1-2-02.dbf").field(160, "WHAN1"), " 86.0000");
}

TEST_F(SemesterSaveChecks, Question)
{
    // Selection {1, 2, 3, 1}: part 1, grade 2, class 3, second semester, which the question spells
    // out.
    const data::Notice q = semesterSaveQuestion(year, {1, 2, 3, 1});
    EXPECT_EQ(u(q.text), "자료변환이 이상이 없고 저장할 대상이 2학기고사 인문계열 2학년 3반이 맞습니까?");
    EXPECT_EQ(u(q.caption), "사용자 확인");
    // A yes/no question, unlike the OK-only notices.
    EXPECT_EQ(q.flags, os::MB_YESNO);
}

}  // namespace
