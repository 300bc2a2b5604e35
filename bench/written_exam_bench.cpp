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
//   BareInPlaceExamWrites       the fields the save writes, written in place
//                               with pwrite (GEK and JU, TSUM, the first byte
//                               of DAB of every student; the dab.dbf record),
//                               one fsync per file
//   WrittenExamSave             the import's save of the loaded grid: the
//                               walk, the exam score file through its writer
//                               (one slot-file batch: one lock, every record's
//                               BAN and BUN checked, one sync) and the dab.dbf
//                               row through the table layer
// Before each save the dab.dbf row of the subject is put back to TSUM 0, so
// that every save writes both files, as a first import does. The ratios are
// printed by main (table_bench.cpp).
#include "data/imports/matrix_report.h"
#include "data/imports/written_exam_import.h"
#include "data/layouts/table_layouts.h"
#include "data/scorefiles/score_layouts.h"
#include "data/sheet/read_sheet.h"
#include "common/dbf/table.h"
#include "common/text/cp949.h"
#include "sheet_files.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 9;
constexpr int kClasses = 30;
constexpr int kStudents = 35;
constexpr int kClassesPerBlock = 5;   // the report prints five classes side by side
constexpr int kSubject = 12;

// The report: title and subject lines, then blocks of five classes, each with
// its header row (번호, 1반 ...) and one line per number.
std::string reportJson()
{
    std::string rows = R"([["2024학년도 2학기 인문 3학년 지필평가 교과목별일람표"], ["교과목 : 확률과 통계"])";
    for (int first = 1; first <= kClasses; first += kClassesPerBlock) {
        rows += R"(, ["번호")";
        for (int c = first; c < first + kClassesPerBlock; ++c) rows += ", \"" + std::to_string(c) + "반\"";
        rows += "]";
        for (int n = 1; n <= kStudents; ++n) {
            rows += ", [" + std::to_string(n);
            for (int c = first; c < first + kClassesPerBlock; ++c) {
                if ((c * 31 + n * 7) % 97 == 0) {
                    rows += ", \"병결\"";
                } else {
                    char v[16];
                    std::snprintf(v, sizeof v, "%d.%d", 40 + (c * 13 + n * 17) % 60, n % 2 * 5);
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
    std::string report = folder.path() + "report.xls";
    imports::MatrixSelection selection;
    imports::DisplayGrid grid;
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

        if (!bench::writeSheet("xls", report, reportJson())) return;

        selection.exam = 2;
        sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(report);
        if (!read.loaded) return;
        grid = imports::ParseMatrixReport(std::move(read.sheet), selection, imports::titleNamesOf(year)).grid;
        // The first save makes the score file; the figures are of saves into it.
        ok = selection.subjectCode() == kSubject && imports::SaveWrittenExamReport(year, selection, grid).written() > 0;
    }

    // The subject's row of dab.dbf with TSUM 0: the next save resets it.
    void resetPoints() { dbf::createTable(year.dataDir() + "dab.dbf", data::dabFields(), {dabRow("0")}); }
};

Import& import()
{
    static Import i;
    return i;
}

void BareFreexlReadOfExamReport(benchmark::State& state)
{
    if (!import().ok) return state.SkipWithError("the report could not be written or imported");
    for (auto _ : state) {
        if (!bench::freexlReadInItsOwnProcess(import().report)) return state.SkipWithError("kv_bare_freexl");
    }
}

void WrittenExamLoad(benchmark::State& state)
{
    if (!import().ok) return state.SkipWithError("the report could not be written or imported");
    const imports::TitleNames names = imports::titleNamesOf(import().year);
    for (auto _ : state) {
        sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(import().report);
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
        state.ResumeTiming();
        const imports::ImportResult r = imports::SaveWrittenExamReport(import().year, import().selection, import().grid);
        if (!r.ok) return state.SkipWithError("the save failed");
    }
    state.SetItemsProcessed(state.iterations() * kClasses * kStudents);
}

void BareInPlaceExamWrites(benchmark::State& state)
{
    if (!import().ok) return state.SkipWithError("the report could not be written or imported");
    namespace exam = scorefiles::exam;
    const std::string scores = import().year.dataDir() + "2-1-3-12.dbf";
    const std::string points = import().year.dataDir() + "dab.dbf";
    const long header = 481, length = 129;
    const std::string gekJu = "  0.0000 85.5000", tsum = " 85.5000";
    for (auto _ : state) {
        state.PauseTiming();
        import().resetPoints();
        state.ResumeTiming();

        const int fd = ::open(scores.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return state.SkipWithError("open");
        for (int c = 1; c <= kClasses; ++c) {
            for (int n = 1; n <= kStudents; ++n) {
                const long at = header + ((c - 1) * 80L + n - 1) * length;
                bool ok = ::pwrite(fd, gekJu.data(), gekJu.size(), at + exam::kGEK) == 16;
                ok = ok && ::pwrite(fd, tsum.data(), tsum.size(), at + exam::kTSUM) == 8;
                ok = ok && ::pwrite(fd, "1", 1, at + exam::kDAB) == 1;
                if (!ok) return state.SkipWithError("pwrite");
            }
        }
        ::fsync(fd);
        ::close(fd);

        // The whole record of the subject's row, written back over itself.
        const int pfd = ::open(points.c_str(), O_RDWR | O_CLOEXEC);
        if (pfd < 0) return state.SkipWithError("open dab.dbf");
        unsigned char head[12];
        if (::pread(pfd, head, sizeof head, 0) != 12) return state.SkipWithError("pread");
        const unsigned headerLength = head[8] | head[9] << 8, recordLength = head[10] | head[11] << 8;
        std::string row(recordLength, ' ');
        if (::pread(pfd, row.data(), recordLength, headerLength) != static_cast<ssize_t>(recordLength)
            || ::pwrite(pfd, row.data(), recordLength, headerLength) != static_cast<ssize_t>(recordLength))
            return state.SkipWithError("dab.dbf record");
        ::fsync(pfd);
        ::close(pfd);
    }
    state.SetItemsProcessed(state.iterations() * kClasses * kStudents);
}

BENCHMARK(BareFreexlReadOfExamReport)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(WrittenExamLoad)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BareInPlaceExamWrites)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(WrittenExamSave)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

}  // namespace
