// Sheet reader benchmarks, each beside the bare operation it stands on:
//   BareFreexlRead    FreeXL alone: open a 30-class written-exam report
//                     (.xls), fetch every cell of its first sheet, close
//   SheetModelRead    the same file through ReadSheetIntoGrid into the
//                     sheet model (CP949 cells, general-form numbers)
//   SsconvertOneClass gnumeric's ssconvert turning one class's .xlsx into
//                     an .xls, run as a process on its own
//   ChainOneClass     the same .xlsx through ReadSheetIntoGrid (its private
//                     folder, the same ssconvert run, FreeXL on the result)
// The sheets are written once by the tests' generator (python3-xlwt,
// python3-openpyxl). The ratios are printed by main (table_bench.cpp).
#include "data/sheet/converter_runner.h"
#include "data/sheet/read_sheet.h"
#include "sheet_files.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kProcessRepetitions = 11;   // converter runs vary with the machine's load
constexpr int kReadRepetitions = 15;   // a read takes under a millisecond: more of them, steadier medians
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
    std::string report, oneClass;
    bool ok = false;

    Sheets()
    {
        report = folder.path() + "report.xls";
        oneClass = folder.path() + "class.xlsx";
        ok = bench::writeSheet("xls", report, reportJson(kClasses)) && bench::writeSheet("xlsx", oneClass, reportJson(1));
    }

};

Sheets& sheets()
{
    static Sheets s;
    return s;
}

void BareFreexlRead(benchmark::State& state)
{
    if (!sheets().ok) return state.SkipWithError("the generator (python3-xlwt) did not write the report");
    for (auto _ : state) {
        std::size_t seen = 0;
        if (!bench::freexlReadAll(sheets().report, seen)) return state.SkipWithError("freexl_open");
        benchmark::DoNotOptimize(seen);
    }
}

void SheetModelRead(benchmark::State& state)
{
    if (!sheets().ok) return state.SkipWithError("the generator (python3-xlwt) did not write the report");
    for (auto _ : state) {
        sheet::SheetReadResult r = sheet::ReadSheetIntoGrid(sheets().report);
        if (!r.loaded) return state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r.sheet.rowCount());
    }
}

void SsconvertOneClass(benchmark::State& state)
{
    if (!sheets().ok) return state.SkipWithError("the generator (python3-openpyxl) did not write the sheet");
    sheet::ProcessRunner runner;
    for (auto _ : state) {
        bench::TempFolder out("kvsheet-own");
        sheet::ConverterRun run;
        run.program = "/usr/bin/ssconvert";
        run.args = {"--import-type=Gnumeric_Excel:xlsx", "--export-type=Gnumeric_Excel:excel_biff8",
                    sheets().oneClass, out.path() + "converted.xls"};
        run.workDir = out.path();
        if (!runner.run(run).succeeded()) return state.SkipWithError("ssconvert did not convert the sheet");
    }
}

void ChainOneClass(benchmark::State& state)
{
    if (!sheets().ok) return state.SkipWithError("the generator (python3-openpyxl) did not write the sheet");
    for (auto _ : state) {
        sheet::SheetReadResult r = sheet::ReadSheetIntoGrid(sheets().oneClass);
        if (!r.loaded) return state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r.sheet.rowCount());
    }
}

BENCHMARK(BareFreexlRead)->Repetitions(kReadRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(SheetModelRead)->Repetitions(kReadRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(SsconvertOneClass)->Repetitions(kProcessRepetitions)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainOneClass)->Repetitions(kProcessRepetitions)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
