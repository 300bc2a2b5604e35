// Subject benchmarks, each beside the bare file operation it stands on:
//   NationalSearch       one keystroke of the subject window's national
//                        search over a 5,000-row subcode.dbf (budget 20 ms)
//   NationalListRead     reading that file into a buffer: the floor
//   ApplySubjectChanges  saving one changed subject of a 3,000-row
//                        subname.dbf (budget 20 ms)
//   SubjectFileRewrite   writing that file's bytes whole through the careful
//                        writer: the floor of a save
// The counter budget_share is the mean time of one operation over its 20 ms.
#include "bare_read.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/subjects/subject_table.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kBudgetMs = 20.0;

class SubjectFolder {
public:
    SubjectFolder()
    {
        writeNationalList();
        writeSubjects();
    }
    // The year folder the tables are in.
    const std::string& path() const { return year_.dataDir(); }
    const data::YearContext& year() const { return year_; }

private:
    // 5,000 national subjects: 50 families of 100 names, so a first
    // syllable finds about a hundred rows and the empty text all of them.
    void writeNationalList()
    {
        const char* const stems[] = {"국어", "수학", "영어", "과학", "사회", "체육", "음악", "미술", "기술", "정보"};
        const char* const tails[] = {"", "Ⅰ", "Ⅱ", " 심화", " 실험", " 탐구", " 기초", " 응용", " 융합", " 과제"};
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 5000; ++i) {
            const std::string name = txt::fromUtf8(stems[i % 10]) + txt::fromUtf8(tails[(i / 10) % 10]) + " " +
                                     std::to_string(i / 100);
            char code[16];
            std::snprintf(code, sizeof code, "%05d", 10000 + i);
            rows.push_back({code, name});
        }
        dbf::createTable(path() + "subcode.dbf", data::subcodeFields(), rows);
    }
    // 3,000 subjects: 20 parts x 3 grades x 50 subjects.
    void writeSubjects()
    {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 3000; ++i) {
            const int part = i / 150 + 1, grade = (i / 50) % 3 + 1, code = i % 50 + 1;
            rows.push_back({std::to_string(part), std::to_string(grade), txt::fromUtf8("과목") + std::to_string(code),
                            std::to_string(code), std::to_string(1000 + code), "4", "0", "1", std::to_string(code), "1",
                            "1"});
        }
        dbf::createTable(path() + "subname.dbf", data::subnameFields(), rows);
    }

    bench::TempFolder folder_{"kvsubjects"};
    data::YearContext year_ = bench::yearIn(folder_.path());
};

SubjectFolder& folder()
{
    static SubjectFolder f;
    return f;
}

double meanMs(const benchmark::State& state, std::chrono::steady_clock::duration total)
{
    const double iterations = state.iterations() ? static_cast<double>(state.iterations()) : 1.0;
    return std::chrono::duration<double, std::milli>(total).count() / iterations;
}

void NationalSearch(benchmark::State& state)
{
    // A user typing "수학 1" and deleting it again: one search per keystroke.
    const std::vector<std::string> keystrokes = {"", txt::fromUtf8("수"), txt::fromUtf8("수학"),
                                                 txt::fromUtf8("수학 "), txt::fromUtf8("수학 1"), txt::fromUtf8("수학")};
    std::size_t i = 0, rows = 0;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rows = data::SearchNationalSubjects(folder().year(), keystrokes[i++ % keystrokes.size()]).size();
        total += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["budget_share"] = meanMs(state, total) / kBudgetMs;
}

void NationalListRead(benchmark::State& state)
{
    const std::string path = folder().path() + "subcode.dbf";
    std::vector<char> buf(std::filesystem::file_size(path));
    for (auto _ : state) benchmark::DoNotOptimize(bench::bareRead(path, buf));
}

void ApplySubjectChanges(benchmark::State& state)
{
    data::SubjectList list;
    list.load(folder().year(), 10, 2);
    std::chrono::steady_clock::duration total{};
    int units = 4;
    for (auto _ : state) {
        data::Subject s = list.at(list.count() / 2);
        units = units == 4 ? 5 : 4;
        s.units = units;
        list.set(list.count() / 2, s);
        const auto start = std::chrono::steady_clock::now();
        data::ApplySubjectChanges(folder().year(), list);
        total += std::chrono::steady_clock::now() - start;
    }
    state.counters["budget_share"] = meanMs(state, total) / kBudgetMs;
}

void SubjectFileRewrite(benchmark::State& state)
{
    const std::string path = folder().path() + "subname.dbf";
    std::string bytes;
    if (fileops::readWholeFile(path, bytes) != fileops::ReadResult::Ok) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(fileops::writeFileAtomic(path, bytes));
}

BENCHMARK(NationalSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(NationalListRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplySubjectChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(SubjectFileRewrite)->Unit(benchmark::kMillisecond);

}  // namespace
