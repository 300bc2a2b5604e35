// The semester-grade import (Tmalcopyform1) as a user works it: the window
// as it opens, the semester from KvWin.ini, the class list and the position
// every opening shares, class reports of every shape made by both
// spreadsheet generators loaded and saved into the g-, q- and h-files (read
// back with the tests' reader), the subject of a column chosen from the
// subject table, the codes looked up again for a new part or grade, and
// what a save refuses or cannot do.
#include "scores/imports/semester_import_window.h"

#include "base/text/cp949.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "data/imports/semester_fixture.h"
#include "data/scorefiles/score_layouts.h"
#include "data/teachers/teacher_tables.h"
#include "import_frame.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"
#include "tools/seen_at.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <cstring>
#include <filesystem>

using importtest::k;
using semestertest::exampleReport;
using semestertest::placedTexts;
using semestertest::Report;
using semestertest::reportJson;
using semestertest::studentName;
using semestertest::Texts;
using testsupport::choose;
using testsupport::settle;
using testsupport::u;
using txt::fromUtf8;

namespace {

// Part 1 "인문계열" (grade 2: classes 1..8), part 2 "자연계열" (grade 1:
// classes 3..7, grade 2: none), part 3 "인문" (contained in part 1's name,
// no subjects). Subjects of part 1, grade 2 listed out of code order.
struct Frame : importtest::ImportFrame {
    // Writes the parts table before the subject table, so every window opens on the three parts
    // described above; the window reads both as it opens.
    Frame()
    {
        // Each pair is the first and last class of grades 1, 2 and 3 in turn, so part 1 grade 1
        // has classes 1..3 and part 2 grade 3 has 1..2; {0, 0} leaves a grade with no classes,
        // which empties the class list.
        testsupport::writeParts(data::yearContext(), {{1, "인문계열", {{1, 3}, {1, 8}, {1, 5}}},
                                                      {2, "자연계열", {{3, 7}, {0, 0}, {1, 2}}},
                                                      {3, "인문", {{1, 2}, {1, 2}, {1, 2}}}});
        // The base rows alone; a case that needs another subject calls writeSubjects again with
        // its extra rows.
        writeSubjects({});
    }
    // Rewrites the whole subject table each call, with the base rows first. Because the window
    // reads the table again whenever the code list opens, a later call shows up without reopening
    // the window.
    void writeSubjects(const std::vector<subjecttest::Row>& more)
    {
        // The first four columns are part, grade, name and code, as the expected texts show (the
        // first row becomes "2-수학"). The part 1, grade 2 rows are not in code order, so the
        // editor's list (2, 1, 3, 4, 7) proves the table's own order is kept. 국어 also appears with
        // code 21 (part 1, grade 1) and code 31 (part 2, grade 2), so a new part or grade changes
        // its code.
        std::vector<subjecttest::Row> rows = {
            {"1", "2", "수학", "2", "", "4", "0", "1", "2", "1", "1"},
            {"1", "2", "국어", "1", "", "4", "0", "1", "1", "1", "1"},
            {"1", "2", "영어", "3", "", "4", "0", "1", "3", "1", "1"},
            {"1", "2", "한국사", "4", "", "4", "0", "1", "4", "1", "1"},
            {"1", "2", "창의적체험", "7", "", "4", "0", "1", "5", "1", "1"},
            {"1", "1", "국어", "21", "", "4", "0", "1", "1", "1", "1"},
            {"2", "2", "국어", "31", "", "4", "0", "1", "1", "1", "1"},
        };
        // Extra rows go after the base rows. A part 1, grade 2 subject added here therefore lands
        // at index 5 of the list, just before "0-설정안됨".
        rows.insert(rows.end(), more.begin(), more.end());
        subjecttest::writeSubjects(dataFile(""), rows);
    }
    // Opens the window through ImportFrame's generic opener, so the frame's scripted platform,
    // file dialog and web panel apply to it.
    Tmalcopyform1* openWindow() { return ImportFrame::openWindow<Tmalcopyform1>(); }
    // A report in the year folder, written by the tests' generator.
    std::string report(const char* format, const Report& r, const std::string& name = "report")
    {
        // The extension comes from importtest for each format, so the same name gives
        // "report.xls", "report.xlsx" and so on. The file sits in the year folder, where the open
        // dialog looks.
        const std::string path = dataFile(name + "." + importtest::reportExtension(format));
        // The report is turned into JSON first, and that one description feeds every generator, so
        // all formats carry the same content.
        sheettest::writeSheet(format, path, reportJson(r));
        return path;
    }
    // The texts of every message box shown so far, in order and as UTF-8, so a whole sequence of
    // messages from one save can be compared at once.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : sys.boxes) out.push_back(txt::toUtf8(b.text));
        return out;
    }
};

// The list editor of a row-1 cell, opened as the user does (double click).
QComboBox* openCodeEditor(kit::StringGrid* g, int col)
{
    // Focus and the current cell are set first, so the clicks act on column col of row 1, the row
    // of Kv codes, and not on whatever cell was current.
    g->setFocus();
    g->selectCell(col, 1);
    const QRect cell = g->visualRect(g->model()->index(1, col));
    // A single click, then a double click on the cell's centre: the double click opens the editor,
    // as it does for a user.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    // Only a visible combo box counts as the open list. Null means the cell opened no list: the
    // name column takes typing instead, and so does any cell while the subject table is missing.
    for (QComboBox* box : g->viewport()->findChildren<QComboBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

// The bytes of a field of the record of (class 3, number) in a file made
// for classes 1..8.
std::string field(const dbfcheck::File& f, int cls, int number, const char* name)
{
    // Each class takes 80 records, so record = (cls - 1) * 80 + number - 1. Class 3, number 1 is
    // record 160 and class 2, number 1 is record 80. With classes 1..8 that makes the 640 records
    // counted below.
    return f.field(static_cast<unsigned long>((cls - 1) * 80 + number - 1), name);
}

// A field name and its exact bytes, padding included, so width and alignment are checked along
// with the value.
struct Expected {
    const char* field;
    const char* bytes;
};
// The example values (score 85.5, grade 2, rank 3(2)/35, average 72.3(15.2))
// of the first semester, as each file holds them.
const Expected kExampleG[] = {{"ONEHAB", " 85.5000"}, {"ONEJIB", " 85.5000"}, {"ONEPY", "     4"},
                              {"GRD13", "  3"},       {"DONG13", "  2"},      {"MEM13", " 35"}};
// In the q-file GRD13 holds the grade (2), while in the g-file the same name holds the rank (3).
// The score 85.5 appears as 86, and the average text 72.3(15.2) is split into AVE13 and STD13.
const Expected kExampleQ[] = {{"JUM13", "      86"}, {"TJUM13", "      59"}, {"AVE13", "    72.3"},
                              {"STD13", "    15.2"}, {"GRD13", " 2"},        {"MEM13", "  35"}};
// The h-file keeps the score as 86.0000, the rank 3 and the tie count 2 twice, once under the O
// prefix and once under the E prefix. The grade is a single byte.
const Expected kExampleH[] = {{"WHAN1", " 86.0000"}, {"OGRD1", "   3"}, {"ODONG1", "   2"}, {"OGIJUN1", "2"},
                              {"EGRD1", "   3"},     {"EDONG1", "   2"}, {"EGIJUN1", "2"}};

}  // namespace

// Each slot builds its own Frame, so the tables and the year folder start fresh, while the kept
// class position is checked across openings in one slot.
class TestSemesterImportWindow : public QObject {
    Q_OBJECT

private slots:
    // Covers the window as it first opens: captions, lists, the four grids, the fixed column on a
    // page behind, and the open dialog cancelled.
    void opensWithItsTextsListsAndGrids()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        QCOMPARE(w->windowTitle(), u("나이스  출력 파일 읽어오기 => 학기말성적 읽어오기"));
        QVERIFY(w->subWindow()->isMaximized());
        QVERIFY(!(w->subWindow()->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!f.webPanel->isVisible());
        QCOMPARE(w->SpeedButton1->text(), u("닫기"));
        QCOMPARE(w->SpeedButton2->text(), u("불러오기"));
        QCOMPARE(w->SpeedButton3->text(), u("저장하기"));
        QCOMPARE(w->Label4->text(), QString());
        QCOMPARE(w->Panel3->text(), u("교무/학사-성적-성적조회-학기말성적종합일람표조회에서 학급별로 조회하여 "
                                      "XLS_data로 저장한 파일을 읽어온다."));
        // The helper's list is joined into the failure message, so one run reports every combo box
        // whose caption does not match, not just the first.
        const QStringList misnamed = testsupport::misnamedFields(
            w, {{"ComboBox1", "저장계열"}, {"ComboBox3", "학년"}, {"ComboBox4", "학급"}, {"ComboBox2", "고사"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        // Grades 1..3 and classes 1..3 follow from part 1 being first and its grade 1 having
        // classes 1..3.
        QCOMPARE(Frame::items(w->ComboBox1), k({"인문계열", "자연계열", "인문"}));
        QCOMPARE(Frame::items(w->ComboBox3), k({"1", "2", "3"}));
        QCOMPARE(Frame::items(w->ComboBox4), k({"1", "2", "3"}));
        QCOMPARE(Frame::items(w->ComboBox2), k({"1학기고사", "2학기고사"}));
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->ComboBox3->currentIndex(), 0);
        QCOMPARE(w->ComboBox4->currentIndex(), 0);
        QCOMPARE(w->ComboBox2->currentIndex(), 0);   // no exam kind stored
        // The selection is part, grade, class and semester index, in that order. It is read here
        // from the combo boxes' starting positions.
        QCOMPARE(w->selection(), (imports::SemesterSelection{1, 1, 1, 0}));

        // The scores page in front; each grid with the titles and numbers.
        QCOMPARE(w->AdvPageControl1->count(), 4);
        // Four pages, with the scores grid in front. Only that grid is editable, as the loop below
        // checks.
        QCOMPARE(w->AdvPageControl1->currentWidget(), static_cast<QWidget*>(w->StringGrid1));
        QCOMPARE(w->AdvPageControl1->tabText(0), u("점수"));
        // The cell accessors take (column, row). Row 0 holds the NEIS subject, row 1 the Kv code,
        // and rows 2..81 the numbers 1..80, padded to width 4. That matches the 80 records each
        // class takes in the files.
        for (kit::StringGrid* g : {w->StringGrid1, w->StringGrid2, w->StringGrid3, w->StringGrid4}) {
            QCOMPARE(g->colCount(), 100);
            QCOMPARE(g->rowCount(), 500);
            QCOMPARE(g->fixedCols(), 1);
            QCOMPARE(g->fixedRows(), 1);
            QCOMPARE(g->shownText(0, 0), QString());
            QCOMPARE(g->shownText(1, 0), u("NEIS과목"));
            QCOMPARE(g->cellText(0, 1), u(" 번호"));
            QCOMPARE(g->cellText(1, 1), u("Kv저장과목"));
            QCOMPARE(g->cellText(0, 2), u("   1"));
            QCOMPARE(g->cellText(0, 81), u("  80"));
            QCOMPARE(g->cellText(0, 82), QString());
            QCOMPARE(g->colWidth(0), 60);
            QCOMPARE(g->colWidth(1), 100);
            QCOMPARE(g->colWidth(99), 100);
            QCOMPARE(g->rowHeightOf(5), 21);
            QCOMPARE(g->editable(), g == w->StringGrid1);
        }
        QCOMPARE(w->StringGrid1->toolTip(), u("저장과목 수정은 더블클릭"));
        // A page behind, first opened: its numbers stay at the left while
        // its subjects scroll, as on the scores page.
        for (kit::StringGrid* g : {w->StringGrid1, w->StringGrid3}) {
            QTabBar* tabs = w->AdvPageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(w->AdvPageControl1->indexOf(g)).center());
            QCOMPARE(w->AdvPageControl1->currentWidget(), static_cast<QWidget*>(g));
            // The page must be exposed before scrolling and hit-testing, or its geometry and
            // scroll range would not be real yet.
            QVERIFY(QTest::qWaitForWindowExposed(g));
            g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
            QVERIFY(g->horizontalScrollBar()->value() > 0);
            const QRect port = g->viewport()->geometry();
            // Five pixels below the top of row 2, inside the row of student number 1.
            const int y = port.top() + g->rowViewportPosition(2) + 5;
            QCOMPARE(testsupport::seenAt(g, {port.left() + 5, y}), u("   1"));
            QCOMPARE(testsupport::seenAt(g, {port.left() + 5, g->horizontalHeader()->geometry().center().y()}), QString());
            QVERIFY(testsupport::seenAt(g, {port.left() + 65, y}) != u("   1"));
        }
        QVERIFY(!w->sheetLoaded());
        QVERIFY(f.sys.boxes.empty());

        // The open dialog looks in the year folder, every time.
        f.files.setNextCancel();
        // A cancelled dialog still records one request: the year folder, the *.xls filter and the
        // given title. It shows no message and leaves the title as it opened.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.files.requests.size(), 1u);
        QCOMPARE(f.files.requests[0].folder, data::yearContext().dataDir());
        QCOMPARE(f.files.requests[0].fileName, std::string("*.xls"));
        QCOMPARE(f.files.requests[0].title, fromUtf8("보고서형태유지를 해제한 후 액셀파일로 저장하여 읽어옵니다."));
        QCOMPARE(w->windowTitle(), u("나이스  출력 파일 읽어오기 => 학기말성적 읽어오기"));
        QVERIFY(f.sys.boxes.empty());
    }

    // The stored exam kind picks the semester. A leading number above 2 ("3", "4", "3회") chooses
    // index 1, the second semester; an empty kind, "2" or a kind with no number leaves index 0.
    void theExamKindChoosesTheSemester_data()
    {
        QTest::addColumn<QString>("gosakind");
        QTest::addColumn<int>("semester");   // item of ComboBox2
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("2") << "2" << 0;
        QTest::newRow("3") << "3" << 1;
        QTest::newRow("4") << "4" << 1;
        QTest::newRow("leading number above 2") << "3회" << 1;
        QTest::newRow("no number") << "기말" << 0;
    }
    void theExamKindChoosesTheSemester()
    {
        QFETCH(QString, gosakind);
        QFETCH(int, semester);
        Frame f;
        // Stored before the window opens, since the semester is chosen as it opens.
        f.setGosakind(gosakind.toUtf8().constData());
        QCOMPARE(f.openWindow()->ComboBox2->currentIndex(), semester);
    }

    // The class position is an index into the class list, not a class number. It is kept when the
    // list changes, clamped to the last item, and outlives the window.
    void theClassListKeepsItsPositionForEveryOpening()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        choose(w->ComboBox3, 1);   // part 1, grade 2: classes 1..8
        choose(w->ComboBox4, 6);
        // Index 6 in classes 1..8 is class 7.
        QCOMPARE(w->selection(), (imports::SemesterSelection{1, 2, 7, 0}));

        // Part 2: grade 1 again, classes 3..7; position 6 is past the end: the last.
        choose(w->ComboBox1, 1);
        QCOMPARE(w->ComboBox3->currentText(), u("1"));
        QCOMPARE(Frame::items(w->ComboBox4), k({"3", "4", "5", "6", "7"}));
        QCOMPARE(w->ComboBox4->currentText(), u("7"));
        // Grade 3 (classes 1..2): the last again.
        choose(w->ComboBox3, 2);
        QCOMPARE(Frame::items(w->ComboBox4), k({"1", "2"}));
        QCOMPARE(w->ComboBox4->currentIndex(), 1);
        // The same part chosen again starts over at grade 1.
        choose(w->ComboBox1, 1);
        QCOMPARE(w->ComboBox3->currentText(), u("1"));
        QCOMPARE(w->ComboBox4->currentText(), u("4"));
        // A grade without classes: no class; later lists choose none until the user does.
        choose(w->ComboBox3, 1);
        QCOMPARE(w->ComboBox4->count(), 0);
        QCOMPARE(w->selection().cls, 0);
        choose(w->ComboBox1, 0);
        QCOMPARE(w->ComboBox4->count(), 3);
        QCOMPARE(w->ComboBox4->currentIndex(), -1);
        QCOMPARE(w->selection().cls, 0);
        choose(w->ComboBox4, 2);
        w->close();
        settle();
        // The window is fully gone before it opens again, so the kept class position cannot come
        // from the old window's widgets.
        QCOMPARE(frame::childCount(), 0);

        // Opened again: part and grade start over, the class position stays.
        w = f.openWindow();
        // Index 2 of part 1, grade 1's classes 1..3 is class 3; part and grade went back to their
        // first items.
        QCOMPARE(w->selection(), (imports::SemesterSelection{1, 1, 3, 0}));
        choose(w->ComboBox3, 1);
        QCOMPARE(w->ComboBox4->currentText(), u("3"));
    }

    // Three spreadsheet sources times five report shapes. The last shape's title ends at "3반"
    // without the report name, and the title must still choose the class.
    void reportsOfEveryShapeAreLoadedAndSaved_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("blocks");   // subjects of each block, "|" between them
        QTest::addColumn<int>("pages");            // of the first block
        QTest::addColumn<QString>("title");
        const QString usual = u("2024학년도 1학기 인문계열 2학년 3반 학기말성적종합일람표");
        for (const char* format : {"xls", "xlsx", "html"}) {
            const std::string f = format;
            // Only names the row; the format column decides which generator writes the file.
            const QString generator = QString::fromLatin1(f == "xls" ? "xlwt: " : f == "xlsx" ? "openpyxl: " : "web page saved as .xls: ");
            QTest::newRow(qPrintable(generator + "one block"))
                << format << QStringList{u("국어(공통)|수학|영어")} << 1 << usual;
            QTest::newRow(qPrintable(generator + "two blocks"))
                << format << QStringList{u("국어|수학"), u("영어|한국사")} << 1 << usual;
            QTest::newRow(qPrintable(generator + "a first block over two pages, then a second"))
                << format << QStringList{u("국어|수학"), u("창의적 체험[재량]")} << 2 << usual;
            QTest::newRow(qPrintable(generator + "four repeated headers"))
                << format << QStringList{u("국어|수학|영어")} << 4 << usual;
            QTest::newRow(qPrintable(generator + "a title ending in 3반"))
                << format << QStringList{u("국어|영어")} << 1 << u("2024학년도 1학기 인문계열 2학년 3반");
        }
    }
    // One report is built from the row, loaded, then saved twice: once refused at the question,
    // once through to the end. Every file each subject touches is then checked record by record.
    void reportsOfEveryShapeAreLoadedAndSaved()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, blocks);
        QFETCH(int, pages);
        QFETCH(QString, title);
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        kit::ScriptedProgress progress;
        // Installs the scripted progress for this scope, so the runs the save starts are recorded
        // in progress.runs.
        kit::ScopedProgress useProgress(progress);
        std::vector<std::vector<std::string>> names;
        // Each block's "|"-separated subjects become one inner list, which is the shape
        // exampleReport takes.
        for (const QString& b : blocks) {
            names.emplace_back();
            for (const QString& n : b.split(QLatin1Char('|'))) names.back().push_back(n.toStdString());
        }
        Report r = exampleReport(names);
        r.pages = pages;
        r.title = title.toStdString();
        f.load(w, f.report(format.toLatin1().constData(), r));
        QVERIFY(f.sys.boxes.empty());
        QVERIFY(w->sheetLoaded());
        const QString file = importtest::reportFileName("report", format);
        QCOMPARE(w->windowTitle(), u("학기말성적 읽어오기 파일명 => ") + file);
        QCOMPARE(w->Label4->text(), file);
        // The title line chose semester, part, grade and class.
        QCOMPARE(w->ComboBox2->currentIndex(), 0);
        QCOMPARE(w->ComboBox1->currentText(), u("인문계열"));
        QCOMPARE(w->ComboBox3->currentText(), u("2"));
        QCOMPARE(w->ComboBox4->currentText(), u("3"));

        // One row a student, one column a subject, each with its proposed code.
        std::vector<std::string> subjects;
        for (const auto& b : names) subjects.insert(subjects.end(), b.begin(), b.end());
        // Names not listed map to code 1, so "국어(공통)" counts as 국어. "창의적 체험[재량]" maps to 7, the
        // table's 창의적체험.
        const auto codeOf = [](const std::string& name) {
            return name == "수학" ? 2 : name == "영어" ? 3 : name == "한국사" ? 4 : name == "창의적 체험[재량]" ? 7 : 1;
        };
        const auto codeText = [](const std::string& name) {
            return name == "수학"                ? "2-수학"
                   : name == "영어"              ? "3-영어"
                   : name == "한국사"            ? "4-한국사"
                   : name == "창의적 체험[재량]" ? "7-창의적체험"
                                                 : "1-국어";
        };
        kit::StringGrid* g = w->StringGrid1;
        // Two header rows plus 35 students.
        QCOMPARE(g->rowCount(), 37);
        std::vector<std::string> shown;
        // Only columns that have a NEIS subject header count. The list of shown subjects must then
        // equal all blocks' subjects in order, whatever the number of pages or blocks. Each checks
        // student 35 in row 36, and the averages grid holds its value in row 2.
        for (int c = 2; c < g->colCount(); ++c) {
            if (g->shownText(c, 0).isEmpty()) continue;
            const std::string name = g->shownText(c, 0).toStdString();
            shown.push_back(name);
            QCOMPARE(g->cellText(c, 1), u(codeText(name)));
            QCOMPARE(g->cellText(c, 36), u("85.5"));
            QCOMPARE(w->StringGrid2->cellText(c, 36), u("2"));
            QCOMPARE(w->StringGrid3->cellText(c, 36), u("3(2)/35"));
            QCOMPARE(w->StringGrid4->cellText(c, 2), u("72.3(15.2)"));
        }
        QCOMPARE(shown, subjects);
        // After a load the number column holds the report's numbers, "1", not the padded "   1" of
        // an empty grid.
        QCOMPARE(g->cellText(0, 2), u("1"));
        QCOMPARE(g->cellText(1, 36), QString::fromStdString(studentName(35)));

        // No: nothing is written.
        f.save(w, os::IDNO);
        QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("자료변환이 이상이 없고 저장할 대상이 1학기고사 인문계열 2학년 3반이 맞습니까?"));
        QCOMPARE(txt::toUtf8(f.lastBox().caption), std::string("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_YESNO);
        QVERIFY(!testsupport::exists(f.dataFile(scorefiles::gFileName(1, 2, 1))));

        f.sys.boxes.clear();
        // The progress is put away before the end message shows.
        std::vector<bool> progressShown;
        // At each message the callback records whether the animation is visible or the last
        // progress run is unfinished. Both entries false means the question and the end message
        // each come with no progress showing.
        f.sys.onBox = [&](const os::ScriptedPlatform::Box&) {
            progressShown.push_back(w->Animate1->isVisible() || !progress.runs.back().finished);
        };
        f.save(w);
        f.sys.onBox = nullptr;
        QCOMPARE(progressShown, (std::vector<bool>{false, false}));
        QCOMPARE(f.sys.boxes.size(), 2u);
        // The end message counts the subjects of every block and the 35 students.
        QCOMPARE(txt::toUtf8(f.lastBox().text),
                 "저장이 모두 끝났습니다. 모든 학급을 불러온뒤 \r\n고사별종합처리에서 3번,4번만 체크하고 처리하세요"
                 "\r\n\r\n저장한 과목 " + std::to_string(subjects.size()) + "개, 학생 35명");
        QCOMPARE(txt::toUtf8(f.lastBox().caption), std::string("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK);
        QCOMPARE(f.sys.beeps, 0);
        QCOMPARE(progress.runs.back().done, progress.runs.back().steps);
        QVERIFY(progress.runs.back().finished);

        // Every student of class 3 under every subject; the other records as created.
        for (const std::string& subject : subjects) {
            const int code = codeOf(subject);
            const struct {
                std::string name;
                const Expected* begin;
                const Expected* end;
            } files[] = {{scorefiles::gFileName(1, 2, code), std::begin(kExampleG), std::end(kExampleG)},
                         {scorefiles::qFileName(1, 2, code), std::begin(kExampleQ), std::end(kExampleQ)},
                         {scorefiles::hFileName(1, 2, code), std::begin(kExampleH), std::end(kExampleH)}};
            for (const auto& file : files) {
                const dbfcheck::File d(f.dataFile(file.name));
                QCOMPARE(d.count(), 640ul);
                for (int n = 1; n <= 35; ++n)
                    for (const Expected* e = file.begin; e != file.end; ++e)
                        QVERIFY2(field(d, 3, n, e->field) == e->bytes,
                                 qPrintable(QString::fromStdString(file.name + " " + e->field + " of number " +
                                                                   std::to_string(n) + ": [" + field(d, 3, n, e->field) + "]")));
                // Number 36 of class 3 and the first record of classes 2 and 4 stay NUL bytes of
                // the first field's width. For ONEHAB, " 85.5000" is 8 bytes, so 8 NULs.
                for (const auto& [cls, n] : {std::pair{3, 36}, std::pair{2, 1}, std::pair{4, 1}})
                    QCOMPARE(field(d, cls, n, file.begin->field), std::string(std::strlen(file.begin->bytes), '\0'));
            }
        }
    }

    // A first-semester save of 30 students, then a second-semester report of the same class. The
    // second save must fill the fields of semester 2 and leave those of semester 1 as the first
    // save wrote them.
    void aSecondSemesterSaveKeepsTheFirst()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        Report first = exampleReport({{"국어", "수학"}}, 30);
        first.texts = placedTexts;
        f.load(w, f.report("xls", first, "first"));
        f.save(w);
        Report second = exampleReport({{"국어", "수학"}}, 30);
        second.title = "2024학년도 2학기 인문계열 2학년 3반 학기말성적종합일람표";
        // Every second-semester cell is 91, grade 1, rank 1(1)/30, and every average is 80.5(9.5),
        // so any semester-2 field shows these values.
        second.texts = [](int, int) { return Texts{"91", "1", "1(1)/30"}; };
        second.average = [](int) { return std::string("80.5(9.5)"); };
        f.load(w, f.report("xlsx", second, "second"));
        QCOMPARE(w->ComboBox2->currentText(), u("2학기고사"));
        f.save(w);
        // The question is the second-to-last message, just before the end message.
        QCOMPARE(txt::toUtf8(f.sys.boxes[f.sys.boxes.size() - 2].text),
                 std::string("자료변환이 이상이 없고 저장할 대상이 2학기고사 인문계열 2학년 3반이 맞습니까?"));
        for (int s = 0; s < 2; ++s) {
            const int code = s + 1;
            const dbfcheck::File g(f.dataFile(scorefiles::gFileName(1, 2, code)));
            const dbfcheck::File q(f.dataFile(scorefiles::qFileName(1, 2, code)));
            const dbfcheck::File h(f.dataFile(scorefiles::hFileName(1, 2, code)));
            // The first, a middle and the last of the 30 students.
            for (int n : {1, 17, 30}) {
                const std::string where = "subject " + std::to_string(code) + ", number " + std::to_string(n);
                const Texts t = placedTexts(n, s);
                // The stored score is the placed text followed by "000", as " 85.5000" holds 85.5.
                // The rank field equals the student's number under the placed texts.
                QVERIFY2(txt::trim(field(g, 3, n, "ONEHAB")) == t.score + "000", where.c_str());
                QVERIFY2(txt::trim(field(g, 3, n, "GRD13")) == std::to_string(n), where.c_str());
                QVERIFY2(field(h, 3, n, "OGIJUN1") == t.grade, where.c_str());
                // Fields ending in 23 or 2 belong to semester 2. Rank 1(1)/30 splits into GRD23,
                // DONG23 and MEM23, and 80.5(9.5) splits into AVE23 and STD23.
                QVERIFY2(field(g, 3, n, "TWOHAB") + field(g, 3, n, "TWOJIB") == " 91.0000 91.0000", where.c_str());
                QVERIFY2(field(g, 3, n, "GRD23") + field(g, 3, n, "DONG23") + field(g, 3, n, "MEM23") == "  1  1 30",
                         where.c_str());
                QVERIFY2(field(q, 3, n, "JUM23") + field(q, 3, n, "AVE23") + field(q, 3, n, "STD23") ==
                             "      91    80.5     9.5",
                         where.c_str());
                QVERIFY2(field(h, 3, n, "WHAN2") + field(h, 3, n, "OGRD2") == " 91.0000   1", where.c_str());
            }
        }
    }

    // 논술 is not in the subject table, so its column starts at "0-설정안됨". Its code comes from a list
    // read from the table each time it opens, or from a number typed over the list.
    void theSubjectOfAColumnIsChosenFromTheSubjectTable()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        f.load(w, f.report("xls", exampleReport({{"국어", "논술"}}, 3)));
        kit::StringGrid* g = w->StringGrid1;
        QCOMPARE(g->cellText(3, 1), u("0-설정안됨"));

        // The list: the subjects of part and grade in the table's order, then "0-설정안됨", all in view.
        QComboBox* editor = openCodeEditor(g, 3);
        QVERIFY(editor);
        QVERIFY(editor->isEditable());
        // Part 1, grade 2's subjects in the table's row order, then "0-설정안됨". The list shows 7
        // items at most, so all six are in view.
        QCOMPARE(Frame::items(editor), k({"2-수학", "1-국어", "3-영어", "4-한국사", "7-창의적체험", "0-설정안됨"}));
        QCOMPARE(editor->maxVisibleItems(), 7);
        QCOMPARE(editor->currentText(), u("0-설정안됨"));
        QTest::keyClick(editor, Qt::Key_Escape);
        settle();
        // Column 1 holds the names; a double click there opens a typing editor, not a list, which
        // Escape then closes.
        QVERIFY(!openCodeEditor(g, 1));   // the names take typing
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        // Read again every time it opens: a subject added meanwhile is there.
        f.writeSubjects({{"1", "2", "논술", "12", "", "2", "0", "1", "6", "1", "1"}});
        editor = openCodeEditor(g, 3);
        QVERIFY(editor);
        // The table was rewritten after the last opening. Its new 논술 row shows, with "0-설정안됨"
        // moving to index 6.
        QCOMPARE(editor->count(), 7);
        QCOMPARE(editor->itemText(5), u("12-논술"));
        editor->setCurrentIndex(5);
        // Saved with the list still open: the choice counts.
        f.save(w);
        QCOMPARE(g->cellText(3, 1), u("12-논술"));
        QVERIFY(txt::toUtf8(f.lastBox().text).find("저장한 과목 2개, 학생 3명") != std::string::npos);
        const dbfcheck::File essay(f.dataFile(scorefiles::gFileName(1, 2, 12)));
        QCOMPARE(field(essay, 3, 2, "ONEHAB"), std::string(" 85.5000"));

        // A code typed over the list counts as well.
        editor = openCodeEditor(g, 2);
        QVERIFY(editor);
        editor->setEditText(QStringLiteral("4"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g->cellText(2, 1), u("4"));
        QCOMPARE(w->grids().scores.cell(1, 2), std::string("4"));
        f.save(w);
        QCOMPARE(field(dbfcheck::File(f.dataFile(scorefiles::hFileName(1, 2, 4))), 3, 1, "WHAN1"), std::string(" 86.0000"));

        // A part without subjects offers only "0-설정안됨".
        choose(w->ComboBox1, 2);
        editor = openCodeEditor(g, 2);
        QVERIFY(editor);
        QCOMPARE(Frame::items(editor), k({"0-설정안됨"}));
    }

    // The codes shown are looked up again for each part and grade, with the scores left in place.
    // The save skips, and names, any column left at code 0.
    void aNewPartOrGradeLooksTheCodesUpAgain()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        f.load(w, f.report("xls", exampleReport({{"국어", "수학"}}, 4)));
        kit::StringGrid* g = w->StringGrid1;
        QCOMPARE(g->cellText(2, 1), u("1-국어"));
        QCOMPARE(g->cellText(1, 2), QString::fromStdString(studentName(1)));

        // Grade 1 of part 1 has 국어 only; its class list starts at the kept position.
        choose(w->ComboBox3, 0);
        // Part 1, grade 1 has 국어 as 21 and no 수학, so 수학 falls back to "0-설정안됨".
        QCOMPARE(g->cellText(2, 1), u("21-국어"));
        QCOMPARE(g->cellText(3, 1), u("0-설정안됨"));
        QCOMPARE(g->cellText(2, 3), u("85.5"));   // the scores stay
        // Class 1, the kept position's item, not the class 3 the loaded title chose.
        QCOMPARE(w->selection(), (imports::SemesterSelection{1, 1, 1, 0}));

        f.sys.boxes.clear();
        f.save(w);
        // The column without a subject is told as the save reaches it.
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.boxTexts(), (std::vector<std::string>{
                                   "자료변환이 이상이 없고 저장할 대상이 1학기고사 인문계열 1학년 1반이 맞습니까?",
                                   "수학는 과목이 설정되지 않아 저장되지 않습니다.",
                                   "저장이 모두 끝났습니다. 모든 학급을 불러온뒤 \r\n고사별종합처리에서 3번,4번만 체크하고 "
                                   "처리하세요\r\n\r\n저장한 과목 1개, 학생 4명\r\n저장과목이 설정되지 않아 저장하지 않은 "
                                   "과목: 수학"}));
        QVERIFY(f.sys.boxes[1].plain);
        // Only grade 1's code-21 file is written; student 4 of class 1 is record 3. No file
        // appears for grade 2, code 1, or for grade 1, code 2.
        const dbfcheck::File g21(f.dataFile(scorefiles::gFileName(1, 1, 21)));
        QCOMPARE(field(g21, 1, 4, "ONEHAB"), std::string(" 85.5000"));
        QVERIFY(!testsupport::exists(f.dataFile(scorefiles::gFileName(1, 2, 1))));
        QVERIFY(!testsupport::exists(f.dataFile(scorefiles::gFileName(1, 1, 2))));

        // Another part: its codes, and no class until one is chosen.
        choose(w->ComboBox1, 1);
        QCOMPARE(g->cellText(2, 1), u("0-설정안됨"));
        // Part 2, grade 2: 국어 is 31 here, and the {0, 0} classes leave the class list empty.
        choose(w->ComboBox3, 1);   // 자연계열 2학년: 국어 31, no classes
        QCOMPARE(g->cellText(2, 1), u("31-국어"));
        QCOMPARE(w->ComboBox4->count(), 0);
        f.sys.boxes.clear();
        // With no class chosen the save stops at its first check: one stop message, no question,
        // no file.
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);   // no class: refused before the question
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("저장할 학급을 고르세요."));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(!testsupport::exists(f.dataFile(scorefiles::gFileName(2, 2, 31))));
    }

    // A title naming a class the grade lacks (9, where grade 1 has 1..3) loads silently. It leaves
    // no class chosen, and the save asks for one before anything else.
    void aClassTheGradeDoesNotHaveChoosesNoneAndTheSaveAsksForOne()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        Report r = exampleReport({{"국어"}}, 3);
        r.title = "2024학년도 1학기 인문계열 1학년 9반 학기말성적종합일람표";   // grade 1 has classes 1..3
        f.load(w, f.report("xls", r));
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(w->ComboBox3->currentText(), u("1"));
        QCOMPARE(Frame::items(w->ComboBox4), k({"1", "2", "3"}));
        QCOMPARE(w->ComboBox4->currentIndex(), -1);
        QCOMPARE(w->selection().cls, 0);

        f.sys.boxes.clear();
        // Only one message is expected, the refusal; the question that would need a scripted
        // answer never comes.
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);   // asked nothing: no answer is scripted
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("저장할 학급을 고르세요."));
        QCOMPARE(txt::toUtf8(f.lastBox().caption), std::string("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(!testsupport::exists(f.dataFile(scorefiles::gFileName(1, 1, 21))));

        // The class the user chooses is the one saved.
        choose(w->ComboBox4, 1);
        f.sys.boxes.clear();
        f.save(w);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(txt::toUtf8(f.sys.boxes[0].text),
                 std::string("자료변환이 이상이 없고 저장할 대상이 1학기고사 인문계열 1학년 2반이 맞습니까?"));
        const dbfcheck::File g(f.dataFile(scorefiles::gFileName(1, 1, 21)));
        QCOMPARE(g.field(80, "ONEHAB"), std::string(" 85.5000"));   // class 2, number 1
        QCOMPARE(g.field(0, "ONEHAB"), std::string(8, '\0'));       // class 1 as made
    }

    // A subject-by-class exam sheet lacks the rows this window needs. The load reports that at
    // once and leaves nothing loaded for the save.
    void aSheetOfAnotherKindIsToldAtOnce()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        const std::string written = f.dataFile("exam.xls");
        // The rows are given as JSON, one array a row. The writer takes the same form
        // exampleReport's JSON uses.
        sheettest::writeSheet("xls", written, R"([["2024학년도 1학기 인문계열 2학년 지필평가 교과목별일람표"],
            ["교과목 : 국어"], ["번호", "1반", "2반"], [1, 85, 90], [2, 70, "결시"]])");
        f.load(w, written);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("불러온 파일에 가져올 성적이 없습니다.\n학기말성적종합일람표의 "
                                                            "교과목 줄과 학생의 점수 줄(셋째 칸이 점수인 줄)을 찾지 "
                                                            "못했습니다."));
        QCOMPARE(txt::toUtf8(f.lastBox().caption), std::string("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        QVERIFY(!w->sheetLoaded());
        QCOMPARE(w->Label4->text(), u("exam.xls"));
        // The title line of a sheet that was not taken does not change the grade, which stays at
        // 1.
        QCOMPARE(w->ComboBox3->currentText(), u("1"));   // the title line of a sheet not taken chose nothing
        f.sys.boxes.clear();
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("먼저 파일을 불러오세요"));
    }

    // Shows what stops a save: no load, a character CP949 cannot hold, typed into a score, and a
    // file that cannot be written. In the last case, what was saved before it is reported.
    void whatASaveCannotTakeIsToldAndNothingHalfIsReported()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        // Before any load.
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("먼저 파일을 불러오세요"));
        QVERIFY(f.lastBox().plain);

        f.load(w, f.report("xls", exampleReport({{"국어", "수학"}}, 3)));
        kit::StringGrid* g = w->StringGrid1;
        // A character CP949 cannot hold, typed into a score: told as the
        // edit ends, the cell keeps its text.
        const auto typeOver = [&] {
            g->setFocus();
            g->selectCell(2, 3);
            testsupport::typeKeys(g, u("9"));
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor && editor != g);
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"),
                                Qt::NoModifier);
        };
        const std::string refused = fromUtf8("3번째 줄 '국어' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. "
                                             "다른 문자로 바꾸어 입력하세요.");
        typeOver();
        f.sys.boxes.clear();
        // The click on 저장하기 ends the edit first. The refusal comes before the question, both the
        // shown cell and the model keep 85.5, and the typed "9" is dropped along with the emoji.
        f.save(w, os::IDNO);   // the click on 저장하기 ends the edit
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.sys.boxes[0].text, refused);
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(g->cellText(2, 3), u("85.5"));
        QCOMPARE(w->grids().scores.cell(3, 2), std::string("85.5"));
        // Ended by the save itself, after the question: the save stops there.
        typeOver();
        f.sys.boxes.clear();
        f.sys.pushAnswer(os::IDYES);
        // Calling the slot directly leaves the edit open until the save ends it after the question
        // is answered Yes. The refusal then stops the save: no g-file for code 1.
        w->SpeedButton3Click();
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.lastBox().text, refused);
        QCOMPARE(g->cellText(2, 3), u("85.5"));
        QVERIFY(!testsupport::exists(f.dataFile(scorefiles::gFileName(1, 2, 1))));

        // A file that cannot be written: told, with what was saved before it; no end message.
        std::filesystem::create_directories(f.dataFile(scorefiles::qFileName(1, 2, 2)));
        f.sys.boxes.clear();
        f.save(w);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(txt::toUtf8(f.lastBox().text).find("수학 과목을 저장하지 못했습니다.") == 0);
        QVERIFY(txt::toUtf8(f.lastBox().text).find("이 과목 앞의 1과목은 저장되었습니다.") != std::string::npos);
        QCOMPARE(field(dbfcheck::File(f.dataFile(scorefiles::gFileName(1, 2, 1))), 3, 1, "ONEHAB"), std::string(" 85.5000"));
    }

    // Without the subject table, loading still fills the grids but leaves every code at 0. Each
    // look-up reports the missing table, and the save then reports nothing saved.
    void aSubjectTableGoneLeavesTheReportLoadedAndUnsaved()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        std::filesystem::remove(f.dataFile("subname.dbf"));
        f.load(w, f.report("xls", exampleReport({{"국어"}}, 2)));
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(txt::toQString(f.lastBox().text).contains(u("subname.dbf")));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(w->sheetLoaded());
        QCOMPARE(w->StringGrid1->cellText(2, 1), u("0-설정안됨"));
        QCOMPARE(w->StringGrid1->cellText(2, 2), u("85.5"));
        // Its list and a new look-up for another grade are told the same way.
        f.sys.boxes.clear();
        // Neither the list nor the look-up for another grade gets past the missing table: each
        // shows one stop message naming subname.dbf, two in all.
        QVERIFY(!openCodeEditor(w->StringGrid1, 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        choose(w->ComboBox3, 0);
        QCOMPARE(f.sys.boxes.size(), 2u);
        for (const auto& box : f.sys.boxes) {
            QVERIFY(txt::toQString(box.text).contains(u("subname.dbf")));
            QCOMPARE(box.flags, os::MB_OK | os::MB_ICONSTOP);
        }
        QCOMPARE(w->StringGrid1->cellText(2, 1), u("0-설정안됨"));
        f.sys.boxes.clear();
        f.save(w);
        QCOMPARE(f.boxTexts().back(), std::string("저장된 내용이 없습니다.\r\n\r\n저장과목이 설정되지 않아 저장하지 않은 과목: 국어"));

        // A damaged report: told, the grids emptied, nothing to save.
        const std::string broken = f.damagedSheet(f.dataFile("broken.xls"));
        f.sys.boxes.clear();
        f.load(w, broken);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(!w->sheetLoaded());
        QCOMPARE(w->Label4->text(), u("broken.xls"));
        QCOMPARE(w->StringGrid1->cellText(2, 2), QString());
        QCOMPARE(w->StringGrid1->shownText(2, 0), QString());
        w->close();
        settle();
        QCOMPARE(frame::childCount(), 0);
    }

    // Closing everything for exit, with a window that has a report loaded and an edit open, asks
    // nothing and saves nothing. It shows the web panel again, which was hidden while the window
    // was open.
    void theProgramClosesWithTheWindowOpen()
    {
        Frame f;
        Tmalcopyform1* w = f.openWindow();
        f.load(w, f.report("xls", exampleReport({{"국어"}}, 2)));
        testsupport::typeKeys(w->StringGrid1, u("7"));   // an edit left open
        // The callback answers true, letting the exit close every child window.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
        QVERIFY(f.sys.boxes.empty());
        QVERIFY(!testsupport::exists(f.dataFile(scorefiles::gFileName(1, 2, 1))));
        QVERIFY(f.webPanel->isVisible());
    }
};

// QTEST_MAIN provides the application object the widgets need and runs every private slot.
QTEST_MAIN(TestSemesterImportWindow)
#include "tst_semester_import_window.moc"
