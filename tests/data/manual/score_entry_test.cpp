// What the three manual score windows share: the score-cell rule, the save
// check, the lists (parts, students, subjects), the information bar and the
// messages.
#include "data/manual/score_entry.h"
#include "manual_fixture.h"

#include "common/system/platform.h"

#include <gtest/gtest.h>

namespace {

using namespace manual;
using namespace manualtest;

// Each case gives a raw cell, its normal form, and its normal form under LoneDot::Zero. Every
// non-empty normal form is a blank, the value right-aligned to six characters with two decimals,
// and a blank: 85.5 gives "  85.50 ", and 12345 gives " 12345.00 " because it is wider than six.
TEST(ScoreCell, NormalisedToOneFormWithTwoDecimals)
{
    struct Case {
        const char* cell;
        const char* expected;
        // This differs from expected only for a cell that holds nothing but a dot and blanks.
        const char* withLoneDotZero;
    };
    // Worked cases: "1 2 3 4 5 6" keeps its first ten characters "1 2 3 4 5 " and drops the
    // blanks, giving 12345. "12345678901" keeps "1234567890". "99.999" rounds to two decimals and
    // gives 100.00.
    const Case cases[] = {
        {" 085.50", "  85.50 ", "  85.50 "},    // as the mask gives it
        {"85.5", "  85.50 ", "  85.50 "},
        {"  100.00 ", " 100.00 ", " 100.00 "},
        {"", "", ""},
        {"    ", "", ""},
        {" .", "", "   0.00 "},                 // an untouched mask
        {".5", "   0.50 ", "   0.50 "},
        {"0", "   0.00 ", "   0.00 "},
        {"8 5.2", "  85.20 ", "  85.20 "},      // blanks inside are dropped
        {"1 2 3 4 5 6", " 12345.00 ", " 12345.00 "},   // the first ten characters only
        {"12345678901", " 1234567890.00 ", " 1234567890.00 "},
        {"99.999", " 100.00 ", " 100.00 "},
    };
    for (const Case& c : cases) {
        // The cell is streamed into the failure message so that a failing case names its input.
        EXPECT_EQ(NormalizeScoreCell(c.cell), c.expected) << '"' << c.cell << '"';
        EXPECT_EQ(NormalizeScoreCell(c.cell, LoneDot::Zero), c.withLoneDotZero) << '"' << c.cell << '"';
    }
    // scoreCellText formats a number into the same normal form that NormalizeScoreCell gives.
    EXPECT_EQ(scoreCellText(85.5), "  85.50 ");
    EXPECT_DOUBLE_EQ(cellValue("  85.50 "), 85.5);
    // An empty cell reads as 0, the same value an untouched mask gets under LoneDot::Zero.
    EXPECT_DOUBLE_EQ(cellValue(""), 0);
    // A score's value as the normalisation reads it, blanks inside dropped.
    EXPECT_DOUBLE_EQ(scoreValue(" 99 .5 "), 99.5);
    // A leading zero, as the mask gives it, does not change the value.
    EXPECT_DOUBLE_EQ(scoreValue(" 099.50"), 99.5);
    EXPECT_DOUBLE_EQ(scoreValue(".5"), 0.5);
    EXPECT_DOUBLE_EQ(scoreValue(" ."), 0);
}

// saveCheckStep picks the step from whether anything changed and whether the user asked to save.
// While the check is Opening, a change is neither asked about nor written. Every case leaves the
// check Open, so the next call judges normally.
TEST(SaveCheck, AsksOnlyForChangesAndNeverRightAfterOpening)
{
    // These short aliases keep the table of cases to one line per pair.
    constexpr SaveCheck opening = SaveCheck::Opening, open = SaveCheck::Open;
    struct Case {
        bool changed, explicitSave;
        SaveCheck check;
        SaveStep step;
        SaveCheck checkAfter;
    };
    const Case cases[] = {
        {false, false, open, SaveStep::Nothing, open},      {false, true, open, SaveStep::ShowNoChange, open},
        {true, false, open, SaveStep::Ask, open},           {true, true, open, SaveStep::Write, open},
        {true, false, opening, SaveStep::Nothing, open},    {true, true, opening, SaveStep::ShowNoChange, open},
        {false, false, opening, SaveStep::Nothing, open},
    };
    for (const Case& c : cases) {
        // This is a copy, because saveCheckStep takes the check by reference and changes it.
        SaveCheck check = c.check;
        EXPECT_EQ(saveCheckStep(c.changed, c.explicitSave, check), c.step)
            << c.changed << c.explicitSave << static_cast<int>(c.check);
        EXPECT_EQ(check, c.checkAfter);
    }
}

TEST(Messages, TextsCaptionsAndFlags)
{
    // The question's caption has a blank between its two words, and the two notices below have
    // none. The comparison is exact, so that blank matters.
    EXPECT_EQ(saveQuestion(),
              (data::Notice {k("변경된 내용을 저장하시겠습니까?"), k("사용자 알림"),
                             os::MB_OKCANCEL | os::MB_ICONQUESTION, false, false}));
    EXPECT_EQ(
        savedNotice(),
        (data::Notice {k("저장을 완료하였습니다"), k("사용자알림"), os::MB_OK | os::MB_ICONEXCLAMATION, false, false}));
    EXPECT_EQ(
        noChangeNotice(),
        (data::Notice {k("바뀐내용이 없습니다"), k("사용자알림"), os::MB_OK | os::MB_ICONEXCLAMATION, false, false}));

    EXPECT_EQ(scoreHint(), k("소수점 이하는 두자리까지 입력이 가능합니다"));
    // Absence lists its four exams with blanks between the words, and special talent lists the
    // same exams without them. Transfer-in has no exam list.
    EXPECT_EQ(examItems(Window::Absence), (std::vector<std::string>{k("1학기 중간고사"), k("1학기 기말고사"),
                                                                     k("2학기 중간고사"), k("2학기 기말고사")}));
    EXPECT_EQ(examItems(Window::SpecialTalent), (std::vector<std::string>{k("1학기중간고사"), k("1학기기말고사"),
                                                                           k("2학기중간고사"), k("2학기기말고사")}));
    EXPECT_TRUE(examItems(Window::TransferIn).empty());
    EXPECT_EQ(noStudentText(Window::TransferIn), k("해당자료(전입,편입학,재입학,복학생)가 없습니다!"));
    EXPECT_EQ(noStudentText(Window::SpecialTalent), k("특기생의 자료가 없습니다!"));
}

TEST(ShownStudent, FromTheSelectionTexts)
{
    // The last four arguments are texts. "03" reads as class 3.
    EXPECT_EQ(shownFromTexts(3, "2", "1", "03", "15"), shown(3, 2, 1, 3, 15));
    // An empty fourth or fifth text leaves the student unlisted.
    EXPECT_FALSE(shownFromTexts(1, "2", "1", "", "15").listed());
    EXPECT_FALSE(shownFromTexts(1, "2", "1", "03", "").listed());
    EXPECT_TRUE(shownFromTexts(1, "2", "1", "03", "1").listed());
}

using ScoreEntryLists = ManualFolder;

TEST_F(ScoreEntryLists, EachWindowListsItsStudentsByNumber)
{
    // The rows are part, grade, class, number, name, status and skill. Only part 1, grade 1 and
    // the asked class appear, sorted by number. The rows for another class, grade or part test
    // that. Status 0 and an empty status appear in no window.
    students({
        {1, 1, 2, 9, "가재학", "1", "2"},
        {1, 1, 2, 4, "나전입", "2", "1"},
        {1, 1, 2, 12, "다복학", "5", "6"},
        {1, 1, 2, 7, "라휴학", "6", "3"},
        {1, 1, 2, 3, "마빈자리", "0", "2"},
        {1, 1, 2, 8, "바빈칸", "", "2"},
        {1, 1, 2, 1, "사편입", "3", "4"},
        {1, 1, 3, 2, "아다른반", "2", "2"},
        {1, 2, 2, 2, "자다른학년", "2", "2"},
        {2, 1, 2, 2, "차다른계열", "2", "2"},
        {1, 1, 2, 5, "카일반", "1", "1"},
        {1, 1, 2, 6, "타유예", "9", ""},
    });
    // Number, name and kind name are joined in UTF-8, so each student is one comparable string.
    const auto names = [&](Window w, int cls) {
        std::vector<std::string> out;
        for (const ListedStudent& s : LoadStudentList(year, w, 1, 1, cls))
            out.push_back(std::to_string(s.number) + txt::toUtf8(s.name) + txt::toUtf8(s.kindName));
        return out;
    };
    EXPECT_EQ(names(Window::TransferIn, 2), (std::vector<std::string>{"1사편입", "4나전입", "12다복학"}));
    EXPECT_EQ(names(Window::Absence, 2), (std::vector<std::string>{"1사편입", "4나전입", "5카일반", "6타유예",
                                                                    "7라휴학", "9가재학", "12다복학"}));
    // With no spctype.dbf, the kind name is a word plus a letter taken from the skill: 2 gives A,
    // 4 gives C and 6 gives E.
    EXPECT_EQ(names(Window::SpecialTalent, 2),
              (std::vector<std::string>{"1사편입특기생C", "9가재학특기생A", "12다복학특기생E"}));
    // Class 0 matches no record, so the list is empty.
    EXPECT_TRUE(names(Window::Absence, 0).empty());

    // The kind names are those of spctype.dbf; a kind without a row has none.
    dbf::createTable(path("spctype.dbf"), data::spctypeFields(), {{"2", k("체육특기")}, {"", k("빈코드")}});
    EXPECT_EQ(names(Window::SpecialTalent, 2),
              (std::vector<std::string>{"1사편입", "9가재학체육특기", "12다복학"}));
}

TEST_F(ScoreEntryLists, TheInformationBarOfEachWindow)
{
    const InfoTexts texts{k("1학기 기말고사"), k("인문"), "1", "02"};
    // The fields are number, name, status, skill and kind name. Status 2 picks the first transfer
    // word.
    const ListedStudent transfer{4, k("나전입"), 2, 1, ""};
    EXPECT_EQ(txt::toUtf8(infoBarText(Window::TransferIn, transfer, texts)),
              "전입생    인문    1학년    02반    번호: 4    성명: 나전입");
    const char* words[] = {"전입생", "편입학", "재입학", "복학생"};
    // Statuses 2 to 5 each pick their own leading word. Only that word's bytes are compared.
    for (int status = 2; status <= 5; ++status)
        EXPECT_EQ(infoBarText(Window::TransferIn, {4, k("나"), status, 1, ""}, texts).substr(0, k(words[status - 2]).size()),
                  k(words[status - 2]));
    // For absence, the exam text leads and the part text is used exactly as given.
    EXPECT_EQ(txt::toUtf8(infoBarText(Window::Absence, transfer, {k("1학기 기말고사"), k("1 - 인문"), "1", "02"})),
              "1학기 기말고사    1 - 인문    1학년    02반    번호: 4    성명: 나전입");
    // The letter C comes from the skill field 4, not from the kind name passed in.
    EXPECT_EQ(txt::toUtf8(infoBarText(Window::SpecialTalent, {9, k("가재학"), 1, 4, k("체육")}, texts)),
              "특기생C    인문    1학년    02반    번호: 9    성명: 가재학");
}

TEST_F(ScoreEntryLists, SubjectsOncePerCodeNameOrderAndUnitsInPrintOrder)
{
    // The fields are part, grade, name, code, print order and units, and units defaults to 4.
    subjects({
        {1, 1, "수학", "12", "3"},
        {1, 1, "국어", "5", "1"},
        {1, 1, "국어", "5", "1"},          // the same again: one row
        {1, 1, "국어", "5", "1", "2"},     // other units: a row of its own
        {1, 1, "", "7", "2"},              // no name
        {1, 1, "영어", "8", ""},           // no print order: first
        {1, 2, "물리", "9", "1"},          // another grade
        {2, 1, "화학", "10", "1"},         // another part
    });
    // codeText is the code right-aligned in two characters, as " 8" and "12" show.
    const auto codesAndNames = [&](Window w) {
        std::vector<std::string> out;
        for (const EntrySubject& s : LoadEntrySubjects(year, w, 1, 1))
            out.push_back(s.codeText + "|" + txt::toUtf8(s.name) + "|" + std::to_string(s.code));
        return out;
    };
    EXPECT_EQ(codesAndNames(Window::TransferIn),
              (std::vector<std::string>{" 8|영어|8", " 5|국어|5", " 5|국어|5", " 7||7", "12|수학|12"}));
    EXPECT_EQ(codesAndNames(Window::SpecialTalent), codesAndNames(Window::TransferIn));
    // Absence drops the subject without a name. Transfer-in keeps it.
    EXPECT_EQ(codesAndNames(Window::Absence),
              (std::vector<std::string>{" 8|영어|8", " 5|국어|5", " 5|국어|5", "12|수학|12"}));
}

}  // namespace
