// The register import from sheet files to student.dbf: NEIS register
// exports written by python3-xlwt (.xls) and python3-openpyxl (.xlsx), with
// and without a department column, read through the sheet reader chain,
// loaded, their unknown department assigned in the mapping dialog, and
// saved; the roster read back with the tests' own dBASE reader.
#include "data/imports/department_map.h"
#include "data/imports/register_load.h"
#include "data/imports/register_save.h"
#include "data/sheet/read_sheet.h"
#include "data/sheet_files.h"
#include "register_export.h"
#include "register_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using namespace imports;
using namespace registertest;

// The suite is parameterised by sheet format and by whether the export has a 학과 column. That makes
// four instances, named at the instantiation below.
class RegisterImport : public RegisterYear, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(RegisterImport, ExportIsLoadedMappedAndSavedAsAUserWould)
{
    const auto [format, departmentColumn] = GetParam();
    // Four students are already stored, each with a change date in GITA. 정예준's stored 2024.06.01
    // is later than the export's 2024.03.10, so that line has to be excluded.
    writeRoster({{1, 1, 1, 3, "박지호", 6, "2024.03.02"},
                 {1, 2, 1, 4, "최수아", 1, "2024.04.01"},
                 {1, 2, 1, 5, "정예준", 1, "2024.06.01"},
                 {1, 2, 1, 6, "강하은", 1, "2024.03.02"}});
    const std::string file = dir.file(std::string("register.") + format);
    sheettest::writeSheet(format, file, registerJson(departmentColumn));
    const sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(file);
    ASSERT_TRUE(read.loaded) << read.message;

    RegisterLoad load = LoadRegisterSheet(read.sheet, year);
    // Without a 학과 column the first load asks for a department. The second call supplies 인문사회 for
    // every line, which no part carries, so both variants reach the mapping dialog with the same
    // unknown name.
    if (!departmentColumn) {
        ASSERT_EQ(load.outcome, RegisterLoad::Outcome::AskDepartment);
        load = LoadRegisterSheet(read.sheet, year, k("인문사회"));
    }
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded);
    ASSERT_EQ(load.rows.size(), 7u);
    // An empty postal cell stays empty in the loaded rows, and the address stays in its own
    // column.
    EXPECT_EQ(load.rows[1][kRegZip], "");
    EXPECT_EQ(load.rows[1][kRegAddress], k("부산광역시 중구 중앙대로 2"));
    // A date cell is loaded as the text 2024-03-02. That text is stored unchanged in GITA.
    EXPECT_EQ(load.rows[6][kRegDate], "2024-03-02");
    ASSERT_EQ(load.unknownDepartments, std::vector<std::string>{k("인문사회")});

    DepartmentMapping dialog(year, load.unknownDepartments);
    // After apply(1, 1), 이서연, the only student with the unknown department, is stored under part
    // 1.
    dialog.apply(1, 1);
    const DepartmentMap departments = dialog.process();

    // a failure at the commit leaves the roster byte for byte
    const std::string before = testsupport::readBytes(roster());
    {
        // The hook throws dbf::Error at the commit step. The save reports it as not saved instead
        // of propagating, and the roster is compared once the hook is cleared.
        FaultAt fault("commit");
        EXPECT_FALSE(SaveRegisterRows(year, load.rows, departments).saved());
    }
    EXPECT_EQ(testsupport::readBytes(roster()), before);

    const data::SaveResult saved = SaveRegisterRows(year, load.rows, departments);
    ASSERT_TRUE(saved.saved()) << txt::toUtf8(saved.notice.text);
    // 박지호, 최수아 and 강하은 are updated. 김민준, 이서연 and 조도윤 are added. 정예준 is excluded because the stored
    // change date is later.
    EXPECT_EQ(saved.notice,
              data::boxNotice(k("저장이 완료되었습니다.\n\n수정 3명, 추가 3명, 제외 1명\n"
                                " - 저장된 변동일자가 더 나중임 1명"),
                              k("사용자 확인"), data::MB_OK));

    const auto stored = readRoster();
    ASSERT_EQ(stored.size(), 7u);
    struct Expected {
        Key key;
        const char* name;
        const char* jaehak;
        const char* zip;
        const char* juso;
        const char* gita;
        bool added;
    };
    // The JAEHAK codes follow the change: 입학 gives 1, 편입학 3, 복학 5, 제적 9 and 자퇴 7. 정예준 keeps the
    // fixture's empty postal code and address, along with jaehak 1.
    const Expected expected[] = {
        {{1, 1, 1, 1}, "김민준", "1", "03154", "서울특별시 종로구 세종대로 1", "2024.03.02", true},
        {{1, 1, 1, 2}, "이서연", "3", "", "부산광역시 중구 중앙대로 2", "2024.04.15", true},   // 편입학
        {{1, 1, 1, 3}, "박지호", "5", "41911", "대구광역시 중구 공평로 3", "2024.03.04", false},  // 복학
        {{1, 2, 1, 4}, "최수아", "9", "61945", "광주광역시 서구 내방로 4", "2024.05.01", false},  // 제적
        {{1, 2, 1, 5}, "정예준", "1", "", "", "2024.06.01", false},   // a later change is stored: kept
        {{1, 2, 1, 6}, "강하은", "7", "44675", "울산광역시 남구 중앙로 6", "2024.07.01", false},
        {{1, 3, 2, 75}, "조도윤", "1", "24266", "강원특별자치도 춘천시 7", "2024-03-02", true},
    };
    for (const Expected& e : expected) {
        ASSERT_EQ(stored.count(e.key), 1u) << e.name;
        const Fields& s = stored.at(e.key);
        EXPECT_EQ(s.at("NAME"), k(e.name));
        EXPECT_EQ(s.at("JAEHAK"), e.jaehak) << e.name;
        EXPECT_EQ(s.at("ZIP"), e.zip) << e.name;
        EXPECT_EQ(s.at("JUSO"), k(e.juso)) << e.name;
        EXPECT_EQ(s.at("GITA"), e.gita) << e.name;
        // new students get the defaults; found ones keep what the fixture stored
        EXPECT_EQ(s.at("SEX"), e.added ? "0" : "2") << e.name;
        EXPECT_EQ(s.at("SKILL"), e.added ? "1" : "3") << e.name;
        EXPECT_EQ(s.at("JOB"), e.added ? "1" : "2") << e.name;
        EXPECT_EQ(s.at("SEBU"), e.added ? "0" : "5") << e.name;
        EXPECT_EQ(s.at("JUMIN"), e.added ? "" : "070101-3123456") << e.name;
        EXPECT_EQ(s.at("BIGO"), e.added ? "" : k("비고")) << e.name;
    }

    // saving again repeats the writes: every student found, nothing changed
    const std::string firstSave = testsupport::readBytes(roster());
    const data::SaveResult again = SaveRegisterRows(year, load.rows, departments);
    ASSERT_TRUE(again.saved());
    // All seven are found this time. Six are updated and 정예준 is excluded again, so the file bytes
    // do not change.
    EXPECT_EQ(again.figures.updated, 6);
    EXPECT_EQ(again.figures.added, 0);
    EXPECT_EQ(testsupport::readBytes(roster()), firstSave);
}

// Each read writes the JSON rows to a sheet file in the chosen format and returns the grid that
// the reader chain produced.
class RegisterSheet : public RegisterYear {
protected:
    sheet::Sheet read(const std::string& rowsJson, const char* format = "xls")
    {
        const std::string file = dir.file(std::string("register.") + format);
        sheettest::writeSheet(format, file, rowsJson);
        const sheet::SheetReadResult r = sheet::ReadSheetIntoGrid(file);
        EXPECT_TRUE(r.loaded) << r.message;
        return r.sheet;
    }
};

TEST_F(RegisterSheet, AStudentOnSeveralLinesIsNamedWithThemAndCountedOnce)
{
    writeRoster({{1, 1, 1, 2, "이서연", 1, "2024.03.02"}});
    const RegisterLoad load = LoadRegisterSheet(read(R"([
        ["재학구분", "학적변동", "변동일자", "학년", "학과", "반", "번호", "성명", "우편번호", "주소"],
        ["재학", "입학", "2024.03.02", 1, "인문계열", 1, 1, "김민준", "03154", "서울특별시 종로구 1"],
        ["재학", "전입학", "2024.04.01", 1, "인문계열", 1, 2, "이서연", "03154", "서울특별시 종로구 2"],
        ["재학", "입학", "2024.03.02", 1, "인문계열", 1, 3, "박지호", "03154", "서울특별시 종로구 3"],
        ["재학", "입학", "2024.03.02", 1, "인문계열", 1, 1, "김민준", "03154", "서울특별시 종로구 11"],
        ["재학", "입학", "2024.03.02", 1, "인문계열", 1, 1, "김민준", "41911", "대구광역시 중구 1"]])"),
                                                 year);
    ASSERT_EQ(load.outcome, RegisterLoad::Outcome::Loaded);
    const data::SaveResult saved = SaveRegisterRows(year, load.rows, load.departments);
    ASSERT_TRUE(saved.saved()) << txt::toUtf8(saved.notice.text);
    EXPECT_EQ(saved.figures.updated, 1);
    EXPECT_EQ(saved.figures.added, 2);
    EXPECT_EQ(saved.figures.repeated, std::vector<std::string>{k("1학년 1반 1번 김민준(1, 4, 5번째 줄)")});
    EXPECT_EQ(saved.notice,
              data::boxNotice(k("저장이 완료되었습니다.\n\n수정 1명, 추가 2명, 제외 0명\n"
                                "여러 줄에 있어 마지막 줄로 저장한 학생 1명: 1학년 1반 1번 김민준(1, 4, 5번째 줄)"),
                              k("사용자 확인"), data::MB_OK));
    // With no exclusions, the report heading leaves out the empty line and the 제외 count. The
    // repeated-student line is kept.
    EXPECT_EQ(saved.reportHeading, k("저장이 완료되었습니다.\n수정 1명, 추가 2명\n"
                               "여러 줄에 있어 마지막 줄로 저장한 학생 1명: 1학년 1반 1번 김민준(1, 4, 5번째 줄)"));

    const auto stored = readRoster();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at({1, 1, 1, 1}).at("ZIP"), "41911");   // the last line's
    EXPECT_EQ(stored.at({1, 1, 1, 1}).at("JUSO"), k("대구광역시 중구 1"));
    // 전입학 for a student who is already stored gives code 2.
    EXPECT_EQ(stored.at({1, 1, 1, 2}).at("JAEHAK"), "2");    // 전입학 of a student found: 전입
    EXPECT_EQ(stored.at({1, 1, 1, 3}).at("JAEHAK"), "1");
}

// A line counts as a student only when its first cell is 재학 or 재학아님. Each case below has no such
// line, so loading stops with no rows.
TEST_F(RegisterSheet, ASheetWithoutStudentLinesIsToldAtOnce)
{
    const data::Notice told =
        data::boxNotice(k("불러온 파일에 가져올 학생이 없습니다.\n학적현황의 학생 줄(첫 칸이 재학 또는 "
                          "재학아님인 줄)을 찾지 못했습니다."),
                        k("사용자 확인"), data::MB_OK | data::MB_ICONEXCLAMATION);
    struct Case {
        const char* what;
        const char* rows;
    };
    const Case cases[] = {
        {"a sheet of one empty cell", R"([[null]])"},
        {"a written-exam report", R"([["2024학년도 1학기 인문계열 1학년"], ["교과목 : 국어"], ["번호", "1반"], [1, 85]])"},
        {"the header line alone", R"([["재학구분", "학적변동", "변동일자", "학년", "학과", "반", "번호", "성명"]])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RegisterLoad load = LoadRegisterSheet(read(c.rows), year);
        EXPECT_EQ(load.outcome, RegisterLoad::Outcome::Stopped);
        EXPECT_EQ(load.notice, told);
        EXPECT_TRUE(load.rows.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ExportsAndDepartmentColumns, RegisterImport,
                         ::testing::Combine(::testing::Values("xls", "xlsx"), ::testing::Bool()),
                         [](const auto& info) {
                             // The test names join the format with WithDepartments or
                             // WithoutDepartments.
                             return std::string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) ? "WithDepartments" : "WithoutDepartments");
                         });

}  // namespace
