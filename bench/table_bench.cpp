// Table-layer benchmarks on a generated roster (student.dbf with the
// program's template widths) of 3,000 and 100,000 records:
//   OpenAndScan    open the file and read every field of every record by name
//   SelectClass    the typed query of one class (SCODE, HAK, BAN equal)
//   SaveClass      locate + edit + post of the 70 places of one class
//   PlainRead      reading the file into a buffer with fread: the floor
// and, measured in the same run against a reference:
//   ShpOpenAndScan / ShpSaveClass   the same reads, and the reads and writes
//                  of the same fields, through shapelib (a C dBASE library)
//   CommitJournal  a 70-record cached commit written in place with the
//                  rollback journal, against
//   CommitWhole    the same commit as a whole-file replacement (read the
//                  file, lay the records on, write a temporary file, sync,
//                  rename), as commits were written before
//   PostLocked / PostUnlocked   an uncached edit + post, with and without
//                  the advisory locks
// After the table of figures the ratios are printed, one line each.
#include "common/dbf/query.h"
#include "common/dbf/table.h"
#include "common/fileops.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstring>
#include <functional>
#include <iostream>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

dbf::FieldList rosterFields()
{
    using dbf::C;
    using dbf::N;
    return {N("SCODE", 4), N("HAK", 4),    N("BAN", 4),     N("BUN", 4),    C("NAME", 20),  N("JAEHAK", 4),
            C("JUMIN", 14), N("SEX", 4),   N("SKILL", 4),   N("JOB", 4),    N("SEBU", 4),   C("ORINUM", 8),
            C("NEISNUM", 10), C("ZIP", 7), C("JUSO", 80),   C("BOHOJA", 10), C("BIGO", 10), C("GITA", 20)};
}

constexpr int kPerClass = 70;
constexpr int kClassesPerGrade = 24;

struct Place {
    int scode, hak, ban, bun;
};

Place placeOf(long i)
{
    const long cls = i / kPerClass;
    return {static_cast<int>(cls / (3 * kClassesPerGrade)) + 1, static_cast<int>((cls / kClassesPerGrade) % 3) + 1,
            static_cast<int>(cls % kClassesPerGrade) + 1, static_cast<int>(i % kPerClass) + 1};
}

bench::TempFolder& folder()
{
    static bench::TempFolder f("kvbench");
    return f;
}

// The roster of n records, made once per size: "student-<n>.dbf".
std::string roster(long n)
{
    static std::map<long, std::string> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    const std::string name = "student-" + std::to_string(n) + ".dbf";
    std::vector<std::vector<std::string>> rows;
    rows.reserve(n);
    for (long i = 0; i < n; ++i) {
        const Place p = placeOf(i);
        rows.push_back({std::to_string(p.scode), std::to_string(p.hak), std::to_string(p.ban), std::to_string(p.bun),
                        "Student " + std::to_string(i), "1", "080101-3012345", std::to_string(1 + i % 2), "1", "1",
                        "0", std::to_string(10000000 + i), std::to_string(1000000000 + i), "123-456",
                        "Some street " + std::to_string(i % 977) + ", Some town", "Guardian", "", ""});
    }
    dbf::createTable(folder().path() + name, rosterFields(), rows);
    return made[n] = name;
}

// A fresh copy of the roster that one benchmark may change, written the same
// way for every benchmark (how a file was written decides how the page cache
// holds it, and so the cost of small writes into it).
std::string scratchCopy(long n, const std::string& tag)
{
    const std::string name = "scratch-" + tag + "-" + std::to_string(n) + ".dbf";
    std::string bytes;
    if (fileops::readWholeFile(folder().path() + roster(n), bytes) != fileops::ReadResult::Ok
        || !fileops::writeFileAtomic(folder().path() + name, bytes))
        std::abort();
    return name;
}

void OpenAndScan(benchmark::State& state)
{
    const std::string name = roster(state.range(0));
    const auto fields = rosterFields();
    std::size_t bytes = 0;
    for (auto _ : state) {
        dbf::Table t;
        t.open(folder().path(), name, dbf::Table::Mode::ReadOnly);
        for (t.first(); !t.eof(); t.next())
            for (const auto& f : fields) bytes += t.asTrimmed(f.name).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SelectClass(benchmark::State& state)
{
    const long n = state.range(0);
    dbf::Table t;
    t.open(folder().path(), roster(n), dbf::Table::Mode::ReadOnly);
    const Place p = placeOf(n / 2);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto found = dbf::select(
            t, {{"SCODE", dbf::Op::Equal, p.scode}, {"HAK", dbf::Op::Equal, p.hak}, {"BAN", dbf::Op::Equal, p.ban}},
            {{"BUN"}});
        rows = found.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * n);
}

void SaveClass(benchmark::State& state)
{
    const long n = state.range(0);
    dbf::Table t;
    t.open(folder().path(), scratchCopy(n, "save"));
    const Place p = placeOf(n / 2);
    for (auto _ : state) {
        for (int bun = 1; bun <= kPerClass; ++bun) {
            if (t.locate("SCODE;HAK;BAN;BUN", {p.scode, p.hak, p.ban, bun})) {
                t.edit();
            } else {
                t.append();
                t.setInteger("SCODE", p.scode);
                t.setInteger("HAK", p.hak);
                t.setInteger("BAN", p.ban);
                t.setInteger("BUN", bun);
            }
            t.setString("NAME", "Saved " + std::to_string(bun));
            t.setInteger("JAEHAK", 1);
            t.setInteger("SEX", 1 + bun % 2);
            t.post();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPerClass);
}

void PlainRead(benchmark::State& state)
{
    const std::string path = folder().path() + roster(state.range(0));
    std::vector<char> buf(std::filesystem::file_size(path));
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(buf.data(), 1, buf.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(buf.size()));
}

void ShpOpenAndScan(benchmark::State& state)
{
    const std::string path = folder().path() + roster(state.range(0));
    const auto fields = rosterFields();
    std::size_t bytes = 0;
    for (auto _ : state) {
        DBFHandle h = DBFOpen(path.c_str(), "rb");
        const int n = DBFGetRecordCount(h);
        for (int i = 0; i < n; ++i)
            for (const auto& f : fields) bytes += std::strlen(DBFReadStringAttribute(h, i, DBFGetFieldIndex(h, f.name.c_str())));
        DBFClose(h);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The records of the class that SaveClass locates, by index.
std::vector<int> classRecords(long n)
{
    std::vector<int> out;
    const long first = (n / 2) / kPerClass * kPerClass;
    for (int bun = 0; bun < kPerClass; ++bun) out.push_back(static_cast<int>(first + bun));
    return out;
}

void ShpSaveClass(benchmark::State& state)
{
    const long n = state.range(0);
    const std::string path = folder().path() + scratchCopy(n, "shp-save");
    DBFHandle h = DBFOpen(path.c_str(), "rb+");
    const std::vector<int> records = classRecords(n);
    long keys = 0;
    for (auto _ : state) {
        int bun = 1;
        for (int r : records) {
            for (const char* key : {"SCODE", "HAK", "BAN", "BUN"}) keys += DBFReadIntegerAttribute(h, r, DBFGetFieldIndex(h, key));
            DBFWriteStringAttribute(h, r, DBFGetFieldIndex(h, "NAME"), ("Saved " + std::to_string(bun)).c_str());
            DBFWriteIntegerAttribute(h, r, DBFGetFieldIndex(h, "JAEHAK"), 1);
            DBFWriteIntegerAttribute(h, r, DBFGetFieldIndex(h, "SEX"), 1 + bun % 2);
            ++bun;
        }
        benchmark::DoNotOptimize(keys);
    }
    DBFClose(h);
    state.SetItemsProcessed(state.iterations() * kPerClass);
}

void changeClass(dbf::Table& t, const std::vector<int>& records, int round)
{
    for (int r : records) {
        t.go(static_cast<std::uint32_t>(r));
        t.edit();
        t.setString("NAME", "Round " + std::to_string(round));
        t.post();
    }
}

// A loop of 70-record cached commits on a fresh copy of the roster; the
// changes are made outside the timing, commit() writes them.
void commitLoop(benchmark::State& state, const char* tag,
                const std::function<void(dbf::Table&, const std::string&, const std::vector<int>&)>& commit)
{
    const long n = state.range(0);
    const std::string name = scratchCopy(n, tag);
    dbf::Table t;
    t.open(folder().path(), name);
    t.setCachedUpdates(true);
    const std::vector<int> records = classRecords(n);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeClass(t, records, ++round);
        state.ResumeTiming();
        commit(t, folder().path() + name, records);
    }
    state.SetItemsProcessed(state.iterations() * kPerClass);
}

void CommitJournal(benchmark::State& state)
{
    commitLoop(state, "journal", [](dbf::Table& t, const std::string&, const std::vector<int>&) { t.applyUpdates(); });
}

void CommitWhole(benchmark::State& state)
{
    commitLoop(state, "whole", [&](dbf::Table& t, const std::string& path, const std::vector<int>& records) {
        std::string image;
        if (fileops::readWholeFile(path, image) != fileops::ReadResult::Ok) std::abort();
        const std::size_t header = t.header().headerLength, length = t.header().recordLength;
        for (int r : records) image.replace(header + std::size_t(r) * length, length, t.record(static_cast<std::uint32_t>(r)));
        if (!fileops::writeFileAtomic(path, image)) std::abort();
        state.PauseTiming();
        t.cancelUpdates();
        state.ResumeTiming();
    });
}

void post(benchmark::State& state, bool locking)
{
    dbf::Table t;
    t.open(folder().path(), scratchCopy(3000, locking ? "locked" : "unlocked"));
    dbf::Table::setLocking(locking);
    int round = 0;
    for (auto _ : state) {
        t.go(static_cast<std::uint32_t>(round % 3000));
        t.edit();
        t.setInteger("SEX", 1 + ++round % 2);
        t.post();
    }
    dbf::Table::setLocking(true);
    state.SetItemsProcessed(state.iterations());
}

void PostLocked(benchmark::State& state) { post(state, true); }
void PostUnlocked(benchmark::State& state) { post(state, false); }

BENCHMARK(OpenAndScan)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ShpOpenAndScan)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectClass)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveClass)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ShpSaveClass)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CommitJournal)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CommitWhole)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PostLocked)->Unit(benchmark::kMicrosecond);
BENCHMARK(PostUnlocked)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRead)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's real time per iteration (in nanoseconds) for the ratios.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                nanoseconds[r.benchmark_name()] = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const auto ratio = [&](const std::string& prefix, const char* what, const std::string& a, const std::string& b) {
        const auto x = collector.nanoseconds.find(a), y = collector.nanoseconds.find(b);
        if (x == collector.nanoseconds.end() || y == collector.nanoseconds.end() || y->second <= 0) return;
        std::printf("%s, %s: %.2f\n", prefix.c_str(), what, x->second / y->second);
    };
    ratio("ratio to shapelib", "reading every field by name of 100000 records", "OpenAndScan/100000",
          "ShpOpenAndScan/100000");
    ratio("ratio to shapelib", "70 locate + edit + post on 100000 records", "SaveClass/100000", "ShpSaveClass/100000");
    ratio("ratio to whole-file replacement", "70-record cached commit on 100000 records", "CommitJournal/100000",
          "CommitWhole/100000");
    ratio("ratio to whole-file replacement", "70-record cached commit on 3000 records", "CommitJournal/3000",
          "CommitWhole/3000");
    ratio("ratio to no lock", "uncached post", "PostLocked", "PostUnlocked");
    benchmark::Shutdown();
    return 0;
}
