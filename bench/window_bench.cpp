// The two heaviest task windows against bare Qt tables showing the same
// cells, on the offscreen platform; each side opens, loads one class and is
// painted once, as its user first sees it:
//   SemesterWindowOpenLoad  the semester-grade import window opened in the
//                           MDI frame (four 500 x 100 grids with their titles
//                           and numbers), one class's report (35 students,
//                           12 subjects in two blocks; read into memory
//                           beforehand) loaded: parsed into the grids, its
//                           subject codes looked up in subname.dbf, shown
//   BareTablesOpenLoad      a tab widget of four QTableWidgets of 500 x 100
//                           given the same opening cells, then the same
//                           report parsed by the same call and its cells put
//                           in the tables, the first page painted
//   RosterWindowOpen        the roster window opened on a roster of 3,000
//                           students (its activation loads the first class:
//                           35 students and 35 empty places)
//   BareRosterTable         the same class read by the same call from the
//                           same student.dbf and shown in a QTableWidget of
//                           70 rows and 13 columns with the same titles and
//                           widths
// The bare sides are set up the plain way: one item for each cell that
// holds text, the titles as header labels. Both sides' widgets are made and
// destroyed within the iteration, inside a window already shown (the frame;
// a plain widget for the bare ones). Setting up checks that each bare side shows
// what its window shows. The ratios are printed by main (table_bench.cpp).
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/qt_text.h"
#include "data/imports/semester_grids.h"
#include "data/imports/semester_load.h"
#include "data/layouts/table_layouts.h"
#include "data/roster/roster_rows.h"
#include "data/roster/student_table.h"
#include "data/sheet/read_sheet.h"
#include "data/year_context.h"
#include "scores/imports/semester_import_window.h"
#include "setup/roster/roster_window.h"
#include "sheet_files.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTabWidget>
#include <QTableWidget>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// More repetitions than the table figures: a shared machine's load falls
// unevenly on a few milliseconds of painting.
constexpr int kRepetitions = 25;
constexpr int kStudents = 35;
constexpr int kRosterStudents = 3000;
constexpr int kClassesPerGrade = 15;   // 3,000 students in classes of 35, two parts of three grades
const char* const kSubjectNames[12] = {"국어", "수학", "영어", "한국사", "통합사회", "통합과학",
                                       "과학탐구실험", "체육", "음악", "미술", "기술가정", "정보"};
const char* const kPages[4] = {"점수", "성취도/석차등급", "석차(동석차)/수강자수", "과목평균(표준편차)"};
const char* const kRosterTitles[13] = {"번호",     " 이  름",      "재학상태", " 주민등록번호", "성별",
                                       "C/S고유번호", " 특기생",       " 직업반",  " 세부전공",    "NEIS고유번호",
                                       "우편번호",   "                주소", " 보호자"};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// One class's semester report, as the semester bench writes its school.
std::string reportJson()
{
    const char* names[] = {"김민준", "이서연", "박지호", "최수아", "정예준", "강하은", "조도윤"};
    std::string rows = "[[" + quoted("2024학년도 1학기 인문계열 2학년 3반 학기말성적종합일람표") + "]";
    for (int block = 0; block < 2; ++block) {
        rows += ",[\"번호\",\"성명\",\"교과목\"";
        for (int s = 0; s < 6; ++s) rows += "," + quoted(kSubjectNames[block * 6 + s] + std::string(block ? "" : "(공통)"));
        rows += "]";
        for (int n = 1; n <= kStudents; ++n) {
            rows += ",[" + std::to_string(n) + "," + quoted(names[n % 7]) + ",\"점수\"";
            for (int s = 0; s < 6; ++s) rows += "," + std::to_string(40 + (n * 3 + s * 11) % 60) + ".5";
            rows += "],[null,null,\"성취도(석차등급)\"";
            for (int s = 0; s < 6; ++s) rows += "," + std::to_string(1 + (n + s) % 9);
            rows += "],[null,null,\"석차/수강자수\"";
            for (int s = 0; s < 6; ++s) rows += ",\"" + std::to_string(n) + "(1)/35\"";
            rows += "]";
        }
        rows += ",[\"과목평균(표준편차)\",null,null";
        for (int s = 0; s < 6; ++s) rows += ",\"72.3(15.2)\"";
        rows += "]";
    }
    return rows + "]";
}

// The semester window with its load steps in reach: the report is handed
// over as the reader chain gives it, without the open dialog and the file.
class SemesterWindow : public Tmalcopyform1 {
public:
    using Tmalcopyform1::startLoad;
    using Tmalcopyform1::takeSheet;
};

// Everything both sides need: the application on the offscreen platform,
// an MDI frame, a year folder with the subjects, the parts and a roster of
// 3,000 students, and the report read into memory.
struct Setting {
    bench::TempFolder folder{"kvwindows"};
    QMainWindow* main = nullptr;
    QWidget* bareHost = nullptr;   // shown once: the bare widgets open inside it, as the windows open inside the frame
    sheet::Sheet report;
    std::string reportPath;
    QSize pages, rosterGrid;   // the page control's and the roster grid's sizes in the windows
    int semesterRowHeight = 0, rosterRowHeight = 0;
    std::vector<int> rosterWidths;
    std::string error;

    Setting()
    {
        // The application lives for the whole run (the benchmarks end with
        // the process).
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kv_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);

        data::YearContext& year = data::yearContext();
        year.setProgramFolder(folder.path());
        year.setYear(2024);
        std::filesystem::create_directories(year.dataDir());
        std::filesystem::create_directories(year.iniDir());
        year.setMaxPartCount(2);
        for (int part = 1; part <= 2; ++part)
            year.setPart({part, txt::fromUtf8(part == 1 ? "인문계열" : "자연계열"), "",
                          {{{1, kClassesPerGrade}, {1, kClassesPerGrade}, {1, kClassesPerGrade}}}});
        std::vector<std::vector<std::string>> subjects;
        for (int s = 0; s < 12; ++s)
            subjects.push_back({"1", "2", txt::fromUtf8(kSubjectNames[s]), std::to_string(s + 1), "", "4", "0", "1",
                                std::to_string(s + 1), "1", "1"});
        dbf::createTable(year.dataDir() + "subname.dbf", data::subnameFields(), subjects);
        writeRoster(year);

        reportPath = folder.path() + "class3.xls";
        if (!bench::writeSheet("xls", reportPath, reportJson())) {
            error = "the generator (python3-xlwt) did not write the report";
            return;
        }
        sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(reportPath);
        if (!read.loaded) {
            error = read.message;
            return;
        }
        report = std::move(read.sheet);
        const imports::SemesterLoad load = imports::LoadSemesterSheet(year, report, {}, reportPath);
        if (load.subjects != 12 || load.students != kStudents) {
            error = "the report did not load whole";
            return;
        }

        main = new QMainWindow;
        auto* area = new QMdiArea(main);
        main->setCentralWidget(area);
        main->resize(1280, 860);
        main->show();
        frame::setMdiArea(area);
        bareHost = new QWidget;
        bareHost->resize(main->size());
        bareHost->show();
        frame::registerWindow("Tmalcopyform1", [] { return static_cast<frame::MdiChild*>(new SemesterWindow); });
        frame::registerWindow<TstdForm1>();

        // The sizes the bare sides take, and what the windows show, from one
        // opening of each.
        auto* sw = static_cast<SemesterWindow*>(frame::showOrCreateChild("Tmalcopyform1"));
        sw->takeSheet(report);
        pages = sw->AdvPageControl1->size();
        semesterRowHeight = sw->StringGrid1->rowHeightOf(2);
        if (sw->StringGrid1->cells(3, 5) != load.grids.scores.cell(5, 3) || sw->StringGrid1->rowCount() != load.grids.rowCount())
            error = "the semester window shows other cells than the report's";
        close(sw);

        auto* rw = frame::showOrCreate<TstdForm1>();
        rosterGrid = rw->StringGrid1->size();
        rosterRowHeight = rw->StringGrid1->rowHeightOf(1);
        const std::vector<std::vector<QString>> bare = rosterTexts();
        for (int c = 0; c < data::kRosterColumns; ++c) {
            rosterWidths.push_back(rw->StringGrid1->colWidth(c));
            if (rw->StringGrid1->cellText(c, 0) != QString::fromUtf8(kRosterTitles[c])) error = "the roster's titles differ";
            for (int r = 1; r <= data::kRosterPlaces; ++r)
                if (rw->StringGrid1->cellText(c, r) != bare[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)])
                    error = "the bare roster shows other texts than the roster window";
        }
        close(rw);
    }

    void writeRoster(const data::YearContext& year)
    {
        std::vector<std::vector<std::string>> rows;
        int n = 0;
        for (int part = 1; part <= 2; ++part)
            for (int grade = 1; grade <= 3; ++grade)
                for (int cls = 1; cls <= kClassesPerGrade && n < kRosterStudents; ++cls)
                    for (int bun = 1; bun <= data::kRosterPlaces; ++bun) {
                        const bool student = bun <= kStudents;
                        const auto s = [](long v) { return std::to_string(v); };
                        rows.push_back({s(part), s(grade), s(cls), s(bun),
                                        student ? txt::fromUtf8("김민준") + s(n % 100) : "", student ? "1" : "0",
                                        student ? "080101-3012345" : "", student ? "1" : "0", student ? "1" : "0",
                                        student ? "1" : "0", "0", student ? s(10000000 + n) : "",
                                        student ? s(1000000000 + n) : "", student ? "123-456" : "",
                                        student ? "Some street " + s(n % 977) : "", student ? "Guardian" : "", "", ""});
                        if (student) ++n;
                    }
        dbf::createTable(year.dataDir() + "student.dbf", data::studentFields(), rows);
    }

    // The first class of the roster as texts, read as the window reads it.
    static std::vector<std::vector<QString>> rosterTexts()
    {
        const data::RosterRows rows = data::rosterRowsFromStudents(data::LoadClassStudents(data::yearContext(), 1, 1, 1));
        std::vector<std::vector<QString>> out;
        for (const data::RosterRow& row : rows) {
            std::vector<QString>& texts = out.emplace_back();
            for (const std::string& cell : row) texts.push_back(txt::toQString(cell));
        }
        return out;
    }

    // A window taken down as its frame would, without its close question.
    static void close(QWidget* w)
    {
        delete w->parentWidget();   // the MDI subwindow, with the window
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

Setting& setting()
{
    static Setting s;
    return s;
}

// A bare table given a grid's cells: row 0 as the header labels, every
// other cell that holds text as an item.
void fill(QTableWidget* t, const imports::CellGrid& g)
{
    QStringList titles;
    for (int c = 0; c < g.columnCount(); ++c) titles << txt::toQString(g.cell(0, c));
    t->setHorizontalHeaderLabels(titles);
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            if (const std::string& text = g.cell(r, c); !text.empty())
                t->setItem(r - 1, c, new QTableWidgetItem(txt::toQString(text)));
}

void SemesterWindowOpenLoad(benchmark::State& state)
{
    Setting& s = setting();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        auto* w = static_cast<SemesterWindow*>(frame::showOrCreateChild("Tmalcopyform1"));
        w->startLoad(QStringLiteral("class3.xls"));
        w->takeSheet(s.report);
        benchmark::DoNotOptimize(w->grab());
        Setting::close(w);
        QCoreApplication::processEvents();
    }
}

void BareTablesOpenLoad(benchmark::State& state)
{
    Setting& s = setting();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        auto* tabs = new QTabWidget(s.bareHost);
        QTableWidget* tables[4];
        const imports::SemesterGrids opening = imports::initialSemesterGrids();
        const imports::CellGrid* first[] = {&opening.scores, &opening.grades, &opening.ranks, &opening.averages};
        for (int i = 0; i < 4; ++i) {
            auto* t = new QTableWidget;
            t->setRowCount(first[i]->rowCount() - 1);
            t->setColumnCount(first[i]->columnCount());
            t->verticalHeader()->hide();
            t->verticalHeader()->setDefaultSectionSize(s.semesterRowHeight);
            fill(t, *first[i]);
            t->setColumnWidth(0, 60);
            tabs->addTab(t, QString::fromUtf8(kPages[i]));
            tables[i] = t;
        }
        tabs->resize(s.pages);
        tabs->show();

        const imports::SemesterLoad load = imports::LoadSemesterSheet(data::yearContext(), s.report, {}, s.reportPath);
        const imports::CellGrid* loaded[] = {&load.grids.scores, &load.grids.grades, &load.grids.ranks, &load.grids.averages};
        for (int i = 0; i < 4; ++i) {
            QTableWidget* t = tables[i];
            t->clearContents();
            t->setRowCount(loaded[i]->rowCount() - 1);
            t->setColumnCount(loaded[i]->columnCount());
            fill(t, *loaded[i]);
            t->setColumnWidth(0, 60);
            t->setColumnWidth(1, 100);
        }
        benchmark::DoNotOptimize(tabs->grab());
        delete tabs;
        QCoreApplication::processEvents();
    }
}

void RosterWindowOpen(benchmark::State& state)
{
    Setting& s = setting();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        auto* w = frame::showOrCreate<TstdForm1>();
        benchmark::DoNotOptimize(w->grab());
        Setting::close(w);
        QCoreApplication::processEvents();
    }
}

void BareRosterTable(benchmark::State& state)
{
    Setting& s = setting();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        auto* t = new QTableWidget(s.bareHost);
        t->setRowCount(data::kRosterPlaces);
        t->setColumnCount(data::kRosterColumns);
        t->verticalHeader()->hide();
        t->verticalHeader()->setDefaultSectionSize(s.rosterRowHeight);
        QStringList titles;
        for (const char* title : kRosterTitles) titles << QString::fromUtf8(title);
        t->setHorizontalHeaderLabels(titles);
        for (int c = 0; c < data::kRosterColumns; ++c) t->setColumnWidth(c, s.rosterWidths[static_cast<std::size_t>(c)]);
        const std::vector<std::vector<QString>> rows = Setting::rosterTexts();
        for (int r = 0; r < data::kRosterPlaces; ++r)
            for (int c = 0; c < data::kRosterColumns; ++c)
                if (const QString& text = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; !text.isEmpty())
                    t->setItem(r, c, new QTableWidgetItem(text));
        t->resize(s.rosterGrid);
        t->show();
        benchmark::DoNotOptimize(t->grab());
        delete t;
        QCoreApplication::processEvents();
    }
}

BENCHMARK(SemesterWindowOpenLoad)->Repetitions(kRepetitions)->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTablesOpenLoad)->Repetitions(kRepetitions)->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(RosterWindowOpen)->Repetitions(kRepetitions)->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareRosterTable)->Repetitions(kRepetitions)->MinTime(0.2)->Unit(benchmark::kMillisecond);

}  // namespace
