// The absence window's logic: the kind names and checks, what the grid shows
// from exam score files made by the written-exam writer, and the bytes a
// save writes (and nothing else), compared with each file's copy from before.
#include "data/manual/absence.h"
#include "manual_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace manual;
using namespace manualtest;

// The bytes a save writes into an emptied eight-byte score field and an emptied one-byte kind
// field.
const std::string kNul8(8, '\0');
const std::string kNul1(1, '\0');

// Each kind name carries its leading spaces and must round-trip through its code. Digits 1..6 are
// also accepted as codes, while code 0 maps to the empty name.
TEST(AbsenceKinds, NamesCodesAndTheTruancyWord)
{
    const char* names[] = {"", "  공결", "  병결", " 사고결", "  상고", " 미인정", " 기타결"};
    for (int code = 0; code <= 6; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(absenceKindName(code), k(names[code]));
        EXPECT_EQ(absenceKindCode(k(names[code])), code);
        if (code) {
            EXPECT_EQ(absenceKindCode(std::to_string(code)), code);
        }
    }
    // Codes outside 1..6 have no name.
    for (int code : {7, 8, 9, -1}) EXPECT_EQ(absenceKindName(code), "");
    // The truancy word is read as code 5, the same as 미인정.
    EXPECT_EQ(absenceKindCode(k(" 무단결")), 5);
    // The match is exact: "7", "0", a name without its leading spaces and a digit with a space all
    // give 0.
    for (const std::string& other : {std::string("7"), std::string("0"), k("병결"), k("무단결"), std::string(" 2")})
        EXPECT_EQ(absenceKindCode(other), 0) << txt::toUtf8(other);
    EXPECT_EQ(absenceLegend(), k("1=공결/2=병결/3=사고결/4=상고/5=미인정/6=기타결"));
    EXPECT_EQ(kindEntryNotice(),
              (data::Notice {k("1에서 6사이의 숫자를 입력하세요"), k("사용자확인"), 48, false, false}));
}

// Cells are checked row by row, the theory cell before the performance cell. Digits become names,
// and the first wrong cell is emptied and reported as {row, 3} for theory or {row, 5} for
// performance. Each call stops there, so calling again continues past the emptied cell.
TEST(AbsenceKinds, TheCheckShowsDigitsAsNamesAndStopsAtTheFirstWrongCell)
{
    std::vector<AbsenceRow> rows(3);
    rows[0].theoryKind = "2";
    rows[0].performanceKind = k(" 무단결");
    rows[1].theoryKind = "6";
    rows[1].performanceKind = "7";
    rows[2].theoryKind = "x";
    rows[2].performanceKind = "1";

    EXPECT_EQ(CheckAbsenceKindCells(rows), (KindCellFault{1, 5}));
    EXPECT_EQ(rows[0].theoryKind, k("  병결"));
    EXPECT_EQ(rows[0].performanceKind, k(" 무단결"));
    EXPECT_EQ(rows[1].theoryKind, k(" 기타결"));
    EXPECT_EQ(rows[1].performanceKind, "");
    EXPECT_EQ(rows[2].theoryKind, "x");   // not looked at yet
    EXPECT_EQ(rows[2].performanceKind, "1");

    // The second call empties row 2's "x". The third finds nothing wrong and only then converts
    // row 2's "1" to its name.
    EXPECT_EQ(CheckAbsenceKindCells(rows), (KindCellFault{2, 3}));
    EXPECT_EQ(rows[2].theoryKind, "");
    EXPECT_EQ(CheckAbsenceKindCells(rows), std::nullopt);
    EXPECT_EQ(rows[2].performanceKind, k("  공결"));
}

// Each case puts the same text in both kind cells. Names and the digits 1..6 become the code
// digit, the truancy word becomes "5", and anything else becomes empty.
TEST(AbsenceKinds, TheSaveStoresCodesAndEmptiesWhatIsNoKind)
{
    const std::pair<std::string, std::string> cases[] = {
        {k("  공결"), "1"}, {k(" 사고결"), "3"}, {k(" 미인정"), "5"}, {k(" 무단결"), "5"}, {k(" 기타결"), "6"},
        {"4", "4"},        {"7", ""},          {k("병결"), ""},      {"", ""},
    };
    std::vector<AbsenceRow> rows;
    for (const auto& [cell, code] : cases) rows.push_back({{}, "", cell, "", cell, "", FileState::Read});
    EncodeAbsenceKinds(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(txt::toUtf8(cases[i].first));
        EXPECT_EQ(rows[i].theoryKind, cases[i].second);
        EXPECT_EQ(rows[i].performanceKind, cases[i].second);
    }
}

// Theory only gives e plus SIL, or e plus s when SIL is 0 (80+15=95, 80+10=90). Performance only
// gives GEK+JU+s (30+45+12=87). Both kinds give e+s (70+20=90). No valid kind gives 0.
TEST(AbsenceKinds, TheCombinedScoreByWhichKindsAreSet)
{
    struct Case {
        int theory, performance;
        double e, s, gek, ju, sil, expected;
    };
    const Case cases[] = {
        {2, 0, 80, 0, 0, 0, 15, 95},    // theory only: e + SIL
        {2, 0, 80, 10, 0, 0, 0, 90},    // theory only, no SIL: e + s
        {0, 1, 0, 12, 30, 45, 0, 87},   // performance only: GEK + JU + s
        {3, 6, 70, 20, 30, 45, 15, 90}, // both: e + s
        {0, 0, 80, 10, 30, 45, 15, 0},  // neither
        {7, 0, 80, 10, 30, 45, 15, 0},  // 7 is no kind
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(combinedScore(c.theory, c.performance, c.e, c.s, c.gek, c.ju, c.sil), c.expected)
            << c.theory << "/" << c.performance;
}

// One student, class 2 number 5 of part 1 grade 1, is shown for exam 2.
class Absence : public ManualFolder {
protected:
    void SetUp() override
    {
        ManualFolder::SetUp();
        students({{1, 1, 2, 5, "박결시", "1"}});
    }
    // Subject `code` of part 1 grade 1, exam 2, with the student's score
    // imported and the stored fields given put in afterwards.
    void subjectFile(int code, double score, const std::vector<std::pair<int, std::string>>& stored = {})
    {
        // The file is written first with the imported score; the stored fields are then
        // overwritten as raw bytes in that student's record.
        examFile(2, 1, 1, code, {scored(2, 5, score)});
        for (const auto& [offset, bytes] : stored) poke(fileName(2, 1, 1, code), 1, 2, 5, offset, bytes);
    }
    const ShownStudent student = shown(2, 1, 1, 2, 5);
};

TEST_F(Absence, EachKindAndScoreGivesItsBytes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> stored;
        const char *theoryKind, *theoryScore, *performanceKind, *performanceScore;   // as typed
        std::string eabs, silabs, ein, silin;
        std::optional<std::string> hapsan;   // nullopt: kept
    };
    // 국어 has theory kind 2 and SIL 15, so HAPSAN is 95. 음악 has no kind, and once its EIN is
    // cleared its EIN is emptied while its HAPSAN 66 is kept. 미술's truancy word is saved as "5"
    // and, having no score, gets HAPSAN 0.
    const std::vector<Case> cases = {
        {"국어", {{ex::kSIL, " 15.0000"}}, "2", "080.00", "", "", "2", kNul1, " 80.0000", kNul8, " 95.0000"},
        {"영어", {{ex::kSIL, "  0.0000"}}, "2", "080.00", "", "010.00", "2", kNul1, " 80.0000", " 10.0000",
         " 90.0000"},
        {"수학", {{ex::kGEK, " 30.0000"}, {ex::kJU, " 45.0000"}}, "", "", "1", "012.00", kNul1, "1", kNul8,
         " 12.0000", " 87.0000"},
        {"과학", {}, "3", "070.00", "6", "020.00", "3", "6", " 70.0000", " 20.0000", " 90.0000"},
        {"사회", {}, "", "080.00", "", "", kNul1, kNul1, " 80.0000", kNul8, "  0.0000"},
        {"음악", {{ex::kEIN, " 50.0000"}, {ex::kHAPSAN, " 66.0000"}}, "", "", "", "", kNul1, kNul1, kNul8, kNul8,
         std::nullopt},
        {"미술", {}, " 무단결", "", "", "", "5", kNul1, kNul8, kNul8, "  0.0000"},
    };
    std::vector<std::string> codes;
    // The code strings stay in a vector that is not resized afterwards, so the c_str pointers in
    // subjectRows remain valid.
    for (std::size_t i = 0; i < cases.size(); ++i) codes.push_back(std::to_string(i + 1));
    std::vector<SubjectRec> subjectRows;
    for (std::size_t i = 0; i < cases.size(); ++i)
        subjectRows.push_back({1, 1, cases[i].name, codes[i].c_str(), codes[i].c_str()});
    subjects(subjectRows);
    for (std::size_t i = 0; i < cases.size(); ++i) subjectFile(static_cast<int>(i) + 1, 60, cases[i].stored);

    std::vector<AbsenceRow> rows = LoadAbsenceRows(year, student);
    // The unedited copy is the baseline that AbsenceChanged and SaveAbsence compare against.
    const std::vector<AbsenceRow> loaded = rows;
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Kinds typed as names start with a space and are converted to CP949; digits are used as
        // typed.
        rows[i].theoryKind = cases[i].theoryKind[0] == ' ' ? k(cases[i].theoryKind) : cases[i].theoryKind;
        rows[i].theoryScore = cases[i].theoryScore;
        rows[i].performanceKind = cases[i].performanceKind;
        rows[i].performanceScore = cases[i].performanceScore;
    }
    // The stored EIN of the row without kind or score is emptied by the user.
    rows[5].theoryScore.clear();
    // The check turns theory digit "2" into its name, so the save works from names.
    EXPECT_EQ(CheckAbsenceKindCells(rows), std::nullopt);
    EXPECT_EQ(rows[0].theoryKind, k("  병결"));
    NormalizeAbsenceScores(rows);
    ASSERT_TRUE(AbsenceChanged(rows, loaded));

    const auto before = snapshot();
    const data::SaveResult result = SaveAbsence(year, student, rows, loaded);
    EXPECT_TRUE(result.saved());
    EXPECT_EQ(result.notice, savedNotice());
    std::map<std::string, std::vector<Change>> changes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Every subject's four kind and score fields change, plus HAPSAN wherever the case does
        // not keep it.
        std::vector<Change> ch = {{2, 5, ex::kEABS, c.eabs},
                                  {2, 5, ex::kSILABS, c.silabs},
                                  {2, 5, ex::kEIN, c.ein},
                                  {2, 5, ex::kSILIN, c.silin}};
        if (c.hapsan) ch.push_back({2, 5, ex::kHAPSAN, *c.hapsan});
        changes[fileName(2, 1, 1, static_cast<int>(i) + 1)] = ch;
    }
    // Any other byte of any file in the folder, or any added or removed file, fails here.
    expectOnly(before, 1, changes);

    // After the reload: the kinds by name (the truancy word as 미인정), the scores as stored.
    rows = LoadAbsenceRows(year, student);
    EXPECT_EQ(rows[0].theoryKind, k("  병결"));
    // A stored score comes back formatted with two decimals and a trailing space.
    EXPECT_EQ(rows[0].theoryScore, "  80.00 ");
    EXPECT_EQ(rows[1].performanceScore, "  10.00 ");
    EXPECT_EQ(rows[3].performanceKind, k(" 기타결"));
    EXPECT_EQ(rows[6].theoryKind, k(" 미인정"));
    EXPECT_EQ(rows[5].theoryScore, "");
    // Two loads in a row compare as unchanged, so the load is stable.
    EXPECT_FALSE(AbsenceChanged(rows, LoadAbsenceRows(year, student)));
}

TEST_F(Absence, TheGridShowsReadingDataKindsAndRecognisedScores)
{
    // Subject 6 has an empty name and is left out of the grid, so three rows remain.
    students({{1, 1, 2, 5, "박결시", "1"}, {1, 1, 2, 6, "최응시", "1"}});
    subjects({{1, 1, "국어", "5", "1"}, {1, 1, "", "6", "2"}, {1, 1, "수학", "7", "3"}, {1, 1, "영어", "8", "4"}});
    examFile(2, 1, 1, 5, {scored(2, 5, 70)});
    poke(fileName(2, 1, 1, 5), 1, 2, 5, ex::kEABS, "7");
    poke(fileName(2, 1, 1, 5), 1, 2, 5, ex::kSILABS, "4");
    poke(fileName(2, 1, 1, 5), 1, 2, 5, ex::kEIN, " -1.0000");
    poke(fileName(2, 1, 1, 5), 1, 2, 5, ex::kSILIN, "  7.5000");
    examFile(2, 1, 1, 7, {scored(2, 6, 70)});   // no score of this student: DAB blank
    poke(fileName(2, 1, 1, 7), 1, 2, 5, ex::kEABS, "0");
    // No file for subject 8; subject 6 has no name and is not listed.

    const std::vector<AbsenceRow> rows = LoadAbsenceRows(year, student);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].subject, (EntrySubject{" 5", k("국어"), 5}));
    EXPECT_EQ(rows[0].reading, k("응시"));
    EXPECT_EQ(rows[0].theoryKind, "");
    // EABS "7" is no kind and shows empty, while SILABS "4" shows as 상고. The negative EIN is not
    // shown; SILIN 7.5 is.
    EXPECT_EQ(rows[0].performanceKind, k("  상고"));
    EXPECT_EQ(rows[0].theoryScore, "");
    EXPECT_EQ(rows[0].performanceScore, "   7.50 ");
    EXPECT_TRUE(rows[0].editable());
    EXPECT_EQ(rows[1].reading, k("내용없음"));
    EXPECT_EQ(rows[1].theoryKind, "");
    EXPECT_TRUE(rows[1].editable());
    EXPECT_EQ(rows[2].reading, k("과목자료無"));
    // Subject 8 has no score file, so its row is Missing and cannot be edited.
    EXPECT_EQ(rows[2].state, FileState::Missing);
    EXPECT_FALSE(rows[2].editable());

    // A save writes only the rows changed since they were loaded: the
    // import's EABS "0" of 수학, left alone, stays; the missing file is not
    // made. Nothing changed writes nothing.
    std::vector<AbsenceRow> edited = rows;
    const auto unchanged = snapshot();
    // Nothing was edited, so no file is touched, yet the save still reports success.
    EXPECT_TRUE(SaveAbsence(year, student, edited, rows).saved());
    expectOnly(unchanged, 1, {});
    edited[0].theoryScore = " 080.00";
    const auto before = snapshot();
    EXPECT_TRUE(SaveAbsence(year, student, edited, rows).saved());
    EXPECT_FALSE(testsupport::exists(path(fileName(2, 1, 1, 8))));
    // Only row 0's record is rewritten. EABS is emptied because "7" was loaded as no kind, while
    // SILABS and SILIN are written back with their old bytes.
    expectOnly(before, 1,
               {{fileName(2, 1, 1, 5),
                 {{2, 5, ex::kEABS, kNul1}, {2, 5, ex::kSILABS, "4"}, {2, 5, ex::kEIN, " 80.0000"},
                  {2, 5, ex::kSILIN, "  7.5000"}, {2, 5, ex::kHAPSAN, " 77.5000"}}}});
    // 수학's row was not edited, so its import's EABS "0" is left in place.
    EXPECT_EQ(field(fileName(2, 1, 1, 7), 1, 2, 5, ex::kEABS, 1), "0");
}

// On Enter a lone point becomes 0.00 and a blank cell becomes empty.
TEST_F(Absence, ScoreCellsOnEnterAndInTheSaveCheck)
{
    std::vector<AbsenceRow> rows(1);
    rows[0].theoryScore = ".";
    rows[0].performanceScore = "  ";
    NormalizeAbsenceScores(rows);
    EXPECT_EQ(rows[0].theoryScore, "   0.00 ");
    EXPECT_EQ(rows[0].performanceScore, "");

    // The save check leaves a lone point empty, so an untouched mask is no change.
    std::vector<AbsenceRow> loaded(1);
    rows[0].theoryScore = " .";
    // " ." counts as empty in the check, so it equals a default loaded row; changing a kind cell
    // does count as a change.
    EXPECT_FALSE(AbsenceChanged(rows, loaded));
    rows[0].performanceKind = "1";
    EXPECT_TRUE(AbsenceChanged(rows, loaded));
}

}  // namespace
