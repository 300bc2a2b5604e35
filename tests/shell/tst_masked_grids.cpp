// Every masked grid cell of the program, set-up and score windows alike,
// keeps what the user typed when the cell is left without Enter: by Tab or
// by a click on another line. The table below lists each masked column of
// each window; a window opened with a mask the table does not list fails
// the first test, so a new masked grid cannot go unchecked.
#include "scores/manual/manual_window_fixture.h"

#include "common/frame.h"
#include "common/kit/string_grid.h"

#include <QtTest>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace manualtest;

namespace {

// A masked column of a window: the keys typed into its line-1 cell and the
// text the cell keeps once it is left.
struct MaskedCell {
    const char* window;
    int col;
    const char* keys;
    const char* kept;   // UTF-8
};

const std::vector<MaskedCell>& maskedCells()
{
    static const std::vector<MaskedCell> cells = {
        // The roster: codes, the resident number, numbers and the postal code.
        {"TstdForm1", 2, "1", "1"},
        {"TstdForm1", 3, "0801014", "080101-4      "},
        {"TstdForm1", 4, "2", "2"},
        {"TstdForm1", 5, "2024", "2024    "},
        {"TstdForm1", 6, "2", "2"},
        {"TstdForm1", 7, "2", "2"},
        {"TstdForm1", 8, "7", "7 "},
        {"TstdForm1", 9, "12345", "12345     "},
        {"TstdForm1", 10, "04524", "045-24 "},
        // The parts: first and last class of each grade.
        {"TpartForm1", 3, "7", "7 "},
        {"TpartForm1", 4, "9", "9 "},
        {"TpartForm1", 5, "7", "7 "},
        {"TpartForm1", 6, "9", "9 "},
        {"TpartForm1", 7, "7", "7 "},
        {"TpartForm1", 8, "9", "9 "},
        // The score windows: recognised scores, absence kinds, the target.
        {"Tjunipsengform", 2, "85", " 085.00"},
        {"Tjunipsengform", 3, "07", " 007.00"},
        {"Tksjumipform", 3, "2", "  병결"},
        {"Tksjumipform", 4, "80", " 080.00"},
        {"Tksjumipform", 5, "4", "  상고"},
        {"Tksjumipform", 6, ".5", " 000.50"},
        {"TspcinForm", 8, "090", " 090.00"},
    };
    return cells;
}

// 인문 grade 1 class 1: 가전입 (number 1, joined, special kind 2), so every
// score window lists them first; 국어 (05) and 수학 (07) with score files of
// exams 1 and 3 holding their scores.
struct Frame : ManualFrame {
    Frame()
    {
        students({{1, 1, 1, 1, "가전입", "2", "2"}, {1, 1, 1, 2, "나재학", "1"}});
        subjects({{1, 1, "국어", "5", "1"}, {1, 1, "수학", "7", "2"}});
        for (int exam : {1, 3})
            for (int subject : {5, 7}) examFile(exam, 1, 1, subject, {{1, 1, 70}});
    }

    QWidget* open(const std::string& className)
    {
        QWidget* w = frame::showOrCreateChild(className);
        settle();
        return w;
    }
};

void scrollIntoView(kit::StringGrid* g, int col, int row) { static_cast<QTableView*>(g)->scrollTo(g->model()->index(row, col)); }

}  // namespace

class TestMaskedGrids : public QObject {
    Q_OBJECT

private slots:
    // Every window of the program, opened: each masked column of its grids
    // is one the table lists, and the table lists no other.
    void theTableListsEveryMaskedColumnOfTheProgram()
    {
        Frame f;
        std::set<std::pair<std::string, int>> found;
        for (const std::string& name : frame::registeredClasses()) {
            QWidget* w = f.open(name);
            QVERIFY2(w, name.c_str());
            for (const kit::StringGrid* g : w->findChildren<kit::StringGrid*>())
                for (int c = 0; c < g->colCount(); ++c)
                    if (!g->editMask(c).empty()) found.insert({name, c});
            w->close();
            settle();
        }
        std::set<std::pair<std::string, int>> listed;
        for (const MaskedCell& m : maskedCells()) listed.insert({m.window, m.col});
        for (const auto& [name, col] : found)
            QVERIFY2(listed.count({name, col}), qPrintable(QStringLiteral("%1 column %2 has a mask the table lacks")
                                                               .arg(QString::fromStdString(name))
                                                               .arg(col)));
        for (const auto& [name, col] : listed)
            QVERIFY2(found.count({name, col}), qPrintable(QStringLiteral("%1 column %2 has no mask")
                                                              .arg(QString::fromStdString(name))
                                                              .arg(col)));
    }

    void aValueTypedWithoutEnterIsKept_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("byTab");
        for (const MaskedCell& m : maskedCells())
            for (const bool byTab : {true, false})
                QTest::addRow("%s column %d, %s", m.window, m.col, byTab ? "Tab" : "click on the next line")
                    << QString::fromLatin1(m.window) << m.col << QString::fromLatin1(m.keys) << u(m.kept) << byTab;
    }
    void aValueTypedWithoutEnterIsKept()
    {
        QFETCH(QString, window);
        QFETCH(int, col);
        QFETCH(QString, keys);
        QFETCH(QString, kept);
        QFETCH(bool, byTab);
        Frame f;
        QWidget* w = f.open(window.toStdString());
        QVERIFY(w);
        auto* g = w->findChild<kit::StringGrid*>(QStringLiteral("StringGrid1"));
        QVERIFY(g);
        QVERIFY2(g->cellEditable(col, 1), "the line-1 cell takes input");
        g->setFocus();
        g->selectCell(col, 1);
        scrollIntoView(g, col, 1);
        testsupport::typeKeys(g, keys.left(1));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        testsupport::typeKeys(editor, keys.mid(1));
        if (byTab) {
            QTest::keyClick(editor, Qt::Key_Tab);
        } else {
            scrollIntoView(g, col, 2);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, col)).center());
        }
        settle();
        QCOMPARE(g->cellText(col, 1), kept);
        QVERIFY(!g->indexWidget(g->model()->index(1, col)));   // the editor is closed
        QCOMPARE(f.sys.texts(), std::vector<std::string>{});
    }
};

QTEST_MAIN(TestMaskedGrids)
#include "tst_masked_grids.moc"
