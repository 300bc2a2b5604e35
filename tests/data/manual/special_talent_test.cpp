// The special-talent window's logic: the target written score on Enter and
// at save, on exam score files made by the written-exam writer, each file
// compared byte by byte with its copy from before.
#include "data/manual/special_talent.h"
#include "manual_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace manual;
using namespace manualtest;

class SpecialTalent : public ManualFolder {
protected:
    void SetUp() override
    {
        ManualFolder::SetUp();
        students({{1, 1, 2, 5, "정특기", "1", "3"}});
        subjects({{1, 1, "국어", "5", "1"}, {1, 1, "수학", "7", "2"}, {1, 1, "영어", "8", "3"}, {1, 1, "과학", "9", "4"}});
        // 국어: GEK 30, JU 45, SPC empty, SIL 12.5 and card data. 과학: GEK 0,
        // JU 60, SIL empty. 수학: a file without this student's score. 영어: no file.
        examFile(1, 1, 1, 5, {scored(2, 5, 45)});
        poke(fileName(1, 1, 1, 5), 1, 2, 5, ex::kGEK, " 30.0000");
        poke(fileName(1, 1, 1, 5), 1, 2, 5, ex::kSIL, " 12.5000");
        examFile(1, 1, 1, 7, {scored(2, 6, 50)});
        examFile(1, 1, 1, 9, {scored(2, 5, 60)});
    }
    TalentRow stored(int row) { return ReadTalentRow(year, student, LoadTalentRows(year, student)[row].subject); }
    TargetOutcome enter(std::vector<TalentRow>& rows, int row, const std::string& target)
    {
        rows[row].target = target;
        return ApplyTalentTarget(rows[row], stored(row));
    }
    const ShownStudent student = shown(1, 1, 1, 2, 5);
};

TEST_F(SpecialTalent, TheGridShowsTheStoredBytesAndWhetherCardDataWereRead)
{
    const std::vector<TalentRow> rows = LoadTalentRows(year, student);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].gek, " 30.0000");
    EXPECT_EQ(rows[0].ju, " 45.0000");
    EXPECT_EQ(rows[0].sil, " 12.5000");
    EXPECT_EQ(rows[0].spc, std::string(8, ' '));
    EXPECT_EQ(rows[0].tsum, " 45.0000");
    EXPECT_EQ(rows[0].reading, k("읽음"));
    EXPECT_TRUE(rows[0].editable());
    EXPECT_EQ(rows[1].reading, k("읽지않음"));
    EXPECT_EQ(rows[1].state, FileState::Read);
    EXPECT_FALSE(rows[1].editable());
    EXPECT_EQ(rows[2].reading, k("읽지않음"));
    EXPECT_EQ(rows[2].state, FileState::Missing);
    EXPECT_EQ(rows[2].gek, "");
    EXPECT_FALSE(rows[2].editable());
}

TEST_F(SpecialTalent, ATargetSetsTheAdditionAndTheSaveWritesTheFiveScores)
{
    std::vector<TalentRow> rows = LoadTalentRows(year, student);
    ASSERT_EQ(enter(rows, 0, " 080.00"), TargetOutcome::Applied);
    EXPECT_EQ(rows[0].gek, " 30.0000");
    EXPECT_EQ(rows[0].ju, " 50.0000");
    EXPECT_EQ(rows[0].spc, "  5.0000");
    EXPECT_EQ(rows[0].tsum, " 80.0000");
    EXPECT_EQ(rows[0].sil, " 12.5000");
    const TalentRow once = rows[0];
    ASSERT_EQ(enter(rows, 0, " 080.00"), TargetOutcome::Applied);
    EXPECT_EQ(rows[0], once);

    const auto before = snapshot();
    const data::SaveResult result = SaveTalentRows(year, student, rows, true);
    EXPECT_TRUE(result.saved());
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(result.notice, savedNotice());
    expectOnly(before, 1, {{"1-1-1-05.dbf", {{2, 5, ex::kGEK, " 30.0000 50.0000 12.5000  5.0000 80.0000"}}}});

    // Later, with JU 50 and SPC 5 stored, target 85: the raw score stays 75.
    rows = LoadTalentRows(year, student);
    ASSERT_EQ(enter(rows, 0, "085.00"), TargetOutcome::Applied);
    EXPECT_EQ(rows[0].spc, " 10.0000");
    EXPECT_EQ(rows[0].ju, " 55.0000");
    EXPECT_EQ(rows[0].tsum, " 85.0000");

    // A target equal to the raw score: no addition.
    ASSERT_EQ(enter(rows, 0, "075.00"), TargetOutcome::Applied);
    EXPECT_EQ(rows[0].spc, "  0.0000");
    EXPECT_EQ(rows[0].ju, " 45.0000");
    EXPECT_EQ(rows[0].tsum, " 75.0000");

    // The target is read as a score cell: blanks between its digits dropped.
    ASSERT_EQ(enter(rows, 0, " 99 .5 "), TargetOutcome::Applied);
    EXPECT_EQ(rows[0].tsum, " 99.5000");
    EXPECT_EQ(rows[0].spc, " 24.5000");
}

TEST_F(SpecialTalent, ATargetBelowTheOwnScoreIsRefusedOnEnterAndAtSave)
{
    std::vector<TalentRow> rows = LoadTalentRows(year, student);
    rows[0].ju = " 99.0000";   // shown values do not survive a refusal
    ASSERT_EQ(enter(rows, 0, "070.00"), TargetOutcome::Refused);
    EXPECT_EQ(rows[0], stored(0));
    EXPECT_EQ(rows[0].target, "");
    EXPECT_EQ(targetTooLowNotice(),
              (data::Notice {k("기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다."), "",
                             data::MB_OK, true, true}));

    // Typed without Enter: refused at save as well, named, nothing written.
    rows[0].target = "070.00";
    rows[3].target = "065.00";   // 과학: raw 60, a valid target
    const auto before = snapshot();
    const data::SaveResult result = SaveTalentRows(year, student, rows, false);
    EXPECT_FALSE(result.saved());
    ASSERT_FALSE(result.notice.empty());
    EXPECT_EQ(result.notice.flags, data::MB_OK | data::MB_ICONSTOP);
    EXPECT_NE(result.notice.text.find(k(" 5 국어")), std::string::npos) << txt::toUtf8(result.notice.text);
    EXPECT_NE(result.notice.text.find(targetTooLowNotice().text), std::string::npos);
    EXPECT_EQ(rows[0].target, "");
    EXPECT_EQ(rows[0].ju, " 45.0000");
    // The other row is computed at save and written; its empty SIL stays 8 blanks.
    EXPECT_EQ(rows[3].spc, "  5.0000");
    expectOnly(before, 1, {{"1-1-1-09.dbf", {{2, 5, ex::kGEK, "  0.0000 65.0000          5.0000 65.0000"}}}});
}

TEST_F(SpecialTalent, OnlyRowsWithATargetAreWrittenAndAnAutomaticSaveSaysNothing)
{
    std::vector<TalentRow> rows = LoadTalentRows(year, student);
    EXPECT_EQ(enter(rows, 0, " ."), TargetOutcome::Skipped);
    rows[1].target = "090.00";   // no card data: takes no target
    EXPECT_EQ(ApplyTalentTarget(rows[1], stored(1)), TargetOutcome::Skipped);
    rows[2].target = "090.00";   // no file
    rows[3].target = "000.00";

    const auto before = snapshot();
    const data::SaveResult automatic = SaveTalentRows(year, student, rows, false);
    EXPECT_TRUE(automatic.saved());
    EXPECT_EQ(automatic.written, 0);
    EXPECT_TRUE(automatic.notice.empty());
    const data::SaveResult explicitSave = SaveTalentRows(year, student, rows, true);
    EXPECT_EQ(explicitSave.notice, savedNotice());
    expectOnly(before, 1, {});
    EXPECT_FALSE(testsupport::exists(path(fileName(1, 1, 1, 8))));
}

TEST_F(SpecialTalent, ASaveComputesFromTheFileAsItIsThen)
{
    std::vector<TalentRow> rows = LoadTalentRows(year, student);
    ASSERT_EQ(enter(rows, 0, "080.00"), TargetOutcome::Applied);
    // Another program changes the scores before the save.
    poke(fileName(1, 1, 1, 5), 1, 2, 5, ex::kGEK, " 32.0000");
    poke(fileName(1, 1, 1, 5), 1, 2, 5, ex::kSIL, " 14.0000");
    ASSERT_TRUE(SaveTalentRows(year, student, rows, true).saved());
    EXPECT_EQ(field("1-1-1-05.dbf", 1, 2, 5, ex::kGEK, 40), " 32.0000 48.0000 14.0000  3.0000 80.0000");
    EXPECT_EQ(rows[0].ju, " 48.0000");
}

TEST_F(SpecialTalent, ARowWhoseFileWentAwayIsNamedAndNotWritten)
{
    std::vector<TalentRow> rows = LoadTalentRows(year, student);
    rows[0].target = "080.00";
    rows[3].target = "070.00";
    std::filesystem::remove(path(fileName(1, 1, 1, 5)));

    const auto before = snapshot();
    const data::SaveResult result = SaveTalentRows(year, student, rows, true);
    EXPECT_FALSE(result.saved());
    EXPECT_EQ(result.written, 1);
    ASSERT_FALSE(result.notice.empty());
    EXPECT_NE(result.notice.text.find("1-1-1-05.dbf"), std::string::npos) << txt::toUtf8(result.notice.text);
    EXPECT_FALSE(testsupport::exists(path(fileName(1, 1, 1, 5))));
    EXPECT_EQ(rows[0].reading, k("읽지않음"));
    EXPECT_EQ(rows[0].target, "");
    expectOnly(before, 1, {{"1-1-1-09.dbf", {{2, 5, ex::kGEK, "  0.0000 70.0000         10.0000 70.0000"}}}});
}

TEST(TalentTexts, TheHintLine)
{
    EXPECT_EQ(talentHint(),
              datatest::k("소숫점 이하는 두자리까지 입력이 가능합니다. (특기생이 결시한 경우 반드시 결시생입력으로 처리해야 합니다.)"));
}

}  // namespace
