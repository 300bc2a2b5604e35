// Homeroom-teacher benchmarks at the system's limits: 20 parts with 29
// classes in each of the 3 grades (1,740 classes).
//   SeedTeacherTable    the rows of an empty tcname.dbf from partname.dbf
//                       (budget 100 ms)
//   TeacherReportPdf    reading tcname.dbf, drawing the three grade tables
//                       and writing them as PDF (budget 1 s)
//   BlankPdf            a PDF of one empty page: the floor of the PDF writer
#include "common/dbf/table.h"
#include "common/globals.h"
#include "common/report/render.h"
#include "common/text/cp949.h"
#include "setup/table_layouts.h"
#include "setup/teacher_names.h"
#include "setup/teacher_report.h"
#include "temp_folder.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kParts = 20;
constexpr int kClasses = 29;

// A year folder at the limits, pointed at by the globals.
struct FullYear {
    FullYear()
    {
        setup::Rows parts;
        for (int p = 1; p <= kParts; ++p)
            parts.push_back({txt::fromUtf8("계열") + std::to_string(p), std::to_string(p), "", "1", "29", "1", "29", "1",
                             "29"});
        dbf::createTable(dir + "partname.dbf", setup::partnameFields(), parts);
        emptyTeachers();
    }
    // The globals are shared with the other benchmarks of the run, which
    // point them at their own folders: set them again before each use.
    void pointGlobals()
    {
        processYear = 2024;
        dataDir = dir;
        maxPartCount = kParts;
        for (int p = 1; p <= kParts; ++p) {
            partNames[p] = txt::fromUtf8("계열") + std::to_string(p);
            for (int g = 1; g <= 3; ++g) {
                partClassRanges[p][g][0] = 1;
                partClassRanges[p][g][1] = kClasses;
            }
        }
    }
    void emptyTeachers() { dbf::createTable(dir + "tcname.dbf", setup::tcnameFields()); }
    bench::TempFolder folder{"kvbench-tc"};
    const std::string& dir = folder.path();
};

FullYear& year()
{
    static FullYear y;
    y.pointGlobals();
    return y;
}

// PDF output lays out text: it needs the application object of a GUI.
void ensureGui()
{
    static int argc = 1;
    static char name[] = "kv_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

void SeedTeacherTable(benchmark::State& state)
{
    FullYear& y = year();
    for (auto _ : state) {
        state.PauseTiming();
        y.emptyTeachers();
        state.ResumeTiming();
        setup::SeedTeacherTable();
    }
    state.SetItemsProcessed(state.iterations() * kParts * 3 * kClasses);
    state.counters["budget_ms"] = 100;
}

void TeacherReportPdf(benchmark::State& state)
{
    ensureGui();
    FullYear& y = year();
    y.emptyTeachers();
    setup::SeedTeacherTable();
    std::vector<setup::TeacherName> all = setup::LoadAllTeacherNames();
    for (auto& r : all) {
        r.name = txt::fromUtf8("김철수");
        r.name2 = txt::fromUtf8("이영희");
    }
    setup::SaveTeacherNames(all);
    int pages = 0;
    for (auto _ : state) {
        const report::Document doc = setup::BuildTeacherReport();
        report::writePdf(doc, y.dir + "teachers.pdf");
        pages = static_cast<int>(doc.pages.size());
    }
    state.counters["pages"] = pages;
    state.counters["budget_ms"] = 1000;
}

void BlankPdf(benchmark::State& state)
{
    ensureGui();
    report::Document doc;
    doc.pages.emplace_back();
    for (auto _ : state) report::writePdf(doc, year().dir + "blank.pdf");
}

BENCHMARK(SeedTeacherTable)->Unit(benchmark::kMillisecond);
BENCHMARK(TeacherReportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BlankPdf)->Unit(benchmark::kMillisecond);

}  // namespace
