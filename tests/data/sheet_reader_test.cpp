// The sheet reader chain on real files: the same lines through every route
// (FreeXL, ssconvert, LibreOffice; .xls, .xlsx, an HTML table saved as
// .xls), files no reader can read, and converters that fail or hang.
#include "data/sheet/converter_runner.h"
#include "data/sheet/read_sheet.h"
#include "sheet_files.h"

#include "base/text/cp949.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using sheet::ConverterExit;
using sheet::ReaderOptions;
using sheet::ReadSheetIntoGrid;
using sheet::Sheet;

namespace {

// A written-exam report in small: title line, header with classes, scores,
// an absence word, a date, empty cells between.
const char* kReportJson = R"json([
  ["2024학년도 1학기 인문계열 2학년", null, null, null],
  ["교과목 : 국어"],
  ["번호", "3반", "4반", "비고"],
  [1, 85.5, "병결", null],
  [2, 90, 77.25, "(결시)"],
  [3, {"date": "2024-03-02"}, null, "직업과정위탁교육"],
  [null],
  [61, -4.5, 0.125, "전출"]
])json";

Sheet expectedReport()
{
    const std::vector<std::vector<const char*>> utf8 = {
        {"2024학년도 1학기 인문계열 2학년"},
        {"교과목 : 국어"},
        {"번호", "3반", "4반", "비고"},
        {"1", "85.5", "병결", ""},
        {"2", "90", "77.25", "(결시)"},
        {"3", "2024-03-02", "", "직업과정위탁교육"},
        {},
        {"61", "-4.5", "0.125", "전출"},
    };
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : utf8) {
        rows.emplace_back();
        for (const char* c : line) rows.back().push_back(txt::fromUtf8(c));
    }
    return Sheet(rows);
}

std::string dump(const Sheet& s)
{
    std::string out;
    for (const auto& line : s.rows()) {
        for (const std::string& c : line) out += txt::toUtf8(c) + "\t";
        out += "\n";
    }
    return out;
}

bool has(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// True while the process runs (an ended one waiting to be reaped does not).
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

class SheetReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.tempFolder = temp.path();
        options.timeLimit = std::chrono::seconds(60);
    }
    // The private folders of the converters are all gone.
    void expectNoTemporaryFolder() { EXPECT_TRUE(fs::is_empty(temp.path())) << "left in " << temp.path(); }

    testsupport::TempDir dir, temp;
    ReaderOptions options;
};

TEST_F(SheetReader, OneSheetGivesTheSameLinesThroughEveryRoute)
{
    sheettest::writeSheet("xls", dir.file("xlwt.xls"), kReportJson);
    sheettest::writeSheet("xlsx", dir.file("openpyxl.xlsx"), kReportJson);
    sheettest::ssconvertToXls(dir.file("openpyxl.xlsx"), dir.file("ssconvert.xls"));
    sheettest::writeSheet("html", dir.file("html-saved-as.xls"), kReportJson);

    struct Route {
        std::string file, reader;
        bool withoutSsconvert = false;
    };
    std::vector<Route> routes = {
        {"xlwt.xls", "FreeXL"},
        {"ssconvert.xls", "FreeXL"},
        {"openpyxl.xlsx", "ssconvert"},
        {"html-saved-as.xls", "ssconvert"},
    };
    if (has(sheettest::kSoffice)) {
        routes.push_back({"openpyxl.xlsx", "LibreOffice", true});
        routes.push_back({"html-saved-as.xls", "LibreOffice", true});
    }
    const Sheet expected = expectedReport();
    for (const Route& r : routes) {
        SCOPED_TRACE(r.file + " through " + r.reader);
        ReaderOptions o = options;
        if (r.withoutSsconvert) o.ssconvert = dir.file("no-ssconvert");
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(r.file), o);
        ASSERT_TRUE(got.loaded) << got.message;
        EXPECT_EQ(got.reader, r.reader);
        EXPECT_EQ(dump(got.sheet), dump(expected));
        EXPECT_EQ(got.sheet.cellCount(), 5);
        expectNoTemporaryFolder();
    }
    if (!has(sheettest::kSoffice)) GTEST_SKIP() << "LibreOffice is not installed: its route was not read";
}

TEST_F(SheetReader, FilesNoReaderReadsGiveOneMessageAndNoGrid)
{
    sheettest::writeSheet("xls", dir.file("whole.xls"), kReportJson);
    sheettest::writeSheet("xlsx", dir.file("whole.xlsx"), kReportJson);
    const std::string xls = testsupport::readBytes(dir.file("whole.xls"));
    const std::string xlsx = testsupport::readBytes(dir.file("whole.xlsx"));
    struct Case {
        std::string name, bytes;
    };
    const Case cases[] = {
        {"empty.xls", ""},
        {"truncated.xls", xls.substr(0, xls.size() / 2 + 7)},
        {"truncated-package.xlsx", xlsx.substr(0, xlsx.size() / 2)},
        {"renamed-text.xls", "번호\t3반\n1\t85\n2\t90\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeBytes(dir.file(c.name), c.bytes);
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(c.name), options);
        EXPECT_FALSE(got.loaded);
        EXPECT_EQ(got.sheet.rowCount(), 0);
        EXPECT_EQ(got.message.rfind(c.name, 0), 0u) << got.message;   // names the file first
        for (const char* reader : {"\n- FreeXL: ", "\n- ssconvert: ", "\n- LibreOffice: "})
            EXPECT_NE(got.message.find(reader), std::string::npos) << got.message;
        expectNoTemporaryFolder();
    }
    const sheet::SheetReadResult missing = ReadSheetIntoGrid(dir.file("missing.xls"), options);
    EXPECT_FALSE(missing.loaded);
    EXPECT_NE(missing.message.find("missing.xls"), std::string::npos);
}

TEST_F(SheetReader, CharacterOutsideCodePage949NamesTheCellAndStops)
{
    const char* rows = R"json([["번호", "이름"], [1, "홍길동"], [2, "김😀"]])json";
    sheettest::writeSheet("xls", dir.file("emoji.xls"), rows);
    sheettest::writeSheet("xlsx", dir.file("emoji.xlsx"), rows);
    for (const char* name : {"emoji.xls", "emoji.xlsx"}) {
        SCOPED_TRACE(name);
        sheet::ScriptedConverterRunner scripted;   // only consulted for the .xlsx
        scripted.push({}, [&](const sheet::ConverterRun& run) { sheettest::ssconvertToXls(dir.file("emoji.xlsx"), run.args.back()); });
        sheet::ScopedConverterRunner use(scripted);
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(name), options);
        EXPECT_FALSE(got.loaded);
        EXPECT_EQ(got.sheet.rowCount(), 0);
        EXPECT_NE(got.message.find("B3"), std::string::npos) << got.message;
        EXPECT_NE(got.message.find("U+1F600"), std::string::npos) << got.message;
        EXPECT_LE(scripted.runs.size(), 1u);   // no other reader is tried
    }
}

TEST_F(SheetReader, NumbersReadInGeneralForm)
{
    // As printf "%.15g" gives them: short decimals as they are, long ones
    // cut to 15 digits, the very large and very small with an exponent.
    const double values[] = {0,     85,          85.5,      -4.5,        0.125,         77.25,  0.1 + 0.2, 1.0 / 3,
                             100.0, 20240302,    0.0001,    0.00001,     123456.789,    1e20,   -1e-7,     99999.99,
                             1e14,  12345678901234.5, 2.5e-3, 999999999999999.0};
    std::string json = "[";
    for (const double v : values) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", v);
        json += std::string(json.size() > 1 ? "," : "") + "[" + text + "]";
    }
    sheettest::writeSheet("xls", dir.file("numbers.xls"), json + "]");
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("numbers.xls"), options);
    ASSERT_TRUE(got.loaded) << got.message;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", values[i]);
        EXPECT_EQ(got.sheet.cell(static_cast<int>(i), 0), expected) << "%.17g " << values[i];
    }
}

TEST_F(SheetReader, EveryCharacterOfCodePage949ComesThroughAsTheConverterGivesIt)
{
    // Every double-byte character code page 949 has, 150 to a cell.
    std::vector<std::string> cells(1);
    int inCell = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x41; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = txt::toUtf8(std::string_view(pair, 2));
            if (utf8.find("\xEF\xBF\xBD") != std::string::npos || utf8.size() < 2) continue;
            cells.back() += utf8;
            if (++inCell == 150) {
                cells.emplace_back();
                inCell = 0;
            }
        }
    }
    std::string json = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) json += std::string(i ? "," : "") + "[\"" + cells[i] + "\"]";
    sheettest::writeSheet("xls", dir.file("all.xls"), json + "]");
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("all.xls"), options);
    ASSERT_TRUE(got.loaded) << got.message;
    ASSERT_EQ(got.sheet.rowCount(), static_cast<int>(cells.size()));
    for (std::size_t i = 0; i < cells.size(); ++i)
        ASSERT_EQ(got.sheet.cell(static_cast<int>(i), 0), txt::fromUtf8(cells[i])) << "row " << i;
}

TEST_F(SheetReader, ConvertersGetAbsolutePathsAndAPrivateFolder)
{
    sheettest::writeSheet("xlsx", dir.file("-class.xlsx"), kReportJson);
    sheettest::writeSheet("xls", dir.file("made.xls"), kReportJson);
    sheet::ScriptedConverterRunner scripted;
    std::vector<bool> folderExisted;
    scripted.push({ConverterExit::How::Exited, 1, ""},
                  [&](const sheet::ConverterRun& run) { folderExisted.push_back(fs::is_directory(run.workDir)); });
    scripted.push({}, [&](const sheet::ConverterRun& run) {
        folderExisted.push_back(fs::is_directory(run.workDir));
        fs::copy_file(dir.file("made.xls"), run.workDir + "/out/-class.xls");
    });
    sheet::ScopedConverterRunner use(scripted);
    // The sheet named relative to the current folder, its name starting with '-'.
    const std::string relative = fs::relative(dir.file("-class.xlsx")).string();
    const sheet::SheetReadResult got = ReadSheetIntoGrid(relative, options);
    ASSERT_TRUE(got.loaded) << got.message;
    EXPECT_EQ(got.reader, "LibreOffice");
    EXPECT_EQ(dump(got.sheet), dump(expectedReport()));

    ASSERT_EQ(scripted.runs.size(), 2u);
    const std::string absolute = fs::canonical(dir.file("-class.xlsx")).string();
    const sheet::ConverterRun& gnumeric = scripted.runs[0];
    EXPECT_EQ(gnumeric.program, "/usr/bin/ssconvert");
    EXPECT_EQ(gnumeric.args, (std::vector<std::string>{"--import-type=Gnumeric_Excel:xlsx",
                                                       "--export-type=Gnumeric_Excel:excel_biff8", absolute,
                                                       gnumeric.workDir + "/converted.xls"}));
    const sheet::ConverterRun& office = scripted.runs[1];
    EXPECT_EQ(office.program, "/usr/bin/soffice");
    EXPECT_EQ(office.args.back(), absolute);
    EXPECT_NE(std::find(office.args.begin(), office.args.end(),
                        "-env:UserInstallation=file://" + office.workDir + "/profile"),
              office.args.end());
    EXPECT_NE(std::find(office.args.begin(), office.args.end(), "--headless"), office.args.end());
    for (const sheet::ConverterRun* run : {&gnumeric, &office}) {
        EXPECT_EQ(run->workDir.rfind(temp.path(), 0), 0u) << run->workDir;
        EXPECT_EQ(run->timeLimit, options.timeLimit);
    }
    EXPECT_NE(gnumeric.workDir, office.workDir);
    EXPECT_EQ(folderExisted, (std::vector<bool>{true, true}));
    expectNoTemporaryFolder();
}

TEST_F(SheetReader, FailingConvertersAreEachNamedWithTheirReason)
{
    sheettest::writeSheet("xlsx", dir.file("class.xlsx"), kReportJson);
    sheet::ScriptedConverterRunner scripted;
    scripted.push({ConverterExit::How::TimedOut, 0, ""});
    scripted.push({});   // ends well but leaves no file
    sheet::ScopedConverterRunner use(scripted);
    options.timeLimit = std::chrono::seconds(90);
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("class.xlsx"), options);
    EXPECT_FALSE(got.loaded);
    EXPECT_NE(got.message.find("- ssconvert: 제한 시간 90초"), std::string::npos) << got.message;
    EXPECT_NE(got.message.find("- LibreOffice: 변환한 파일이 만들어지지 않았습니다"), std::string::npos) << got.message;
    expectNoTemporaryFolder();
}

TEST_F(SheetReader, HangingConverterIsEndedAtTheLimit)
{
    // A converter that never ends and starts a child that never ends either.
    const std::string pids = dir.file("pids");
    const std::string script = dir.file("hang.sh");
    testsupport::writeBytes(script, "#!/bin/sh\nsleep 600 &\necho $$ $! > '" + pids + "'\nwait\n");
    fs::permissions(script, fs::perms::owner_all);
    sheettest::writeSheet("xlsx", dir.file("class.xlsx"), kReportJson);
    options.ssconvert = script;
    options.libreoffice = dir.file("not-installed");
    options.timeLimit = std::chrono::milliseconds(500);

    const auto start = std::chrono::steady_clock::now();
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("class.xlsx"), options);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(got.loaded);
    EXPECT_NE(got.message.find("- ssconvert: 제한 시간"), std::string::npos) << got.message;
    EXPECT_NE(got.message.find("- LibreOffice: 설치되어 있지 않습니다"), std::string::npos) << got.message;
    EXPECT_LT(took, std::chrono::seconds(10));
    expectNoTemporaryFolder();

    std::ifstream in(pids);
    pid_t shell = 0, child = 0;
    ASSERT_TRUE(in >> shell >> child);
    for (int i = 0; i < 100 && running(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(running(shell));
    EXPECT_FALSE(running(child)) << "the converter's child is still running";
}

TEST(ConverterRunner, ExitStatusEnvironmentAndRefusedPrograms)
{
    sheet::ProcessRunner runner;
    testsupport::TempDir dir;
    sheet::ConverterRun run;
    run.program = "/bin/sh";
    run.args = {"-c", "pwd > out; echo \"$KV_PROBE\" >> out; exit 3"};
    run.environment = {"KV_PROBE=ok"};
    run.workDir = dir.path();
    ConverterExit e = runner.run(run);
    EXPECT_EQ(e.how, ConverterExit::How::Exited);
    EXPECT_EQ(e.status, 3);
    EXPECT_EQ(testsupport::readBytes(dir.file("out")), fs::canonical(dir.path()).string() + "\nok\n");

    run.args = {"-c", "kill -TERM $$"};
    e = runner.run(run);
    EXPECT_EQ(e.how, ConverterExit::How::Signalled);
    EXPECT_EQ(e.status, SIGTERM);

    for (const char* program : {"sh", "bin/sh", "/nonexistent/ssconvert"}) {
        run.program = program;
        e = runner.run(run);
        EXPECT_EQ(e.how, ConverterExit::How::NotStarted) << program;
        EXPECT_FALSE(e.error.empty());
    }
}

}  // namespace
