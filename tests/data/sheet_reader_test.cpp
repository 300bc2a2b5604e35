// The sheet reader chain on real files: the same lines through every route
// (the .xls reader process, the .xlsx and HTML readers, ssconvert,
// LibreOffice), files no reader can read, damaged and hostile files, and
// converters that fail, hang or are cancelled.
#include "data/sheet/read_sheet.h"
#include "data/sheet/converter_runner.h"
#include "sheet_files.h"

#include "base/text/cp949.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

// The same report with the label of its third student a formula (=1+2).
const char* kReportWithFormulaJson = R"json([
  ["2024학년도 1학기 인문계열 2학년", null, null, null],
  ["교과목 : 국어"],
  ["번호", "3반", "4반", "비고"],
  [1, 85.5, "병결", null],
  [2, 90, 77.25, "(결시)"],
  [{"formula": "1+2"}, {"date": "2024-03-02"}, null, "직업과정위탁교육"],
  [null],
  [61, -4.5, 0.125, "전출"]
])json";

// Builds an expected sheet from UTF-8 literals, passing each cell through txt::fromUtf8 so it
// holds text in the same form the readers put in a Sheet; each inner list is one line, and an
// empty list gives an empty line.
Sheet sheetOf(const std::vector<std::vector<const char*>>& utf8)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : utf8) {
        rows.emplace_back();
        for (const char* c : line) rows.back().push_back(txt::fromUtf8(c));
    }
    return Sheet(rows);
}

// The lines every route must read from kReportJson: numbers as the general form prints them (85.5,
// 90, -4.5), the date as YYYY-MM-DD, null cells as empty text, and the [null] row as an empty line
// between.
Sheet expectedReport()
{
    return sheetOf({
        {"2024학년도 1학기 인문계열 2학년"},
        {"교과목 : 국어"},
        {"번호", "3반", "4반", "비고"},
        {"1", "85.5", "병결", ""},
        {"2", "90", "77.25", "(결시)"},
        {"3", "2024-03-02", "", "직업과정위탁교육"},
        {},
        {"61", "-4.5", "0.125", "전출"},
    });
}

// Turns a sheet back into UTF-8 with a tab after every cell and a newline after every line, so a
// failed comparison shows the two sheets side by side; the empty cell each line carries past its
// widest column shows as a last tab.
std::string dump(const Sheet& s)
{
    std::string out;
    for (const auto& line : s.rows()) {
        for (const std::string& c : line) out += txt::toUtf8(c) + "\t";
        out += "\n";
    }
    return out;
}

// Reads one cell of a result as UTF-8 so it can be compared with plain string literals; a cell
// outside the sheet reads empty.
std::string cellUtf8(const sheet::SheetReadResult& r, int row, int column) { return txt::toUtf8(r.sheet.cell(row, column)); }

// Only an executable file counts, so a program that exists but cannot be run is treated as not
// installed.
bool has(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// True while the process runs (an ended one waiting to be reaped does not).
bool running(pid_t pid)
{
    // The command name in /proc/<pid>/stat is wrapped in parentheses and may itself contain ')',
    // so the state letter is found two characters after the last ')'; Z (zombie) and X (dead)
    // count as ended, and an unreadable file means the process is gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

void waitUntilEnded(pid_t pid)
{
    // Polls every 10 ms for at most 200 rounds, about two seconds, so a process that never ends
    // cannot stall the test; the caller then checks running() itself.
    for (int i = 0; i < 200 && running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string script(const std::string& path, const std::string& body)
{
    // Writes a /bin/sh script and gives its owner read, write and execute rights so it can stand
    // in for a reader or converter program.
    testsupport::writeBytes(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// The first line of a message.
std::string firstLine(const std::string& message) { return message.substr(0, message.find('\n')); }

// Each test gets two folders: dir for the sheets it writes, and temp, handed to the reader as its
// temporary folder, which must be empty again after every read.
class SheetReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every read in these tests uses temp for the converters' private folders and a one-minute
        // limit unless a test sets its own.
        options.tempFolder = temp.path();
        options.timeLimit = std::chrono::seconds(60);
    }
    // The private folders of the converters are all gone.
    void expectNoTemporaryFolder() { EXPECT_TRUE(fs::is_empty(temp.path())) << "left in " << temp.path(); }
    // The one plain message of a file that cannot be read, naming it first.
    static void expectUnreadable(const sheet::SheetReadResult& got, const std::string& name)
    {
        // A failed read must be neither loaded nor cancelled, must carry no rows, and its first
        // line must be exactly kUnreadableSheet followed by the file's name; further lines hold
        // the readers' reasons.
        EXPECT_FALSE(got.loaded);
        EXPECT_FALSE(got.cancelled);
        EXPECT_EQ(got.sheet.rowCount(), 0);
        EXPECT_EQ(firstLine(got.message), std::string(sheet::kUnreadableSheet) + name) << got.message;
    }

    testsupport::TempDir dir, temp;
    ReaderOptions options;
};

TEST_F(SheetReader, OneSheetGivesTheSameLinesThroughEveryRoute)
{
    // The same rows are written four ways: by xlwt as .xls, by openpyxl as .xlsx, by ssconvert's
    // own .xls export of that .xlsx, and as an HTML table saved with an .xls name.
    sheettest::writeSheet("xls", dir.file("xlwt.xls"), kReportJson);
    sheettest::writeSheet("xlsx", dir.file("openpyxl.xlsx"), kReportJson);
    sheettest::ssconvertToXls(dir.file("openpyxl.xlsx"), dir.file("ssconvert.xls"));
    sheettest::writeSheet("html", dir.file("html-saved-as.xls"), kReportJson);
    // Formulas send a sheet to the converters: an .xls and an .xlsx that
    // stores no results (as openpyxl writes it).
    sheettest::writeSheet("xls", dir.file("formula.xls"), kReportWithFormulaJson);
    sheettest::writeSheet("xlsx", dir.file("formula.xlsx"), kReportWithFormulaJson);

    struct Route {
        std::string file, reader;
        bool withoutSsconvert = false;
    };
    // Each file and the reader expected to take it; the HTML page is told from a real .xls by its
    // bytes, not its name, and both formula files fall past the in-process readers to ssconvert.
    std::vector<Route> routes = {
        {"xlwt.xls", "FreeXL"},         {"ssconvert.xls", "FreeXL"},   {"openpyxl.xlsx", "xlsx"},
        {"html-saved-as.xls", "HTML"},  {"formula.xls", "ssconvert"},  {"formula.xlsx", "ssconvert"},
    };
    // The LibreOffice routes are added only when soffice is installed; withoutSsconvert points
    // ssconvert at a missing file so the chain passes over it to LibreOffice.
    if (has(sheettest::kSoffice)) {
        routes.push_back({"formula.xls", "LibreOffice", true});
        routes.push_back({"formula.xlsx", "LibreOffice", true});
    }
    const Sheet expected = expectedReport();
    for (const Route& r : routes) {
        SCOPED_TRACE(r.file + " through " + r.reader);
        ReaderOptions o = options;
        if (r.withoutSsconvert) o.ssconvert = dir.file("no-ssconvert");
        // A cold LibreOffice start on a busy machine (a sanitizer build, a
        // parallel run) can pass the program's minute; this compares what
        // each route reads, and the limit has a test of its own.
        if (r.reader == "LibreOffice") o.timeLimit = std::chrono::minutes(5);
        // Each route reads with its own copy of the options, so a changed ssconvert path or time
        // limit stays with that route.
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(r.file), o);
        ASSERT_TRUE(got.loaded) << got.message;
        EXPECT_EQ(got.reader, r.reader);
        EXPECT_EQ(dump(got.sheet), dump(expected));
        // The widest line has four used cells, so every line is five cells long counting the empty
        // one past its end.
        EXPECT_EQ(got.sheet.cellCount(), 5);
        expectNoTemporaryFolder();
    }
    // The skip is reported only after every other route has been read and checked, so a machine
    // without LibreOffice still tests the rest.
    if (!has(sheettest::kSoffice)) GTEST_SKIP() << "LibreOffice is not installed: its route was not read";
}

TEST_F(SheetReader, FormulaCellsReadTheirValues)
{
    // Two formulas: 80+5 must read as its value "85", and the text join must read as the joined
    // word, not as the formula's text.
    const char* rows = R"json([["번호", "점수", "결시"], [1, {"formula": "80+5"}, {"formula": "\"병\"&\"결\""}]])json";
    sheettest::writeSheet("xls", dir.file("formulas.xls"), rows);
    sheettest::writeSheet("xlsx", dir.file("formulas.xlsx"), rows);
    // An .xlsx that stores every formula's result is read in process.
    sheettest::ssconvertToXlsx(dir.file("formulas.xls"), dir.file("stored.xlsx"));
    struct Route {
        std::string file, reader;
        bool withoutSsconvert = false;
    };
    // The .xls and the openpyxl .xlsx store no results, so they reach ssconvert; stored.xlsx stays
    // with the xlsx reader.
    std::vector<Route> routes = {{"formulas.xls", "ssconvert"}, {"formulas.xlsx", "ssconvert"}, {"stored.xlsx", "xlsx"}};
    if (has(sheettest::kSoffice)) {
        routes.push_back({"formulas.xls", "LibreOffice", true});
        routes.push_back({"formulas.xlsx", "LibreOffice", true});
    }
    for (const Route& r : routes) {
        SCOPED_TRACE(r.file + " through " + r.reader);
        ReaderOptions o = options;
        if (r.withoutSsconvert) o.ssconvert = dir.file("no-ssconvert");
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(r.file), o);
        ASSERT_TRUE(got.loaded) << got.message;
        EXPECT_EQ(got.reader, r.reader);
        EXPECT_EQ(cellUtf8(got, 1, 1), "85");
        EXPECT_EQ(cellUtf8(got, 1, 2), "병결");
        expectNoTemporaryFolder();
    }
}

TEST_F(SheetReader, LargeXlsxIsReadWhole)
{
    // 300 columns (past BIFF8's 256) and 70,000 rows (past its 65,536).
    std::string wide = "[[";
    // Row 0 holds "C1" to "C300"; row 1 holds c*2+1, so column 256 (0-based) holds 513 and column
    // 299 holds 599.
    for (int c = 0; c < 300; ++c) wide += std::string(c ? "," : "") + "\"C" + std::to_string(c + 1) + "\"";
    wide += "],[";
    for (int c = 0; c < 300; ++c) wide += std::string(c ? "," : "") + std::to_string(c * 2 + 1);
    wide += "]]";
    std::string tall = "[";
    // Each of the 70,000 rows holds its 1-based number and a word, so row 65536 (0-based) holds
    // "65537", the first row past BIFF8's limit.
    for (int r = 0; r < 70000; ++r) tall += std::string(r ? "," : "") + "[" + std::to_string(r + 1) + ",\"학생\"]";
    tall += "]";
    sheettest::writeSheet("xlsx", dir.file("wide.xlsx"), wide);
    sheettest::writeSheet("xlsx", dir.file("tall.xlsx"), tall);

    const sheet::SheetReadResult w = ReadSheetIntoGrid(dir.file("wide.xlsx"), options);
    ASSERT_TRUE(w.loaded) << w.message;
    EXPECT_EQ(w.reader, "xlsx");
    EXPECT_EQ(w.sheet.rowCount(), 2);
    // 300 used columns plus the one empty cell past each line's end give 301.
    EXPECT_EQ(w.sheet.cellCount(), 301);
    EXPECT_EQ(cellUtf8(w, 0, 299), "C300");
    EXPECT_EQ(cellUtf8(w, 1, 256), "513");
    EXPECT_EQ(cellUtf8(w, 1, 299), "599");

    const sheet::SheetReadResult t = ReadSheetIntoGrid(dir.file("tall.xlsx"), options);
    ASSERT_TRUE(t.loaded) << t.message;
    EXPECT_EQ(t.reader, "xlsx");
    EXPECT_EQ(t.sheet.rowCount(), 70000);
    EXPECT_EQ(cellUtf8(t, 65536, 0), "65537");
    EXPECT_EQ(cellUtf8(t, 69999, 0), "70000");
    EXPECT_EQ(cellUtf8(t, 69999, 1), "학생");
}

TEST_F(SheetReader, ConvertersKeepRowsAndColumnsPastTheOldFormatsLimits)
{
    // A formula without a stored result sends the sheet to a converter; what
    // it writes keeps the 70,000th row and the 300th column.
    std::string rows = "[[{\"formula\": \"80+5\"}";
    for (int c = 1; c < 300; ++c) rows += ",\"C" + std::to_string(c + 1) + "\"";
    rows += "]";
    for (int r = 1; r < 70000; ++r) rows += ",[" + std::to_string(r + 1) + "]";
    rows += "]";
    sheettest::writeSheet("xlsx", dir.file("large.xlsx"), rows);
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("large.xlsx"), options);
    ASSERT_TRUE(got.loaded) << got.message;
    EXPECT_EQ(got.reader, "ssconvert");
    EXPECT_EQ(got.sheet.rowCount(), 70000);
    // The formula's value 85 shows that the converter computed it, while the far column and the
    // far rows show that its output was not cut to the old format's size.
    EXPECT_EQ(cellUtf8(got, 0, 0), "85");
    EXPECT_EQ(cellUtf8(got, 0, 299), "C300");
    EXPECT_EQ(cellUtf8(got, 65536, 0), "65537");
    EXPECT_EQ(cellUtf8(got, 69999, 0), "70000");
    expectNoTemporaryFolder();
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
    // An empty file, an .xls cut a little past half, an .xlsx package cut at half, and
    // tab-separated text given an .xls name; none of them may yield a grid.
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
        expectUnreadable(got, c.name);
        // The readers' own reasons come after the message, for whoever needs them.
        EXPECT_NE(got.message.find("\n- "), std::string::npos) << got.message;
        expectNoTemporaryFolder();
    }
    // A file that does not exist gets the same plain message as one no reader can read.
    const sheet::SheetReadResult missing = ReadSheetIntoGrid(dir.file("missing.xls"), options);
    expectUnreadable(missing, "missing.xls");
}

// ---- Damaged and hostile .xls files ----------------------------------------------------------

// The position of the n-th (0-based) occurrence of a record header in the file.
std::size_t nthRecord(const std::string& bytes, std::string_view header, int n)
{
    // Searches from one byte past the previous match, so overlapping matches are counted; if there
    // are fewer than n+1 matches the result is npos, which the caller must check.
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = bytes.find(header, i ? at + 1 : 0);
        if (at == std::string::npos) return at;
    }
    return at;
}

TEST_F(SheetReader, DamagedXlsIsRefusedWholeNamingTheFile)
{
    // 175 students, one line each with a name (a shared-string record).
    std::string rows = R"([["번호", "성명", "국어"])";
    // Each student line has a number, a name and a score from 50 to 99 (50 + n % 50), so the names
    // give the file many shared-string cell records to damage.
    for (int n = 1; n <= 175; ++n) rows += ",[" + std::to_string(n) + ",\"학생" + std::to_string(n) + "\"," + std::to_string(50 + n % 50) + "]";
    sheettest::writeSheet("xls", dir.file("whole.xls"), rows + "]");
    const std::string whole = testsupport::readBytes(dir.file("whole.xls"));
    const std::string_view labelSst("\xFD\x00\x0A\x00", 4);   // a shared-string cell, 10 bytes
    const std::string_view dimensions("\x00\x02\x0E\x00", 4);
    // The 76th shared-string cell record, well inside the sheet, and the first dimension record
    // are the places the cases change.
    const std::size_t cell = nthRecord(whole, labelSst, 75);
    const std::size_t dim = nthRecord(whole, dimensions, 0);
    ASSERT_NE(cell, std::string::npos);
    ASSERT_NE(dim, std::string::npos);

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Each case starts from a copy of the whole file and changes one thing, so the original stays
    // readable for the check at the end.
    std::string longer = whole;   // one cell record's length changed
    longer[cell + 2] = 0x0C;
    cases.push_back({"changed-length.xls", longer});
    std::string early = whole;    // an end-of-file record in the middle of the sheet
    early[cell] = 0x0A;
    early[cell + 1] = 0x00;
    cases.push_back({"early-eof.xls", early});
    std::string claims = whole;   // a dimension of 65,536 rows and 256 columns the cells do not fill
    claims.replace(dim + 4, 12, std::string("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x01", 12));
    cases.push_back({"claims-more.xls", claims});
    // Dropping the last 3000 bytes cuts the file inside its records.
    cases.push_back({"cut.xls", whole.substr(0, whole.size() - 3000)});

    // While use is in scope the reader's converter runs go to scripted, which records them;
    // nothing is pushed, and the check below that runs stays empty proves no converter was tried.
    sheet::ScriptedConverterRunner scripted;   // no converter may try a damaged file
    sheet::ScopedConverterRunner use(scripted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeBytes(dir.file(c.name), c.bytes);
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(c.name), options);
        expectUnreadable(got, c.name);
        // The reason line must name FreeXL, showing the damage was found by the .xls path and not
        // passed on.
        EXPECT_NE(got.message.find("- FreeXL: "), std::string::npos) << got.message;
    }
    // Nor when the reader process is missing: the records are checked all the same.
    sheet::ReaderOptions withoutReader = options;
    // With the reader process not installed the damaged files must still be refused, so the record
    // check cannot depend on that process.
    withoutReader.xls.program = dir.file("not-installed");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("without the reader process: ") + c.name);
        expectUnreadable(ReadSheetIntoGrid(dir.file(c.name), withoutReader), c.name);
    }
    EXPECT_TRUE(scripted.runs.empty());
    // The whole file reads, all 175.
    const sheet::SheetReadResult good = ReadSheetIntoGrid(dir.file("whole.xls"), options);
    ASSERT_TRUE(good.loaded) << good.message;
    // 175 student lines plus the header line.
    EXPECT_EQ(good.sheet.rowCount(), 176);
}

TEST_F(SheetReader, AReaderProcessThatCrashesHangsOrOverrunsEndsInAMessage)
{
    sheettest::writeSheet("xls", dir.file("class.xls"), kReportJson);
    struct Case {
        const char* name;
        std::string body;
        const char* reason;
    };
    // Each script stands in for the .xls reader process and misbehaves in one way: killed by a
    // signal, sleeping past the limit, or writing a reply the reader cannot use; reason is the
    // text the message must contain for that case.
    const Case cases[] = {
        {"crashes", "kill -SEGV $$\n", "SIGSEGV"},
        {"aborts", "kill -ABRT $$\n", "SIGABRT"},
        {"hangs", "exec sleep 600\n", "제한 시간"},
        {"answers garbage", "printf 'KVX1Qxyz'\n", "읽기 프로그램의 답"},
        {"stops midway", "printf 'KVX1P\\001\\000\\000\\000\\002\\000\\000\\000'\n", "끝까지"},
    };
    sheet::ScriptedConverterRunner scripted;
    sheet::ScopedConverterRunner use(scripted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.xls.program = script(dir.file(std::string("reader-") + c.name), c.body);
        // A 700 ms limit lets the hanging case end quickly; the ten-second check shows the limit
        // ends it rather than the sleep.
        options.xls.timeLimit = std::chrono::milliseconds(700);
        const auto start = std::chrono::steady_clock::now();
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("class.xls"), options);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        expectUnreadable(got, "class.xls");
        EXPECT_NE(got.message.find(c.reason), std::string::npos) << got.message;
    }
    // A reader process that fails makes the file unreadable without handing it to a converter.
    EXPECT_TRUE(scripted.runs.empty());
    // Without a reader process the converters take the file.
    options.xls.program = dir.file("not-installed");
    // One successful converter run whose action writes ssconvert's real .xlsx of the file to the
    // path the run names as its last argument, so the chain reads a genuine converter output.
    scripted.push({}, [&](const sheet::ConverterRun& run) { sheettest::ssconvertToXlsx(dir.file("class.xls"), run.args.back()); });
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("class.xls"), options);
    ASSERT_TRUE(got.loaded) << got.message;
    EXPECT_EQ(got.reader, "ssconvert");
    EXPECT_EQ(dump(got.sheet), dump(expectedReport()));
}

TEST_F(SheetReader, FilesThatMisleadTheLibraryEndInAMessage)
{
    // Found by fuzzing: its records pass the check, and FreeXL then reads
    // 65,535 bytes from before a buffer on its stack (a crash, or garbage).
    const std::string overread = testsupport::testsSourceDir() + "/data/sheets/freexl-overread.xls";
    // A stored file that passes the record check yet makes the library read outside its buffer
    // must still end in the unreadable message, the failure kept inside the reader process.
    const sheet::SheetReadResult got = ReadSheetIntoGrid(overread, options);
    expectUnreadable(got, "freexl-overread.xls");
    EXPECT_NE(got.message.find("- FreeXL: "), std::string::npos) << got.message;

#if defined(__SANITIZE_ADDRESS__)
    // The memory case is skipped under AddressSanitizer because such a reader keeps no memory
    // limit.
    GTEST_SKIP() << "a reader built with AddressSanitizer keeps no memory limit";
#else
    // Two cells at the corners of 65,536 rows and 256 columns: the library
    // takes memory for every cell between, past the reader's limit.
    std::string rows = R"([["A1")";
    rows += "]";
    for (int r = 1; r < 65535; ++r) rows += ",[]";
    rows += ",[";
    for (int c = 0; c < 255; ++c) rows += "null,";
    rows += "\"IV65536\"]]";
    sheettest::writeSheet("xls", dir.file("corners.xls"), rows);
    // A 128 MiB limit (128 << 20 bytes) for the reader process, below what the library takes for
    // the whole grid.
    options.xls.memoryLimit = std::size_t{128} << 20;
    sheet::ScriptedConverterRunner scripted;
    sheet::ScopedConverterRunner use(scripted);
    const sheet::SheetReadResult corners = ReadSheetIntoGrid(dir.file("corners.xls"), options);
    expectUnreadable(corners, "corners.xls");
    EXPECT_NE(corners.message.find("- FreeXL: "), std::string::npos) << corners.message;
    EXPECT_TRUE(scripted.runs.empty());
#endif
}

TEST_F(SheetReader, CharacterOutsideCodePage949NamesTheCellOnceAndStops)
{
    // The emoji sits in row 2, column 1, which the message must call B3.
    const char* rows = R"json([["번호", "이름"], [1, "홍길동"], [2, "김😀"]])json";
    sheettest::writeSheet("xls", dir.file("emoji.xls"), rows);
    sheettest::writeSheet("xlsx", dir.file("emoji.xlsx"), rows);
    sheettest::writeSheet("html", dir.file("emoji-page.xls"), rows);
    for (const char* name : {"emoji.xls", "emoji.xlsx", "emoji-page.xls"}) {
        SCOPED_TRACE(name);
        // A fresh scripted runner for each file, so its empty runs list shows that no reader past
        // the first was tried for that file.
        sheet::ScriptedConverterRunner scripted;
        sheet::ScopedConverterRunner use(scripted);
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(name), options);
        EXPECT_FALSE(got.loaded);
        EXPECT_EQ(got.sheet.rowCount(), 0);
        // rfind with position 0 tests that the message starts with the file's name.
        EXPECT_EQ(got.message.rfind(name, 0), 0u) << got.message;
        EXPECT_NE(got.message.find("B3 칸의 U+1F600 문자는"), std::string::npos) << got.message;
        // Named once: the message box shows the code where the character cannot go.
        EXPECT_EQ(txt::messageFromUtf8(got.message).find("U+1F600"), txt::messageFromUtf8(got.message).rfind("U+1F600"));
        EXPECT_TRUE(scripted.runs.empty());   // no other reader is tried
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
        // "%.17g" writes each double exactly into the JSON, so the file holds the full value and
        // the reader alone decides how many digits to show.
        std::snprintf(text, sizeof text, "%.17g", v);
        json += std::string(json.size() > 1 ? "," : "") + "[" + text + "]";
    }
    sheettest::writeSheet("xls", dir.file("numbers.xls"), json + "]");
    sheettest::writeSheet("xlsx", dir.file("numbers.xlsx"), json + "]");
    for (const char* name : {"numbers.xls", "numbers.xlsx"}) {
        SCOPED_TRACE(name);
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(name), options);
        ASSERT_TRUE(got.loaded) << got.message;
        for (std::size_t i = 0; i < std::size(values); ++i) {
            char expected[64];
            // The expected text is "%.15g" of the same value: for example 0.1 + 0.2 gives "0.3",
            // 1.0 / 3 gives "0.333333333333333", 1e20 gives "1e+20" and 0.00001 gives "1e-05".
            std::snprintf(expected, sizeof expected, "%.15g", values[i]);
            EXPECT_EQ(got.sheet.cell(static_cast<int>(i), 0), expected) << "%.17g " << values[i];
        }
    }
}

TEST_F(SheetReader, EveryCharacterOfCodePage949ComesThroughAsTheConverterGivesIt)
{
    // Every double-byte character code page 949 has, 150 to a cell.
    std::vector<std::string> cells(1);
    int inCell = 0;
    // Walks every lead byte 0x81 to 0xFE and trail byte 0x41 to 0xFE; pairs whose conversion
    // contains that three-byte sequence or comes out shorter than two bytes are skipped, so only
    // real double-byte characters are kept.
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x41; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = txt::toUtf8(std::string_view(pair, 2));
            if (utf8.find("\xEF\xBF\xBD") != std::string::npos || utf8.size() < 2) continue;
            cells.back() += utf8;
            // After 150 characters a new cell is started, keeping each cell's text short while
            // covering every character.
            if (++inCell == 150) {
                cells.emplace_back();
                inCell = 0;
            }
        }
    }
    std::string json = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) json += std::string(i ? "," : "") + "[\"" + cells[i] + "\"]";
    sheettest::writeSheet("xls", dir.file("all.xls"), json + "]");
    sheettest::writeSheet("xlsx", dir.file("all.xlsx"), json + "]");
    // The page is written in cp949 with no charset declared, so the HTML reader must tell the
    // encoding from the bytes alone.
    sheettest::writeSheetJson("html", dir.file("all-page.xls"),
                              "{\"rows\": " + json + "], \"html\": {\"charset\": null, \"encoding\": \"cp949\"}}");
    for (const char* name : {"all.xls", "all.xlsx", "all-page.xls"}) {
        SCOPED_TRACE(name);
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file(name), options);
        ASSERT_TRUE(got.loaded) << got.message;
        ASSERT_EQ(got.sheet.rowCount(), static_cast<int>(cells.size()));
        for (std::size_t i = 0; i < cells.size(); ++i)
            ASSERT_EQ(got.sheet.cell(static_cast<int>(i), 0), txt::fromUtf8(cells[i])) << "row " << i;
    }
}

// ---- HTML saved as .xls -------------------------------------------------------------------------

TEST_F(SheetReader, HtmlCellsReadAsWritten)
{
    // Texts a converter would re-type, with the text-format hint of the
    // exports on every cell; entities, blanks and line breaks as a browser
    // shows them; spans as a browser lays them out.
    const char* page = R"json({"rows": [
      ["3/15", "(90)", "085", "1,234"],
      [{"markup": "  홍&nbsp;길동 \n  &amp;&lt;&gt; &#54617;&#xC0DD;  "}, {"markup": "가<br>나<br><br>다"}, {"markup": "<p>첫째</p><p>둘째</p>"}, {"markup": "<b>굵게</b> <i>기울임</i>"}],
      [{"text": "두 칸", "colspan": 2}, {"text": "두 줄", "rowspan": 2}, "D"],
      ["A", "B", "D2"],
      [{"markup": "<table><tr><td>안</td><td>표</td></tr></table>"}, "=80+5", "-0", "1e3"]
    ], "html": {"text_hint": true, "head": "<title>제목</title><style>td { color: red }</style><script>document.write('x')</script>",
                "before": "<h1>2024학년도 성적표</h1>", "after": "<p>끝줄</p>"}})json";
    // The expected lines show the heading before the table as its own first line and the paragraph
    // after it as the last; a colspan leaves an empty cell to its right and a rowspan an empty
    // cell below; a nested table's cells join with a space; "=80+5", "-0" and "1e3" stay text.
    sheettest::writeSheetJson("html", dir.file("page.xls"), page);
    sheet::ScriptedConverterRunner scripted;
    sheet::ScopedConverterRunner use(scripted);
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("page.xls"), options);
    ASSERT_TRUE(got.loaded) << got.message;
    EXPECT_EQ(got.reader, "HTML");
    // Because no converter is ever given HTML, the scripted runner must see no run at all.
    EXPECT_TRUE(scripted.runs.empty());   // no converter ever reads HTML
    EXPECT_EQ(dump(got.sheet), dump(sheetOf({
                                   {"2024학년도 성적표"},
                                   {"3/15", "(90)", "085", "1,234"},
                                   {"홍 길동 &<> 학생", "가\n나\n\n다", "첫째\n둘째", "굵게 기울임"},
                                   {"두 칸", "", "두 줄", "D"},
                                   {"A", "B", "", "D2"},
                                   {"안 표", "=80+5", "-0", "1e3"},
                                   {"끝줄"},
                               })));
}

TEST_F(SheetReader, HtmlCharsetFromBomMetaOrBytes)
{
    const std::string rows = R"([["번호", "성명", "점수"], [1, "홍길동", "85"], [2, "김철수", "병결"]])";
    const Sheet expected = sheetOf({{"번호", "성명", "점수"}, {"1", "홍길동", "85"}, {"2", "김철수", "병결"}});
    struct Case {
        const char* name;
        const char* html;
    };
    // A byte-order mark wins over a named charset, a named charset is used when there is no mark,
    // and with neither the bytes decide, for both UTF-8 and EUC-KR.
    const Case cases[] = {
        {"utf-8 without charset", R"({"charset": null, "encoding": "utf-8"})"},
        {"euc-kr without charset", R"({"charset": null, "encoding": "euc-kr"})"},
        {"euc-kr named", R"({"charset": "euc-kr", "encoding": "euc-kr"})"},
        {"ks_c_5601-1987 named", R"({"charset": "ks_c_5601-1987", "encoding": "cp949"})"},
        {"utf-8 named", R"({"charset": "UTF-8", "encoding": "utf-8"})"},
        {"utf-8 with bom, euc-kr named", R"({"charset": "euc-kr", "encoding": "utf-8", "bom": true})"},
        {"utf-16 with bom", R"({"charset": null, "encoding": "utf-16"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is reused for each case; every read must still give the same three
        // lines.
        sheettest::writeSheetJson("html", dir.file("page.xls"), "{\"rows\": " + rows + ", \"html\": " + c.html + "}");
        const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("page.xls"), options);
        ASSERT_TRUE(got.loaded) << got.message;
        EXPECT_EQ(got.reader, "HTML");
        EXPECT_EQ(dump(got.sheet), dump(expected));
    }
}

TEST_F(SheetReader, HtmlSheetOpensNoConnectionAndNoOtherFile)
{
    // A server nobody may call, and a folder of files nobody may open.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    fs::create_directory(dir.file("secret"));
    for (const char* f : {"image.png", "style.css", "frame.html", "entity.txt", "doc.dtd", "script.js"})
        testsupport::writeBytes(dir.file(std::string("secret/") + f), "<!ENTITY x \"y\">");
    const std::string local = "file://" + dir.file("secret/");
    // A non-blocking inotify watch records any open or read of a file in the secret folder.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.file("secret").c_str(), IN_OPEN | IN_ACCESS), 0);

    // The page points at local files and at the listener through a document type with an external
    // entity, style sheets, scripts, images, a CSS background, frames and an XInclude; a reader
    // that fetched any of them would show up as a connection or an inotify event.
    const std::string page =
        "<!DOCTYPE html SYSTEM \"" + local + "doc.dtd\" [<!ENTITY ext SYSTEM \"" + local + "entity.txt\">]>\n"
        "<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"" + local + "style.css\">"
        "<link rel=\"stylesheet\" href=\"" + url + "/style.css\"><script src=\"" + url + "/x.js\"></script>"
        "<script src=\"" + local + "script.js\"></script></head><body>"
        "<img src=\"" + url + "/logo.png\"><img src=\"" + local + "image.png\">"
        "<table><tr><td>번호</td><td><img src=\"" + url + "/a.png\">&ext;</td></tr>"
        "<tr><td>1</td><td style=\"background:url(" + url + "/b.png)\">85</td></tr></table>"
        "<iframe src=\"" + local + "frame.html\"></iframe><iframe src=\"" + url + "/f.html\"></iframe>"
        "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + local + "frame.html\"/>"
        "</body></html>";
    testsupport::writeBytes(dir.file("page.xls"), page);
    sheet::ScriptedConverterRunner scripted;
    sheet::ScopedConverterRunner use(scripted);
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("page.xls"), options);
    ASSERT_TRUE(got.loaded) << got.message;
    // The entity stays as written (a browser shows it so); nothing was fetched into any cell.
    EXPECT_EQ(dump(got.sheet), dump(sheetOf({{"]>"}, {"번호", "&ext;"}, {"1", "85"}})));
    EXPECT_TRUE(scripted.runs.empty());

    pollfd p{server, POLLIN, 0};
    // poll returning 0 after 200 ms means no connection is waiting on the listener.
    EXPECT_EQ(::poll(&p, 1, 200), 0) << "a connection came in";
    char events[4096];
    // A read of the non-blocking watch fails when no event is queued, so a negative result means
    // no file of the folder was touched.
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a file of the folder was opened";
    ::close(watch);
    ::close(server);
}

TEST_F(SheetReader, ExcelXmlWorkbookIsToldFromHtml)
{
    const std::string workbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
 <Worksheet ss:Name="Sheet1"><Table>
  <Row><Cell><Data ss:Type="String">번호</Data></Cell><Cell><Data ss:Type="String">3반</Data></Cell></Row>
  <Row><Cell><Data ss:Type="Number">1</Data></Cell><Cell><Data ss:Type="String">085</Data></Cell></Row>
 </Table></Worksheet>
</Workbook>)";
    testsupport::writeBytes(dir.file("workbook.xls"), workbook);
    {
        sheet::ScriptedConverterRunner scripted;
        sheet::ScopedConverterRunner use(scripted);
        (void)ReadSheetIntoGrid(dir.file("workbook.xls"), options);
        ASSERT_EQ(scripted.runs.size(), 2u);
        EXPECT_EQ(scripted.runs[0].args[1], "--import-type=Gnumeric_Excel:excel_xml");
        EXPECT_EQ(scripted.runs[1].args[5], "--infilter=MS Excel 2003 XML");
    }
    // The real read goes to ssconvert; "085", typed String in the workbook, keeps its leading
    // zero.
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("workbook.xls"), options);
    ASSERT_TRUE(got.loaded) << got.message;
    EXPECT_EQ(got.reader, "ssconvert");
    EXPECT_EQ(dump(got.sheet), dump(sheetOf({{"번호", "3반"}, {"1", "085"}})));

    // One that declares a document type goes to no converter.
    std::string withDoctype = workbook;
    // An internal subset declaring an external entity makes the workbook unreadable before any
    // converter sees it.
    withDoctype.insert(withDoctype.find("<Workbook"), "<!DOCTYPE Workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n");
    testsupport::writeBytes(dir.file("doctype.xls"), withDoctype);
    sheet::ScriptedConverterRunner scripted;
    sheet::ScopedConverterRunner use(scripted);
    expectUnreadable(ReadSheetIntoGrid(dir.file("doctype.xls"), options), "doctype.xls");
    EXPECT_TRUE(scripted.runs.empty());
}

TEST_F(SheetReader, PackageThatUnpacksPastTheBudgetIsRefused)
{
    sheettest::writeSheet("xlsx", dir.file("class.xlsx"), kReportJson);
    // The same package with a worksheet of 300 MB of blanks (a few hundred KB packed).
    sheet::ProcessRunner python;
    sheet::ConverterRun run;
    run.program = sheettest::kPython;
    // The Python script copies the package entry by entry and, in the worksheet only, inserts 300
    // MiB of spaces after <sheetData>; the check below keeps the packed file under 2 MiB.
    run.args = {"-c",
                "import sys, zipfile\n"
                "src = zipfile.ZipFile(sys.argv[1]); dst = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                "for item in src.infolist():\n"
                "    data = src.read(item.filename)\n"
                "    if item.filename == 'xl/worksheets/sheet1.xml':\n"
                "        data = data.replace(b'<sheetData>', b'<sheetData>' + b' ' * (300 << 20))\n"
                "    dst.writestr(item.filename, data)\n"
                "dst.close()\n",
                dir.file("class.xlsx"), dir.file("bomb.xlsx")};
    ASSERT_TRUE(python.run(run).succeeded());
    ASSERT_LT(fs::file_size(dir.file("bomb.xlsx")), std::uintmax_t{2} << 20);
    sheet::ScriptedConverterRunner scripted;
    sheet::ScopedConverterRunner use(scripted);
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("bomb.xlsx"), options);
    EXPECT_FALSE(got.loaded);
    // The message names the file and the 256MB budget the unpacked size passes, with no other
    // reader's reasons after it, and no converter was run.
    EXPECT_EQ(got.message, "bomb.xlsx 파일을 읽지 않았습니다. 압축을 풀면 256MB를 넘는 파일이라 읽지 않았습니다");
    EXPECT_TRUE(scripted.runs.empty());
}

// ---- Converters ------------------------------------------------------------------------------------

TEST_F(SheetReader, ConvertersGetAbsolutePathsAndAPrivateFolder)
{
    sheettest::writeSheet("xlsx", dir.file("-class.xlsx"), kReportWithFormulaJson);
    sheettest::writeSheet("xlsx", dir.file("made.xlsx"), kReportJson);
    sheet::ScriptedConverterRunner scripted;
    std::vector<bool> folderExisted;
    // The first scripted run (ssconvert) exits with status 1; the second (LibreOffice) succeeds
    // and its action copies a ready .xlsx to out/-class.xlsx in its work folder, where the reader
    // looks for LibreOffice's output. Both record whether their work folder existed while they
    // ran.
    scripted.push({ConverterExit::How::Exited, 1, ""},
                  [&](const sheet::ConverterRun& run) { folderExisted.push_back(fs::is_directory(run.workDir)); });
    scripted.push({}, [&](const sheet::ConverterRun& run) {
        folderExisted.push_back(fs::is_directory(run.workDir));
        fs::copy_file(dir.file("made.xlsx"), run.workDir + "/out/-class.xlsx");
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
    // ssconvert is asked to recalculate, import as xlsx, export as xlsx2, and write converted.xlsx
    // inside its own work folder.
    EXPECT_EQ(gnumeric.args, (std::vector<std::string>{"--recalc", "--import-type=Gnumeric_Excel:xlsx",
                                                       "--export-type=Gnumeric_Excel:xlsx2", absolute,
                                                       gnumeric.workDir + "/converted.xlsx"}));
    const sheet::ConverterRun& office = scripted.runs[1];
    EXPECT_EQ(office.program, "/usr/bin/soffice");
    EXPECT_EQ(office.args.back(), absolute);
    // LibreOffice gets its user profile inside its work folder, so each run starts from a fresh
    // profile of its own.
    EXPECT_NE(std::find(office.args.begin(), office.args.end(),
                        "-env:UserInstallation=file://" + office.workDir + "/profile"),
              office.args.end());
    EXPECT_NE(std::find(office.args.begin(), office.args.end(), "--headless"), office.args.end());
    EXPECT_NE(std::find(office.args.begin(), office.args.end(), "xlsx:Calc MS Excel 2007 XML"), office.args.end());
    // Both work folders lie under the test's temporary folder and both runs get the options' time
    // and memory limits.
    for (const sheet::ConverterRun* run : {&gnumeric, &office}) {
        EXPECT_EQ(run->workDir.rfind(temp.path(), 0), 0u) << run->workDir;
        EXPECT_EQ(run->timeLimit, options.timeLimit);
        EXPECT_EQ(run->memoryLimit, options.converterMemory);
    }
    EXPECT_NE(gnumeric.workDir, office.workDir);
    EXPECT_EQ(folderExisted, (std::vector<bool>{true, true}));
    expectNoTemporaryFolder();
}

TEST_F(SheetReader, FailingConvertersAreEachNamedWithTheirReason)
{
    sheettest::writeSheet("xlsx", dir.file("class.xlsx"), kReportWithFormulaJson);
    sheet::ScriptedConverterRunner scripted;
    // ssconvert reports a time-out, then LibreOffice ends well but writes no file; each of the
    // three readers must have its own reason line.
    scripted.push({ConverterExit::How::TimedOut, 0, ""});
    scripted.push({});   // ends well but leaves no file
    sheet::ScopedConverterRunner use(scripted);
    options.timeLimit = std::chrono::seconds(90);
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("class.xlsx"), options);
    expectUnreadable(got, "class.xlsx");
    // The formula is in row 5, column 0, named A6 in the xlsx reader's reason for passing the file
    // on.
    EXPECT_NE(got.message.find("- xlsx: A6 칸 수식의 결과가 파일에 저장되어 있지 않습니다"), std::string::npos) << got.message;
    // The ssconvert line carries the 90 seconds set in options.timeLimit.
    EXPECT_NE(got.message.find("- ssconvert: 제한 시간 90초"), std::string::npos) << got.message;
    EXPECT_NE(got.message.find("- LibreOffice: 변환한 파일이 만들어지지 않았습니다"), std::string::npos) << got.message;
    expectNoTemporaryFolder();
}

TEST_F(SheetReader, HangingConverterIsEndedAtTheLimitWithEverythingItStarted)
{
    // A converter that never ends, with a child that never ends either and
    // one that left its session (setsid).
    const std::string pids = dir.file("pids");
    // The script starts one sleep in its group and one in a new session, writes its own pid and
    // that last child's pid to the pids file, then waits for both.
    options.ssconvert = script(dir.file("hang.sh"), "sleep 600 &\nsetsid sleep 600 &\necho $$ $! > '" + pids + "'\nwait\n");
    options.libreoffice = dir.file("not-installed");
    // With LibreOffice not installed only ssconvert runs, and its 500 ms limit must end the whole
    // read well inside ten seconds.
    options.timeLimit = std::chrono::milliseconds(500);
    sheettest::writeSheet("xlsx", dir.file("class.xlsx"), kReportWithFormulaJson);

    const auto start = std::chrono::steady_clock::now();
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("class.xlsx"), options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    expectUnreadable(got, "class.xlsx");
    EXPECT_NE(got.message.find("- ssconvert: 제한 시간"), std::string::npos) << got.message;
    EXPECT_NE(got.message.find("- LibreOffice: 설치되어 있지 않습니다"), std::string::npos) << got.message;
    expectNoTemporaryFolder();

    std::ifstream in(pids);
    pid_t shell = 0, detached = 0;
    ASSERT_TRUE(in >> shell >> detached);
    // The detached sleep may take a moment to go once it is signalled, so its end is awaited
    // before both processes are checked.
    waitUntilEnded(detached);
    EXPECT_FALSE(running(shell));
    EXPECT_FALSE(running(detached)) << "the converter's child that left its session is still running";
}

TEST_F(SheetReader, CancelEndsASleepingConverterWithinASecond)
{
    sheettest::writeSheet("xlsx", dir.file("class.xlsx"), kReportWithFormulaJson);
    // A converter that sleeps (a real process, ended by the cancel).
    sheet::ScriptedConverterRunner scripted;
    // The scripted converter runs a real sleep of 30 seconds, a copy of the converter run with
    // only the program and arguments changed, so the cancel has a live process to end.
    scripted.push({}, [](const sheet::ConverterRun& run) {
        sheet::ConverterRun sleep = run;
        sleep.program = "/bin/sleep";
        sleep.args = {"30"};
        sheet::ProcessRunner().run(sleep);
    });
    sheet::ScopedConverterRunner use(scripted);
    sheet::ReadControl control;
    std::chrono::steady_clock::time_point cancelledAt;
    // Cancels from another thread after 500 ms and notes the moment, so the read's end can be
    // measured against the cancel rather than the start.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cancelledAt = std::chrono::steady_clock::now();
        control.cancel();
    });
    const sheet::SheetReadResult got = ReadSheetIntoGrid(dir.file("class.xlsx"), options, &control);
    const auto ended = std::chrono::steady_clock::now();
    canceller.join();
    // A cancelled read is flagged cancelled, not loaded, ends within a second of the cancel, and
    // tries no further converter.
    EXPECT_TRUE(got.cancelled);
    EXPECT_FALSE(got.loaded);
    EXPECT_LT(ended - cancelledAt, std::chrono::seconds(1));
    EXPECT_EQ(scripted.runs.size(), 1u);   // LibreOffice is not tried after a cancel
    expectNoTemporaryFolder();
}

// ---- The process runner -------------------------------------------------------------------------

TEST(ConverterRunner, ExitStatusEnvironmentAndRefusedPrograms)
{
    sheet::ProcessRunner runner;
    testsupport::TempDir dir;
    sheet::ConverterRun run;
    run.program = "/bin/sh";
    // The script writes its working folder, the asked variable, PATH, BASH_ENV and the virtual
    // memory limit to out, then exits with status 3.
    run.args = {"-c", "pwd > out; echo \"$KV_PROBE\" >> out; echo \"$PATH\" >> out; echo \"$BASH_ENV\" >> out; ulimit -v >> out; exit 3"};
    // PATH is asked as a folder of the tester's choosing, and BASH_ENV is set in the test's own
    // environment just around the run, to show neither reaches the program.
    run.environment = {"KV_PROBE=ok", "PATH=/tmp/evil"};
    run.workDir = dir.path();
    run.memoryLimit = std::size_t{700} << 20;
    ::setenv("BASH_ENV", "/tmp/evil.sh", 1);
    ConverterExit e = runner.run(run);
    ::unsetenv("BASH_ENV");
    EXPECT_EQ(e.how, ConverterExit::How::Exited);
    EXPECT_EQ(e.status, 3);
    // The search path is the system's, whatever is asked; the shell's start-up file is not named.
    EXPECT_EQ(testsupport::readBytes(dir.file("out")),
              fs::canonical(dir.path()).string() + "\nok\n/usr/bin:/bin\n\n" + std::to_string(700 * 1024) + "\n");

    run.args = {"-c", "kill -TERM $$"};
    e = runner.run(run);
    EXPECT_EQ(e.how, ConverterExit::How::Signalled);
    EXPECT_EQ(e.status, SIGTERM);

    // A bare name, a relative path and a missing absolute path each end as NotStarted with an
    // error text.
    for (const char* program : {"sh", "bin/sh", "/nonexistent/ssconvert"}) {
        run.program = program;
        e = runner.run(run);
        EXPECT_EQ(e.how, ConverterExit::How::NotStarted) << program;
        EXPECT_FALSE(e.error.empty());
    }
}

TEST(ConverterRunner, WhatAProgramLeavesBehindIsEnded)
{
    // The program ends at once, leaving a process in its group, one that left
    // its session and one whose parent ended (a daemon's double fork).
    testsupport::TempDir dir;
    sheet::ProcessRunner runner;
    sheet::ConverterRun run;
    run.program = "/bin/sh";
    // The shell leaves a sleep in its group, a sleep in a new session, and a sleep whose parent
    // subshell has already ended; it waits 0.3 s so the subshell can write file c before ab is
    // written.
    run.args = {"-c", "sleep 600 & a=$!; setsid sleep 600 & b=$!; (sh -c 'sleep 600 & echo $! > c' &); sleep 0.3; echo $a $b > ab"};
    run.workDir = dir.path();
    const ConverterExit e = runner.run(run);
    EXPECT_TRUE(e.succeeded());
    std::ifstream ab(dir.file("ab")), c(dir.file("c"));
    pid_t a = 0, b = 0, orphan = 0;
    ASSERT_TRUE(ab >> a >> b);
    ASSERT_TRUE(c >> orphan);
    // Each leftover gets up to two seconds to go after the run ends, then must no longer be
    // running.
    for (const pid_t p : {a, b, orphan}) {
        waitUntilEnded(p);
        EXPECT_FALSE(running(p)) << p;
    }
}

TEST(ConverterRunner, OutputGoesToTheReaderAndARefusalEndsTheRun)
{
    sheet::ProcessRunner runner;
    sheet::ConverterRun run;
    run.program = "/bin/sh";
    run.args = {"-c", "printf 'abc'; printf 'def'; sleep 600"};
    std::string seen;
    // The output callback keeps every chunk and returns false once six bytes have come, which asks
    // the runner to stop.
    run.output = [&](const char* b, std::size_t n) {
        seen.append(b, n);
        return seen.size() < 6;
    };
    const auto start = std::chrono::steady_clock::now();
    const ConverterExit e = runner.run(run);
    // Stopping on the refusal gives Refused with all six bytes seen, and the sleep of 600 seconds
    // does not hold the run past five.
    EXPECT_EQ(e.how, ConverterExit::How::Refused);
    EXPECT_EQ(seen, "abcdef");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
