// Homeroom-teacher benchmarks at the system's limits: 20 parts with 29
// classes in each of the 3 grades (1,740 classes).
//   SeedTeacherTable    the rows of an empty tcname.dbf from partname.dbf
//                       (budget 100 ms)
//   TeacherReportPdf    reading tcname.dbf, drawing the three grade tables
//                       and writing them as PDF (budget 1 s)
//   BlankPdf            a PDF of one empty page: the floor of the PDF writer
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/report/render.h"
#include "data/layouts/table_layouts.h"
#include "data/teachers/teacher_names.h"
#include "setup/teachers/teacher_report.h"
#include "temp_folder.h"
#include "year_folder.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kParts = 20;
constexpr int kClasses = 29;

// A year folder at the limits, and its year context with every part loaded.
struct FullYear {
    FullYear()
    {
        data::Rows parts;
        for (int p = 1; p <= kParts; ++p)
            parts.push_back({txt::fromUtf8("계열") + std::to_string(p), std::to_string(p), "", "1", "29", "1", "29", "1",
                             "29"});
        dbf::createTable(dir + "partname.dbf", data::partnameFields(), parts);
        emptyTeachers();
        context.setMaxPartCount(kParts);
        for (int p = 1; p <= kParts; ++p)
            context.setPart({p, txt::fromUtf8("계열") + std::to_string(p), "", {{{1, kClasses}, {1, kClasses}, {1, kClasses}}}});
    }
    void emptyTeachers() { dbf::createTable(dir + "tcname.dbf", data::tcnameFields()); }
    bench::TempFolder folder{"kvbench-tc"};
    data::YearContext context = bench::yearIn(folder.path());
    const std::string& dir = context.dataDir();
};

FullYear& year()
{
    static FullYear y;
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
        data::SeedTeacherTable(y.context);
    }
    state.SetItemsProcessed(state.iterations() * kParts * 3 * kClasses);
    state.counters["budget_ms"] = 100;
}

void TeacherReportPdf(benchmark::State& state)
{
    ensureGui();
    FullYear& y = year();
    y.emptyTeachers();
    data::SeedTeacherTable(y.context);
    std::vector<data::TeacherName> all = data::LoadAllTeacherNames(y.context);
    for (auto& r : all) {
        r.name = txt::fromUtf8("김철수");
        r.name2 = txt::fromUtf8("이영희");
    }
    data::SaveTeacherNames(y.context, all);
    int pages = 0;
    for (auto _ : state) {
        const report::Document doc = setup::BuildTeacherReport(y.context);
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
