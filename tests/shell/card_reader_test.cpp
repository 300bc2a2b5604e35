// The card-reader choosers: which program each of the three starts, for the
// new-reader list, card types, reader models, addresses and the older rules,
// with the rule tables and the exclusion pair from Site.ini and their
// defaults.
#include "shell/card_reader.h"
#include "data/school/school_record.h"
#include "shell/site_settings.h"

#include "base/dbf/table.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>

namespace {

using shell::ReaderCondition;
using shell::ReaderTask;
using testsupport::TempDir;
using txt::fromUtf8;
namespace fs = std::filesystem;

// Tests compare started paths as the application folder plus this relative name.
constexpr const char* kNewProgram = "bin/kvreader.exe";   // the default name of the new program

// The installation's rules for these tests (UTF-8; written as CP949).
constexpr const char* kSiteIni =
    "[CardReader]\r\n"
    "ExclusionPair=하늘|여자\r\n"
    "[CardReaderRules]\r\n"
    "Default=old-card.exe\r\n"
    "1=가온|none|old-a.exe\r\n"
    "2=가온|none|old-never.exe\r\n"
    "3=나래|above2|old-b.exe\r\n"
    "4=다온|above2below10|old-c.exe\r\n"
    "5=마루|above2below10|none\r\n"
    "6=바름|none|old-40.exe,old-other.exe\r\n"
    "[ListeningRules]\r\n"
    "Default=old-listen.exe\r\n"
    "1=가온|none|old-listen-a.exe\r\n"
    "2=마루|above2|none\r\n"
    "[TempExamRules]\r\n"
    "Default=old-temp.exe\r\n"
    "1=가온|none|old-temp-a.exe\r\n"
    "2=〕|none|old-never.exe\r\n";   // "〕" is the middle two bytes of "가나"

constexpr const char* kOlderPrograms[] = {"old-card.exe",   "old-a.exe",        "old-never.exe", "old-b.exe",
                                          "old-c.exe",      "old-40.exe",       "old-other.exe", "old-listen.exe",
                                          "old-listen-a.exe", "old-temp.exe", "old-temp-a.exe"};

// A program folder with a 2026 year folder, the scripted platform and stand-ins for the programs.
class ChooserFolder : public ::testing::Test {
protected:
    // Each test starts from the start-up state, with a fresh program folder holding ini/ and the
    // 2026 year folder. The year folder is made after folder and year are set, because dataDir()
    // is read from them.
    void SetUp() override
    {
        globals::resetToProgramLoad();
        fs::create_directories(dir.path() + "ini");
        data::yearContext().setProgramFolder(dir.path());
        data::yearContext().setYear(2026);
        fs::create_directories(data::yearContext().dataDir());
    }
    // Restores the start-up globals so no later test sees this folder or year.
    void TearDown() override { globals::resetToProgramLoad(); }

    // Creates a small executable shell script under the application folder, making parent folders
    // such as bin/ first. The checks read the starts from sys.programs, so the script only has to
    // be there.
    void standIn(const std::string& relative)
    {
        fs::create_directories(fs::path(data::yearContext().appDir() + relative).parent_path());
        testsupport::writeBytes(data::yearContext().appDir() + relative, "#!/bin/sh\nexit 0\n");
        fs::permissions(data::yearContext().appDir() + relative, fs::perms::owner_all);
    }
    // school.dbf of the year with these (name, card type) records; the first named one is the school.
    void schoolTable(const std::vector<std::pair<std::string, int>>& records)
    {
        std::vector<std::vector<std::string>> rows;
        for (const auto& [name, ctype] : records) rows.push_back({fromUtf8(name), std::to_string(ctype)});
        dbf::createTable(data::yearContext().dataDir() + "school.dbf", {dbf::C("SNAME", 40), dbf::N("CTYPE", 2)}, rows);
    }
    // The school values the start-up read (CP949 texts); school.dbf of the
    // year may hold others by now.
    void startupSchool(const std::string& name, const std::string& address = "", int readerType = 1, int cardType = 1)
    {
        data::School s;
        s.name = name;
        s.address = address;
        s.readerType = readerType;
        s.cardType = cardType;
        data::yearContext().takeSchool(s);
    }
    // Writes a one-record school.dbf and sets the same name, converted to CP949, as the school's.
    void school(const char* name, int ctype)
    {
        schoolTable({{name, ctype}});
        data::yearContext().setSchoolName(fromUtf8(name));
    }
    // The model text is stored as given, so 09 and 9 stay different.
    void readerModel(const char* text) { ini::Profile(data::yearContext().iniDir() + "ReaderSet.ini").writeString("Set", "Reader", text); }
    // Written byte for byte, so callers convert to CP949 first.
    void newList(const std::string& cp949) { testsupport::writeBytes(data::yearContext().iniDir() + "Reader_new_List.txt", cp949); }
    // Converts the UTF-8 text to CP949 before writing, as the installation's file would be.
    void siteIni(const char* utf8) { testsupport::writeBytes(data::yearContext().iniDir() + "Site.ini", fromUtf8(utf8)); }

    TempDir dir;
    // sys records message boxes and program starts for the checks. use installs it for the
    // fixture's life and, being declared after it, is destroyed before it.
    os::ScriptedPlatform sys;
    os::ScopedPlatform use{sys};
};

// Each field's default gives the plain case: card type 1, reader type 1, model 1, no list and the
// new program present.
struct ChooserCase {
    const char* what;
    ReaderTask task;
    const char* school;                 // UTF-8
    const char* address = "";
    int ctype = 1;                      // CTYPE of school.dbf; -1: no school.dbf in the year folder
    int readerType = 1;                 // RTYPE of the start-up
    int cardType = 1;                   // CTYPE of the start-up
    const char* reader = "1";           // [Set] Reader; nullptr: no ReaderSet.ini
    const char* list = nullptr;         // Reader_new_List.txt (UTF-8); nullptr: no file
    bool newPresent = true;
    const char* started = nullptr;      // the program started, relative; nullptr: nothing
    const char* argument = nullptr;     // its one argument; nullptr: none
};

// GoogleTest prints a failing parameter by its what text.
void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.what; }

// The three tasks; the new program gets 1 for card reading, 2 for temporary exams and 3 for
// listening tests, as the listed cases show.
constexpr ReaderTask Card = ReaderTask::CardReading;
constexpr ReaderTask Listen = ReaderTask::ListeningTest;
constexpr ReaderTask Temp = ReaderTask::TempExam;

// Each case names only the fields that differ from the defaults. The new-program card types come
// from CTYPE of school.dbf, while the two-program rule picks by the start-up card type: 40 takes
// the first program, any other the second. Above2Below10 holds for 9 but not for 2 or 10, so both
// bounds are excluded. A matching rule whose program is none starts nothing rather than falling to
// the default. The exclusion pair keeps a listed name containing both parts from the new program
// only for card reading.
const ChooserCase kCases[] = {
    // A listed school gets the new program with the argument of its task.
    {.what = "listed, card", .task = Card, .school = "가온고등학교", .list = "가온", .started = kNewProgram, .argument = "1"},
    {.what = "listed, temp exam", .task = Temp, .school = "가온고등학교", .list = "가온", .started = kNewProgram, .argument = "2"},
    {.what = "listed, listening", .task = Listen, .school = "가온고등학교", .list = "가온", .started = kNewProgram, .argument = "3"},
    {.what = "listed among others", .task = Card, .school = "가온고등학교", .list = "나무\r\n가온\r\n", .started = kNewProgram, .argument = "1"},
    {.what = "listed with blanks and CR around", .task = Card, .school = "가온고등학교", .list = "  가온 \r\n", .started = kNewProgram, .argument = "1"},
    // Card types of the new program; 66 for card reading only.
    {.what = "66, card", .task = Card, .school = "한결고등학교", .ctype = 66, .started = kNewProgram, .argument = "1"},
    {.what = "66, listening", .task = Listen, .school = "한결고등학교", .ctype = 66, .started = "old-listen.exe"},
    {.what = "66, temp exam", .task = Temp, .school = "한결고등학교", .ctype = 66, .started = "old-temp.exe"},
    {.what = "43, listening", .task = Listen, .school = "한결고등학교", .ctype = 43, .started = kNewProgram, .argument = "3"},
    {.what = "65, temp exam", .task = Temp, .school = "한결고등학교", .ctype = 65, .started = kNewProgram, .argument = "2"},
    {.what = "42 is no new type", .task = Card, .school = "한결고등학교", .ctype = 42, .started = "old-card.exe"},
    {.what = "start-up card type is not asked", .task = Card, .school = "한결고등학교", .ctype = 1, .cardType = 66, .started = "old-card.exe"},
    {.what = "no school.dbf: type 0", .task = Card, .school = "한결고등학교", .ctype = -1, .started = "old-card.exe"},
    // The new program missing: the older choice.
    {.what = "listed, new missing, reader 3", .task = Card, .school = "가온고등학교", .reader = "3", .list = "가온", .newPresent = false, .started = "old-a.exe"},
    {.what = "listed, new missing, reader 9", .task = Temp, .school = "가온고등학교", .reader = "9", .list = "가온", .newPresent = false, .started = "old-temp-a.exe"},
    {.what = "66, new missing", .task = Card, .school = "한결고등학교", .ctype = 66, .newPresent = false, .started = "old-card.exe"},
    // New reader models, by whole text.
    {.what = "reader 9", .task = Card, .school = "한결고등학교", .reader = "9", .started = kNewProgram, .argument = "1"},
    {.what = "reader 7", .task = Listen, .school = "한결고등학교", .reader = "7", .started = kNewProgram, .argument = "3"},
    {.what = "reader 10", .task = Temp, .school = "한결고등학교", .reader = "10", .started = kNewProgram, .argument = "2"},
    {.what = "reader 11", .task = Card, .school = "한결고등학교", .reader = "11", .started = kNewProgram, .argument = "1"},
    {.what = "reader 09", .task = Card, .school = "한결고등학교", .reader = "09", .started = "old-card.exe"},
    {.what = "reader 8", .task = Card, .school = "한결고등학교", .reader = "8", .started = "old-card.exe"},
    {.what = "no ReaderSet.ini", .task = Card, .school = "한결고등학교", .reader = nullptr, .started = "old-card.exe"},
    // The older rules: first row in order, conditions on the reader type.
    {.what = "first of two rows", .task = Card, .school = "가온고등학교", .started = "old-a.exe"},
    {.what = "above 2 holds", .task = Card, .school = "나래고등학교", .readerType = 3, .started = "old-b.exe"},
    {.what = "above 2 fails", .task = Card, .school = "나래고등학교", .readerType = 2, .started = "old-card.exe"},
    {.what = "above 2 below 10 holds", .task = Card, .school = "다온고등학교", .readerType = 9, .started = "old-c.exe"},
    {.what = "above 2 below 10, 10", .task = Card, .school = "다온고등학교", .readerType = 10, .started = "old-card.exe"},
    {.what = "above 2 below 10, 2", .task = Card, .school = "다온고등학교", .readerType = 2, .started = "old-card.exe"},
    {.what = "row without program", .task = Card, .school = "마루고등학교", .readerType = 5},
    {.what = "row without program, condition fails", .task = Card, .school = "마루고등학교", .readerType = 10, .started = "old-card.exe"},
    {.what = "listening row without program", .task = Listen, .school = "마루고등학교", .readerType = 3},
    {.what = "card type 40", .task = Card, .school = "바름고등학교", .ctype = 1, .cardType = 40, .started = "old-40.exe"},
    {.what = "card type not 40", .task = Card, .school = "바름고등학교", .ctype = 40, .cardType = 41, .started = "old-other.exe"},
    {.what = "listening rule", .task = Listen, .school = "가온고등학교", .started = "old-listen-a.exe"},
    // The exclusion pair (card reading only) and the address.
    {.what = "pair excludes", .task = Card, .school = "하늘여자고등학교", .list = "하늘", .started = "old-card.exe"},
    {.what = "pair, listening", .task = Listen, .school = "하늘여자고등학교", .list = "하늘", .started = kNewProgram, .argument = "3"},
    {.what = "one of the pair", .task = Card, .school = "하늘고등학교", .list = "하늘", .started = kNewProgram, .argument = "1"},
    {.what = "부산 beats the pair", .task = Card, .school = "하늘여자고등학교", .address = "부산광역시 해운대구", .list = "하늘", .started = kNewProgram, .argument = "1"},
    {.what = "울산", .task = Card, .school = "한결고등학교", .address = "울산광역시 남구", .started = kNewProgram, .argument = "1"},
    {.what = "양산", .task = Temp, .school = "한결고등학교", .address = "경상남도 양산시", .started = kNewProgram, .argument = "2"},
    {.what = "서울", .task = Card, .school = "한결고등학교", .address = "서울특별시", .started = "old-card.exe"},
    // Blank lines and characters.
    {.what = "blank lines match nothing", .task = Card, .school = "한결고등학교", .list = "\r\n   \r\n\r\n", .started = "old-card.exe"},
    {.what = "never across a character (list)", .task = Card, .school = "가나고등학교", .list = "〕", .started = "old-card.exe"},
    {.what = "never across a character (rule)", .task = Temp, .school = "가나고등학교", .started = "old-temp.exe"},
};

class ChooserCases : public ChooserFolder, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ChooserCases, StartsTheChosenProgram)
{
    const ChooserCase& c = GetParam();
    siteIni(kSiteIni);
    for (const char* program : kOlderPrograms) standIn(program);
    if (c.newPresent) standIn(kNewProgram);
    if (c.ctype >= 0) schoolTable({{c.school, c.ctype}});
    startupSchool(fromUtf8(c.school), fromUtf8(c.address), c.readerType, c.cardType);
    if (c.reader) readerModel(c.reader);
    if (c.list) newList(fromUtf8(c.list));

    shell::runReaderChooser(c.task);

    // No case shows a message box, whatever it starts.
    EXPECT_TRUE(sys.boxes.empty());
    // A case without a program expects no start at all, not even the default.
    if (!c.started) {
        EXPECT_TRUE(sys.programs.empty());
        return;
    }
    // Exactly one start, from the application folder, with the task's argument or none.
    ASSERT_EQ(sys.programs.size(), 1u);
    EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + c.started);
    EXPECT_EQ(sys.programs[0].workingDir, data::yearContext().appDir());
    const std::vector<std::string> args = c.argument ? std::vector<std::string>{c.argument} : std::vector<std::string>{};
    EXPECT_EQ(sys.programs[0].args, args);
}

// Test names keep the index and the ASCII letters and digits of what. Bytes of Korean text fail
// isalnum in the default C locale, so case 39, 울산, becomes 39_, and the index keeps such names
// apart.
INSTANTIATE_TEST_SUITE_P(Choosers, ChooserCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChooserCase>& info) {
                             std::string name = std::to_string(info.index) + "_";
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Even with the new program present, model 9 and CTYPE 66, an empty school name stops each of the
// three tasks with the same plain message and starts nothing.
TEST_F(ChooserFolder, WithoutASchoolNameItSaysSoAndStartsNothing)
{
    standIn(kNewProgram);
    standIn("kvcard.exe");
    schoolTable({{"가온고등학교", 66}});
    readerModel("9");
    data::yearContext().setSchoolName("");
    for (ReaderTask task : {Card, Listen, Temp}) shell::runReaderChooser(task);
    ASSERT_EQ(sys.boxes.size(), 3u);
    for (const auto& box : sys.boxes) {
        EXPECT_TRUE(box.plain);
        EXPECT_EQ(box.text, fromUtf8("학교 정보를 입력 후 실행해 주십시요.!"));
    }
    EXPECT_TRUE(sys.programs.empty());
}

TEST_F(ChooserFolder, TheCardTypeIsThatOfTheFirstNamedRecord)
{
    standIn(kNewProgram);
    standIn("kvcard.exe");
    // The unnamed first record is passed over, so the card type is 66, not 1, and 66 sends card
    // reading to the new program.
    schoolTable({{"", 1}, {"한결고등학교", 66}, {"다른학교", 1}});
    data::yearContext().setSchoolName(fromUtf8("한결고등학교"));
    EXPECT_EQ(shell::queryCardType(), 66);
    shell::StartCardReader();
    ASSERT_EQ(sys.programs.size(), 1u);
    EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + kNewProgram);

    // A table whose only record has no name yields card type 0.
    schoolTable({{"", 66}});
    EXPECT_EQ(shell::queryCardType(), 0);
}

TEST_F(ChooserFolder, ADamagedSchoolTableRaisesAndStartsNothing)
{
    standIn(kNewProgram);
    standIn("kvcard.exe");
    school("한결고등학교", 66);
    const std::string bytes = testsupport::readBytes(data::yearContext().dataDir() + "school.dbf");
    // Dropping the last 10 bytes leaves the records shorter than the header gives. The read throws
    // dbf::Error out of StartCardReader before anything is started.
    testsupport::writeBytes(data::yearContext().dataDir() + "school.dbf", bytes.substr(0, bytes.size() - 10));   // records cut short
    EXPECT_THROW(shell::StartCardReader(), dbf::Error);
    EXPECT_TRUE(sys.programs.empty());
}

TEST_F(ChooserFolder, TheNewProgramAndTheRulesFollowSiteIni)
{
    standIn("bin/newer.exe");
    standIn(kNewProgram);
    standIn("bin/mine.exe");
    // NewProgram names bin\newer.exe with a backslash and is started as appDir() + bin/newer.exe,
    // so the backslash reads as a folder separator. CTYPE 44 takes the new program for card
    // reading.
    siteIni("[CardReader]\r\nNewProgram=bin\\newer.exe\r\n[ListeningRules]\r\nDefault=bin/mine.exe\r\n");
    school("한결고등학교", 44);
    shell::StartCardReader();
    // With CTYPE 1, listening falls to the Default of [ListeningRules].
    school("한결고등학교", 1);
    shell::StartListeningReader();
    ASSERT_EQ(sys.programs.size(), 2u);
    EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + "bin/newer.exe");
    EXPECT_EQ(sys.programs[0].args, std::vector<std::string>{"1"});
    EXPECT_EQ(sys.programs[1].path, data::yearContext().appDir() + "bin/mine.exe");

    // A configured program that would leave the program folder starts nothing.
    TempDir outside;
    testsupport::writeBytes(outside.path() + "kvtemp.exe", "");
    // outside.path() ends in a separator, so parent_path() only drops it and filename() gives the
    // folder's own name, which is then used in ../name/kvtemp.exe.
    const std::string outsideName = fs::path(outside.path()).parent_path().filename().string();
    siteIni(("[TempExamRules]\r\nDefault=../" + outsideName + "/kvtemp.exe\r\n").c_str());
    shell::StartTempExamReader();
    EXPECT_EQ(sys.programs.size(), 2u);
}

TEST_F(ChooserFolder, TheDefaultTablesDecideWithoutSiteIni)
{
    // No Site.ini is written, so the built-in tables decide.
    const shell::ReaderRuleTable card = shell::defaultReaderRules(Card);
    // The loop keeps the last rule without a program; the shape test finds exactly one.
    const shell::ReaderRule* none = nullptr;
    for (const auto& rule : card.rows)
        if (rule.program.empty()) none = &rule;
    ASSERT_NE(none, nullptr);
    standIn(card.defaultProgram);
    for (const auto& rule : card.rows)
        if (!rule.program.empty()) standIn(rule.program);

    // Reader type 5 meets None, Above2 and Above2Below10 alike, so that row matches by its name
    // fragment and, having no program, starts nothing.
    startupSchool(none->fragment + fromUtf8("고등학교"), "", 5);
    shell::StartCardReader();
    EXPECT_TRUE(sys.programs.empty());

    // Only the name changes; a name no fragment matches takes the table's default program.
    data::yearContext().setSchoolName(fromUtf8("없는이름학교"));
    shell::StartCardReader();
    ASSERT_EQ(sys.programs.size(), 1u);
    EXPECT_EQ(sys.programs[0].path, data::yearContext().appDir() + card.defaultProgram);
    EXPECT_TRUE(sys.boxes.empty());
}

TEST(ReaderRules, TheDefaultTablesHaveTheirShape)
{
    using C = ReaderCondition;
    // Card reading: 3 without condition, 3 above 2, 16 mixed (12 above 2 below 10, 4 without), 6 without.
    const shell::ReaderRuleTable card = shell::defaultReaderRules(Card);
    ASSERT_EQ(card.rows.size(), 28u);
    std::set<std::string> programs{card.defaultProgram};
    int cardTypeRows = 0, emptyRows = 0, below10 = 0;
    // Rows 0 to 2 and 22 to 27 have no condition, rows 3 to 5 need Above2, and rows 6 to 21 may
    // have either of the other two. The one row with a second program and the one row without any
    // program both lie in 6 to 21.
    for (std::size_t i = 0; i < card.rows.size(); ++i) {
        const auto& r = card.rows[i];
        EXPECT_FALSE(r.fragment.empty());
        if (i < 3 || i >= 22) EXPECT_EQ(r.condition, C::None) << i;
        else if (i < 6) EXPECT_EQ(r.condition, C::Above2) << i;
        else EXPECT_NE(r.condition, C::Above2) << i;
        if (r.condition == C::Above2Below10) ++below10;
        if (!r.program.empty()) programs.insert(r.program);
        if (!r.programOtherCard.empty()) {
            programs.insert(r.programOtherCard);
            ++cardTypeRows;
            EXPECT_TRUE(i >= 6 && i < 22);
        }
        if (r.program.empty()) {
            ++emptyRows;
            EXPECT_TRUE(i >= 6 && i < 22);
        }
    }
    EXPECT_EQ(below10, 12);
    EXPECT_EQ(cardTypeRows, 1);
    EXPECT_EQ(emptyRows, 1);
    // 14 different programs across the default, the row programs and the second program.
    EXPECT_EQ(programs.size(), 14u);

    // Listening: 2 above 2 to the alternative, 2 above 2 without program, 1 to a card-reading program.
    const shell::ReaderRuleTable listen = shell::defaultReaderRules(Listen);
    ASSERT_EQ(listen.rows.size(), 5u);
    EXPECT_EQ(listen.rows[0].program, listen.rows[1].program);
    EXPECT_NE(listen.rows[0].program, listen.defaultProgram);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(listen.rows[i].condition, C::Above2);
    EXPECT_TRUE(listen.rows[2].program.empty() && listen.rows[3].program.empty());
    EXPECT_EQ(listen.rows[4].condition, C::None);
    // Row 4 of the listening table must start one of those 14.
    EXPECT_TRUE(programs.count(listen.rows[4].program));

    // Temporary exams: 3 above 2 to the alternative.
    const shell::ReaderRuleTable temp = shell::defaultReaderRules(Temp);
    ASSERT_EQ(temp.rows.size(), 3u);
    for (const auto& r : temp.rows) {
        EXPECT_EQ(r.condition, C::Above2);
        EXPECT_EQ(r.program, temp.rows[0].program);
        EXPECT_NE(r.program, temp.defaultProgram);
    }
}

// The rule text is fragment|condition|program, with an optional second program after a comma.
TEST(ReaderRules, ParseAndFormat)
{
    using C = ReaderCondition;
    const struct {
        const char* text;
        bool ok;
        C condition = C::None;
        const char* program = "";
        const char* other = "";
    } cases[] = {
        {"가온|none|a.exe", true, C::None, "a.exe"},
        {"가온||a.exe", true, C::None, "a.exe"},
        {" 가온 | ABOVE2 | bin/a.exe ", true, C::Above2, "bin/a.exe"},
        {"가온|above2below10|none", true, C::Above2Below10},
        {"가온|none|a.exe,b.exe", true, C::None, "a.exe", "b.exe"},
        {"|none|a.exe", false},
        {"가온|sometimes|a.exe", false},
        {"가온|none|", false},
        {"가온|none", false},
        {"가온|none|a.exe|b.exe", false},
        {"가온|none|a.exe,", false},
        {"가온|none|a.exe,b.exe,c.exe", false},
    };
    // Blanks around fields are dropped, and the condition is read without regard to case. An empty
    // condition means none, and the program none means no program, while an empty program field
    // fails. A rule needs a non-empty fragment, exactly three fields and at most two programs, and
    // a trailing comma fails. A failed parse leaves the rule as it was, which is checked with the
    // fragment set to untouched.
    for (const auto& c : cases) {
        shell::ReaderRule rule;
        rule.fragment = "untouched";
        ASSERT_EQ(shell::parseReaderRule(fromUtf8(c.text), rule), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(rule.fragment, "untouched");
            continue;
        }
        EXPECT_EQ(rule.fragment, fromUtf8("가온"));
        EXPECT_EQ(rule.condition, c.condition) << c.text;
        EXPECT_EQ(rule.program, c.program) << c.text;
        EXPECT_EQ(rule.programOtherCard, c.other) << c.text;
        shell::ReaderRule again;
        // Formatting and parsing again keeps the condition and both programs, so a rule without a
        // program is written back in a form the parser accepts.
        ASSERT_TRUE(shell::parseReaderRule(shell::formatReaderRule(rule), again));
        EXPECT_EQ(again.program, rule.program);
        EXPECT_EQ(again.programOtherCard, rule.programOtherCard);
        EXPECT_EQ(again.condition, rule.condition);
    }
}

TEST_F(ChooserFolder, ADamagedRuleTableOrPairReadsAsTheDefault)
{
    // Writes Site.ini and reads the temporary-exam table afresh from the ini folder each time.
    const auto rulesOf = [&](const char* section) {
        siteIni(section);
        return shell::SiteSettings::inFolder(data::yearContext().iniDir()).readerRules(Temp);
    };
    const shell::ReaderRuleTable def = shell::defaultReaderRules(Temp);

    shell::ReaderRuleTable t = rulesOf("[TempExamRules]\r\n1=가온|none|a.exe\r\n2=나래|above2|b.exe\r\n4=다온|none|c.exe\r\n");
    ASSERT_EQ(t.rows.size(), 2u);   // rules end at the first missing number
    EXPECT_EQ(t.rows[1].program, "b.exe");
    // With no Default key, the default program comes from the built-in table, apart from how the
    // rows are read.
    EXPECT_EQ(t.defaultProgram, def.defaultProgram);

    t = rulesOf("[TempExamRules]\r\nDefault=x.exe\r\n1=가온|none|a.exe\r\n2=나래|sometimes|b.exe\r\n");
    EXPECT_EQ(t.rows.size(), def.rows.size());   // one damaged rule: the default table
    EXPECT_EQ(t.rows[0].fragment, def.rows[0].fragment);
    // A damaged rule replaces only the rows; the given Default=x.exe is kept.
    EXPECT_EQ(t.defaultProgram, "x.exe");

    t = rulesOf("[TempExamRules]\r\n2=가온|none|a.exe\r\nDefault=\r\n");   // no rule 1, empty default
    EXPECT_EQ(t.rows.size(), def.rows.size());
    // Without rule 1 no row is read, so the built-in rows apply, and an empty Default counts as
    // absent.
    EXPECT_EQ(t.defaultProgram, def.defaultProgram);

    // A pair needs exactly two non-empty parts around one bar; one part, an empty side, three
    // parts or nothing all give the built-in pair.
    for (const char* pair : {"하늘", "하늘|", "|여자", "하늘|여자|고", ""}) {
        siteIni((std::string("[CardReader]\r\nExclusionPair=") + pair + "\r\n").c_str());
        EXPECT_EQ(shell::SiteSettings::inFolder(data::yearContext().iniDir()).exclusionPair(), shell::defaultExclusionPair()) << pair;
    }
    // Blanks around each part are trimmed.
    siteIni("[CardReader]\r\nExclusionPair= 하늘 | 여자 \r\n");
    EXPECT_EQ(shell::SiteSettings::inFolder(data::yearContext().iniDir()).exclusionPair(),
              std::make_pair(fromUtf8("하늘"), fromUtf8("여자")));
}

}  // namespace
