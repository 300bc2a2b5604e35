// The school window's directory search over a school directory of 12,000
// schools (SCHDIR.DBF with the shipped layout): each keystroke in 학교명
// runs one search on the open directory. The figure to watch is
// ms_per_keystroke (at most 20); ScanDirectory, reading every name of the
// same table by the cursor, is the bare operation beside it.
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/school/school_directory.h"
#include "data/school/school_record.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSchools = 12000;

// A program folder whose ini folder holds a generated directory; names are
// built from syllables so that typed fragments match a few dozen schools, as
// real names do.
const data::YearContext& directoryYear()
{
    static const bench::TempFolder dir("kvbench-schdir");
    static const data::YearContext year = [] {
        const char* syllables[] = {"가", "온", "누", "리", "다", "솜", "라", "마", "루", "바",
                                   "름", "새", "봄", "아", "자", "람", "찬", "솔", "하", "늬"};
        const char* kinds[] = {"고등학교", "여자고등학교", "공업고등학교", "상업고등학교"};
        const auto& regions = data::regionItems();
        std::vector<std::vector<std::string>> rows;
        rows.reserve(kSchools);
        for (int i = 0; i < kSchools; ++i) {
            std::string name = std::string(syllables[i % 20]) + syllables[(i / 20) % 20] + syllables[(i / 400) % 20] +
                               kinds[i % 4];
            rows.push_back({regions[1 + i % 18], txt::fromUtf8(name), std::to_string(10000 + i),
                            txt::fromUtf8("어느시 어느구 학교로 " + std::to_string(i)), "02-700-" + std::to_string(i)});
        }
        const data::YearContext made = bench::yearIn(dir.path());
        std::filesystem::create_directories(made.iniDir());
        dbf::createTable(made.iniDir() + "SCHDIR.DBF", data::schdirFields(), rows);
        return made;
    }();
    return year;
}

void DirectorySearchPerKeystroke(benchmark::State& state)
{
    data::SchoolDirectory dir;
    dir.open(directoryYear());
    // What a user types, one keystroke after the other.
    const std::vector<std::string> typed = {txt::fromUtf8("가"), txt::fromUtf8("가온"), txt::fromUtf8("가온고")};
    std::size_t found = 0;
    double slowest = 0;
    double total = 0;
    for (auto _ : state) {
        for (const std::string& t : typed) {
            const auto start = std::chrono::steady_clock::now();
            found += dir.search(t).size();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            slowest = std::max(slowest, took.count());
            total += took.count();
        }
        benchmark::DoNotOptimize(found);
    }
    // Milliseconds per keystroke, on average and the slowest of the run (on
    // a busy machine the slowest shows the load more than the search).
    state.counters["ms_per_keystroke"] = total / static_cast<double>(state.iterations() * typed.size());
    state.counters["max_ms_per_keystroke"] = slowest;
    state.counters["rows"] = kSchools;
}

void ScanDirectory(benchmark::State& state)
{
    dbf::Table t;
    t.open(directoryYear().iniDir(), "SCHDIR.DBF", dbf::Table::Mode::ReadOnly);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (t.first(); !t.eof(); t.next()) bytes += t.asTrimmed("SCHNAME").size();
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

BENCHMARK(DirectorySearchPerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanDirectory)->Unit(benchmark::kMillisecond);
