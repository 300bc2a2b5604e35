// The written-exam import of a report of 30 classes of one subject (1,050
// students), each side beside the bare operation it stands on:
//   BareFreexlReadOfExamReport  FreeXL alone in a process of its own (as
//                               the program reads an .xls): open the report
//                               (.xls), fetch every cell of its first
//                               sheet, close
//   WrittenExamLoad             the same file as the import loads it: the
//                               reader chain into the sheet model, the lines
//                               parsed, the title and subject lines matched
//                               against the parts and subname.dbf
//   FloorExamWrites             the floor of the save: the same changed bytes
//                               written the plainest correct way, with
//                               nothing of the program's code: per class the
//                               run of its 35 records read with one pread,
//                               the fields laid on (GEK and JU, TSUM, the
//                               first byte of DAB, or EABS), the run written
//                               with one pwrite; one fdatasync; then the
//                               dab.dbf record read, laid on and written the
//                               same way, one fdatasync
//   WrittenExamSave             the import's save of the loaded grid: the
//                               walk, the exam score file through its writer
//                               (one slot-file batch: one lock, every record
//                               read and checked, each written once, one
//                               sync, the count read again) and the dab.dbf
//                               row through the table layer
// Two reports whose scores differ are saved in turn (either side), so every
// round changes every record; before each save the dab.dbf row of the
// subject is put back to TSUM 0, so that every save writes both files, as a
// first import does. The ratios are printed by main (table_bench.cpp).
#include "data/imports/matrix_report.h"
#include "data/imports/written_exam_import.h"
#include "data/layouts/table_layouts.h"
#include "data/scorefiles/score_layouts.h"
#include "data/sheet/read_sheet.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "sheet_files.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 9;
constexpr int kClasses = 30;
constexpr int kStudents = 35;
constexpr int kClassesPerBlock = 5;   // the report prints five classes side by side
constexpr int kSubject = 12;

// What the report holds for a student: an absence word, or a score (a
// second report has every score one point higher).
bool absent(int c, int n) { return (c * 31 + n * 7) % 97 == 0; }
double scoreOf(int c, int n, int bump) { return 40 + (c * 13 + n * 17) % 60 + bump + (n % 2) * 0.5; }

// The report: title and subject lines, then blocks of five classes, each with
// its header row (번호, 1반 ...) and one line per number.
std::string reportJson(int bump)
{
    std::string rows = R"([["2024학년도 2학기 인문 3학년 지필평가 교과목별일람표"], ["교과목 : 확률과 통계"])";
    for (int first = 1; first <= kClasses; first += kClassesPerBlock) {
        rows += R"(, ["번호")";
        for (int c = first; c < first + kClassesPerBlock; ++c) rows += ", \"" + std::to_string(c) + "반\"";
        rows += "]";
        for (int n = 1; n <= kStudents; ++n) {
            rows += ", [" + std::to_string(n);
            for (int c = first; c < first + kClassesPerBlock; ++c) {
                if (absent(c, n)) {
                    rows += ", \"병결\"";
                } else {
                    char v[16];
                    std::snprintf(v, sizeof v, "%.1f", scoreOf(c, n, bump));
                    rows += std::string(", ") + v;
                }
            }
            rows += "]";
        }
    }
    return rows + "]";
}

std::vector<std::string> dabRow(const char* total)
{
    std::vector<std::string> r = {"1", "3", "2", std::to_string(kSubject), ""};
    for (int q = 1; q <= 50; ++q) r.push_back("");
    for (const char* v : {"", "", "", "100"}) r.push_back(v);
    r.push_back(total);
    return r;
}

struct Import {
    bench::TempFolder folder{"kvexam"};
    data::YearContext year = bench::yearIn(folder.path());
    std::string reports[2] = {folder.path() + "report.xls", folder.path() + "report-higher.xls"};
    imports::MatrixSelection selection;
    imports::DisplayGrid grids[2];
    std::string pointsAfter;   // the dab.dbf record as a save leaves it
    bool ok = false;

    Import()
    {
        year.setMaxPartCount(2);
        year.setPart({1, txt::fromUtf8("인문"), "01",
                      {data::ClassRange{1, 10}, data::ClassRange{1, 10}, data::ClassRange{1, kClasses}}});
        year.setPart({2, txt::fromUtf8("자연"), "02",
                      {data::ClassRange{1, 8}, data::ClassRange{1, 8}, data::ClassRange{1, 8}}});
        std::vector<std::vector<std::string>> subjects;
        const char* names[] = {"문학", "독서", "수학Ⅱ", "영어Ⅱ", "물리학Ⅱ", "화학Ⅱ", "생명과학Ⅱ", "지구과학Ⅱ", "세계사",
                               "윤리와 사상", "미적분", "확률과 통계", "기하", "체육", "음악"};
        for (int code = 1; code <= 15; ++code)
            for (int grade = 1; grade <= 3; ++grade)
                subjects.push_back({"1", std::to_string(grade), txt::fromUtf8(names[code - 1]), std::to_string(code), "",
                                    "4", "0", "1", std::to_string(16 - code), "1", "1"});
        dbf::createTable(year.dataDir() + "subname.dbf", data::subnameFields(), subjects);
        resetPoints();

        selection.exam = 2;
        for (int bump = 0; bump < 2; ++bump) {
            if (!bench::writeSheet("xls", reports[bump], reportJson(bump))) return;
            sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(reports[bump]);
            if (!read.loaded) return;
            grids[bump] = imports::ParseMatrixReport(std::move(read.sheet), selection, imports::titleNamesOf(year)).grid;
        }
        // The first save makes the score file; the figures are of saves into it.
        ok = selection.subjectCode() == kSubject && imports::SaveWrittenExamReport(year, selection, grids[1]).written > 0;
        const std::string points = testBytes(year.dataDir() + "dab.dbf");
        const unsigned headerLength = le16(points, 8), recordLength = le16(points, 10);
        pointsAfter = points.substr(headerLength, recordLength);
        resetPoints();
    }

    static std::string testBytes(const std::string& path)
    {
        std::string bytes;
        if (fileops::readWholeFile(path, bytes) != fileops::ReadResult::Ok) std::abort();
        return bytes;
    }
    static unsigned le16(const std::string& s, std::size_t at)
    {
        return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
    }

    // The subject's row of dab.dbf with TSUM 0: the next save resets it.
    void resetPoints() { dbf::createTable(year.dataDir() + "dab.dbf", data::dabFields(), {dabRow("0")}); }
};

Import& import()
{
    static Import i;
    return i;
}

// Which of the two reports the next save round writes (either side).
int examRound = 0;

void BareFreexlReadOfExamReport(benchmark::State& state)
{
    if (!import().ok) return state.SkipWithError("the report could not be written or imported");
    for (auto _ : state) {
        if (!bench::freexlReadInItsOwnProcess(import().reports[0])) return state.SkipWithError("kv_bare_freexl");
    }
}

void WrittenExamLoad(benchmark::State& state)
{
    if (!import().ok) return state.SkipWithError("the report could not be written or imported");
    const imports::TitleNames names = imports::titleNamesOf(import().year);
    for (auto _ : state) {
        sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(import().reports[0]);
        if (!read.loaded) return state.SkipWithError(read.message.c_str());
        imports::MatrixSelection selection = import().selection;
        const imports::MatrixReport report = imports::ParseMatrixReport(std::move(read.sheet), selection, names);
        benchmark::DoNotOptimize(report.grid.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kClasses * kStudents);
}

void WrittenExamSave(benchmark::State& state)
{
    if (!import().ok) return state.SkipWithError("the report could not be written or imported");
    for (auto _ : state) {
        state.PauseTiming();
        import().resetPoints();
        examRound ^= 1;
        state.ResumeTiming();
        const data::SaveResult r =
            imports::SaveWrittenExamReport(import().year, import().selection, import().grids[examRound]);
        if (!r.saved()) return state.SkipWithError("the save failed");
    }
    state.SetItemsProcessed(state.iterations() * kClasses * kStudents);
}

// The fields a save writes into one student's record: offset in the record, bytes.
std::vector<std::pair<int, std::string>> examFields(int c, int n, int bump)
{
    if (absent(c, n)) return {{45, "2"}};   // EABS: 병결
    char score[16];
    std::snprintf(score, sizeof score, "%8.4f", scoreOf(c, n, bump) + 0.00001);
    return {{5, std::string("  0.0000") + score}, {37, score}, {79, "1"}};   // GEK and JU, TSUM, DAB
}

void FloorExamWrites(benchmark::State& state)
{
    if (!import().ok) return state.SkipWithError("the report could not be written or imported");
    const std::string scores = import().year.dataDir() + "2-1-3-12.dbf";
    const std::string points = import().year.dataDir() + "dab.dbf";
    const long header = 481, length = 129;
    // The changed bytes of each round, known before the timing.
    std::vector<std::vector<std::pair<int, std::string>>> fields[2];
    for (int bump = 0; bump < 2; ++bump)
        for (int c = 1; c <= kClasses; ++c)
            for (int n = 1; n <= kStudents; ++n) fields[bump].push_back(examFields(c, n, bump));
    std::string run(kStudents * length, ' ');
    for (auto _ : state) {
        state.PauseTiming();
        import().resetPoints();
        examRound ^= 1;
        state.ResumeTiming();

        const int fd = ::open(scores.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return state.SkipWithError("open");
        for (int c = 1; c <= kClasses; ++c) {
            const long at = header + (c - 1) * 80L * length;
            if (::pread(fd, run.data(), run.size(), at) != static_cast<ssize_t>(run.size()))
                return state.SkipWithError("pread");
            for (int n = 1; n <= kStudents; ++n)
                for (const auto& [offset, bytes] : fields[examRound][(c - 1) * kStudents + (n - 1)])
                    run.replace((n - 1) * length + offset, bytes.size(), bytes);
            if (::pwrite(fd, run.data(), run.size(), at) != static_cast<ssize_t>(run.size()))
                return state.SkipWithError("pwrite");
        }
        if (::fdatasync(fd) != 0) return state.SkipWithError("fdatasync");
        ::close(fd);

        // The subject's row, read and written the same way.
        const int pfd = ::open(points.c_str(), O_RDWR | O_CLOEXEC);
        if (pfd < 0) return state.SkipWithError("open dab.dbf");
        unsigned char head[12];
        if (::pread(pfd, head, sizeof head, 0) != 12) return state.SkipWithError("pread");
        const unsigned headerLength = head[8] | head[9] << 8, recordLength = head[10] | head[11] << 8;
        std::string row(recordLength, ' ');
        if (::pread(pfd, row.data(), recordLength, headerLength) != static_cast<ssize_t>(recordLength))
            return state.SkipWithError("dab.dbf record");
        row = import().pointsAfter;
        if (::pwrite(pfd, row.data(), recordLength, headerLength) != static_cast<ssize_t>(recordLength))
            return state.SkipWithError("dab.dbf record");
        if (::fdatasync(pfd) != 0) return state.SkipWithError("fdatasync");
        ::close(pfd);
    }
    state.SetItemsProcessed(state.iterations() * kClasses * kStudents);
}

BENCHMARK(BareFreexlReadOfExamReport)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(WrittenExamLoad)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorExamWrites)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(WrittenExamSave)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

}  // namespace
