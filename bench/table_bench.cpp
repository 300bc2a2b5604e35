// Table-layer benchmarks on a generated roster (student.dbf with the
// program's template widths) of 3,000 and 100,000 records, each measured
// against a peer doing the same work in the same run:
//   ReadByName / ShpRead        open the file and read every field of every
//                               record: ours by field name on each access,
//                               shapelib (a C dBASE library) through field
//                               indexes resolved once, as its users do
//   SaveBatch / ShpSave         the save of one class: 70 × locate, set three
//                               fields, post, in one write batch (one sync at
//                               its end), against shapelib finding the same
//                               records through an index of the same keys,
//                               writing the same fields and syncing once
//   CommitJournal / SqliteCommit
//                               a 70-record cached commit (journal, table,
//                               commit point, each on disk) against SQLite
//                               making the same 70 single-row updates in one
//                               transaction with its rollback journal
//                               (journal_mode=DELETE, synchronous=EXTRA): the
//                               same old-or-new guarantee after a crash or a
//                               power loss, the rows in a table of the same
//                               columns, the update statement prepared once
//   ShpCommit                   shapelib writing the same 70 fields with one
//                               sync: no peer in guarantees (a crash half way
//                               leaves some records written), printed beside
//   CommitWhole                 the same commit as a whole-file replacement
//                               from memory: the image written to a
//                               temporary file, synced, renamed, the folder
//                               synced
//   PostLocked / PostUnlocked   a straight edit + post (synced), with and
//                               without the advisory locks
//   SelectClass, PlainRead      a typed query, and the bare read of the
//                               file: figures without a peer
// Every pair runs at least 15 repetitions, interleaved in random order (the
// machine is shared: a slow spell falls on both sides), and each ratio is
// printed after the table between the medians, with the interquartile range
// of either side.
#include "bare_read.h"
#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "data/sheet/xls_reader.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_map>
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
    // Read back whole, as Table::open reads it, so that a copy whose pages
    // left the cache meanwhile comes back in the same shape for either side.
    if (fileops::readWholeFile(folder().path() + name, bytes) != fileops::ReadResult::Ok) std::abort();
    return name;
}

void ReadByName(benchmark::State& state)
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

void ShpRead(benchmark::State& state)
{
    const std::string path = folder().path() + roster(state.range(0));
    const auto fields = rosterFields();
    std::size_t bytes = 0;
    std::vector<int> index(fields.size());
    for (auto _ : state) {
        DBFHandle h = DBFOpen(path.c_str(), "rb");
        for (std::size_t f = 0; f < fields.size(); ++f) index[f] = DBFGetFieldIndex(h, fields[f].name.c_str());
        const int n = DBFGetRecordCount(h);
        for (int i = 0; i < n; ++i)
            for (int f : index) bytes += std::strlen(DBFReadStringAttribute(h, i, f));
        DBFClose(h);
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

// The name a save writes: other bytes each round, so that no side writes
// what the file already holds.
std::string savedName(int round, int bun) { return "Saved " + std::to_string(round) + "-" + std::to_string(bun); }

// One save of a class: locate each of its 70 places (appending a missing
// one), set three fields, post. The first locate on the fields builds the
// table's index of them; that is done before the timing (a window pays it
// once per table it keeps open), so the loop measures what each save costs.
void saveClassOnce(dbf::Table& t, const Place& p, int round)
{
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
        t.setString("NAME", savedName(round, bun));
        t.setInteger("JAEHAK", 1);
        t.setInteger("SEX", 1 + bun % 2);
        t.post();
    }
}

void SaveBatch(benchmark::State& state)
{
    const long n = state.range(0);
    dbf::Table t;
    t.open(folder().path(), scratchCopy(n, "save"));
    const Place p = placeOf(n / 2);
    if (!t.locate("SCODE;HAK;BAN;BUN", {p.scode, p.hak, p.ban, 1})) std::abort();
    int round = 0;
    for (auto _ : state) {
        dbf::WriteBatch batch(t);
        saveClassOnce(t, p, ++round);
        batch.finish();
    }
    state.SetItemsProcessed(state.iterations() * kPerClass);
}

// The file of a shapelib handle, to sync it as our side syncs.
int fileOf(DBFHandle h) { return ::fileno(reinterpret_cast<FILE*>(h->fp)); }

// The same save through shapelib: each place found through an index of the
// four key fields (built before the timing, as the table's is), its keys
// read (its record checked), the same three fields written; then the
// record and the header flushed and the file synced once, as the batch is.
void ShpSave(benchmark::State& state)
{
    const long n = state.range(0);
    const std::string path = folder().path() + scratchCopy(n, "shp-save");
    DBFHandle h = DBFOpen(path.c_str(), "rb+");
    const int keyFields[4] = {DBFGetFieldIndex(h, "SCODE"), DBFGetFieldIndex(h, "HAK"), DBFGetFieldIndex(h, "BAN"),
                              DBFGetFieldIndex(h, "BUN")};
    const int nameField = DBFGetFieldIndex(h, "NAME"), jaehakField = DBFGetFieldIndex(h, "JAEHAK"),
              sexField = DBFGetFieldIndex(h, "SEX");
    const auto keyOf = [](int a, int b, int c, int d) {
        return std::to_string(a) + ';' + std::to_string(b) + ';' + std::to_string(c) + ';' + std::to_string(d);
    };
    std::unordered_map<std::string, int> index;
    index.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        int k[4];
        for (int f = 0; f < 4; ++f) k[f] = DBFReadIntegerAttribute(h, r, keyFields[f]);
        index.emplace(keyOf(k[0], k[1], k[2], k[3]), r);
    }
    const Place p = placeOf(n / 2);
    long keys = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int bun = 1; bun <= kPerClass; ++bun) {
            const auto it = index.find(keyOf(p.scode, p.hak, p.ban, bun));
            if (it == index.end()) std::abort();
            const int r = it->second;
            for (int key : keyFields) keys += DBFReadIntegerAttribute(h, r, key);
            DBFWriteStringAttribute(h, r, nameField, savedName(round, bun).c_str());
            DBFWriteIntegerAttribute(h, r, jaehakField, 1);
            DBFWriteIntegerAttribute(h, r, sexField, 1 + bun % 2);
        }
        DBFUpdateHeader(h);
        if (::fdatasync(fileOf(h)) != 0) std::abort();
        benchmark::DoNotOptimize(keys);
    }
    DBFClose(h);
    state.SetItemsProcessed(state.iterations() * kPerClass);
}

void PlainRead(benchmark::State& state)
{
    const std::string path = folder().path() + roster(state.range(0));
    std::vector<char> buf(std::filesystem::file_size(path));
    for (auto _ : state) benchmark::DoNotOptimize(bench::bareRead(path, buf));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(buf.size()));
}

// The records of the class that the saves locate, by index.
std::vector<int> classRecords(long n)
{
    std::vector<int> out;
    const long first = (n / 2) / kPerClass * kPerClass;
    for (int bun = 0; bun < kPerClass; ++bun) out.push_back(static_cast<int>(first + bun));
    return out;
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

// A loop of 70-record cached commits on the fresh copy `name` of the
// roster; the changes are made outside the timing, commit() writes them.
void commitLoop(benchmark::State& state, const std::string& name,
                const std::function<void(dbf::Table&, const std::vector<int>&)>& commit)
{
    dbf::Table t;
    t.open(folder().path(), name);
    t.setCachedUpdates(true);
    const std::vector<int> records = classRecords(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeClass(t, records, ++round);
        state.ResumeTiming();
        commit(t, records);
    }
    state.SetItemsProcessed(state.iterations() * kPerClass);
}

void CommitJournal(benchmark::State& state)
{
    commitLoop(state, scratchCopy(state.range(0), "journal"), [](dbf::Table& t, const std::vector<int>&) { t.applyUpdates(); });
}

// The same commit as a whole-file replacement from memory: the image (read
// before the timing) with the 70 records laid on, written to a temporary
// file, synced, renamed over the table, the folder synced.
void CommitWhole(benchmark::State& state)
{
    const std::string name = scratchCopy(state.range(0), "whole");
    const std::string path = folder().path() + name;
    std::string image;
    if (fileops::readWholeFile(path, image) != fileops::ReadResult::Ok) std::abort();
    commitLoop(state, name, [&](dbf::Table& t, const std::vector<int>& records) {
        const std::size_t header = t.header().headerLength, length = t.header().recordLength;
        for (int r : records) image.replace(header + std::size_t(r) * length, length, t.record(static_cast<std::uint32_t>(r)));
        if (!fileops::writeFileAtomic(path, image)) std::abort();
        state.PauseTiming();
        t.cancelUpdates();
        state.ResumeTiming();
    });
}

// The same 70 records' field written through shapelib, then one sync.
void ShpCommit(benchmark::State& state)
{
    const long n = state.range(0);
    const std::string path = folder().path() + scratchCopy(n, "shp-commit");
    DBFHandle h = DBFOpen(path.c_str(), "rb+");
    const int nameField = DBFGetFieldIndex(h, "NAME");
    const std::vector<int> records = classRecords(n);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string value = "Round " + std::to_string(++round);
        state.ResumeTiming();
        for (int r : records) DBFWriteStringAttribute(h, r, nameField, value.c_str());
        DBFUpdateHeader(h);
        if (::fdatasync(fileOf(h)) != 0) std::abort();
    }
    DBFClose(h);
    state.SetItemsProcessed(state.iterations() * kPerClass);
}

// The roster of n records as an SQLite database of the same columns (the
// record number as the row id), made once per size; each run of the
// benchmark works on a fresh copy, as the other sides do.
std::string sqliteRoster(long n, const std::string& tag)
{
    static std::map<long, std::string> made;
    const std::string copy = folder().path() + "sqlite-" + tag + "-" + std::to_string(n) + ".db";
    if (auto it = made.find(n); it != made.end()) {
        std::filesystem::copy_file(it->second, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
    const std::string path = folder().path() + "sqlite-" + std::to_string(n) + ".db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    std::string create = "CREATE TABLE roster(id INTEGER PRIMARY KEY";
    for (const dbf::FieldDef& f : rosterFields()) create += std::string(", ") + f.name + (f.isNumeric() ? " INTEGER" : " TEXT");
    create += ")";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    std::string insert = "INSERT INTO roster VALUES(?";
    for (std::size_t f = 0; f < rosterFields().size(); ++f) insert += ",?";
    insert += ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    dbf::Table t;
    t.open(folder().path(), roster(n), dbf::Table::Mode::ReadOnly);
    const dbf::FieldList fields = rosterFields();
    long id = 0;
    for (t.first(); !t.eof(); t.next()) {
        sqlite3_bind_int64(st, 1, ++id);
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const std::string v = t.asTrimmed(fields[f].name);
            if (fields[f].isNumeric()) sqlite3_bind_int64(st, static_cast<int>(f + 2), std::atoll(v.c_str()));
            else sqlite3_bind_text(st, static_cast<int>(f + 2), v.c_str(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
    made[n] = path;
    return sqliteRoster(n, tag);
}

// The same 70 records' field changed through SQLite, in one transaction
// with its rollback journal, synced as that journal needs
// (synchronous=EXTRA also syncs the folder when the journal goes).
void SqliteCommit(benchmark::State& state)
{
    const long n = state.range(0);
    const std::string path = sqliteRoster(n, "commit");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    for (const char* pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=EXTRA"})
        if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE roster SET NAME=?1 WHERE id=?2", -1, &update, nullptr) != SQLITE_OK) std::abort();
    // Its pages read once before the timing, as the table's image is.
    sqlite3_exec(db, "SELECT count(*) FROM roster", nullptr, nullptr, nullptr);
    const std::vector<int> records = classRecords(n);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string value = "Round " + std::to_string(++round);
        state.ResumeTiming();
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        for (int r : records) {
            sqlite3_bind_text(update, 1, value.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(update, 2, r + 1);
            if (sqlite3_step(update) != SQLITE_DONE) std::abort();
            sqlite3_reset(update);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kPerClass);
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

// Every benchmark whose figure goes into a ratio runs this many times,
// interleaved at random with the others.
constexpr int kRepetitions = 15;

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(3000)->Arg(100000)->Repetitions(kRepetitions)->MinTime(0.2);
}

BENCHMARK(ReadByName)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(ShpRead)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveBatch)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShpSave)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommitJournal)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShpCommit)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(SqliteCommit)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommitWhole)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(PostLocked)->Repetitions(kRepetitions)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(PostUnlocked)->Repetitions(kRepetitions)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectClass)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's real times per iteration (in nanoseconds, one per
// repetition) for the ratios.
class Collector : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that the ratio lines start their lines.
    Collector() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, std::vector<double>> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0 || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            nanoseconds[name].push_back(r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // A quantile of the repetitions (0.5: the median), 0 when the
    // benchmark did not run.
    double quantile(const std::string& name, double q) const
    {
        const auto it = nanoseconds.find(name);
        if (it == nanoseconds.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const double at = q * static_cast<double>(v.size() - 1);
        const std::size_t lo = static_cast<std::size_t>(at);
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
    }
    double median(const std::string& name) const { return quantile(name, 0.5); }
    std::size_t runs(const std::string& name) const
    {
        const auto it = nanoseconds.find(name);
        return it == nanoseconds.end() ? 0 : it->second.size();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Repetitions interleaved at random unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    // The .xls reader process is the one the build put in its program folder.
    sheet::setXlsReaderProgram(KV_XLS_READER);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // "<prefix>, <what>: <ratio> (<details>)": the medians' ratio, then
    // either side's median and interquartile range.
    const auto figure = [&](const std::string& name) {
        char out[96];
        const double scale = collector.median(name) >= 1e6 ? 1e6 : 1e3;
        const char* unit = scale == 1e6 ? "ms" : "us";
        std::snprintf(out, sizeof out, "%.3g %s [%.3g-%.3g]", collector.median(name) / scale, unit,
                      collector.quantile(name, 0.25) / scale, collector.quantile(name, 0.75) / scale);
        return std::string(out);
    };
    const auto ratio = [&](const std::string& prefix, const char* what, const std::string& a, const std::string& b,
                           const std::string& context) {
        const double x = collector.median(a), y = collector.median(b);
        if (x <= 0 || y <= 0) return;
        std::printf("%s, %s: %.2f (%s%s%s %s, %s %s; %zu and %zu runs)\n", prefix.c_str(), what, x / y, context.c_str(),
                    context.empty() ? "" : "; ", a.c_str(), figure(a).c_str(), b.c_str(), figure(b).c_str(),
                    collector.runs(a), collector.runs(b));
    };
    for (const char* size : {"100000", "3000"}) {
        const std::string n(size), records = n + " records";
        ratio("ratio to shapelib", "reading every field by name", "ReadByName/" + n, "ShpRead/" + n, records);
        ratio("ratio to shapelib", "70 locate + edit + post in a batch", "SaveBatch/" + n, "ShpSave/" + n, records);
        ratio("ratio to SQLite rollback journal", "70-record cached commit", "CommitJournal/" + n, "SqliteCommit/" + n,
              records + ", both old or new after a crash");
        ratio("ratio to shapelib with one sync", "70-record cached commit", "CommitJournal/" + n, "ShpCommit/" + n,
              records + ", shapelib with no guarantee after a crash");
        ratio("ratio to whole-file replacement", "70-record cached commit", "CommitJournal/" + n, "CommitWhole/" + n,
              records);
    }
    ratio("ratio of the file sizes", "70-record cached commit", "CommitJournal/100000", "CommitJournal/3000",
          "100000 records to 3000 records");
    ratio("ratio to no lock", "straight post", "PostLocked", "PostUnlocked", "3000 records");
    // The sheet readers (sheet_bench.cpp).
    ratio("ratio to ssconvert", ".xlsx of one class", "ReadXlsxOneClass", "SsconvertXlsxOneClass", "");
    ratio("ratio to ssconvert", "HTML of one class", "ReadHtmlOneClass", "SsconvertHtmlOneClass", "");
    ratio("ratio to ssconvert", ".xls of one class", "ReadXlsOneClass", "SsconvertXlsOneClass", "reader process included");
    ratio("ratio to bare FreeXL read of the .xls twin", ".xlsx of 30 classes", "XlsxOfThirtyClasses",
          "BareFreexlReadOfTwin", "both in process, the same cells");
    // The register import (register_bench.cpp).
    ratio("ratio to bare FreeXL read in its own process", "register load of 3000 students", "RegisterLoad",
          "BareFreexlRegisterRead", "");
    ratio("ratio to createTable", "register save of 3000 students", "RegisterSave", "RegisterCreateTable", "");
    ratio("ratio to one write and one sync", "register save of 3000 students", "RegisterSave", "FloorRegisterWrite",
          "the same final bytes");
    // The written-exam import (written_exam_bench.cpp).
    ratio("ratio to bare FreeXL read in its own process", "written-exam load of 30 classes", "WrittenExamLoad",
          "BareFreexlReadOfExamReport", "");
    ratio("ratio to a floor of one write per record", "written-exam save of 30 classes", "WrittenExamSave",
          "FloorExamWrites", "the same changed bytes, one write per run of records, the same syncs");
    // The semester-grade import (semester_bench.cpp).
    ratio("ratio to bare FreeXL read in its own process", "semester load of 30 classes", "SemesterLoadSchool",
          "BareSchoolRead", "");
    ratio("ratio to a floor of one write per record", "semester save of 30 classes", "SemesterSaveSchool",
          "FloorSemesterWrites", "the same changed bytes, one write per run of records, the same syncs");
    ratio("ratio to LibreOffice's own run", "semester load of one class .xlsx", "SemesterLoadLibreOffice",
          "LibreOfficeOwnRun", "");
    // The two heaviest windows (window_bench.cpp).
    ratio("ratio to a bare Qt table", "semester import window open and load of one class", "SemesterWindowOpenLoad",
          "BareTablesOpenLoad", "");
    ratio("ratio to a bare Qt table", "roster window of one class", "RosterWindowOpen", "BareRosterTable",
          "3000 students");
    benchmark::Shutdown();
    return 0;
}
