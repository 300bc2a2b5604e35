// The roster table and the roster grid's rules: code lists, status rules,
// loading a class, writing its 70 places, the deletion panel's deletes and
// address blanking, read back with the tests' own dBASE reader.
#include "data/layouts/table_layouts.h"
#include "data/roster/roster_rows.h"
#include "data/roster/student_table.h"
#include "data/year_context.h"

#include "base/dbf/field.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace data;

using testsupport::k;

// A record of student.dbf as text values in field order.
struct Rec {
    // The four keys SCODE, HAK, BAN and BUN (part, grade, class and place number) come first in
    // the record, as in the table.
    int scode, hak, ban, bun;
    const char* name;   // UTF-8
    // The status code; 0 marks an empty place, which the class load leaves out.
    int jaehak;
    // The optional members default to empty text, so most records in the tests give only keys,
    // name and status.
    const char* zip = "";
    const char* juso = "";
    const char* bigo = "";
    const char* gita = "";
    const char* jumin = "";
};

std::vector<std::string> values(const Rec& r)
{
    const auto n = [](int v) { return std::to_string(v); };
    // Values go in student.dbf's field order; the fields between JUMIN and ZIP get fixed values,
    // and Korean text goes through k() so it matches what the tests compare against.
    return {n(r.scode), n(r.hak), n(r.ban), n(r.bun), k(r.name), n(r.jaehak), r.jumin, "1", "1", "1", "3",
            "12345678", "1234567890", r.zip, k(r.juso), k("보호자"), k(r.bigo), r.gita};
}

// A year folder holding student.dbf, and a year context pointed at it.
class RosterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder and year together decide dataDir(), so both are set before the folder
        // is created.
        year.setProgramFolder(dir.path());
        year.setYear(2024);
        std::filesystem::create_directories(year.dataDir());
        // Every test starts with an empty student.dbf; the missing-roster test removes it on
        // purpose.
        write({});
    }

    void write(const std::vector<Rec>& recs)
    {
        std::vector<std::vector<std::string>> rows;
        for (const Rec& r : recs) rows.push_back(values(r));
        dbf::createTable(path(), studentFields(), rows);
    }
    std::string path() const { return year.dataDir() + "student.dbf"; }

    // Live records by key, as another program reading the file sees them.
    struct Seen {
        // A later live record with the same four keys replaces an earlier one here, so byKey can
        // hold fewer entries than live counts.
        std::map<std::tuple<int, int, int, int>, std::map<std::string, std::string>> byKey;
        int live = 0;
    };
    Seen read() const
    {
        const dbfcheck::File f(path());
        Seen out;
        for (unsigned long r = 0; r < f.count(); ++r) {
            // Records marked deleted are skipped, so live counts only what the delete and blanking
            // functions leave behind.
            if (f.deleted(r)) continue;
            ++out.live;
            std::map<std::string, std::string> rec;
            // Values are trimmed so that comparisons ignore the padding of fixed-width fields.
            for (int i = 0; i < f.fieldCount(); ++i) rec[f.fieldDef(i).name] = txt::trim(f.field(r, i));
            const auto num = [&](const char* n) { return std::stoi(rec[n]); };
            out.byKey[{num("SCODE"), num("HAK"), num("BAN"), num("BUN")}] = rec;
        }
        return out;
    }

    testsupport::TempDir dir;
    YearContext year;
};

// ---- code lists and status rules ---------------------------------------------

TEST(StudentCodes, NamesAndCodesOfEveryList)
{
    struct Case {
        const CodeList& list;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {statusCodes(), {"재학", "전입", "편입학", "재입학", "복학", "휴학", "자퇴", "전출", "유예"}},
        {sexCodes(), {"남", "여"}},
        {skillCodes(), {"일반학생", "특기생A", "특기생B", "특기생C", "특기생D", "특기생E"}},
        {jobCodes(), {"일반학생", "직업반"}},
    };
    for (const Case& c : cases) {
        // Codes run from 1 to size(), so the nth name in each list has code n.
        ASSERT_EQ(c.list.size(), static_cast<int>(c.names.size()));
        for (int code = 1; code <= c.list.size(); ++code) {
            EXPECT_EQ(c.list.name(code), k(c.names[code - 1]));
            EXPECT_EQ(c.list.code(k(c.names[code - 1])), code);
        }
        // Code 0 and any code past the end both give an empty name.
        EXPECT_EQ(c.list.name(0), "");
        EXPECT_EQ(c.list.name(c.list.size() + 1), "");
        // The lookup by name takes names only, so a digit or an empty string gives code 0.
        EXPECT_EQ(c.list.code("1"), 0);   // a digit is not a name
        EXPECT_EQ(c.list.code(""), 0);
    }
}

TEST(StudentCodes, StatusRulesClearTalentVocationalAndMajor)
{
    for (int status = 0; status <= 9; ++status) {
        Student s;
        s.jaehak = status;
        s.skill = 3;
        s.job = 2;
        s.sebu = 7;
        applyStatusRules(s);
        // Statuses 6 to 8 clear talent, vocational and major codes; status 9 clears only the
        // talent code; statuses 0 to 5 keep all three.
        const bool left = status >= 6 && status <= 8;
        EXPECT_EQ(s.skill, left || status == 9 ? 0 : 3) << status;
        EXPECT_EQ(s.job, left ? 0 : 2) << status;
        EXPECT_EQ(s.sebu, left ? 0 : 7) << status;
    }
}

// ---- grid rules ------------------------------------------------------------------

TEST(RosterRowsRules, ShowCodeNamesTurnsCodesIntoNamesAndClearsOtherText)
{
    struct Case {
        int column;
        const char* in;
        const char* out;
    };
    // A code in range is turned into its name, even with surrounding blanks as in " 7 "; a name
    // already there stays, and anything else, including 0 or a code past the list, is cleared.
    const Case cases[] = {
        {kColStatus, "1", "재학"},   {kColStatus, "9", "유예"},   {kColStatus, "0", ""},
        {kColStatus, "10", ""},      {kColStatus, "휴학", "휴학"}, {kColStatus, "x", ""},
        {kColStatus, " 7 ", "자퇴"}, {kColSex, "1", "남"},        {kColSex, "2", "여"},
        {kColSex, "3", ""},          {kColSex, "여", "여"},       {kColSkill, "6", "특기생E"},
        {kColSkill, "7", ""},        {kColJob, "2", "직업반"},    {kColJob, "3", ""},
        {kColJob, "", ""},
    };
    for (const Case& c : cases) {
        RosterRows rows = emptyRosterRows();
        rows[4][c.column] = k(c.in);
        rows[4][kColSebu] = "5";   // other columns are left alone
        ShowCodeNames(rows);
        EXPECT_EQ(rows[4][c.column], k(c.out)) << c.column << " " << c.in;
        EXPECT_EQ(rows[4][kColSebu], "5");
    }
}

TEST(RosterRowsRules, SavePreparationGivesNamedRowsTheirDefaults)
{
    RosterRows rows = emptyRosterRows();
    rows[0][kColName] = k("김민수");                                     // nothing typed but the name
    rows[1][kColName] = k("이영희");
    rows[1][kColStatus] = "6";                                            // digits typed, no Enter
    rows[1][kColSex] = "2";
    rows[1][kColSkill] = "3";
    rows[1][kColJob] = "2";
    rows[2][kColName] = k("박철");
    rows[2][kColStatus] = "abc";                                          // garbage: cleared, then defaulted
    rows[3][kColSebu] = "4";                                              // no name: no defaults
    // A named row gets code 1's name for status, talent and vocation when those are empty, and
    // digits become names; sex gets no default, and garbage in a cell is first cleared and then
    // defaulted.
    prepareRowsForSave(rows);
    EXPECT_EQ(rows[0][kColStatus], k("재학"));
    EXPECT_EQ(rows[0][kColSkill], k("일반학생"));
    EXPECT_EQ(rows[0][kColJob], k("일반학생"));
    EXPECT_EQ(rows[0][kColSex], "");
    EXPECT_EQ(rows[1][kColStatus], k("휴학"));
    EXPECT_EQ(rows[1][kColSex], k("여"));
    EXPECT_EQ(rows[1][kColSkill], k("특기생B"));
    EXPECT_EQ(rows[1][kColJob], k("직업반"));
    EXPECT_EQ(rows[2][kColStatus], k("재학"));
    EXPECT_EQ(rows[3][kColStatus], "");
    EXPECT_EQ(rows[3][kColSkill], "");
}

TEST(RosterRowsRules, SexFromTheBackPartsFirstDigit)
{
    struct Case {
        const char* jumin;
        std::optional<std::string> sex;
    };
    // The first digit after the hyphen decides the sex: odd digits give "1" and even ones, 0
    // included, give "2"; no hyphen, no digit after it, or a blank there gives no value.
    const Case cases[] = {
        {"900101-1234567", "1"}, {"900101-2234567", "2"}, {"050101-3234567", "1"}, {"050101-4234567", "2"},
        {"900101-5234567", "1"}, {"900101-6234567", "2"}, {"900101-7234567", "1"}, {"900101-8234567", "2"},
        {"900101-9234567", "1"}, {"900101-0234567", "2"}, {"900101-3", "1"},       {"900101-", std::nullopt},
        {"-", std::nullopt},     {"", std::nullopt},      {"900101- 234567", std::nullopt},
        {"9001011234567", std::nullopt},   // no hyphen: the eighth character is not the back part's first
    };
    for (const Case& c : cases) EXPECT_EQ(sexFromJumin(c.jumin), c.sex) << c.jumin;
}

TEST(RosterRowsRules, NextCsNumberKeepsWidthAndLeadingZeros)
{
    struct Case {
        const char* above;
        std::optional<std::string> next;
    };
    // The number is raised by one within its own width, so "0099" becomes "0100", and it grows
    // only when it has no leading zero to give up, as "99" to "100"; surrounding blanks are
    // dropped, and eight nines have no next number.
    const Case cases[] = {
        {"00012345", "00012346"}, {"00000009", "00000010"}, {"20240199", "20240200"},
        {"7", "8"},               {"0099", "0100"},         {"99", "100"},
        {" 0041 ", "0042"},       {"99999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(nextOrinum(c.above), c.next) << c.above;
    // Text that is not all digits, a minus sign included, throws rather than giving no value.
    EXPECT_THROW(nextOrinum("12a4"), std::runtime_error);
    EXPECT_THROW(nextOrinum("-5"), std::runtime_error);
}

// Enter, Up or Down on a row: the key's column rule on that row, then its
// defaults and code names; nothing else of the row changes.
TEST(RosterRowsRules, KeysOnARow)
{
    struct Case {
        const char* what;
        int column;
        const char* jumin;
        const char* orinum;
        const char* above;
        const char* sex;          // expected cells (UTF-8)
        const char* expectOrinum;
    };
    // The cases cover each key's column rule: the sex from the resident number only in its column,
    // and the next C/S number only in its column, only when the cell is empty and only when the
    // row above has one.
    const Case cases[] = {
        {"sex from the number", kColJumin, "080101-4123456", "", "", "여", ""},
        {"sex kept without a digit", kColJumin, "080101-", "", "", "남", ""},
        {"sex only in its column", kColName, "080101-4123456", "", "", "남", ""},
        {"next C/S number", kColOrinum, "", "", "00012399", "남", "00012400"},
        {"a number typed stays", kColOrinum, "", "555", "00012399", "남", "555"},
        {"no number above", kColOrinum, "", "", "", "남", ""},
        {"not in another column", kColJumin, "", "", "00012399", "남", ""},
    };
    for (const Case& c : cases) {
        RosterRow r = emptyRosterRows()[4];
        r[kColName] = k("학생");
        r[kColSex] = "1";
        r[kColJumin] = c.jumin;
        r[kColOrinum] = c.orinum;
        // Status "2" and the empty talent and vocation cells check that every key also applies the
        // defaults and code names, whatever the column.
        r[kColStatus] = "2";
        r[kColJuso] = k("주소");
        applyRowKeys(r, c.column, c.above);
        EXPECT_EQ(r[kColSex], k(c.sex)) << c.what;
        EXPECT_EQ(r[kColOrinum], c.expectOrinum) << c.what;
        EXPECT_EQ(r[kColStatus], k("전입")) << c.what;
        EXPECT_EQ(r[kColSkill], k("일반학생")) << c.what;
        EXPECT_EQ(r[kColJob], k("일반학생")) << c.what;
        EXPECT_EQ(r[kColJuso], k("주소")) << c.what;
        // Row index 4 of an empty grid already shows place number "05", and the keys leave it as
        // it is.
        EXPECT_EQ(r[kColNumber], "05") << c.what;
    }
    RosterRow nameless = emptyRosterRows()[1];
    applyRowKeys(nameless, kColOrinum, "00000001");
    EXPECT_EQ(nameless, emptyRosterRows()[1]);   // no name: no number, no defaults
    RosterRow bad = emptyRosterRows()[1];
    bad[kColName] = k("학생");
    // A named row passes the bad number above on to nextOrinum, so the exception reaches the
    // caller.
    EXPECT_THROW(applyRowKeys(bad, kColOrinum, "12a4"), std::runtime_error);
}

TEST(RosterRowsRules, RowToRecord)
{
    RosterRow row{};
    row[kColName] = k("홍길동");
    // A mask with nothing typed into it is stored as an empty string, as the JUMIN and ZIP checks
    // below show.
    row[kColJumin] = "      -";
    row[kColZip] = "   -";
    row[kColSex] = k("여");
    row[kColSkill] = k("특기생C");
    row[kColJob] = k("직업반");
    row[kColSebu] = " 12";
    for (const char* status : {"재학", "휴학", "자퇴", "전출", "유예"}) {
        row[kColStatus] = k(status);
        const Student s = studentFromRow(row);
        // Only 재학 keeps talent code 4, while 유예 like 재학 keeps vocation 2 and major 12; the three
        // statuses that left clear all three codes, as applyStatusRules does.
        const bool left = std::string(status) != "재학" && std::string(status) != "유예";
        EXPECT_EQ(s.jaehak, statusCodes().code(k(status)));
        EXPECT_EQ(s.skill, std::string(status) == "재학" ? 4 : 0) << status;
        EXPECT_EQ(s.job, left ? 0 : 2) << status;
        EXPECT_EQ(s.sebu, left ? 0 : 12) << status;
        EXPECT_EQ(s.sex, 2);
        EXPECT_EQ(s.jumin, "");
        EXPECT_EQ(s.zip, "");
    }
    // A masked cell counts as empty when it holds only blanks, underscores and its hyphen.
    for (const char* empty : {"-", "      -", "", "______-_______"}) EXPECT_TRUE(isEmptyMaskedCell(empty)) << empty;
    for (const char* filled : {"123-456", "900101-1234567", "1"}) EXPECT_FALSE(isEmptyMaskedCell(filled)) << filled;
    row[kColStatus] = "1";   // a digit left in the cell: the record reads names only
    EXPECT_EQ(studentFromRow(row).jaehak, 0);

    // A five-digit postal code typed into the six-digit mask is stored as
    // typed; a six-digit one keeps its hyphen.
    for (const auto& [cell, zip] : {std::pair{"045-24 ", "04524"}, std::pair{"04524", "04524"},
                                    std::pair{"045-245", "045-245"}, std::pair{"04-524 ", "04-524 "}}) {
        row[kColZip] = cell;
        EXPECT_EQ(studentFromRow(row).zip, zip) << cell;
    }
}

// ---- the table -------------------------------------------------------------------

TEST_F(RosterTable, FirstClassOfANewYearSavesSeventyPlaces)
{
    RosterRows rows = emptyRosterRows();
    // Thirty named rows with status digit "1", sexes alternating by row, and major "0"; the other
    // forty places stay empty.
    for (int i = 0; i < 30; ++i) {
        rows[i][kColName] = k("학생") + std::to_string(i + 1);
        rows[i][kColStatus] = "1";
        rows[i][kColJumin] = "080101-" + std::string(i % 2 ? "4" : "3") + "123456";
        rows[i][kColSex] = i % 2 ? "2" : "1";
        rows[i][kColSebu] = "0";   // shown as the stored number
    }
    rows[29][kColZip] = "123-456";
    rows[29][kColJuso] = k("서울시 어딘가");
    // The save takes part 1, grade 2, class 3 and writes all 70 places of the class, named or not.
    ASSERT_TRUE(SaveClassRoster(year, 1, 2, 3, rows));

    const Seen seen = read();
    EXPECT_EQ(seen.live, 70);
    int empty = 0;
    for (int bun = 1; bun <= 70; ++bun) {
        const auto& r = seen.byKey.at({1, 2, 3, bun});
        if (bun <= 30) {
            EXPECT_EQ(r.at("NAME"), k("학생") + std::to_string(bun));
            EXPECT_EQ(r.at("JAEHAK"), "1");
            // Talent and vocation were empty in the grid, so the save's defaults stored code 1 for
            // each.
            EXPECT_EQ(r.at("SKILL"), "1");
            EXPECT_EQ(r.at("JOB"), "1");
            EXPECT_EQ(r.at("SEX"), bun % 2 ? "1" : "2");
        } else {
            ++empty;
            // An unnamed place is still written, with status 0 and empty text fields.
            EXPECT_EQ(r.at("JAEHAK"), "0");
            EXPECT_EQ(r.at("NAME"), "");
            EXPECT_EQ(r.at("JUMIN"), "");
        }
    }
    EXPECT_EQ(empty, 40);
    EXPECT_EQ(seen.byKey.at({1, 2, 3, 30}).at("ZIP"), "123-456");

    // Read back, the grid shows what was typed, codes as names.
    const RosterRows back = rosterRowsFromStudents(LoadClassStudents(year, 1, 2, 3));
    // The grid read back equals rows only because the save left its prepared cells (code names and
    // defaults) in rows.
    EXPECT_EQ(back, rows);
}

TEST_F(RosterTable, SaveEditsExistingPlacesAndLeavesTheRestAlone)
{
    // Six records around class 1-1-1: place 3 twice, an empty place 5 that still has a name, a
    // place 71 outside the grid, another class and another part.
    write({{1, 1, 1, 3, "옛이름", 1, "111-111", "옛주소", "비고", "20240301"},
           {1, 1, 1, 3, "둘째", 1},                 // a second record with the same key: untouched
           {1, 1, 1, 5, "숨은이", 0},               // an empty place with a name: overwritten
           {1, 1, 1, 71, "칠십일", 1},              // beyond the grid: untouched
           {1, 1, 2, 3, "다른반", 1},
           {2, 1, 1, 3, "다른계열", 1}});
    RosterRows rows = emptyRosterRows();
    rows[2][kColName] = k("새이름");
    rows[2][kColStatus] = k("전입");
    ASSERT_TRUE(SaveClassRoster(year, 1, 1, 1, rows));

    const dbfcheck::File f(path());
    // Only the first record of each place in the class is edited; places missing from the file (1,
    // 2, 4 and 6 to 70) are appended after the six records, in no other order than the file's end.
    EXPECT_EQ(f.count(), 6u + 68u);   // numbers 3 and 5 edited, the other 68 appended
    EXPECT_EQ(txt::trim(f.field(0, "NAME")), k("새이름"));
    EXPECT_EQ(txt::trim(f.field(0, "JAEHAK")), "2");
    // ZIP is overwritten with the grid's empty cell, while BIGO and GITA have no column in the
    // grid and keep their stored values.
    EXPECT_EQ(txt::trim(f.field(0, "ZIP")), "");          // the grid's empty cell is stored
    EXPECT_EQ(txt::trim(f.field(0, "BIGO")), k("비고"));  // not the window's to change
    EXPECT_EQ(txt::trim(f.field(0, "GITA")), "20240301");
    EXPECT_EQ(txt::trim(f.field(1, "NAME")), k("둘째"));
    // The empty place 5 takes the grid's empty row, so its stored name is cleared and its status
    // stays 0.
    EXPECT_EQ(txt::trim(f.field(2, "NAME")), "");
    EXPECT_EQ(txt::trim(f.field(2, "JAEHAK")), "0");
    for (unsigned long r : {3ul, 4ul, 5ul}) EXPECT_EQ(txt::trim(f.field(r, "JAEHAK")), "1");
    EXPECT_EQ(txt::trim(f.field(3, "NAME")), k("칠십일"));
    EXPECT_EQ(txt::trim(f.field(4, "NAME")), k("다른반"));
    EXPECT_EQ(txt::trim(f.field(5, "NAME")), k("다른계열"));
}

TEST_F(RosterTable, LoadShowsStudentsOfTheClassOnly)
{
    // Only places 1 to 70 of part 1, grade 2, class 1 with a nonzero status load, so the status-0
    // place, place 71 and the other class and grade are left out while status 9 at place 70 is
    // kept.
    write({{1, 2, 1, 1, "하나", 1}, {1, 2, 1, 2, "빈자리", 0}, {1, 2, 1, 71, "칠십일", 1},
           {1, 2, 2, 1, "다른반", 1}, {1, 3, 1, 1, "다른학년", 1}, {1, 2, 1, 70, "칠십", 9}});
    std::vector<std::string> names;
    for (const Student& s : LoadClassStudents(year, 1, 2, 1)) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{k("하나"), k("칠십")}));
    write({});
    EXPECT_TRUE(LoadClassStudents(year, 1, 2, 1).empty());
}

TEST_F(RosterTable, NoClassChosenWritesNothing)
{
    write({{1, 1, 1, 1, "하나", 1}});
    const std::string before = testsupport::readBytes(path());
    RosterRows rows = emptyRosterRows();
    rows[0][kColName] = k("다른이");
    // A zero part, grade or class stops the save before any write and returns false; the bytes
    // compared below show that the file is untouched.
    for (auto cls : {std::tuple{0, 1, 1}, std::tuple{1, 0, 1}, std::tuple{1, 1, 0}}) {
        EXPECT_FALSE(SaveClassRoster(year, std::get<0>(cls), std::get<1>(cls), std::get<2>(cls), rows));
    }
    EXPECT_EQ(testsupport::readBytes(path()), before);
}

TEST_F(RosterTable, AValueThatDoesNotFitStopsTheSaveBeforeAnythingIsWritten)
{
    write({{1, 1, 1, 1, "하나", 1}});
    const std::string before = testsupport::readBytes(path());
    RosterRows rows = emptyRosterRows();
    rows[0][kColName] = k("첫째");
    rows[69][kColName] = k("마지막");
    // The bad value is in the last row, so the file staying byte-identical shows that every row is
    // checked before the first write.
    rows[69][kColSebu] = "123456";   // pasted; SEBU holds four digits
    EXPECT_THROW(SaveClassRoster(year, 1, 1, 1, rows), dbf::Error);
    EXPECT_EQ(testsupport::readBytes(path()), before);
}

TEST_F(RosterTable, DeletingOnePartsGradeLeavesEverythingElse)
{
    write({{1, 2, 1, 1, "가", 1}, {1, 2, 1, 2, "", 0}, {1, 2, 5, 1, "나", 1}, {1, 1, 1, 1, "다", 1},
           {1, 3, 1, 1, "라", 1}, {2, 2, 1, 1, "마", 1}});
    // Every record of part 1, grade 2 is deleted, whatever its class or status, and the count of
    // deleted records is returned.
    EXPECT_EQ(DeleteRosterRecords(year, 1, 2), 3u);
    Seen seen = read();
    EXPECT_EQ(seen.live, 3);
    for (auto key : {std::tuple{1, 1, 1, 1}, std::tuple{1, 3, 1, 1}, std::tuple{2, 2, 1, 1}})
        EXPECT_TRUE(seen.byKey.count(key));

    // Grade 0 stands for every grade of the part, so both remaining part 1 records go and only
    // part 2 stays live.
    EXPECT_EQ(DeleteRosterRecords(year, 1, 0), 2u);   // every grade of part 1
    seen = read();
    EXPECT_EQ(seen.live, 1);
    EXPECT_TRUE(seen.byKey.count({2, 2, 1, 1}));
}

TEST_F(RosterTable, BlankingAddressesKeepsEveryOtherField)
{
    write({{1, 1, 1, 1, "가", 1, "123-456", "주소하나", "비고", "2024", "900101-1234567"},
           {1, 2, 1, 1, "나", 1, "222-222", "주소둘"},
           {2, 1, 1, 1, "다", 1, "333-333", "주소셋"}});
    const Seen before = read();
    // Only ZIP and JUSO of the chosen part and grade are blanked; the loop checks every other
    // field of every record against what was there before.
    EXPECT_EQ(ClearRosterAddresses(year, 1, 1), 1u);
    Seen after = read();
    for (const auto& [key, rec] : before.byKey) {
        auto expected = rec;
        if (key == std::tuple{1, 1, 1, 1}) expected["ZIP"] = expected["JUSO"] = "";
        EXPECT_EQ(after.byKey.at(key), expected);
    }
    // Grade 0 again covers the whole part; records are blanked, not deleted, so all three stay
    // live.
    EXPECT_EQ(ClearRosterAddresses(year, 1, 0), 2u);
    after = read();
    EXPECT_EQ(after.byKey.at({1, 2, 1, 1}).at("JUSO"), "");
    EXPECT_EQ(after.byKey.at({2, 1, 1, 1}).at("JUSO"), k("주소셋"));
    EXPECT_EQ(after.live, 3);
}

TEST_F(RosterTable, AMissingRosterIsAnError)
{
    std::filesystem::remove(path());
    // Without student.dbf the load, the save and the delete each throw dbf::Error rather than
    // treating the roster as empty.
    EXPECT_THROW(LoadClassStudents(year, 1, 1, 1), dbf::Error);
    RosterRows rows = emptyRosterRows();
    EXPECT_THROW(SaveClassRoster(year, 1, 1, 1, rows), dbf::Error);
    EXPECT_THROW(DeleteRosterRecords(year, 1, 1), dbf::Error);
}

}  // namespace
