// Semester-grade import benchmarks on a whole school: 30 class reports
// (35 students, 12 subjects in two blocks of six, written once by the
// tests' generator with python3-xlwt), a year folder whose part has the 30
// classes in grade 2 and the 12 subjects:
//   BareSchoolRead     FreeXL alone in a process of its own per report (as
//                      the program reads an .xls): open it, fetch every
//                      cell of its first sheet, close
//   SemesterLoadSchool each report through ReadSheetIntoGrid, its lines into
//                      the four grids and its subject codes from subname.dbf
//   FloorSemesterWrites the floor of the save: the same changed bytes
//                      written the plainest correct way, with nothing of the
//                      program's code: per class and subject, each of the
//                      g-, q- and h-files opened, the run of the class's 35
//                      records read with one pread, the fields of the
//                      semester laid on, the run written with one pwrite,
//                      one fdatasync, closed
//   SemesterSaveSchool the 30 loaded classes saved through SaveSemesterSheet
// and, when LibreOffice is installed, one class's report as .xlsx (python3-
// openpyxl) whose title is a formula without a stored result (so that the
// reader chain hands it to a converter):
//   LibreOfficeOwnRun       LibreOffice headless turning it into an .xlsx,
//                           run as a process on its own (a private profile)
//   SemesterLoadLibreOffice the same file loaded through the reader chain's
//                           LibreOffice route (ssconvert left out), parsed,
//                           its subject codes looked up
// Each save round writes other values than the round before (two sets of
// scores, in turn, over both sides), so every round changes every record.
// The ratios are printed by main (table_bench.cpp).
#include "base/dbf/field.h"
#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/imports/semester_load.h"
#include "data/imports/semester_save.h"
#include "data/layouts/table_layouts.h"
#include "data/scorefiles/score_layouts.h"
#include "data/sheet/converter_runner.h"
#include "data/sheet/read_sheet.h"
#include "semester_report.h"
#include "sheet_files.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kClasses = 30;
constexpr int kStudents = bench::kReportStudents;
constexpr int kSubjects = bench::kReportSubjects;
constexpr int kRepetitions = 5;

// One class's report, its scores moved by the class.
std::string classJson(int cls) { return bench::semesterReportJson(cls, cls * 7); }

struct School {
    bench::TempFolder folder{"kvsemester"};
    data::YearContext year = bench::yearIn(folder.path());
    std::vector<std::string> reports;
    // The loaded grids of every class, and the same with every score one higher.
    std::array<std::vector<imports::SemesterGrids>, 2> grids;
    bool ok = false;
    std::string error;

    School()
    {
        year.setMaxPartCount(1);
        year.setPart({1, txt::fromUtf8("인문계열"), "", {{{1, kClasses}, {1, kClasses}, {1, kClasses}}}});
        bench::writeReportSubjects(year);

        for (int c = 1; c <= kClasses; ++c) {
            const std::string path = folder.path() + "class" + std::to_string(c) + ".xls";
            if (!bench::writeSheet("xls", path, classJson(c))) {
                fail("the generator (python3-xlwt) did not write the reports");
                return;
            }
            reports.push_back(path);
            const sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(path);
            if (!read.loaded) {
                fail(read.message);
                return;
            }
            imports::SemesterLoad load = imports::LoadSemesterSheet(year, read.sheet, {}, path);
            if (load.selection.cls != c || load.subjects != kSubjects) {
                fail("a report did not load whole");
                return;
            }
            grids[0].push_back(load.grids);
            for (int r = 2; r < load.grids.rowCount(); ++r)
                for (int col = 2; col < load.grids.columnCount(); ++col) {
                    const std::string& score = load.grids.scores.cell(r, col);
                    if (!score.empty())
                        load.grids.scores.setCell(r, col, std::to_string(txt::readLeadingInt(score) + 1) + ".5");
                }
            grids[1].push_back(load.grids);
        }
        ok = true;
    }

    void fail(std::string why) { error = std::move(why); }

    imports::SemesterSelection selection(int cls) const { return {1, 2, cls, 0}; }
};

School& school()
{
    static School s;
    return s;
}

void BareSchoolRead(benchmark::State& state)
{
    if (!school().ok) return state.SkipWithError(school().error.c_str());
    for (auto _ : state) {
        for (const std::string& path : school().reports) {
            if (!bench::freexlReadInItsOwnProcess(path)) return state.SkipWithError("kv_bare_freexl");
        }
    }
}

void SemesterLoadSchool(benchmark::State& state)
{
    if (!school().ok) return state.SkipWithError(school().error.c_str());
    for (auto _ : state) {
        int students = 0;
        for (const std::string& path : school().reports) {
            const sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(path);
            if (!read.loaded) return state.SkipWithError(read.message.c_str());
            const imports::SemesterLoad load = imports::LoadSemesterSheet(school().year, read.sheet, {}, path);
            students += load.students;
        }
        benchmark::DoNotOptimize(students);
    }
}

// Which of the two sets of scores the next save round writes (either side).
int saveRound = 0;

// The bytes a semester-1 save writes into one file: the run of the class's
// records, and per record its fields (offset in the record, bytes).
struct FileWrites {
    std::string path;
    long long offset = 0;   // of the run's first record
    int recordLength = 0;
    std::vector<std::vector<std::pair<int, std::string>>> records;
};
// A field's bytes as the save stores the value (worked out before the timing).
std::string encoded(const dbf::FieldList& fields, const std::string& name, const std::string& text)
{
    for (const dbf::FieldDef& f : fields)
        if (f.name == name) return dbf::encodeText(f, text);
    return {};
}

// Per round (two sets of values), the files of every class and subject with their records.
std::array<std::vector<FileWrites>, 2>& bareWrites()
{
    static std::array<std::vector<FileWrites>, 2> all = [] {
        std::array<std::vector<FileWrites>, 2> out;
        School& s = school();
        if (!s.ok) return out;
        using V = scorefiles::SemesterStudent;
        const auto whole = [](int v) { return std::to_string(v); };
        struct Kind {
            std::string (*name)(int, int, int);
            const dbf::FieldList& fields;
            int header, length;
            std::vector<std::vector<std::pair<const char*, std::function<std::string(const V&)>>>> runs;
        };
        const std::vector<Kind> kinds = {
            {scorefiles::gFileName, scorefiles::gFileFields(), 1025, 128,
             {{{"ONEHAB", [](const V& v) { return txt::formatGeneral15OrFixed(v.score); }},
               {"ONEJIB", [](const V& v) { return txt::formatGeneral15OrFixed(v.score); }}},
              {{"ONEPY", [&](const V& v) { return whole(v.band); }}},
              {{"GRD13", [&](const V& v) { return whole(v.rank); }},
               {"DONG13", [&](const V& v) { return whole(v.ties); }},
               {"MEM13", [&](const V& v) { return whole(v.takers); }}}}},
            {scorefiles::qFileName, scorefiles::qFileFields(), 1249, 233,
             {{{"JUM13", [&](const V& v) { return whole(v.rawScore); }},
               {"TJUM13", [&](const V& v) { return whole(v.standardScore); }},
               {"AVE13", [](const V& v) { return txt::formatGeneral15OrFixed(v.average); }},
               {"STD13", [](const V& v) { return txt::formatGeneral15OrFixed(v.deviation); }},
               {"GRD13", [&](const V& v) { return whole(v.rankGrade); }},
               {"MEM13", [&](const V& v) { return whole(v.takers); }}}}},
            {scorefiles::hFileName, scorefiles::hFileFields(), 545, 57,
             {{{"WHAN1", [&](const V& v) { return whole(v.roundedScore); }},
               {"OGRD1", [&](const V& v) { return whole(v.rank); }},
               {"ODONG1", [&](const V& v) { return whole(v.ties); }},
               {"OGIJUN1", [&](const V& v) { return whole(v.rankGrade); }},
               {"EGRD1", [&](const V& v) { return whole(v.rank); }},
               {"EDONG1", [&](const V& v) { return whole(v.ties); }},
               {"EGIJUN1", [&](const V& v) { return whole(v.rankGrade); }}}}},
        };
        for (int round = 0; round < 2; ++round) {
            for (int cls = 1; cls <= kClasses; ++cls) {
                const imports::SemesterGrids& g = s.grids[static_cast<std::size_t>(round)][static_cast<std::size_t>(cls - 1)];
                for (int col = 2; col < g.columnCount(); ++col) {
                    const int code = imports::subjectCodeOf(g.scores.cell(1, col));
                    if (code == 0) continue;
                    for (const Kind& kind : kinds) {
                        FileWrites fw{s.year.dataDir() + kind.name(1, 2, code), 0, kind.length, {}};
                        for (int r = 2; r < g.rowCount(); ++r) {
                            if (g.scores.cell(r, col).empty()) continue;   // no score: nothing saved
                            const int number = txt::readLeadingInt(g.scores.cell(r, 0));
                            // Numbers 1..35 in order: one run of records.
                            if (number != static_cast<int>(fw.records.size()) + 1) std::abort();
                            const V v = imports::semesterValues(g.scores.cell(r, col), g.grades.cell(r, col),
                                                                g.ranks.cell(r, col), g.averages.cell(2, col));
                            if (number == 1) fw.offset = kind.header + (cls - 1) * 80LL * kind.length;
                            auto& fields = fw.records.emplace_back();
                            for (const auto& run : kind.runs) {
                                std::string bytes;
                                for (const auto& [field, text] : run) bytes += encoded(kind.fields, field, text(v));
                                fields.push_back({dbf::fieldOffsetOf(kind.fields, run.front().first), bytes});
                            }
                        }
                        out[static_cast<std::size_t>(round)].push_back(std::move(fw));
                    }
                }
            }
        }
        return out;
    }();
    return all;
}

// The result files made once (an untimed save of the whole school).
bool filesMade()
{
    static const bool made = [] {
        School& s = school();
        if (!s.ok) return false;
        for (int cls = 1; cls <= kClasses; ++cls)
            if (imports::SaveSemesterSheet(s.year, s.selection(cls), s.grids[1][static_cast<std::size_t>(cls - 1)]).outcome
                != data::SaveResult::Outcome::Saved)
                return false;
        return true;
    }();
    return made;
}

void FloorSemesterWrites(benchmark::State& state)
{
    if (!school().ok) return state.SkipWithError(school().error.c_str());
    if (!filesMade()) return state.SkipWithError("the school's result files could not be made");
    std::string run;
    for (auto _ : state) {
        for (const FileWrites& fw : bareWrites()[static_cast<std::size_t>(saveRound)]) {
            const int fd = ::open(fw.path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) return state.SkipWithError("open");
            run.resize(fw.records.size() * static_cast<std::size_t>(fw.recordLength));
            if (::pread(fd, run.data(), run.size(), fw.offset) != static_cast<ssize_t>(run.size()))
                return state.SkipWithError("pread");
            for (std::size_t r = 0; r < fw.records.size(); ++r)
                for (const auto& [offset, bytes] : fw.records[r])
                    run.replace(r * static_cast<std::size_t>(fw.recordLength) + static_cast<std::size_t>(offset),
                                bytes.size(), bytes);
            if (::pwrite(fd, run.data(), run.size(), fw.offset) != static_cast<ssize_t>(run.size()))
                return state.SkipWithError("pwrite");
            if (::fdatasync(fd) != 0) return state.SkipWithError("fdatasync");
            ::close(fd);
        }
        saveRound ^= 1;
    }
}

void SemesterSaveSchool(benchmark::State& state)
{
    if (!school().ok) return state.SkipWithError(school().error.c_str());
    if (!filesMade()) return state.SkipWithError("the school's result files could not be made");
    for (auto _ : state) {
        int records = 0;
        for (int cls = 1; cls <= kClasses; ++cls) {
            const data::SaveResult r = imports::SaveSemesterSheet(
                school().year, school().selection(cls),
                school().grids[static_cast<std::size_t>(saveRound)][static_cast<std::size_t>(cls - 1)]);
            if (!r.saved())
                return state.SkipWithError(txt::toUtf8(r.notice.text).c_str());
            records += r.written;
        }
        benchmark::DoNotOptimize(records);
        saveRound ^= 1;
    }
}

// One class's report as .xlsx, for LibreOffice's route.
struct OneClassXlsx {
    bench::TempFolder folder{"kvsemester-xlsx"};
    std::string path = folder.path() + "class3.xlsx";
    bool ok = false;
    OneClassXlsx()
    {
        // Its title a formula whose result the file does not store: the
        // .xlsx reader leaves it to the converters, which compute it.
        std::string json = classJson(3);
        const std::string title = bench::quoted(bench::semesterReportTitle(3));
        json.replace(json.find(title), title.size(), "{\"formula\": \"\\" + title.substr(0, title.size() - 1) + "\\\"\"}");
        ok = bench::writeSheet("xlsx", path, json);
    }
};

OneClassXlsx& oneClassXlsx()
{
    static OneClassXlsx x;
    return x;
}

constexpr const char* kSoffice = "/usr/bin/soffice";

void LibreOfficeOwnRun(benchmark::State& state)
{
    if (::access(kSoffice, X_OK) != 0) return state.SkipWithError("LibreOffice is not installed");
    if (!oneClassXlsx().ok) return state.SkipWithError("the generator (python3-openpyxl) did not write the report");
    sheet::ProcessRunner runner;
    for (auto _ : state) {
        bench::TempFolder out("kvsemester-own");
        sheet::ConverterRun run;
        run.program = kSoffice;
        run.args = {"--headless", "--norestore", "--nolockcheck", "--nodefault",
                    "-env:UserInstallation=file://" + out.path() + "profile", "--infilter=Calc MS Excel 2007 XML",
                    "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", out.path() + "out", oneClassXlsx().path};
        run.environment = {"HOME=" + out.path(), "TMPDIR=" + out.path()};
        run.workDir = out.path();
        if (!runner.run(run).succeeded()) return state.SkipWithError("LibreOffice did not convert the report");
    }
}

void SemesterLoadLibreOffice(benchmark::State& state)
{
    if (::access(kSoffice, X_OK) != 0) return state.SkipWithError("LibreOffice is not installed");
    if (!school().ok) return state.SkipWithError(school().error.c_str());
    if (!oneClassXlsx().ok) return state.SkipWithError("the generator (python3-openpyxl) did not write the report");
    sheet::ReaderOptions options;
    options.ssconvert = oneClassXlsx().folder.path() + "no-ssconvert";   // straight to LibreOffice
    for (auto _ : state) {
        const sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(oneClassXlsx().path, options);
        if (!read.loaded || read.reader != "LibreOffice") return state.SkipWithError("not read by LibreOffice");
        const imports::SemesterLoad load = imports::LoadSemesterSheet(school().year, read.sheet, {}, oneClassXlsx().path);
        benchmark::DoNotOptimize(load.students);
    }
}

BENCHMARK(BareSchoolRead)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(SemesterLoadSchool)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorSemesterWrites)->Repetitions(kRepetitions)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(SemesterSaveSchool)->Repetitions(kRepetitions)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(LibreOfficeOwnRun)->Repetitions(kRepetitions)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SemesterLoadLibreOffice)->Repetitions(kRepetitions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
