// The rules of the subject window and its dialogs: what an entry writes,
// which codes and orders are taken, what a modify starts from, what a copy
// adds,.
#include "setup/subjects/subject_rules.h"

#include "base/text/cp949.h"
#include "data/subjects/subject_fixture.h"
#include "tools/test_support.h"
#include "tools/year_folder_fixture.h"

#include <gtest/gtest.h>

using namespace subjecttest;
using setup::EntryProblem;
using setup::EntryValues;
using data::Subject;
using data::SubjectList;

namespace {

// Row a takes code 7 and order 3, b code 99 and order 1; the empty row and the row with code 120
// and order 100 mark nothing.
TEST(SubjectEntry, UsedCodesAndPrintOrdersComeFromTheListRows)
{
    Subject a = subject(1, 1, "국어", 7, 4, 3);
    Subject b = subject(1, 1, "수학", 99, 4, 1);
    Subject empty = data::newSubjectRow(1, 1);
    Subject outside = subject(1, 1, "영어", 120, 4, 100);
    const std::vector<Subject> rows = {a, b, empty, outside};

    const auto used = setup::usedSubjectCodes(rows);
    // used is indexed by code; only 7 and 99 are set, and index 0 stays unset.
    for (int c = 0; c < 100; ++c) EXPECT_EQ(used[c], c == 7 || c == 99) << c;

    // One item per print order 1 to 99 at index order − 1: the taken orders 1 and 3 show "*", free
    // ones their two-digit number such as "02" or "99".
    const auto items = setup::printOrderItems(rows);
    ASSERT_EQ(items.size(), 99u);
    EXPECT_EQ(items[0], "*");
    EXPECT_EQ(items[1], "02");
    EXPECT_EQ(items[2], "*");
    EXPECT_EQ(items[98], "99");
}

TEST(SubjectEntry, IdeographicSpacesAreRemovedAsCharacters)
{
    // The bytes A1 A1 form the CP949 ideographic space.
    const std::string space = "\xA1\xA1";
    EXPECT_EQ(setup::removeIdeographicSpaces(k("국어") + space + k("문학") + space), k("국어문학"));
    // 가 (B0 A1) followed by 〔 (A1 B2): the bytes A1 A1 straddle two characters.
    const std::string straddling = k("가") + "\xA1\xB2";
    // This confirms the pair really sits at bytes 1–2, so the next check proves the scan goes
    // character by character; cutting those bytes would break both characters.
    ASSERT_EQ(straddling.substr(1, 2), "\xA1\xA1");
    EXPECT_EQ(setup::removeIdeographicSpaces(straddling), straddling);
}

TEST(SubjectEntry, NationalCodesAreStoredAsTheirIntegerValue)
{
    // Leading zeros and blanks go, an empty or non-numeric text becomes "0", and parsing stops at
    // the first non-digit, so "7A" gives "7".
    const std::pair<const char*, const char*> cases[] = {
        {"00123", "123"}, {"01234", "1234"}, {"", "0"}, {"  42 ", "42"}, {"abc", "0"}, {"7A", "7"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(setup::storedNationalCode(in), out) << in;
}

// Entry values that pass every check: the name has blanks around it and an ideographic space
// inside, and units and order come as zero-padded text.
EntryValues values()
{
    EntryValues v;
    v.part = 2;
    v.grade = 3;
    v.name = "  " + k("국어") + "\xA1\xA1" + k("Ⅰ") + " ";
    v.code = 12;
    v.nationalCode = "00123";
    v.unitsText = "05";
    v.kind = 1;
    v.total = 0;
    v.orderText = "04";
    v.semester1 = 0;   // 이수
    v.semester2 = 1;   // 미이수
    return v;
}

TEST(SubjectEntry, TheRowWrittenByAnEntry)
{
    // The name is trimmed and loses its ideographic space, "00123" becomes "123", "05" and "04"
    // parse to 5 and 4, and the semester selections invert: index 0 (이수) stores 1, index 1 stores
    // 0.
    const Subject s = setup::entrySubject(values());
    EXPECT_EQ(s.part, 2);
    EXPECT_EQ(s.grade, 3);
    EXPECT_EQ(s.name, k("국어Ⅰ"));
    EXPECT_EQ(s.code, 12);
    EXPECT_EQ(s.nationalCode, "123");
    EXPECT_EQ(s.units, 5);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.order, 4);
    EXPECT_EQ(s.semester1, 1);
    EXPECT_EQ(s.semester2, 0);
    // No semester selection (-1) stores 0, the same as 미이수.
    EntryValues none = values();
    none.semester1 = -1;
    EXPECT_EQ(setup::entrySubject(none).semester1, 0);
}

TEST(SubjectEntry, ProblemsInTheOrderTheDialogChecksThem)
{
    EntryValues v = values();
    EXPECT_EQ(setup::codeProblem(v), EntryProblem::None);
    EXPECT_EQ(setup::rowProblem(v), EntryProblem::None);
    // The code is checked apart from the row; a zero code gives NoCode.
    v.code = 0;
    EXPECT_EQ(setup::codeProblem(v), EntryProblem::NoCode);
    // The order is judged before the name: with a "*" order and a name of only spaces the result
    // is OrderUsed, and the name is blamed only once the order is a valid "01".
    v.orderText = "*";
    v.name = "\xA1\xA1 ";
    EXPECT_EQ(setup::rowProblem(v), EntryProblem::OrderUsed);
    v.orderText = "";
    EXPECT_EQ(setup::rowProblem(v), EntryProblem::OrderEmpty);
    v.orderText = "01";
    EXPECT_EQ(setup::rowProblem(v), EntryProblem::NameEmpty);
}

TEST(SubjectEntry, AModifyStartsFromTheSubjectsValues)
{
    Subject s = subject(1, 1, "국어", 7, 5, 3);
    s.kind = 1;
    s.total = 0;
    s.semester1 = 0;
    // Print order 3 maps to list index 2, and a stored semester 0 maps back to index 1, the
    // reverse of what an entry writes.
    auto e = setup::modifySelections(s);
    EXPECT_EQ(e.units, 5);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.total, 0);
    EXPECT_EQ(e.order, 2);
    EXPECT_EQ(e.semester1, 1);
    EXPECT_EQ(e.semester2, 0);

    Subject empty = data::newSubjectRow(1, 1);
    // An empty row selects no order and no semesters (-1), and total falls back to index 1.
    e = setup::modifySelections(empty);
    EXPECT_EQ(e.units, 0);
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.total, 1);
    EXPECT_EQ(e.order, -1);
    EXPECT_EQ(e.semester1, -1);
    EXPECT_EQ(e.semester2, -1);

    // A fresh add preselects units index 1, total 1 and 이수 (index 0) for the first semester.
    const auto add = setup::addSelections();
    EXPECT_EQ(add.units, 1);
    EXPECT_EQ(add.total, 1);
    EXPECT_EQ(add.semester1, 0);
}

TEST(SubjectWindowRules, ANationalAddDropsTheEmptyRowAndCountsDuplicates)
{
    SubjectList list;
    list.append(subject(1, 1, "국어", 1));
    list.append(data::newSubjectRow(1, 1));
    list.append(subject(1, 1, "국어", 2));
    list.append(subject(1, 1, "수학", 3));
    // Both 국어 rows are counted and the empty row is removed, leaving three rows; a name not in the
    // list counts 0.
    EXPECT_EQ(setup::prepareNationalAdd(list, k("국어")), 2);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(setup::prepareNationalAdd(list, k("영어")), 0);
}

// ---- Copy ------------------------------------------------------------------------------

TEST(SubjectCopy, CopiesEveryRealRowUnderTheTargetAndSkipsPlaceholders)
{
    testsupport::TempDir dir;
    const data::YearContext year = datatest::yearIn(dir.path());
    // Part 2 rows: a full 국어 row, an all-blank row, 체육 with a code but blank fields, 무코드 without a
    // code, and 영어 in grade 2.
    writeSubjects(year.dataDir(), {
                                  {"2", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"},
                                  {"2", "1", "", "", "", "", "", "", "", "", ""},
                                  {"2", "1", "체육", "2", "", "", "1", "", "2", "0", ""},
                                  {"2", "1", "무코드", "", "", "3", "", "", "", "", ""},
                                  {"2", "2", "영어", "3", "3001", "3", "0", "0", "1", "0", "1"},
                              });
    // Table order keeps the blank row too; only grade 2's 영어 is left out, giving four.
    const auto source = data::LoadSubjectsInTableOrder(year, 2, 1);
    ASSERT_EQ(source.size(), 4u);

    SubjectList target;
    target.load(year, 3, 1);
    target.append(data::newSubjectRow(3, 1));   // the empty-list row
    // The placeholder row of an empty list is dropped before copying, so it is not saved together
    // with the copies.
    setup::dropRowsWithoutCode(target);
    // Only rows with a code are copied, 국어 and 체육, so the count is 2; the blank row and 무코드 are
    // skipped.
    EXPECT_EQ(setup::CopySubjects(year, target, source), 2);

    std::vector<FileRow> copied;
    for (const FileRow& r : readSubjects(year.dataDir()))
        if (r.part == "3") copied.push_back(r);
    // Copies take part 3; 체육's blank units, total and second semester are written as 0, while its
    // blank national code stays blank.
    const std::vector<FileRow> expected = {
        {"3", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"},
        {"3", "1", "체육", "2", "", "0", "1", "0", "2", "0", "0"},
    };
    EXPECT_EQ(copied, expected);
}

TEST(SubjectCopy, AFailedSaveDropsTheCopiedRowsAndWritesNothing)
{
    testsupport::TempDir dir;
    const data::YearContext year = datatest::yearIn(dir.path());
    writeSubjects(year.dataDir(), {{"2", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"}});
    const std::string before = testsupport::readBytes(year.dataDir() + "subname.dbf");
    SubjectList target;
    target.load(year, 3, 1);
    {
        // While fail is in scope the hook throws a dbf::Error, so the copy's save fails; the
        // braces end the hook before the file is read back.
        FaultHook fail([](std::string_view) { throw dbf::Error("injected fault"); });
        EXPECT_THROW(setup::CopySubjects(year, target, data::LoadSubjectsInTableOrder(year, 2, 1)),
                     dbf::Error);
    }
    // The file is byte for byte as before, and the target list is empty with no pending changes,
    // so nothing of the failed copy remains.
    EXPECT_EQ(testsupport::readBytes(year.dataDir() + "subname.dbf"), before);
    EXPECT_TRUE(target.empty());
    EXPECT_FALSE(target.hasPendingChanges());
}

}  // namespace
