// The register import's save into student.dbf, read back with the tests'
// own dBASE reader: found students updated with their other fields kept,
// new students with their defaults, the change-date filter, the "7차일반"
// rule, the counts of the end message, and saves that fail leaving the file
// byte for byte as it was. And the roster reset.
#include "data/imports/register_save.h"
#include "data/imports/roster_reset.h"
#include "register_fixture.h"

#include "base/fileops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace imports;
using namespace registertest;

// A grid row from UTF-8 cells 1..10.
RegisterRow gridRow(const std::vector<const char*>& cells)
{
    // Every row gets label 1; the cells fill columns 1 to 10 and the row is padded with empty
    // cells up to kRegisterColumns.
    RegisterRow row{registerRowLabel(1)};
    for (const char* c : cells) row.push_back(k(c));
    row.resize(kRegisterColumns);
    return row;
}

// save runs SaveRegisterRows with a DepartmentMap built fresh from the year, so only the parts'
// own names lead to parts; raw returns a record's field with its stored padding, read through the
// tests' dBASE reader.
class RegisterSave : public RegisterYear {
protected:
    data::SaveResult save(const std::vector<RegisterRow>& rows) { return SaveRegisterRows(year, rows, DepartmentMap(year)); }
    std::string raw(unsigned long record, const char* field) const { return dbfcheck::File(roster()).field(record, field); }
};

TEST_F(RegisterSave, FoundStudentGetsNameStatusAddressAndDateAndKeepsEverythingElse)
{
    // A record gives part, grade, class and number (the key readRoster maps by), then name,
    // status, GITA date, postal code and address.
    writeRoster({{1, 1, 1, 1, "옛이름", 1, "2024.03.02", "123-456", "옛 주소"}});
    // Odd raw contents, four NUL bytes and a left-aligned 3, show that the save copies fields it
    // does not own as they are instead of rewriting them.
    patchRaw(0, "SEX", std::string(4, '\0'));
    patchRaw(0, "SKILL", "3   ");
    const dbfcheck::File before(roster());
    // 전입 of a found student gives status 2, as in the status table, stored in JAEHAK.
    const data::SaveResult r = save({gridRow({"재학", "전입", "2024.04.01", "1", "인문계열", "1", "1", "새이름",
                                                "04524", "서울특별시 중구 세종대로 110"})});
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.figures.updated, 1);
    EXPECT_EQ(r.figures.added, 0);

    const auto stored = readRoster();
    ASSERT_EQ(stored.size(), 1u);
    const Fields& s = stored.at({1, 1, 1, 1});
    EXPECT_EQ(s.at("NAME"), k("새이름"));
    EXPECT_EQ(s.at("JAEHAK"), "2");
    EXPECT_EQ(s.at("ZIP"), "04524");
    EXPECT_EQ(s.at("JUSO"), k("서울특별시 중구 세종대로 110"));
    EXPECT_EQ(s.at("GITA"), "2024.04.01");
    // Every field but the five the save owns is compared byte for byte with the copy read before
    // the save.
    for (const char* field : {"SCODE", "HAK", "BAN", "BUN", "JUMIN", "SEX", "SKILL", "JOB", "SEBU", "ORINUM",
                              "NEISNUM", "BOHOJA", "BIGO"})
        EXPECT_EQ(raw(0, field), before.field(0, field)) << field;
}

TEST_F(RegisterSave, NewStudentsGetTheDefaults)
{
    // Two students not in the roster, so both are appended with defaults.
    const data::SaveResult r = save({
        gridRow({"재학", "입학", "2024-03-04", "1", "인문계열", "2", "1", "김민준", "03154", "서울특별시 종로구 1"}),
        // a short postal code and a short address are not kept; a number above 70 is
        gridRow({"재학", "편입학", "2024-04-01", "2", "자연계열", "4", "75", "이서연", "12", "부산"}),
    });
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.figures.added, 2);

    const dbfcheck::File f(roster());
    ASSERT_EQ(f.count(), 2u);
    // Numeric fields come back right-aligned in four places; SCODE is the department's part (인문계열
    // 1, 자연계열 2), JAEHAK the status from the change word (입학 1, 편입학 3), and SEX, SKILL, JOB and
    // SEBU take the defaults 0, 1, 1 and 0.
    const struct {
        const char* field;
        std::string first, second;
    } expected[] = {
        {"SCODE", "   1", "   2"},  {"HAK", "   1", "   2"},  {"BAN", "   2", "   4"},   {"BUN", "   1", "  75"},
        {"JAEHAK", "   1", "   3"}, {"SEX", "   0", "   0"},  {"SKILL", "   1", "   1"}, {"JOB", "   1", "   1"},
        {"SEBU", "   0", "   0"},   {"JUMIN", std::string(14, ' '), std::string(14, ' ')},
        {"ORINUM", std::string(8, ' '), std::string(8, ' ')},  {"NEISNUM", std::string(10, ' '), std::string(10, ' ')},
        {"BOHOJA", std::string(10, ' '), std::string(10, ' ')}, {"BIGO", std::string(10, ' '), std::string(10, ' ')},
        {"ZIP", "03154  ", std::string(7, ' ')},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(f.field(0, e.field), e.first) << e.field;
        EXPECT_EQ(f.field(1, e.field), e.second) << e.field;
    }
    EXPECT_EQ(txt::trim(f.field(0, "NAME")), k("김민준"));
    EXPECT_EQ(txt::trim(f.field(0, "JUSO")), k("서울특별시 종로구 1"));
    EXPECT_EQ(txt::trim(f.field(1, "JUSO")), "");
    EXPECT_EQ(txt::trim(f.field(0, "GITA")), "2024-03-04");   // the sheet's text, unchanged
}

TEST_F(RegisterSave, AnEmptyPlaceIsTakenAsANewStudent)
{
    // Empty places (status 0) left by the roster window, one with a later
    // change date: the date of a place without a student filters nothing.
    writeRoster({{1, 1, 1, 5, "", 0, "2099.01.01"}, {1, 1, 1, 6, "", 0}});
    // 재학아님 with 전출 gives a new student status 8, as in the new-student table.
    const data::SaveResult r = save({
        gridRow({"재학아님", "전출", "2024.03.02", "1", "인문계열", "1", "5", "김민준", "03154", "서울특별시 종로구"}),
        gridRow({"재학", "입학", "2024.03.02", "1", "인문계열", "1", "6", "이서연", "", ""}),
    });
    ASSERT_TRUE(r.saved());
    // Filling an empty place counts as an addition, not an update.
    EXPECT_EQ(r.figures.added, 2);
    const auto stored = readRoster();
    ASSERT_EQ(stored.size(), 2u);   // filled in place, nothing appended
    const Fields& a = stored.at({1, 1, 1, 5});
    EXPECT_EQ(a.at("NAME"), k("김민준"));
    EXPECT_EQ(a.at("JAEHAK"), "8");
    EXPECT_EQ(a.at("GITA"), "2024.03.02");
    // readRoster gives the blank text fields back as empty strings.
    for (const char* empty : {"JUMIN", "ORINUM", "NEISNUM", "BOHOJA", "BIGO"}) EXPECT_EQ(a.at(empty), "") << empty;
    EXPECT_EQ(a.at("SEX"), "0");
    EXPECT_EQ(a.at("SKILL"), "1");
    EXPECT_EQ(a.at("JOB"), "1");
    EXPECT_EQ(a.at("SEBU"), "0");
    // The second place had no date and takes 입학's status 1.
    EXPECT_EQ(stored.at({1, 1, 1, 6}).at("JAEHAK"), "1");
}

TEST_F(RegisterSave, RowsOfStudentsNotInSchoolAreFilteredByTheirChangeDate)
{
    struct Case {
        const char* stored;   // GITA of the student (status 1)
        const char* kind;
        const char* change;
        const char* date;
        bool applied;
    };
    // Each stored student has status 1; a 재학아님 row applies only when its date is later, or the
    // same with a leaving word; an empty stored date always loses to a date.
    const Case cases[] = {
        {"2024.06.01", "재학아님", "전출", "2024.03.10", false},   // the stored change is later
        {"2024.03.10", "재학아님", "전출", "2024.06.01", true},
        {"2024.03.02", "재학아님", "복학", "2024-03-02", false},   // the same date, an entry word
        {"2024.03.02", "재학아님", "자퇴", "20240302", true},      // the same date, a leaving word
        {"2024.6.1", "재학아님", "자퇴", "2024.10.01", true},      // dates, not bytes
        {"", "재학아님", "휴학", "2024.05.01", true},
        {"2024.12.01", "재학", "전입", "2024.03.02", true},        // a student in school always
    };
    std::vector<Rec> recs;
    std::vector<RegisterRow> rows;
    std::vector<std::string> numbers;
    // All number strings exist before the loop takes their c_str pointers, so the vector never
    // reallocates under them.
    for (std::size_t i = 0; i < std::size(cases); ++i) numbers.push_back(std::to_string(i + 1));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case gets its own record, part 1, grade 2, class 1, numbered i + 1, named 학생.
        recs.push_back({1, 2, 1, static_cast<int>(i) + 1, "학생", 1, c.stored});
        rows.push_back(gridRow({c.kind, c.change, c.date, "2", "인문계열", "1", numbers[i].c_str(), "새이름"}));
    }
    // a new student not in school with an empty date and an entry word adds nothing
    rows.push_back(gridRow({"재학아님", "입학", "", "2", "인문계열", "1", "30", "새학생"}));
    writeRoster(recs);

    const data::SaveResult r = save(rows);
    ASSERT_TRUE(r.saved());
    const auto stored = readRoster();
    // The 재학아님 row with 입학 and no date was not added.
    EXPECT_EQ(stored.count({1, 2, 1, 30}), 0u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Fields& s = stored.at({1, 2, 1, static_cast<int>(i) + 1});
        EXPECT_EQ(s.at("NAME"), k(c.applied ? "새이름" : "학생")) << i;
        // An applied row stores the sheet's date text as it stands, e.g. "20240302" without dots.
        EXPECT_EQ(s.at("GITA"), c.applied ? c.date : c.stored) << i;
    }
    // Five of the seven cases apply; the later stored change keeps one, and 복학 on the same date
    // plus the undated new 입학 row make the two EntryKept skips.
    EXPECT_EQ(r.figures.updated, 5);
    EXPECT_EQ(r.skippedCount(RegisterSkipReason(RegisterSkip::LaterChangeKept)), 1);
    EXPECT_EQ(r.skippedCount(RegisterSkipReason(RegisterSkip::EntryKept)), 2);
}

TEST_F(RegisterSave, GeneralCourseRowsFromGradeTwoGoToThePartHoldingTheirClass)
{
    const data::SaveResult r = save({
        gridRow({"재학", "입학", "", "2", "7차일반", "5", "1", "가"}),   // 7차일반 has no grade 2: 자연계열 4-6
        gridRow({"재학", "입학", "", "1", "7차일반", "5", "2", "나"}),   // grade 1 is its own
        gridRow({"재학", "입학", "", "2", "7차일반", "9", "3", "다"}),   // no part holds class 9
        gridRow({"재학", "입학", "", "4", "7차일반", "5", "4", "라"}),   // no grade 4 anywhere
    });
    // Only the first two rows are saved; the class-9 row and the grade-4 row make the two NoPart
    // skips.
    ASSERT_TRUE(r.saved());
    const auto stored = readRoster();
    EXPECT_EQ(stored.size(), 2u);
    // Grade 2 class 5 of 7차일반 is saved under part 2, the part whose grade-2 classes hold 5.
    EXPECT_EQ(stored.at({2, 2, 5, 1}).at("NAME"), k("가"));
    EXPECT_EQ(stored.at({3, 1, 5, 2}).at("NAME"), k("나"));
    EXPECT_EQ(r.skippedCount(RegisterSkipReason(RegisterSkip::NoPart)), 2);
}

TEST_F(RegisterSave, EndMessageCountsWhatWasDoneAndWhy)
{
    // The stored student has a later date than the rows, but 재학 rows apply regardless.
    writeRoster({{1, 1, 1, 1, "학생", 1, "2024.06.01"}});
    const data::SaveResult r = save({
        gridRow({"재학", "재입학", "2024.03.02", "1", "인문계열", "1", "1", "가"}),
        gridRow({"재학", "입학", "2024.03.02", "1", "인문계열", "1", "2", "나"}),
        gridRow({"재학", "입학", "2024.03.02", "1", "국제계열", "1", "3", "다"}),
        gridRow({"재학", "입학", "2024.03.02", "1", "", "1", "4", "라"}),
        gridRow({"재학", "입학", "2024.03.02", "1", "인문계열", "1", "", "마"}),
        gridRow({"재학", "입학", "2024.03.02", "", "인문계열", "1", "6", "바"}),
        gridRow({}),   // a blank row is no student
    });
    ASSERT_TRUE(r.saved());
    // 가 is the update and 나 the addition; 국제계열 and the empty department make two NoPart skips, the
    // missing number and the missing grade two NoPlace skips, and the blank row counts in none of
    // the figures.
    EXPECT_EQ(r.notice,
              data::boxNotice(k("저장이 완료되었습니다.\n\n수정 1명, 추가 1명, 제외 4명\n"
                                " - 학과가 어느 계열에도 맞지 않음 2명\n - 학년·반·번호가 없음 2명"),
                              k("사용자 확인"), data::MB_OK));
    // The same as the window's report takes it: the first lines, then each reason.
    EXPECT_EQ(r.reportHeading, k("저장이 완료되었습니다.\n수정 1명, 추가 1명"));
    EXPECT_EQ(RegisterSkipReason(RegisterSkip::NoPart), k("학과가 어느 계열에도 맞지 않음"));
    EXPECT_EQ(RegisterSkipReason(RegisterSkip::NoPlace), k("학년·반·번호가 없음"));
    EXPECT_EQ(r.skippedCount(RegisterSkipReason(RegisterSkip::NoPart)), 2);
    // 재입학 gives the found student status 4.
    EXPECT_EQ(readRoster().at({1, 1, 1, 1}).at("JAEHAK"), "4");
}

TEST_F(RegisterSave, AFailureLeavesTheRosterByteForByte)
{
    // The roster holds one student and one empty place, so the rows below exercise an update, a
    // fill in place and an append.
    writeRoster({{1, 1, 1, 1, "학생", 1, "2024.03.02"}, {1, 1, 1, 2, "", 0}});
    const std::string before = testsupport::readBytes(roster());
    const std::vector<RegisterRow> rows = {
        gridRow({"재학", "전입", "2024.04.01", "1", "인문계열", "1", "1", "새이름", "03154", "서울특별시 종로구"}),
        gridRow({"재학", "입학", "2024.04.01", "1", "인문계열", "1", "2", "채운자리"}),
        gridRow({"재학", "입학", "2024.04.01", "1", "인문계열", "1", "3", "새학생"}),
    };

    // Each named step of the save is made to fail in turn; after every one the file must still
    // match the bytes read before.
    for (const char* step : {"journal", "journaled", "write", "written", "commit"}) {
        // r lives outside the inner braces, which limit FaultAt's lifetime to this one save.
        data::SaveResult r;
        {
            FaultAt fault(step);
            r = save(rows);
        }
        EXPECT_FALSE(r.saved()) << step;
        EXPECT_EQ(testsupport::readBytes(roster()), before) << step;
        EXPECT_EQ(r.notice.caption, k("사용자 확인"));
        EXPECT_EQ(r.notice.flags, data::MB_OK | data::MB_ICONSTOP);
        // rfind with position 0 checks that the text starts with the sentence; what follows may
        // differ by step.
        EXPECT_EQ(r.notice.text.rfind(k("학생명렬표(student.dbf)를 저장하지 못했습니다. 학생명렬표는 저장하기 전 "
                                        "그대로입니다.\n"),
                                      0),
                  0u)
            << step;
    }

    // a number that does not fit its field refuses the whole save, naming the row
    std::vector<RegisterRow> unfit = rows;
    // 12345 needs five places and BUN holds four, so the row is refused before anything is
    // written; the notice names it as the fourth line with its student's name.
    unfit.push_back(gridRow({"재학", "입학", "", "1", "인문계열", "1", "12345", "큰번호"}));
    const data::SaveResult r = save(unfit);
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(testsupport::readBytes(roster()), before);
    EXPECT_EQ(r.notice.text.rfind(k("4번째 줄(큰번호)을 저장할 수 없어 아무것도 저장하지 않았습니다."), 0), 0u);

    // and without a fault the same rows are saved
    const data::SaveResult ok = save(rows);
    ASSERT_TRUE(ok.saved());
    EXPECT_EQ(ok.figures.updated, 1);
    EXPECT_EQ(ok.figures.added, 2);
    EXPECT_EQ(readRoster().size(), 3u);
}

TEST_F(RegisterSave, AZapBetweenTheLastCheckAndTheWriteEndsInAFailureNotInSaved)
{
    writeRoster({{1, 1, 1, 1, "학생", 1, "2024.03.02"}});
    // The header length is read before the save so the hook can write back only the header.
    const std::size_t headerLength = dbfcheck::File(roster()).headerLength();
    // Another program zaps student.dbf right after the save's last check of
    // the count, before its new students are written.
    bool zapped = false;
    // On the first patch step the hook rewrites the file as its header alone with the four-byte
    // record count at offset 4 zeroed, as another program's zap would leave it.
    dbf::Table::setFaultHook([&](std::string_view step) {
        if (step != "patch" || zapped) return;
        zapped = true;
        std::string header = testsupport::readBytes(roster()).substr(0, headerLength);
        header.replace(4, 4, std::string(4, '\0'));
        testsupport::writeBytes(roster(), header);
    });
    const data::SaveResult r = save({
        gridRow({"재학", "입학", "2024.04.01", "1", "인문계열", "1", "2", "새학생"}),
        gridRow({"재학", "입학", "2024.04.01", "1", "인문계열", "1", "3", "또새학생"}),
    });
    // The hook is cleared so later tests run without it.
    dbf::Table::setFaultHook({});
    ASSERT_TRUE(zapped);
    EXPECT_FALSE(r.saved());
    // The save must report failure, mention the changed record count and not undo the zap.
    EXPECT_EQ(r.notice.text.find(k("저장이 완료")), std::string::npos) << txt::toUtf8(r.notice.text);
    EXPECT_NE(r.notice.text.find(k("레코드 수를 바꾸었습니다")), std::string::npos) << txt::toUtf8(r.notice.text);
    EXPECT_EQ(dbfcheck::File(roster()).count(), 0u) << "the other program's zap stays";
}

TEST_F(RegisterSave, AMissingRosterIsSaidAndNothingIsMade)
{
    // With the roster gone, the save must report it cannot open the file and must not create one.
    std::filesystem::remove(roster());
    const data::SaveResult r = save({gridRow({"재학", "입학", "", "1", "인문계열", "1", "1", "가"})});
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.notice.text.rfind(k("학생명렬표(student.dbf)를 열 수 없어 저장하지 못했습니다.\n"), 0), 0u);
    EXPECT_FALSE(testsupport::exists(roster()));
}

// ---- the reset --------------------------------------------------------------------------

TEST_F(RegisterSave, ResetRestoresTheEmptyTemplate)
{
    // RosterResetQuestion is the yes/no question to show before ResetRoster.
    EXPECT_EQ(RosterResetQuestion(),
              data::boxNotice(k("학생명렬표를 전체 초기화 하시겠습니까?\n초기화시 명렬표는 복구 불가능합니다."),
                              k("초기화"), data::MB_YESNO | data::MB_ICONQUESTION));
    writeRoster({{1, 1, 1, 1, "학생", 1}, {1, 1, 1, 2, "학생", 1}});
    EXPECT_EQ(ResetRoster(year).notice, data::boxNotice(k("초기화가 완료 되었습니다."), k("사용자 확인"), data::MB_OK));
    // A successful reset leaves the roster identical to the template student.dbf in year.iniDir().
    EXPECT_EQ(testsupport::readBytes(roster()), testsupport::readBytes(year.iniDir() + "student.dbf"));
}

TEST_F(RegisterSave, ResetThatCannotCopySaysSoAndLeavesTheRoster)
{
    writeRoster({{1, 1, 1, 1, "학생", 1}});
    const std::string before = testsupport::readBytes(roster());

    // a roster nobody may write is never replaced
    std::filesystem::permissions(roster(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                                               | std::filesystem::perms::others_read);
    // The failure notice uses the 초기화 caption with a stop icon and leaves the file's bytes
    // unchanged.
    const data::Notice failed = ResetRoster(year).notice;
    EXPECT_EQ(failed.caption, k("초기화"));
    EXPECT_EQ(failed.flags, data::MB_OK | data::MB_ICONSTOP);
    EXPECT_EQ(failed.text.rfind(k("학생명렬표를 초기화하지 못했습니다. 명렬표는 그대로입니다.\n"), 0), 0u);
    EXPECT_EQ(testsupport::readBytes(roster()), before);

    // Without the template the reset gives its own message and still leaves the roster untouched.
    std::filesystem::remove(year.iniDir() + "student.dbf");
    const data::Notice missing = ResetRoster(year).notice;
    EXPECT_EQ(missing.text.rfind(k("빈 학생명렬표 파일이 없어 초기화하지 못했습니다. 명렬표는 그대로입니다.\n"), 0), 0u);
    EXPECT_EQ(testsupport::readBytes(roster()), before);
}

}  // namespace
