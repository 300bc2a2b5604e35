// Register import benchmarks, each beside the bare operation it stands on:
//   BareFreexlRegisterRead  FreeXL alone in a process of its own (as the
//                           program reads an .xls): open a NEIS register
//                           export of 3,000 students (.xls), fetch every
//                           cell, close
//   RegisterLoad            the same file through ReadSheetIntoGrid and the
//                           register load into grid rows
//   RegisterCreateTable     student.dbf of those 3,000 students written whole
//                           by createTable (a temporary file and a rename)
//   RegisterSave            the save of the loaded rows into the empty roster:
//                           each row located, the records added in memory, one
//                           transaction committed
//   FloorRegisterWrite      the floor of the save: the bytes the save leaves
//                           in student.dbf (taken from a save before the
//                           timing) written into the empty roster with one
//                           pwrite and one fdatasync, nothing of the
//                           program's code
// Before each save, each createTable and each floor write alike, the empty
// roster is put back (not timed). The sheet is written once by the tests' generator
// (python3-xlwt). The ratios are printed by main (table_bench.cpp).
#include "base/dbf/table.h"
#include "base/fileops.h"
#include "data/imports/register_load.h"
#include "data/imports/register_save.h"
#include "data/layouts/table_layouts.h"
#include "data/sheet/read_sheet.h"
#include "sheet_files.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 9;
constexpr int kGrades = 3;
constexpr int kClasses = 25;
constexpr int kPerClass = 40;   // 3 x 25 x 40 = 3,000 students

struct Register {
    bench::TempFolder folder{"kvregister"};
    data::YearContext year = bench::yearIn(folder.path());
    std::string sheetFile, emptyRoster, roster;
    std::string saved;   // student.dbf as the save leaves it
    std::vector<imports::RegisterRow> rows;
    std::vector<std::vector<std::string>> records;   // what the save stores, as createTable takes it
    bool ok = false;

    Register()
    {
        year.setMaxPartCount(1);
        year.setPart({1, "Humanities", "", {{{1, kClasses}, {1, kClasses}, {1, kClasses}}}});
        sheetFile = folder.path() + "register.xls";
        roster = year.dataDir() + "student.dbf";
        emptyRoster = folder.path() + "empty-student.dbf";
        dbf::createTable(emptyRoster, data::studentFields());
        if (!writeSheet()) return;
        const sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(sheetFile);
        if (!read.loaded) return;
        const imports::RegisterLoad load = imports::LoadRegisterSheet(read.sheet, year);
        rows = load.rows;
        ok = load.outcome == imports::RegisterLoad::Outcome::Loaded && rows.size() == kGrades * kClasses * kPerClass;
        if (!ok) return;
        emptyTheRoster();
        ok = imports::SaveRegisterRows(year, rows, imports::DepartmentMap(year)).saved()
             && fileops::readWholeFile(roster, saved) == fileops::ReadResult::Ok;
    }

    bool writeSheet()
    {
        std::string json = R"([["Register"],["Kind","Change","Date","Grade","학과","Class","No","Name",null,"Zip",null,"Address"])";
        for (int g = 1; g <= kGrades; ++g)
            for (int c = 1; c <= kClasses; ++c)
                for (int n = 1; n <= kPerClass; ++n) {
                    const std::string gs = std::to_string(g), cs = std::to_string(c), ns = std::to_string(n);
                    const std::string name = "Student " + gs + "-" + cs + "-" + ns;
                    const std::string address = "Some street " + std::to_string((g * 977 + c * 31 + n) % 1000);
                    json += R"(,["재학","입학","2024.03.02",)" + gs + R"(,"Humanities",)" + cs + "," + ns + ",\""
                            + name + R"(",null,"03154",null,")" + address + "\"]";
                    records.push_back({"1", gs, cs, ns, name, "1", "", "0", "1", "1", "0", "", "", "03154", address,
                                       "", "", "2024.03.02"});
                }
        json += "]";
        return bench::writeSheet("xls", sheetFile, json);
    }

    void emptyTheRoster() const
    {
        std::filesystem::copy_file(emptyRoster, roster, std::filesystem::copy_options::overwrite_existing);
    }
};

Register& reg()
{
    static Register r;
    return r;
}

void BareFreexlRegisterRead(benchmark::State& state)
{
    if (!reg().ok) return state.SkipWithError("the register export was not written or not loaded");
    for (auto _ : state) {
        if (!bench::freexlReadInItsOwnProcess(reg().sheetFile)) return state.SkipWithError("kv_bare_freexl");
    }
}

void RegisterLoad(benchmark::State& state)
{
    if (!reg().ok) return state.SkipWithError("the register export was not written or not loaded");
    for (auto _ : state) {
        const sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(reg().sheetFile);
        if (!read.loaded) return state.SkipWithError(read.message.c_str());
        const imports::RegisterLoad load = imports::LoadRegisterSheet(read.sheet, reg().year);
        benchmark::DoNotOptimize(load.rows.size());
    }
}

void RegisterCreateTable(benchmark::State& state)
{
    if (!reg().ok) return state.SkipWithError("the register export was not written or not loaded");
    const dbf::FieldList fields = data::studentFields();
    for (auto _ : state) {
        state.PauseTiming();
        reg().emptyTheRoster();
        state.ResumeTiming();
        dbf::createTable(reg().roster, fields, reg().records);
    }
}

void RegisterSave(benchmark::State& state)
{
    if (!reg().ok) return state.SkipWithError("the register export was not written or not loaded");
    const imports::DepartmentMap departments(reg().year);
    for (auto _ : state) {
        state.PauseTiming();
        reg().emptyTheRoster();
        state.ResumeTiming();
        const data::SaveResult r = imports::SaveRegisterRows(reg().year, reg().rows, departments);
        if (!r.saved() || r.figures.added != static_cast<int>(reg().rows.size())) return state.SkipWithError("the save failed");
    }
}

void FloorRegisterWrite(benchmark::State& state)
{
    if (!reg().ok) return state.SkipWithError("the register export was not written or not loaded");
    const std::string& bytes = reg().saved;
    for (auto _ : state) {
        state.PauseTiming();
        reg().emptyTheRoster();
        state.ResumeTiming();
        const int fd = ::open(reg().roster.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return state.SkipWithError("open");
        if (::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            return state.SkipWithError("pwrite");
        if (::fdatasync(fd) != 0) return state.SkipWithError("fdatasync");
        ::close(fd);
    }
}

}  // namespace

BENCHMARK(BareFreexlRegisterRead)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(RegisterLoad)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(RegisterCreateTable)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(RegisterSave)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorRegisterWrite)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
