// newdong.dbf: its layout and header bytes, its first filling in a fresh
// year, loading a subject's rule (stored, appended, made with the table),
// saving, the two operations over all subjects of a part and grade, and the
// rows the printed table reads. Files are read back with the tests' reader.
#include "data/tiebreak/tie_rule_table.h"

#include "base/dbf/table.h"
#include "base/fileops.h"
#include "data/tiebreak/tie_fixture.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace tiebreak;
using tietest::FileRow;
using tietest::readRules;
using tietest::rowTexts;
using tietest::Subject;
using tietest::Year;

namespace {

// Two parts: part 1 grade 1 offers 국어 (5) and 수학 (2) in semester 1 and
// 영어 (7) in semester 2 only; part 2 grade 3 offers 물리 (12) in both. A row
// with a zero grade, one without a code and one with a blank flag get
// nothing.
const std::vector<Subject> kSubjects = {
    {"1", "1", "국어", "5", "1", "1", "1"},
    {"1", "1", "수학", "2", "2", "1", "0"},
    {"1", "1", "영어", "7", "3", "0", "1"},
    {"2", "3", "물리", "12", "1", "1", "1"},
    {"1", "0", "과목", "9", "4", "1", "1"},
    {"1", "1", "", "0", "5", "1", "1"},
    {"1", "2", "한문", "3", "1", "", "1"},
};

TieRule customRule()
{
    TieRule r;
    r.step1 = 2;
    r.step2 = 1;
    r.step3 = 3;
    r.jipil = 2;
    r.suhang = 1;
    r.jmal = 2;
    r.su[0] = 1;
    r.su[15] = 18;
    r.malp = 1;
    r.malPoints = {5, 4, 3};
    r.malMini = 4;
    r.midlp = 2;
    r.midlPoints = {4.5, 2, 1};
    r.midlMini = 2;
    return r;
}

TieRule invalidRule()
{
    TieRule r = DefaultTieRule();
    r.jipil = r.suhang = 1;
    return r;
}

std::vector<FileRow> keysOf(const std::vector<FileRow>& rows)
{
    std::vector<FileRow> out;
    for (const FileRow& r : rows)
        out.push_back({{"HAKGI", r.at("HAKGI")}, {"PART", r.at("PART")}, {"HAK", r.at("HAK")}, {"GAMOK", r.at("GAMOK")}});
    return out;
}
FileRow key(int semester, int part, int grade, int subject)
{
    return {{"HAKGI", std::to_string(semester)}, {"PART", std::to_string(part)}, {"HAK", std::to_string(grade)},
            {"GAMOK", std::to_string(subject)}};
}

}  // namespace

TEST(TieRuleTable, LayoutHas40NumericFieldsAtTheirOffsets)
{
    const dbf::FieldList f = tieRuleFields();
    ASSERT_EQ(f.size(), 40u);
    struct Expected {
        int index;
        const char* name;
        int width, decimals, offset;
    };
    const Expected expected[] = {
        {0, "HAKGI", 1, 0, 1},    {1, "PART", 2, 0, 2},     {2, "HAK", 1, 0, 4},      {3, "GAMOK", 2, 0, 5},
        {4, "ALLNOT", 1, 0, 7},   {5, "STEP1", 2, 0, 8},    {9, "STEP5", 2, 0, 16},   {10, "JIPIL", 2, 0, 18},
        {11, "SUHANG", 2, 0, 20}, {12, "JMAL", 2, 0, 22},   {13, "JMIDL", 2, 0, 24},  {14, "SU1", 2, 0, 26},
        {29, "SU16", 2, 0, 56},   {30, "MALP", 2, 0, 58},   {31, "MALP1", 8, 1, 60},  {33, "MALP3", 8, 1, 76},
        {34, "MALMINI", 8, 1, 84}, {35, "MIDLP", 2, 0, 92}, {36, "MIDLP1", 8, 1, 94}, {39, "MIDLMINI", 8, 1, 118},
    };
    int offset = 1;
    std::vector<int> offsets;
    for (const dbf::FieldDef& d : f) {
        EXPECT_EQ(d.type, 'N') << d.name;
        offsets.push_back(offset);
        offset += d.width;
    }
    EXPECT_EQ(offset, 126);
    for (const Expected& e : expected) {
        EXPECT_EQ(f[e.index].name, e.name);
        EXPECT_EQ(f[e.index].width, e.width) << e.name;
        EXPECT_EQ(f[e.index].decimals, e.decimals) << e.name;
        EXPECT_EQ(offsets[e.index], e.offset) << e.name;
    }
}

TEST(TieRuleTable, FreshYearGetsHeaderAndOneSeedRowPerOfferedSubject)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));

    const std::string bytes = testsupport::readBytes(year.file("newdong.dbf"));
    dbfcheck::File f(year.file("newdong.dbf"));
    EXPECT_EQ(f.headerLength(), 1313);
    EXPECT_EQ(f.recordLength(), 126);
    EXPECT_EQ(f.fieldCount(), 40);
    EXPECT_EQ(f.count(), 3u);
    EXPECT_EQ(bytes.size(), 1313u + 3 * 126);   // no end-of-file byte
    // The header as the score files' headers are written: version, date 99-03-03, count, lengths.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x03\x63\x03\x03\x03\x00\x00\x00\x21\x05\x7e\x00", 12));
    EXPECT_EQ(bytes[1312], '\x0D');
    const auto& name = f.fieldDef(31);
    EXPECT_STREQ(name.name, "MALP1");
    EXPECT_EQ(name.type, 'N');
    EXPECT_EQ(name.width, 8);
    EXPECT_EQ(name.decimals, 1);

    const std::vector<FileRow> expected = {rowTexts(1, 1, 1, 5, DefaultTieRule()), rowTexts(1, 1, 1, 2, DefaultTieRule()),
                                           rowTexts(1, 2, 3, 12, DefaultTieRule())};
    EXPECT_EQ(readRules(year.folder()), expected);
    // Right-aligned numbers, a blank deletion flag.
    EXPECT_EQ(bytes[1313], ' ');
    EXPECT_EQ(f.field(0, "PART"), " 1");
    EXPECT_EQ(f.field(0, "MALMINI"), "       0");
    // The table layer reads what was written.
    dbf::Table t;
    t.open(year.folder(), "newdong.dbf", dbf::Table::Mode::ReadOnly);
    EXPECT_EQ(t.recordCount(), 3u);
}

TEST(TieRuleTable, SecondSemesterFillsFromTwosumWithTheSeed)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), customRule(), 2));
    EXPECT_EQ(readRules(year.folder()),
              (std::vector<FileRow>{rowTexts(2, 1, 1, 5, customRule()), rowTexts(2, 1, 1, 7, customRule()),
                                    rowTexts(2, 2, 3, 12, customRule()), rowTexts(2, 1, 2, 3, customRule())}));
}

TEST(TieRuleTable, AnExistingTableIsNeverMadeAgain)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    ASSERT_EQ(SaveTieRule(year.context(), {1, 1, 1, 5}, customRule()), TieRuleCheck{});
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));
    EXPECT_FALSE(CreateTieRuleTable(year.context(), DefaultTieRule(), 2));
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
    // Also under another case of its name.
    std::filesystem::rename(year.file("newdong.dbf"), year.file("NEWDONG.DBF"));
    EXPECT_FALSE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    EXPECT_FALSE(testsupport::exists(year.file("newdong.dbf")));
}

TEST(TieRuleTable, ATableThatCannotBeMadeIsReportedAndNothingIsLeft)
{
    struct Case {
        const char* what;
        bool subjects;
        std::vector<Subject> rows;
        const char* failingStep;   // of the careful writer; nullptr: none
    };
    const Case cases[] = {
        {"no subject table", false, {}, nullptr},
        {"a part number the table cannot hold", true,
         {{"1", "1", "국어", "5", "1", "1", "1"}, {"100", "1", "수학", "2", "2", "1", "1"}}, nullptr},
        {"writing the temporary file fails", true, kSubjects, "write"},
        {"the rename fails", true, kSubjects, "rename"},
    };
    for (const Case& c : cases) {
        Year year;
        if (c.subjects) year.writeSubjects(c.rows);
        const std::vector<std::string> before = fileops::listFiles(year.folder());
        {
            dbftest::FaultHook hook(c.failingStep ? dbftest::failAt(c.failingStep) : std::function<void(std::string_view)>{});
            try {
                CreateTieRuleTable(year.context(), DefaultTieRule(), 1);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const dbf::Error& e) {
                EXPECT_TRUE(std::string(e.what()).starts_with("동점자 처리기준 파일(newdong.dbf)을 만들지 못했습니다. "))
                    << e.what();
            }
        }
        EXPECT_EQ(fileops::listFiles(year.folder()), before) << c.what;
    }
}

TEST(TieRuleTable, LoadingInAFreshYearMakesTheTableAndBringsThePointValues)
{
    Year year;
    year.writeSubjects(kSubjects);
    year.writePoints({{1, 1, 2, 5, {"4", "4", "3"}}, {1, 1, 1, 5, {"2.5", "5"}}, {1, 1, 4, 5, {"9"}}});
    const LoadedTieRule loaded = LoadTieRule(year.context(), {1, 1, 1, 5}, DefaultTieRule());
    EXPECT_EQ(loaded.source, TieRuleSource::Created);
    EXPECT_EQ(loaded.rule, DefaultTieRule());
    // The point values are read after the rule, by the caller.
    EXPECT_FALSE(loaded.points.has_value());
    const SemesterPointValues points = SemesterTopPointValues(year.context(), 1, 1, 1, 5);
    EXPECT_EQ(points.finalExam, (std::array<double, 3>{4, 3, 0}));
    EXPECT_EQ(points.midterm, (std::array<double, 3>{5, 2.5, 0}));
    // Made whole for the semester, each row the seed; the point values stay
    // in the rows of the table as the seed has them.
    EXPECT_EQ(testsupport::readBytes(year.file("newdong.dbf")).size(), 1313u + 3 * 126);
    EXPECT_EQ(readRules(year.folder()),
              (std::vector<FileRow>{rowTexts(1, 1, 1, 5, DefaultTieRule()), rowTexts(1, 1, 1, 2, DefaultTieRule()),
                                    rowTexts(1, 2, 3, 12, DefaultTieRule())}));
    // A rule on screen that fails the checks is not the seed.
    Year other;
    other.writeSubjects(kSubjects);
    EXPECT_EQ(LoadTieRule(other.context(), {2, 2, 3, 12}, invalidRule()).rule, DefaultTieRule());
    EXPECT_EQ(readRules(other.folder()).at(0), rowTexts(2, 1, 1, 5, DefaultTieRule()));
}

TEST(TieRuleTable, LoadingAStoredRuleWritesNothing)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    ASSERT_TRUE(SaveTieRule(year.context(), {1, 1, 1, 2}, customRule()).ok());
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));

    const LoadedTieRule loaded = LoadTieRule(year.context(), {1, 1, 1, 2}, DefaultTieRule());
    EXPECT_EQ(loaded.source, TieRuleSource::Stored);
    EXPECT_EQ(loaded.rule, customRule());
    EXPECT_EQ(loaded.stored.rule, customRule());
    EXPECT_EQ(loaded.stored.malPointTexts, (std::array<std::string, 3>{"5", "4", "3"}));
    EXPECT_EQ(loaded.stored.midlPointTexts, (std::array<std::string, 3>{"4.5", "2", "1"}));
    EXPECT_EQ(loaded.stored.malMiniText, "4");
    EXPECT_EQ(loaded.stored.midlMiniText, "2");
    EXPECT_FALSE(loaded.points.has_value());
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
}

TEST(TieRuleTable, StoredValuesOutsideTheListsLoadAsNotApplied)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    {   // another program wrote ranks no list holds
        dbf::Table t;
        t.open(year.folder(), "newdong.dbf");
        ASSERT_TRUE(t.locate("HAKGI;PART;HAK;GAMOK", {1, 1, 1, 5}));
        t.edit();
        t.setInteger("STEP1", 7);
        t.setInteger("JIPIL", 3);
        t.setInteger("SU2", 19);
        t.setInteger("ALLNOT", 3);
        t.post();
    }
    TieRule shown = DefaultTieRule();
    shown.step1 = 0;
    shown.jipil = 0;
    shown.allnot = 1;
    const LoadedTieRule loaded = LoadTieRule(year.context(), {1, 1, 1, 5}, DefaultTieRule());
    EXPECT_EQ(loaded.rule, shown);
    EXPECT_EQ(loaded.stored.rule.su[1], 19);
}

TEST(TieRuleTable, ASubjectWithoutARowGetsTheCheckedRuleOnScreenWithItsOwnPointValues)
{
    struct Case {
        const char* what;
        TieRule onScreen;
        TieRule written;   // before its point values
    };
    const Case cases[] = {
        {"valid rule on screen", customRule(), customRule()},
        {"rule on screen fails a check", invalidRule(), DefaultTieRule()},
    };
    for (const Case& c : cases) {
        Year year;
        year.writeSubjects(kSubjects);
        ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
        // 영어 (7) is not offered in semester 1: its first load appends. The
        // final exam has two rows: the last decides.
        year.writePoints({{1, 1, 2, 7, {"6", "6"}}, {1, 1, 2, 7, {"3", "4.5", "4.5", "2"}}, {1, 1, 1, 7, {"1"}},
                          {1, 1, 2, 5, {"9"}}});
        const LoadedTieRule loaded = LoadTieRule(year.context(), {1, 1, 1, 7}, c.onScreen);
        TieRule expected = c.written;
        expected.malPoints = {4.5, 3, 2};
        expected.midlPoints = {1, 0, 0};
        EXPECT_EQ(loaded.source, TieRuleSource::Appended) << c.what;
        EXPECT_EQ(loaded.rule, expected) << c.what;
        const std::vector<FileRow> rows = readRules(year.folder());
        ASSERT_EQ(rows.size(), 4u) << c.what;
        EXPECT_EQ(rows.back(), rowTexts(1, 1, 1, 7, expected)) << c.what;
        // Loaded again, it is the stored row.
        EXPECT_EQ(LoadTieRule(year.context(), {1, 1, 1, 7}, DefaultTieRule()).rule, expected) << c.what;
        EXPECT_EQ(readRules(year.folder()).size(), 4u) << c.what;
    }
}

// The rank program reads rules by subject: a part without grades or a grade
// without subjects gets no row, neither by loading nor by saving.
TEST(TieRuleTable, NoGradeOrSubjectChosenAddsNoRow)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    year.writePoints({{1, 1, 2, 5, {"4"}}});
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));
    for (const TieRuleKey& k : {TieRuleKey{1, 3, 1, 0}, TieRuleKey{1, 3, 0, 0}, TieRuleKey{1, 0, 0, 0}}) {
        const LoadedTieRule loaded = LoadTieRule(year.context(), k, customRule());
        EXPECT_EQ(loaded.source, TieRuleSource::NoSubject);
        EXPECT_EQ(loaded.rule, customRule());   // the rule on screen stays
        EXPECT_EQ(SaveTieRule(year.context(), k, customRule()), TieRuleCheck{});
        EXPECT_EQ(ApplyRuleToAllSubjects(year.context(), k.semester, k.part, k.grade, customRule()), TieRuleCheck{});
        SetAllSubjectsNotApplied(year.context(), k.semester, k.part, k.grade);
    }
    // subname.dbf's row of grade 0 (과목, 9) is not taken for a grade 0 either.
    SetAllSubjectsNotApplied(year.context(), 1, 1, 0);
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
}

// Point values and minimums are written as their general decimal text,
// right-aligned: 2.75 reads back 2.75 (one decimal would make it 2.8, whose
// tenths match no question of 2.75 points).
TEST(TieRuleTable, PointValuesKeepTheirDigits)
{
    Year year;
    year.writeSubjects(kSubjects);
    TieRule seed = customRule();
    seed.malPoints = {2.75, 1.25, 0.5};
    seed.malMini = 1.25;
    seed.midlPoints = {33.33, 4, 0};
    seed.midlMini = 0;
    ASSERT_TRUE(CreateTieRuleTable(year.context(), seed, 1));
    TieRule rule = seed;
    rule.midlPoints = {100.25, 99.5, 0.01};
    rule.midlMini = 99.5;
    ASSERT_TRUE(SaveTieRule(year.context(), {1, 1, 1, 2}, rule).ok());

    dbfcheck::File f(year.file("newdong.dbf"));
    EXPECT_EQ(f.field(0, "MALP1"), "    2.75");   // as made
    EXPECT_EQ(f.field(0, "MALP3"), "     0.5");
    EXPECT_EQ(f.field(0, "MALMINI"), "    1.25");
    EXPECT_EQ(f.field(0, "MIDLP1"), "   33.33");
    EXPECT_EQ(f.field(0, "MIDLP2"), "       4");
    EXPECT_EQ(f.field(0, "MIDLMINI"), "       0");
    EXPECT_EQ(f.field(1, "MIDLP1"), "  100.25");   // as saved
    EXPECT_EQ(f.field(1, "MIDLP3"), "    0.01");
    EXPECT_EQ(f.field(1, "MIDLMINI"), "    99.5");

    for (const auto& [k, expected] : {std::pair{TieRuleKey{1, 1, 1, 5}, seed}, std::pair{TieRuleKey{1, 1, 1, 2}, rule}}) {
        const LoadedTieRule loaded = LoadTieRule(year.context(), k, DefaultTieRule());
        ASSERT_EQ(loaded.source, TieRuleSource::Stored);
        EXPECT_EQ(loaded.rule, expected);
    }
    StoredTieRule stored;
    ASSERT_TRUE(ReadTieRule(year.context(), {1, 1, 1, 5}, stored));
    EXPECT_EQ(stored.malPointTexts[0], "2.75");
    EXPECT_EQ(minimumMarks(stored.malPointTexts, stored.malMiniText), (std::array<bool, 3>{false, true, false}));
    // Compared in tenths, 2.75 stays a point value of 27 tenths.
    EXPECT_EQ(tenths(stored.rule.malPoints[0]), 27);

    // A value wider than its field is refused, and nothing is written.
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));
    TieRule wide = rule;
    wide.malMini = 123456.75;
    EXPECT_THROW(SaveTieRule(year.context(), {1, 1, 1, 2}, wide), dbf::Error);
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
}

// The stored rule is read first: a question point table that cannot be read
// keeps no one from seeing a stored rule, and adds no row for a subject
// without one.
TEST(TieRuleTable, AnUnreadablePointTableAddsNoRow)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    ASSERT_TRUE(SaveTieRule(year.context(), {1, 1, 1, 2}, customRule()).ok());
    std::filesystem::remove(year.file("dab.dbf"));
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));

    const LoadedTieRule stored = LoadTieRule(year.context(), {1, 1, 1, 2}, DefaultTieRule());
    EXPECT_EQ(stored.source, TieRuleSource::Stored);
    EXPECT_EQ(stored.rule, customRule());
    EXPECT_THROW(SemesterTopPointValues(year.context(), 1, 1, 1, 2), dbf::Error);
    EXPECT_THROW(LoadTieRule(year.context(), {1, 1, 1, 7}, DefaultTieRule()), dbf::Error);   // 영어: no row
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
}

TEST(TieRuleTable, SavingWritesAValidRuleIntoItsRowOrAppendsIt)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));

    EXPECT_EQ(SaveTieRule(year.context(), {1, 1, 1, 2}, customRule()), TieRuleCheck{});
    EXPECT_EQ(SaveTieRule(year.context(), {2, 1, 1, 2}, customRule()), TieRuleCheck{});
    const std::vector<FileRow> rows = readRules(year.folder());
    EXPECT_EQ(rows, (std::vector<FileRow>{rowTexts(1, 1, 1, 5, DefaultTieRule()), rowTexts(1, 1, 1, 2, customRule()),
                                          rowTexts(1, 2, 3, 12, DefaultTieRule()), rowTexts(2, 1, 1, 2, customRule())}));
    // The point values and minimums as their general decimal texts.
    dbfcheck::File f(year.file("newdong.dbf"));
    EXPECT_EQ(f.field(1, "MIDLP1"), "     4.5");
    EXPECT_EQ(f.field(1, "MALMINI"), "       4");
    EXPECT_EQ(f.field(1, "SU16"), "18");

    // A rule that fails a check writes nothing.
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));
    EXPECT_EQ(SaveTieRule(year.context(), {1, 1, 1, 2}, invalidRule()), (TieRuleCheck{2, 1}));
    EXPECT_EQ(SaveTieRule(year.context(), {1, 1, 1, 9}, invalidRule()), (TieRuleCheck{2, 1}));
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
}

TEST(TieRuleTable, ApplyingToAllSubjectsGivesEachItsOwnPointValues)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 2));
    // Semester 2: final exam 4, midterm 3.
    year.writePoints({{1, 1, 4, 5, {"5", "4", "3", "2"}},
                      {1, 1, 3, 5, {"1.5"}},
                      {1, 1, 4, 2, {"7"}},
                      {1, 1, 2, 7, {"9"}},   // semester 1's final: not used
                      {2, 3, 4, 12, {"8"}}});
    TieRule rule = customRule();
    rule.allnot = 0;
    EXPECT_EQ(ApplyRuleToAllSubjects(year.context(), 2, 1, 1, rule), TieRuleCheck{});

    auto with = [&](std::array<double, 3> fin, std::array<double, 3> mid) {
        TieRule r = rule;
        r.malPoints = fin;
        r.midlPoints = mid;
        return r;
    };
    // Part 1 grade 1: 국어 (5) and 영어 (7) had rows, 수학 (2) is not offered in
    // semester 2 and gets one; the rows without a code and of other grades
    // are not touched.
    EXPECT_EQ(readRules(year.folder()),
              (std::vector<FileRow>{rowTexts(2, 1, 1, 5, with({5, 4, 3}, {1.5, 0, 0})),
                                    rowTexts(2, 1, 1, 7, with({0, 0, 0}, {0, 0, 0})),
                                    rowTexts(2, 2, 3, 12, DefaultTieRule()), rowTexts(2, 1, 2, 3, DefaultTieRule()),
                                    rowTexts(2, 1, 1, 2, with({7, 0, 0}, {0, 0, 0}))}));

    // A rule that fails a check writes nothing and names the check.
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));
    TieRule bad = rule;
    bad.jmal = bad.jmidl = 4;
    EXPECT_EQ(ApplyRuleToAllSubjects(year.context(), 2, 1, 1, bad), (TieRuleCheck{4, 4}));
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
}

TEST(TieRuleTable, MarkingAllSubjectsNotAppliedKeepsTheirRulesAndAppendsKeyAndAllnotOnly)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    ASSERT_TRUE(SaveTieRule(year.context(), {1, 1, 1, 5}, customRule()).ok());
    SetAllSubjectsNotApplied(year.context(), 1, 1, 1);

    TieRule marked = customRule();
    marked.allnot = 1;
    TieRule markedDefault = DefaultTieRule();
    markedDefault.allnot = 1;
    const std::vector<FileRow> rows = readRules(year.folder());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], rowTexts(1, 1, 1, 5, marked));
    EXPECT_EQ(rows[1], rowTexts(1, 1, 1, 2, markedDefault));
    EXPECT_EQ(rows[2], rowTexts(1, 2, 3, 12, DefaultTieRule()));
    // 영어 (7), not offered in semester 1: key and ALLNOT, every other field blank.
    FileRow appended = key(1, 1, 1, 7);
    appended["ALLNOT"] = "1";
    for (const auto& [field, text] : rows[3])
        if (!appended.count(field)) EXPECT_EQ(text, "") << field;
    EXPECT_EQ(keysOf({rows[3]}).at(0), key(1, 1, 1, 7));
    EXPECT_EQ(rows[3].at("ALLNOT"), "1");
    dbfcheck::File f(year.file("newdong.dbf"));
    EXPECT_EQ(f.field(3, "MALMINI"), "        ");

    // Such a row reads as a rule of zeros with ALLNOT 1.
    StoredTieRule stored;
    ASSERT_TRUE(ReadTieRule(year.context(), {1, 1, 1, 7}, stored));
    TieRule zeros;
    zeros.allnot = 1;
    EXPECT_EQ(stored.rule, zeros);
    EXPECT_EQ(LoadTieRule(year.context(), {1, 1, 1, 7}, DefaultTieRule()).rule, zeros);
}

TEST(TieRuleTable, AnOperationOverAllSubjectsThatFailsWritesNoRow)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    const std::string before = testsupport::readBytes(year.file("newdong.dbf"));
    // A failure after the first rows are written: all of them are taken back.
    for (const char* step : {"write", "written", "commit"}) {
        {
            dbftest::FaultHook hook(dbftest::failAt(step));
            EXPECT_THROW(SetAllSubjectsNotApplied(year.context(), 1, 1, 1), dbf::Error) << step;
        }
        {
            dbftest::FaultHook hook(dbftest::failAt(step));
            EXPECT_THROW(ApplyRuleToAllSubjects(year.context(), 1, 1, 1, customRule()), dbf::Error) << step;
        }
        EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before) << step;
    }
    // A missing question point table stops the operation before anything is written.
    std::filesystem::remove(year.file("dab.dbf"));
    EXPECT_THROW(ApplyRuleToAllSubjects(year.context(), 1, 1, 1, customRule()), dbf::Error);
    EXPECT_TRUE(testsupport::readBytes(year.file("newdong.dbf")) == before);
}

TEST(TieRuleTable, RulesOfAGradeInSubjectCodeOrder)
{
    Year year;
    year.writeSubjects(kSubjects);
    ASSERT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    ASSERT_TRUE(SaveTieRule(year.context(), {1, 1, 1, 9}, customRule()).ok());
    {   // a row without a subject, as an older file may hold
        dbf::Table t;
        t.open(year.folder(), "newdong.dbf");
        t.append();
        t.setInteger("HAKGI", 1);
        t.setInteger("PART", 1);
        t.setInteger("HAK", 1);
        t.setInteger("GAMOK", 0);
        t.setInteger("STEP1", 2);
        t.post();
    }
    ASSERT_TRUE(SaveTieRule(year.context(), {2, 1, 1, 1}, customRule()).ok());   // other semester
    ASSERT_TRUE(SaveTieRule(year.context(), {1, 1, 2, 1}, customRule()).ok());   // other grade
    ASSERT_TRUE(SaveTieRule(year.context(), {1, 2, 1, 1}, customRule()).ok());   // other part

    const std::vector<SubjectTieRule> rules = LoadTieRulesOfGrade(year.context(), 1, 1, 1);
    std::vector<int> codes;
    for (const SubjectTieRule& r : rules) codes.push_back(r.subject);
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 5, 9}));
    EXPECT_EQ(rules[0].rule.step1, 2);
    EXPECT_EQ(rules[1].rule, DefaultTieRule());
    EXPECT_EQ(rules[3].rule, customRule());
}

TEST(TieRuleTable, MinimumMarksFollowTheStoredTexts)
{
    const std::array<std::string, 3> texts = {"5.0", "4.0", "3.0"};
    EXPECT_EQ(minimumMarks(texts, "4.0"), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(minimumMarks(texts, "0.0"), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(minimumMarks(texts, ""), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(minimumMarks({"0.0", "0.0", "0.0"}, "0.0"), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(minimumMarks(texts, "4"), (std::array<bool, 3>{false, false, false}));
}
