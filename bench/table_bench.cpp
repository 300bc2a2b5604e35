// Table-layer benchmarks on a generated roster (student.dbf with the
// program's template widths) of 3,000 and 100,000 records:
//   OpenAndScan    open the file and read every field of every record
//   SelectClass    the typed query of one class (SCODE, HAK, BAN equal)
//   SaveClass      locate + edit + post of the 70 places of one class
//   PlainRead      reading the file into a buffer with fread: the floor
#include "common/dbf/query.h"
#include "common/dbf/table.h"

#include <benchmark/benchmark.h>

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

class Folder {
public:
    Folder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl + "/";
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

Folder& folder()
{
    static Folder f;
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
    t.open(folder().path(), roster(n));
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

BENCHMARK(OpenAndScan)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectClass)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveClass)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
