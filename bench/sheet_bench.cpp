// Sheet reader benchmarks, each beside the bare operation it stands on:
//   BareFreexlReadOfTwin      FreeXL alone, in this process: open a 30-class
//                             written-exam report (.xls), fetch every cell of
//                             its first sheet, close
//   XlsxOfThirtyClasses       the same cells as an .xlsx (the .xls's twin,
//                             written from the same rows) through the .xlsx
//                             reader, in this process, into the sheet model
//   Ssconvert<kind>OneClass   gnumeric's ssconvert on one class's report, run
//                             on its own as the converter route runs it (the
//                             file read, an .xlsx written)
//   Read<kind>OneClass        the same file through ReadSheetIntoGrid: the
//                             .xlsx and the HTML page in this process, the
//                             .xls by the reader process (its start included)
// The sheets are written once by the tests' generator (python3-xlwt,
// python3-openpyxl, an HTML table). The ratios are printed by main
// (table_bench.cpp).
#include "data/sheet/converter_runner.h"
#include "data/sheet/read_sheet.h"
#include "data/sheet/xlsx_reader.h"
#include "sheet_files.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kProcessRepetitions = 11;   // converter runs vary with the machine's load
constexpr int kReadRepetitions = 15;      // reads of a few milliseconds: more of them, steadier medians
constexpr int kClasses = 30;
constexpr int kStudents = 35;
constexpr int kSubjects = 12;

// A report: per class a header line and one line per student (number,
// name, scores with an absence word here and there).
std::string reportJson(int classes)
{
    std::string rows = "[[\"2024학년도 1학기 인문계열 2학년 지필평가 교과목별일람표\"]";
    const char* names[] = {"김민준", "이서연", "박지호", "최수아", "정예준", "강하은", "조도윤"};
    for (int c = 1; c <= classes; ++c) {
        rows += ",[\"번호\",\"성명\"";
        for (int s = 1; s <= kSubjects; ++s) rows += ",\"과목" + std::to_string(s) + "\"";
        rows += "]";
        for (int n = 1; n <= kStudents; ++n) {
            rows += ",[\"" + std::to_string(c) + "/" + std::to_string(n) + "\",\"" + names[n % 7] + "\"";
            for (int s = 1; s <= kSubjects; ++s) {
                if ((c * 31 + n * 7 + s) % 97 == 0) {
                    rows += ",\"병결\"";
                } else {
                    char v[16];
                    std::snprintf(v, sizeof v, "%d.%d", 40 + (c * 13 + n * 17 + s * 5) % 60, (n + s) % 2 * 5);
                    rows += std::string(",") + v;
                }
            }
            rows += "]";
        }
    }
    return rows + "]";
}

struct Sheets {
    bench::TempFolder folder{"kvsheet"};
    std::string reportXls, reportXlsx, classXlsx, classXls, classHtml;
    bool ok = false;

    Sheets()
    {
        reportXls = folder.path() + "report.xls";
        reportXlsx = folder.path() + "report.xlsx";
        classXlsx = folder.path() + "class.xlsx";
        classXls = folder.path() + "class.xls";
        classHtml = folder.path() + "class-page.xls";
        const std::string report = reportJson(kClasses), oneClass = reportJson(1);
        ok = bench::writeSheet("xls", reportXls, report) && bench::writeSheet("xlsx", reportXlsx, report)
             && bench::writeSheet("xlsx", classXlsx, oneClass) && bench::writeSheet("xls", classXls, oneClass)
             && bench::writeSheet("html", classHtml, oneClass);
    }
};

Sheets& sheets()
{
    static Sheets s;
    return s;
}

void BareFreexlReadOfTwin(benchmark::State& state)
{
    if (!sheets().ok) return state.SkipWithError("the generator did not write the reports");
    for (auto _ : state) {
        std::size_t seen = 0;
        if (!bench::freexlReadAll(sheets().reportXls, seen)) return state.SkipWithError("freexl_open");
        benchmark::DoNotOptimize(seen);
    }
}

void XlsxOfThirtyClasses(benchmark::State& state)
{
    if (!sheets().ok) return state.SkipWithError("the generator did not write the reports");
    for (auto _ : state) {
        sheet::ReaderResult r = sheet::ReadXlsxFile(sheets().reportXlsx);
        if (!r.loaded()) return state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r.sheet.rowCount());
    }
}

// ssconvert on its own, as the converter route runs it: the file read with
// the importer of its kind, an .xlsx written.
void ssconvertOneClass(benchmark::State& state, const std::string& file, const char* importer)
{
    if (!sheets().ok) return state.SkipWithError("the generator did not write the reports");
    sheet::ProcessRunner runner;
    for (auto _ : state) {
        bench::TempFolder out("kvsheet-own");
        sheet::ConverterRun run;
        run.program = "/usr/bin/ssconvert";
        run.args = {std::string("--import-type=") + importer, "--export-type=Gnumeric_Excel:xlsx2", file,
                    out.path() + "converted.xlsx"};
        run.workDir = out.path();
        if (!runner.run(run).succeeded()) return state.SkipWithError("ssconvert did not convert the sheet");
    }
}

void readOneClass(benchmark::State& state, const std::string& file, const char* reader)
{
    if (!sheets().ok) return state.SkipWithError("the generator did not write the reports");
    for (auto _ : state) {
        sheet::SheetReadResult r = sheet::ReadSheetIntoGrid(file);
        if (!r.loaded || r.reader != reader) return state.SkipWithError(r.loaded ? "read by another reader" : r.message.c_str());
        benchmark::DoNotOptimize(r.sheet.rowCount());
    }
}

void SsconvertXlsxOneClass(benchmark::State& state) { ssconvertOneClass(state, sheets().classXlsx, "Gnumeric_Excel:xlsx"); }
void SsconvertHtmlOneClass(benchmark::State& state) { ssconvertOneClass(state, sheets().classHtml, "Gnumeric_html:html"); }
void SsconvertXlsOneClass(benchmark::State& state) { ssconvertOneClass(state, sheets().classXls, "Gnumeric_Excel:excel"); }
void ReadXlsxOneClass(benchmark::State& state) { readOneClass(state, sheets().classXlsx, "xlsx"); }
void ReadHtmlOneClass(benchmark::State& state) { readOneClass(state, sheets().classHtml, "HTML"); }
void ReadXlsOneClass(benchmark::State& state) { readOneClass(state, sheets().classXls, "FreeXL"); }

BENCHMARK(BareFreexlReadOfTwin)->Repetitions(kReadRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(XlsxOfThirtyClasses)->Repetitions(kReadRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(SsconvertXlsxOneClass)->Repetitions(kProcessRepetitions)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SsconvertHtmlOneClass)->Repetitions(kProcessRepetitions)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SsconvertXlsOneClass)->Repetitions(kProcessRepetitions)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXlsxOneClass)->Repetitions(kProcessRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadHtmlOneClass)->Repetitions(kProcessRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXlsOneClass)->Repetitions(kProcessRepetitions)->Unit(benchmark::kMillisecond);

}  // namespace
