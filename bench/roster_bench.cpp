// The roster window's work on school-sized rosters: a year folder whose
// student.dbf holds 1,500 or 3,000 students in classes of 35 with the 35
// empty places the roster window writes for each class (70 records a class).
//   RosterLoadClass    one class read into the grid's rows (LoadClassStudents
//                      and the rows with code names)
//   RosterSaveClass    SaveClassRoster of one class of 35 students
//   RosterDeleteGrade  the deletion panel's delete of one part's grade
// Each reports ms per operation and x_bare: its time over a bare read and
// rewrite of the whole file (fread + fwrite + rename) measured in the same run.
// Aims: load <= 2 ms, save <= 10 ms on either roster.
#include "bare_read.h"
#include "base/dbf/table.h"
#include "data/layouts/table_layouts.h"
#include "data/roster/roster_rows.h"
#include "data/roster/student_table.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStudentsPerClass = 35;
constexpr int kParts = 2;
constexpr int kGrades = 3;

struct Roster {
    std::string master;   // the generated file, copied into place before each run
    int classesPerGrade = 0;
};

bench::TempFolder& folder()
{
    static bench::TempFolder f("kvroster");
    return f;
}

// The year whose student.dbf the benchmarks work on.
const data::YearContext& year()
{
    static const data::YearContext y = bench::yearIn(folder().path());
    return y;
}

// A roster of about `students` students over two parts and three grades.
const Roster& roster(long students)
{
    static std::map<long, Roster> made;
    if (auto it = made.find(students); it != made.end()) return it->second;
    Roster r;
    const long classes = (students + kStudentsPerClass - 1) / kStudentsPerClass;
    r.classesPerGrade = static_cast<int>((classes + kParts * kGrades - 1) / (kParts * kGrades));
    std::vector<std::vector<std::string>> rows;
    long n = 0;
    for (int part = 1; part <= kParts; ++part)
        for (int grade = 1; grade <= kGrades; ++grade)
            for (int cls = 1; cls <= r.classesPerGrade; ++cls)
                for (int bun = 1; bun <= data::kRosterPlaces; ++bun) {
                    const bool student = bun <= kStudentsPerClass;
                    const auto s = [](long v) { return std::to_string(v); };
                    rows.push_back({s(part), s(grade), s(cls), s(bun), student ? "Student " + s(n) : "",
                                    student ? "1" : "0", student ? "080101-3012345" : "", student ? "1" : "0",
                                    student ? "1" : "0", student ? "1" : "0", "0",
                                    student ? s(10000000 + n) : "", student ? s(1000000000 + n) : "",
                                    student ? "123-456" : "", student ? "Some street " + s(n % 977) : "",
                                    student ? "Guardian" : "", "", ""});
                    if (student) ++n;
                }
    r.master = folder().path() + "master-" + std::to_string(students) + ".dbf";
    dbf::createTable(r.master, data::studentFields(), rows);
    return made[students] = r;
}

void putInPlace(const Roster& r)
{
    std::filesystem::copy_file(r.master, year().dataDir() + "student.dbf",
                               std::filesystem::copy_options::overwrite_existing);
}

// Seconds of a bare read and rewrite of the whole file, best of a few.
double bareRewrite(const Roster& r)
{
    const std::string tmp = folder().path() + "bare.tmp";
    std::vector<char> buf(std::filesystem::file_size(r.master));
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::size_t got = bench::bareRead(r.master, buf);
        FILE* out = std::fopen(tmp.c_str(), "wb");
        std::fwrite(buf.data(), 1, got, out);
        std::fclose(out);
        std::filesystem::rename(tmp, folder().path() + "bare.dbf");
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void report(benchmark::State& state, const Roster& r, double seconds)
{
    const double per = seconds / static_cast<double>(state.iterations());
    state.counters["ms"] = per * 1000.0;
    state.counters["x_bare"] = per / bareRewrite(r);
}

template <class F>
double timed(F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RosterLoadClass(benchmark::State& state)
{
    const Roster& r = roster(state.range(0));
    putInPlace(r);
    double seconds = 0;
    for (auto _ : state)
        seconds += timed([&] {
            const data::RosterRows rows = data::rosterRowsFromStudents(data::LoadClassStudents(year(), 2, 2, r.classesPerGrade));
            benchmark::DoNotOptimize(rows.data());
        });
    report(state, r, seconds);
}

void RosterSaveClass(benchmark::State& state)
{
    const Roster& r = roster(state.range(0));
    putInPlace(r);
    data::RosterRows rows = data::rosterRowsFromStudents(data::LoadClassStudents(year(), 2, 2, r.classesPerGrade));
    double seconds = 0;
    int round = 0;
    for (auto _ : state) {
        rows[0][data::kColName] = "Renamed " + std::to_string(++round);
        seconds += timed([&] { data::SaveClassRoster(year(), 2, 2, r.classesPerGrade, rows); });
    }
    report(state, r, seconds);
}

void RosterDeleteGrade(benchmark::State& state)
{
    const Roster& r = roster(state.range(0));
    double seconds = 0;
    std::size_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        putInPlace(r);
        state.ResumeTiming();
        seconds += timed([&] { deleted = data::DeleteRosterRecords(year(), 1, 2); });
    }
    state.counters["records"] = static_cast<double>(deleted);
    report(state, r, seconds);
}

BENCHMARK(RosterLoadClass)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(RosterSaveClass)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(RosterDeleteGrade)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
