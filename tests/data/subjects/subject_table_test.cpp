// subname.dbf through its owner: the list of a part and grade, the save of
// its pending changes (all or nothing), the renaming of equal names, the
// national search and the total-score names.
#include "data/subjects/subject_table.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/subjects/subject_fixture.h"
#include "tools/test_support.h"
#include "tools/year_folder_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

using namespace subjecttest;
using data::Subject;
using data::SubjectList;

namespace {

// Each test gets a fresh temp folder. The members are initialised in declaration order, so dir
// must stay declared before year, and year before folder: year is built from dir.path() and folder
// from year.
class SubjectTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Part 1 grade 1 holds two named rows and one row with only part and grade. That nameless
        // row is the one the start-up clean-up counts and the table-order test sees as a
        // placeholder; grade 2 and part 2 rows are there so the tests can show they stay
        // untouched.
        writeSubjects(folder, {
                                  {"1", "1", "국어", "5", "1001", "4", "0", "1", "2", "1", "1"},
                                  {"1", "1", "수학", "3", "2001", "5", "0", "1", "1", "1", "0"},
                                  {"1", "1", "", "", "", "", "", "", "", "", ""},   // placeholder
                                  {"1", "2", "영어", "1", "3001", "3", "0", "0", "1", "0", "1"},
                                  {"2", "1", "체육", "9", "6001", "2", "1", "0", "1", "1", "1"},
                              });
        writeLookups(folder);
    }
    std::vector<FileRow> rows() const { return readSubjects(folder); }
    std::string bytes() const { return testsupport::readBytes(folder + "subname.dbf"); }

    testsupport::TempDir dir;
    data::YearContext year = datatest::yearIn(dir.path());
    std::string folder = year.dataDir();
};

TEST_F(SubjectTable, ListHoldsTheNamedRowsOfOnePartAndGradeInPrintOrder)
{
    SubjectList list;
    list.load(year, 1, 1);
    // The placeholder is left out, and the list is sorted by ORDER1 rather than file order. 수학 has
    // order 1 and 국어 order 2, so 수학 comes first even though 국어 is the first record.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).name, k("수학"));
    EXPECT_EQ(list.at(1).name, k("국어"));
    EXPECT_EQ(list.at(1).code, 5);
    EXPECT_EQ(list.at(1).nationalCode, "1001");
    EXPECT_EQ(list.current(), 0);
    EXPECT_FALSE(list.hasPendingChanges());

    // A second load replaces the earlier list. Part 3 has no rows, so current() falls to -1
    // instead of 0.
    list.load(year, 3, 1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.current(), -1);
}

TEST_F(SubjectTable, AnEmptyNumberReadsAsNoValue)
{
    writeSubjects(folder, {{"1", "1", "국어", "5", "", "", "", "", "", "", ""}});
    SubjectList list;
    list.load(year, 1, 1);
    ASSERT_EQ(list.count(), 1);
    // The number fields are optional values, so a blank numeric field must load as no value rather
    // than as 0.
    EXPECT_FALSE(list.at(0).units);
    EXPECT_FALSE(list.at(0).total);
    EXPECT_FALSE(list.at(0).semester1);
}

TEST_F(SubjectTable, ApplyWritesEditsByTheOldKeyInsertsAndDeletes)
{
    SubjectList list;
    list.load(year, 1, 1);
    // Index 1 is 국어 because the list is in print order. Its record is found by the old code 5, so
    // the edit rewrites record 0 in place rather than appending.
    Subject moved = list.at(1);   // 국어, code 5
    moved.code = 7;
    moved.units = 6;
    list.set(1, moved);
    list.remove(0);   // 수학
    Subject added = subject(1, 1, "한국사", 12, 3, 4);
    added.nationalCode = "4001";
    list.append(added);
    ApplySubjectChanges(year, list);

    EXPECT_FALSE(list.hasPendingChanges());
    // The file keeps its order. The edited record stays first, the deleted 수학 is gone and 한국사 is
    // appended last. 한국사's total and semester flags are the 1s that subject() fills in.
    const std::vector<FileRow> expected = {
        {"1", "1", "국어", "7", "1001", "6", "0", "1", "2", "1", "1"},
        {"1", "1", "", "", "", "", "", "", "", "", ""},
        {"1", "2", "영어", "1", "3001", "3", "0", "0", "1", "0", "1"},
        {"2", "1", "체육", "9", "6001", "2", "1", "0", "1", "1", "1"},
        {"1", "1", "한국사", "12", "4001", "3", "0", "1", "4", "1", "1"},
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(SubjectTable, TheEmptyListRowAndUnfilledNewRowsNeverReachTheFile)
{
    // Of the three appended rows, the blank row from newSubjectRow and the row whose code was
    // reset are dropped on apply. Only 수학 reaches part 3 of the file.
    SubjectList list;
    list.load(year, 3, 1);
    list.append(data::newSubjectRow(3, 1));   // the empty-list row
    Subject noCode = subject(3, 1, "국어", 1);
    noCode.code.reset();
    list.append(noCode);
    list.append(subject(3, 1, "수학", 2));
    ApplySubjectChanges(year, list);

    int inPart3 = 0;
    for (const FileRow& r : rows())
        if (r.part == "3") {
            ++inPart3;
            EXPECT_EQ(r.name, "수학");
        }
    EXPECT_EQ(inPart3, 1);
    EXPECT_EQ(list.count(), 1);   // what was not written is no longer pending either
}

// Rows without a school code, from another program, have no key: each is
// found by its whole record, one record for each row, so deleting one of
// two equal rows deletes one record, and an edit gives the other its code.
TEST_F(SubjectTable, ARowWithoutASchoolCodeIsFoundByItsWholeRecord)
{
    writeSubjects(folder, {{"1", "1", "국어", "", "1001", "4", "0", "1", "1", "1", "1"},
                           {"1", "1", "국어", "", "1001", "4", "0", "1", "1", "1", "1"},
                           {"1", "1", "국어", "", "1001", "5", "0", "1", "1", "1", "1"}});
    SubjectList list;
    list.load(year, 1, 1);
    ASSERT_EQ(list.count(), 3);
    // After removing index 0, at(0) is the second of the two equal units-4 rows. The expected file
    // shows one units-4 record deleted, the other given code 7, and the units-5 record unchanged.
    list.remove(0);
    Subject s = list.at(0);
    s.code = 7;
    list.set(0, s);
    ApplySubjectChanges(year, list);
    const std::vector<FileRow> expected = {{"1", "1", "국어", "7", "1001", "4", "0", "1", "1", "1", "1"},
                                           {"1", "1", "국어", "", "1001", "5", "0", "1", "1", "1", "1"}};
    EXPECT_EQ(rows(), expected);
}

TEST_F(SubjectTable, AnEditThatWouldLeaveARowWithoutNameIsRefused)
{
    SubjectList list;
    list.load(year, 1, 1);
    Subject s = list.at(0);
    // A name of blanks counts as no name. The apply throws before anything is written, so the
    // bytes match and the edit stays pending.
    s.name = "  ";
    list.set(0, s);
    const std::string before = bytes();
    EXPECT_ANY_THROW(ApplySubjectChanges(year, list));
    EXPECT_EQ(bytes(), before);
    EXPECT_TRUE(list.hasPendingChanges());
}

TEST_F(SubjectTable, ANationalNameLongerThanTheFieldIsCutOnACharacterBoundary)
{
    SubjectList list;
    list.load(year, 3, 1);
    // "A" and 22 Hangul characters: 45 bytes; 30 bytes would split the 15th.
    std::string name = "A";
    for (int i = 0; i < 22; ++i) name += k("가");
    Subject s = subject(3, 1, "x", 1);
    s.name = name;
    list.append(s);
    ApplySubjectChanges(year, list);

    dbfcheck::File f(folder + "subname.dbf");
    // field() returns the stored text untrimmed. The 29 kept bytes plus one pad blank fill the
    // 30-byte field, which shows the cut fell before the 15th Hangul character.
    const std::string stored = f.field(f.count() - 1, "GAMOK");
    EXPECT_EQ(stored, name.substr(0, 29) + " ");
}

// Every step the table layer reports while writing, each made to fail in
// turn. Before the save is committed a failure leaves the file byte for
// byte as it was and the changes pending, so the same save goes through
// once the fault is gone; a failure after the commit point leaves the save
// done.
TEST_F(SubjectTable, AFailedCommitAtAnyStepLeavesTheFileAndThePendingRows)
{
    // The same edits are made on the copy and on every failing run, so the steps recorded once
    // match the steps the hook counts later.
    auto change = [](SubjectList& list) {
        Subject s = list.at(1);
        s.code = 7;
        list.set(1, s);
        list.remove(0);
        list.append(subject(1, 1, "한국사", 12, 3, 4));
    };
    // The steps and the result of one successful save, on a copy.
    std::vector<std::string> steps;
    std::vector<FileRow> saved;
    {
        // The reference save runs on a copy in another folder, so the fixture's file stays at its
        // original bytes. The inner braces end the recording hook before the result is read back.
        testsupport::TempDir other;
        const data::YearContext otherYear = datatest::yearIn(other.path());
        std::filesystem::copy_file(folder + "subname.dbf", otherYear.dataDir() + "subname.dbf");
        SubjectList list;
        list.load(otherYear, 1, 1);
        change(list);
        {
            FaultHook record([&](std::string_view step) { steps.emplace_back(step); });
            ApplySubjectChanges(otherYear, list);
        }
        saved = readSubjects(otherYear.dataDir());
    }
    ASSERT_FALSE(steps.empty());

    const std::string before = bytes();
    int failedSaves = 0;
    // seen is post-incremented, so run n lets n steps pass and throws at step n. For example, n =
    // 2 passes two steps and fails the third.
    for (std::size_t n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE("failing at step " + std::to_string(n) + " " + steps[n]);
        SubjectList list;
        list.load(year, 1, 1);
        change(list);
        // The pending rows are captured before the save so a failed save can be checked to have
        // left them exactly as they were.
        const auto pending = list.rows();
        bool failed = false;
        {
            std::size_t seen = 0;
            FaultHook fail([&](std::string_view) {
                if (seen++ == n) throw dbf::Error("injected fault");
            });
            try {
                ApplySubjectChanges(year, list);
            } catch (const dbf::Error&) {
                failed = true;
            }
        }
        // The folder must hold only the three tables after every run, failed or not. Any extra
        // file left by the write would show up here.
        const std::set<std::string> leftovers = [&] {
            std::set<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
            return names;
        }();
        EXPECT_EQ(leftovers, (std::set<std::string>{"c_suntaek.dbf", "c_totb.dbf", "subname.dbf"}));
        if (failed) {
            ++failedSaves;
            EXPECT_EQ(bytes(), before);
            EXPECT_TRUE(list.hasPendingChanges());
            EXPECT_EQ(list.rows(), pending);
        } else {
            EXPECT_EQ(rows(), saved);
            EXPECT_FALSE(list.hasPendingChanges());
            testsupport::writeBytes(folder + "subname.dbf", before);
        }
    }
    // At least one step must fail before the commit, or the loop would show nothing about
    // rollback.
    EXPECT_GT(failedSaves, 0);

    // With no hook, the same edits on the unchanged file must give exactly the reference result.
    SubjectList list;
    list.load(year, 1, 1);
    change(list);
    ApplySubjectChanges(year, list);
    EXPECT_EQ(rows(), saved);
}

TEST_F(SubjectTable, TheStartUpCleanUpDeletesTheNamelessRows)
{
    // Only the one nameless row is deleted, which leaves the four named rows.
    EXPECT_EQ(data::DeleteNamelessSubjects(year), 1u);
    for (const FileRow& r : rows()) EXPECT_FALSE(r.name.empty());
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(SubjectTable, TableOrderRowsIncludePlaceholders)
{
    // Unlike the list, this keeps file order: 국어, the first record, comes first, and the
    // placeholder is kept as the third row.
    const auto all = data::LoadSubjectsInTableOrder(year, 1, 1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, k("국어"));
    EXPECT_TRUE(all[2].isPlaceholder());
}

// ---- Equal names --------------------------------------------------------------------

struct NamesCase {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::string> expected;   // names of part 1 grade 1 in file order
};

// Lets gtest print a case by its description when an assertion fails.
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.what; }

class EqualNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(EqualNames, AreMadeDistinctInTheFile)
{
    testsupport::TempDir dir;
    const data::YearContext year = datatest::yearIn(dir.path());
    writeSubjects(year.dataDir(), GetParam().rows);
    // Only part 1 grade 1 is processed. The second call must return 0 and leave the bytes
    // identical, so a renamed set is stable.
    data::DisambiguateSubjectNames(year, 1, 1);
    std::vector<std::string> names;
    for (const FileRow& r : readSubjects(year.dataDir()))
        if (r.part == "1" && r.grade == "1") names.push_back(r.name);
    EXPECT_EQ(names, GetParam().expected);

    const std::string once = testsupport::readBytes(year.dataDir() + "subname.dbf");
    EXPECT_EQ(data::DisambiguateSubjectNames(year, 1, 1), 0);   // a second run changes nothing
    EXPECT_EQ(testsupport::readBytes(year.dataDir() + "subname.dbf"), once);
}

Row nameRow(const char* part, const char* grade, std::string name, const char* code, const char* units)
{
    // National code and kind are "0"; total, print order and both semester flags are "1".
    return {part, grade, std::move(name), code, "0", units, "0", "1", "1", "1", "1"};
}

// A name of 29 bytes: "A" and 14 Hangul characters.
const std::string kLong = "A가나다라마바사아자차카타파하";

// Different units get only a unit suffix. Equal units also need the [code]. Of three equal names,
// the last keeps the bare name, since it no longer clashes once the other two carry suffixes. For
// the 29-byte name, the 6-byte suffix "(4)[3]" leaves 24 bytes of a 30-byte field, which would
// split a Hangul character, so 23 are kept.
INSTANTIATE_TEST_SUITE_P(
    Subjects, EqualNames,
    ::testing::Values(
        NamesCase{"different units",
                  {nameRow("1", "1", "국어", "3", "4"), nameRow("1", "1", "국어", "7", "5")},
                  {"국어(4)", "국어(5)"}},
        NamesCase{"equal units",
                  {nameRow("1", "1", "국어", "7", "4"), nameRow("1", "1", "국어", "3", "4")},
                  {"국어(4)[7]", "국어(4)[3]"}},
        NamesCase{"three equal names",
                  {nameRow("1", "1", "체육", "1", "2"), nameRow("1", "1", "체육", "2", "2"), nameRow("1", "1", "체육", "3", "2")},
                  {"체육(2)[1]", "체육(2)[2]", "체육"}},
        NamesCase{"other parts and grades untouched",
                  {nameRow("1", "1", "국어", "3", "4"), nameRow("1", "2", "국어", "4", "5"), nameRow("2", "1", "국어", "5", "5")},
                  {"국어"}},
        NamesCase{"one-byte names never match",
                  {nameRow("1", "1", "A", "3", "4"), nameRow("1", "1", "A", "4", "5")},
                  {"A", "A"}},
        NamesCase{"a long name is shortened before its suffix",
                  {nameRow("1", "1", kLong, "3", "4"), nameRow("1", "1", kLong, "7", "4")},
                  // 24 bytes would split a character: 23 bytes of name, then the suffix
                  {"A가나다라마바사아자차카(4)[3]", "A가나다라마바사아자차카(4)[7]"}}),
    [](const auto& info) {
        // gtest parameter names may hold only letters, digits and underscores. Spaces and the
        // hyphen in "one-byte" are therefore replaced.
        std::string n = info.param.what;
        for (char& c : n)
            if (c == ' ' || c == '-') c = '_';
        return n;
    });

// ---- National list ----------------------------------------------------------------------

TEST(NationalList, SearchListsTheNamesBeginningWithTheTextInTableOrder)
{
    testsupport::TempDir dir;
    const data::YearContext year = datatest::yearIn(dir.path());
    writeNational(year.dataDir() + "subcode.dbf",
                  {{"02001", "수학"}, {"01001", "국어"}, {"02002", "수학Ⅰ"}, {"03001", "영어 수학"}});
    // Matching is by prefix in table order. 수학 and 수학Ⅰ are found, but "영어 수학", which only contains
    // the text, is not. An empty text matches all four rows.
    const auto found = data::SearchNationalSubjects(year, k("수학"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].code, "02001");
    EXPECT_EQ(found[1].name, k("수학Ⅰ"));
    EXPECT_EQ(data::SearchNationalSubjects(year, "").size(), 4u);
    EXPECT_TRUE(data::SearchNationalSubjects(year, k("과학")).empty());
}

TEST(NationalList, SearchWithoutTheListRaisesTheTableError)
{
    testsupport::TempDir dir;
    // The year folder has no subcode.dbf, so the table layer's error is passed on rather than an
    // empty result.
    EXPECT_THROW(data::SearchNationalSubjects(datatest::yearIn(dir.path()), ""), dbf::Error);
}

TEST(NationalList, RefreshReplacesTheYearCopyAndKeepsItWhenTheMasterIsMissing)
{
    testsupport::TempDir prog;
    const data::YearContext year = datatest::yearIn(prog.path());
    const std::string folder = prog.file("2024data/");
    writeNational(prog.file("subcode.dat"), {{"01001", "국어"}});
    writeNational(folder + "SUBCODE.DBF", {{"99999", "옛과목"}});

    EXPECT_TRUE(data::RefreshNationalSubjectList(year));
    EXPECT_EQ(testsupport::readBytes(folder + "SUBCODE.DBF"), testsupport::readBytes(prog.file("subcode.dat")));
    // On a case-sensitive file system this checks that the copy went to the existing upper-case
    // name and no second lower-case file was made.
    EXPECT_FALSE(testsupport::exists(folder + "subcode.dbf"));

    // Opened again with the same master: the copy is not written again (a
    // new copy would be a new file under the name).
    struct stat before {};
    ASSERT_EQ(::stat((folder + "SUBCODE.DBF").c_str(), &before), 0);
    EXPECT_TRUE(data::RefreshNationalSubjectList(year));
    struct stat after {};
    ASSERT_EQ(::stat((folder + "SUBCODE.DBF").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A master that changed is copied again.
    writeNational(prog.file("subcode.dat"), {{"01001", "국어"}, {"02001", "수학"}});
    EXPECT_TRUE(data::RefreshNationalSubjectList(year));
    EXPECT_EQ(testsupport::readBytes(folder + "SUBCODE.DBF"), testsupport::readBytes(prog.file("subcode.dat")));

    std::filesystem::remove(prog.file("subcode.dat"));
    const std::string kept = testsupport::readBytes(folder + "SUBCODE.DBF");
    // With no master, refresh reports false and the year copy keeps its bytes.
    EXPECT_FALSE(data::RefreshNationalSubjectList(year));
    EXPECT_EQ(testsupport::readBytes(folder + "SUBCODE.DBF"), kept);
}

TEST(SubjectCells, ShowTheTotalNameAndEmptyNumbersAsEmpty)
{
    testsupport::TempDir dir;
    const data::YearContext year = datatest::yearIn(dir.path());
    writeLookups(year.dataDir());
    const auto totals = data::LoadTotalNames(year);
    Subject s = subject(1, 1, "국어", 5, 4, 2);
    s.nationalCode = "1001";
    s.semester2 = 0;
    // Cell 6 is the total shown as its name from the lookup tables (포함 for 1), not as the number.
    // Cell 2 is the units.
    EXPECT_EQ(data::subjectListCells(s, totals),
              (std::vector<std::string>{"5", k("국어"), "4", "1001", "1", "0", k("포함"), "2", "0"}));
    s.total.reset();
    s.units.reset();
    const auto cells = data::subjectListCells(s, totals);
    // Without a value, units and total show as empty cells rather than 0 or a lookup miss.
    EXPECT_EQ(cells[2], "");
    EXPECT_EQ(cells[6], "");
}

}  // namespace
