// The transfer-in score window's logic on exam score files made by the
// written-exam writer: what the grid shows, and the bytes a save writes
// (and nothing else), compared with each file's copy from before.
#include "data/manual/transfer_in.h"
#include "manual_fixture.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using namespace manual;
using namespace manualtest;

// Eight blanks empty one score field. Forty blanks empty the five consecutive score fields that
// start at GEK.
const std::string kBlanks8(8, ' ');
const std::string kBlanks40(40, ' ');

// Student 5 of class 2 has status 2 and student 6 has status 1. Each exam 1 to 3 gets a file for
// subject 5 with both students and a file for subject 12 with student 5 only. File names carry the
// exam first and the two-digit code last.
class TransferIn : public ManualFolder {
protected:
    void SetUp() override
    {
        ManualFolder::SetUp();
        students({{1, 1, 2, 5, "김전입", "2"}, {1, 1, 2, 6, "이재학", "1"}});
        subjects({{1, 1, "국어", "5", "1"}, {1, 1, "수학", "12", "2"}});
        for (int exam : {1, 2, 3}) {
            examFile(exam, 1, 1, 5, {scored(2, 5, 77), scored(2, 6, 64)});
            examFile(exam, 1, 1, 12, {scored(2, 5, 81)});
        }
    }
    const ShownStudent student = shown(1, 1, 1, 2, 5);
};

// rows follow the subjects and cells follow the exams. cells[0] is exam 1 and cells[1] is exam 3,
// as the files written in the later tests show.
TEST_F(TransferIn, ATypedScoreReplacesTheExamsOwnScoresAndAnEmptiedCellBlanksOnlyJernip)
{
    std::vector<TransferInRow> rows = LoadTransferInRows(year, student);
    const std::vector<TransferInRow> loaded = rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].subject.codeText, " 5");
    EXPECT_EQ(rows[1].subject.codeText, "12");
    for (const TransferInRow& row : rows)
        for (const TransferInCell& cell : row.cells) {
            // The cells start empty although the files hold JU 77. A cell shows only the JERNIP
            // score, never the exam's own ones.
            EXPECT_EQ(cell.text, "");
            EXPECT_TRUE(cell.editable());
        }

    rows[0].cells[0].text = " 085.50";   // as typed in the mask
    // TransferInChanged brings the cells to normal form in place while it compares them with the
    // loaded rows.
    ASSERT_TRUE(TransferInChanged(rows, loaded));
    EXPECT_EQ(rows[0].cells[0].text, "  85.50 ");

    // Only the cell typed in is written; the cells left as loaded are not.
    const auto before = snapshot();
    const data::SaveResult result = SaveTransferIn(year, student, rows, loaded);
    EXPECT_TRUE(result.saved());
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(result.notice, savedNotice());
    // The save blanks the GEK block and writes JERNIP with four decimals in eight characters.
    expectOnly(before, 1, {{"1-1-1-05.dbf", {{2, 5, ex::kGEK, kBlanks40}, {2, 5, ex::kJERNIP, " 85.5000"}}}});

    // Shown as stored, and unchanged until edited again.
    rows = LoadTransferInRows(year, student);
    EXPECT_EQ(rows[0].cells[0].text, "  85.50 ");
    // Loading twice from unchanged files gives equal rows, so nothing counts as changed.
    EXPECT_FALSE(TransferInChanged(rows, LoadTransferInRows(year, student)));

    // An import fills 국어's own scores of exam 1 again: a save made for
    // 수학 leaves them as imported, and emptying 국어's cell later blanks
    // only its JERNIP.
    examFile(1, 1, 1, 5, {scored(2, 5, 90)});
    const std::vector<TransferInRow> shown = LoadTransferInRows(year, student);
    // The import leaves JERNIP as it was, so the cell still shows 85.50.
    EXPECT_EQ(shown[0].cells[0].text, "  85.50 ");
    rows = shown;
    rows[1].cells[0].text = "100.00";
    // The cell is brought to normal form as the window does before a save, because here no
    // TransferInChanged call does it.
    NormalizeTransferInCells(rows);
    const auto beforeOther = snapshot();
    ASSERT_TRUE(SaveTransferIn(year, student, rows, shown).saved());
    expectOnly(beforeOther, 1, {{"1-1-1-12.dbf", {{2, 5, ex::kGEK, kBlanks40}, {2, 5, ex::kJERNIP, "100.0000"}}}});
    // 국어's cell equals its shown value, so its file keeps the imported JU 90.
    EXPECT_EQ(field("1-1-1-05.dbf", 1, 2, 5, ex::kJU, 8), " 90.0000");

    const std::vector<TransferInRow> saved = LoadTransferInRows(year, student);
    rows = saved;
    rows[0].cells[0].text.clear();
    const auto beforeDelete = snapshot();
    ASSERT_TRUE(SaveTransferIn(year, student, rows, saved).saved());
    // Emptying a cell writes blanks to JERNIP only. The GEK block, with JU 90, stays as it is.
    expectOnly(beforeDelete, 1, {{"1-1-1-05.dbf", {{2, 5, ex::kJERNIP, kBlanks8}}}});
    EXPECT_EQ(field("1-1-1-05.dbf", 1, 2, 5, ex::kJU, 8), " 90.0000");
}

TEST_F(TransferIn, ACellWithoutARecordToReadIsReadOnlyAndNeverWritten)
{
    // Exam 3 of subject 12 has no file; exam 3 of subject 5 was made for
    // classes 3..4 (a narrower range than today's 1..4), so it holds no
    // record for class 2 where today's range puts it.
    std::filesystem::remove(path("3-1-1-12.dbf"));
    std::filesystem::remove(path("3-1-1-05.dbf"));
    // This writes exam 3 of subject 5 for classes 3 to 4 with no scores.
    ASSERT_TRUE(scorefiles::SaveExamScores(year.dataDir(), {3, 1, 1, 5}, {3, 4}, {}).saved());

    std::vector<TransferInRow> rows = LoadTransferInRows(year, student);
    const std::vector<TransferInRow> loaded = rows;
    ASSERT_EQ(rows.size(), 2u);
    // NoRecord means the file exists but holds no record where the class range puts this student.
    // Missing means there is no file.
    EXPECT_EQ(rows[0].cells[1].state, FileState::NoRecord);
    EXPECT_EQ(rows[1].cells[1].state, FileState::Missing);
    EXPECT_FALSE(rows[0].cells[1].editable());
    EXPECT_FALSE(rows[1].cells[1].editable());
    EXPECT_TRUE(rows[0].cells[0].editable());

    // Every cell is given a score, including the read-only ones. Only the two exam-1 cells are
    // written, and no file is created for the missing exam.
    for (TransferInRow& row : rows)
        for (TransferInCell& cell : row.cells) cell.text = " 50.00 ";
    const auto before = snapshot();
    const data::SaveResult result = SaveTransferIn(year, student, rows, loaded);
    EXPECT_TRUE(result.saved());
    EXPECT_EQ(result.written, 2);
    EXPECT_FALSE(testsupport::exists(path("3-1-1-12.dbf")));
    expectOnly(before, 1, {{"1-1-1-05.dbf", {{2, 5, ex::kGEK, kBlanks40}, {2, 5, ex::kJERNIP, " 50.0000"}}},
                           {"1-1-1-12.dbf", {{2, 5, ex::kGEK, kBlanks40}, {2, 5, ex::kJERNIP, " 50.0000"}}}});
}

TEST_F(TransferIn, AFileThatRefusesTheWriteIsNamedAndTheOthersAreWritten)
{
    std::vector<TransferInRow> rows = LoadTransferInRows(year, student);
    const std::vector<TransferInRow> loaded = rows;
    rows[0].cells[0].text = " 85.50 ";
    rows[0].cells[1].text = " 70.00 ";
    rows[1].cells[0].text = " 60.00 ";
    // A read-only subject-12 file makes its write fail. The two subject-5 cells are still written.
    ASSERT_EQ(::chmod(path("1-1-1-12.dbf").c_str(), 0444), 0);

    const auto before = snapshot();
    const data::SaveResult result = SaveTransferIn(year, student, rows, loaded);
    EXPECT_FALSE(result.saved());
    EXPECT_EQ(result.written, 2);
    ASSERT_EQ(failuresOf(result).size(), 1u);
    ASSERT_FALSE(result.notice.empty());
    EXPECT_EQ(result.notice.caption, k("사용자알림"));
    EXPECT_EQ(result.notice.flags, data::MB_OK | data::MB_ICONSTOP);
    EXPECT_NE(result.notice.text.find("1-1-1-12.dbf"), std::string::npos) << txt::toUtf8(result.notice.text);
    EXPECT_NE(result.notice.text.find(k("1학기중간고사")), std::string::npos);
    // Because one file failed, the notice does not carry the saved text.
    EXPECT_EQ(result.notice.text.find(k("저장을 완료하였습니다")), std::string::npos);
    expectOnly(before, 1,
               {{"1-1-1-05.dbf", {{2, 5, ex::kGEK, kBlanks40}, {2, 5, ex::kJERNIP, " 85.5000"}}},
                {"3-1-1-05.dbf", {{2, 5, ex::kGEK, kBlanks40}, {2, 5, ex::kJERNIP, " 70.0000"}}}});
}

TEST_F(TransferIn, AValueTooWideForItsFieldRefusesTheWholeSave)
{
    std::vector<TransferInRow> rows = LoadTransferInRows(year, student);
    const std::vector<TransferInRow> loaded = rows;
    rows[0].cells[0].text = " 85.50 ";
    rows[1].cells[1].text = "123456789";
    NormalizeTransferInCells(rows);
    // The value is 123456789.0000 in four decimals, which is far wider than the eight-character
    // field.
    EXPECT_EQ(rows[1].cells[1].text, " 123456789.00 ");

    const auto before = snapshot();
    const data::SaveResult result = SaveTransferIn(year, student, rows, loaded);
    // The width check runs before any write, so even the valid 85.50 cell is not written.
    EXPECT_TRUE(result.refused());
    EXPECT_EQ(result.written, 0);
    ASSERT_FALSE(result.notice.empty());
    EXPECT_NE(result.notice.text.find("3-1-1-12.dbf"), std::string::npos);
    EXPECT_NE(result.notice.text.find("JERNIP"), std::string::npos);
    expectOnly(before, 1, {});
}

TEST_F(TransferIn, NothingIsReadOrWrittenWithoutAListedStudent)
{
    const auto before = snapshot();
    // Class 0 or number 0 means no listed student. The rows saved here are loaded for the real
    // student, so only s stops the save, and it does so without a notice.
    for (const ShownStudent& s : {shown(1, 1, 1, 2, 0), shown(1, 1, 1, 0, 5)}) {
        EXPECT_TRUE(LoadTransferInRows(year, s).empty());
        std::vector<TransferInRow> rows = LoadTransferInRows(year, student);
        const std::vector<TransferInRow> loaded = rows;
        rows[0].cells[0].text = " 50.00 ";
        const data::SaveResult result = SaveTransferIn(year, s, rows, loaded);
        EXPECT_EQ(result.written, 0);
        EXPECT_TRUE(result.notice.empty());
    }
    expectOnly(before, 1, {});
}

}  // namespace
