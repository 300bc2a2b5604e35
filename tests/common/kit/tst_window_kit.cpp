// The window kit: the task-window lifecycle in the MDI frame (creation,
// activation, close query and close, the program's close over open windows,
// the save question), the string grid, the form kit and the file-open and
// input-box seams.
#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/string_grid.h"
#include "common/system/file_dialog.h"
#include "common/system/input_box.h"
#include "data/year_context.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"
#include "tools/seen_at.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using testsupport::u;
using txt::fromUtf8;

// A task window that records its lifecycle calls.
class TLifeForm : public frame::MdiChild {
    Q_OBJECT
public:
    explicit TLifeForm(QWidget* parent = nullptr) : frame::MdiChild(parent) { setWindowTitle("life"); }
    // One log shared by every TLifeForm and TOtherForm, so the order of lifecycle calls across
    // several open windows can be read as a single sequence; being static it outlives each test,
    // which is why the Frame fixture clears it.
    static inline std::vector<std::string> calls;
    // Read by FormCloseQuery of every instance at once, so setting it makes all open task windows
    // refuse, not just one.
    static inline bool refuseClose = false;
    // Makes the query throw before canClose is written, which lets a test check that an error in
    // the query keeps the window open and is shown to the user.
    static inline bool throwInQuery = false;
    // Per window, unlike the static log, so two windows' activation counts can be compared
    // independently.
    int activations = 0;

protected:
    void FormCreate() override { calls.push_back("create"); }
    void FormActivate() override
    {
        ++activations;
        calls.push_back("activate");
    }
    // The call is logged before the throw and before canClose is set, so a query that throws or
    // refuses still appears as "query" in the log.
    void FormCloseQuery(bool& canClose) override
    {
        calls.push_back("query");
        if (throwInQuery) throw std::runtime_error("query failed");
        canClose = !refuseClose;
    }
    void FormClose() override { calls.push_back("close"); }
};

// A second registered class that shares all of TLifeForm's recording, so two distinct task-window
// types can be open side by side and showOrCreate can be checked per class.
class TOtherForm : public TLifeForm {
    Q_OBJECT
public:
    explicit TOtherForm(QWidget* parent = nullptr) : TLifeForm(parent) {}
};

namespace {

// Test fixture built on the MDI frame: it resets the shared statics left by an earlier test and
// registers both task-window classes before any test opens one.
struct Frame : testsupport::MdiFrame {
    Frame()
    {
        TLifeForm::calls.clear();
        TLifeForm::refuseClose = false;
        TLifeForm::throwInQuery = false;
        frame::registerWindow<TLifeForm>();
        frame::registerWindow<TOtherForm>();
    }
};

// Counts how often a given lifecycle call appears in the shared log, for checks where the order
// does not matter.
int countOf(const std::string& call)
{
    return static_cast<int>(std::count(TLifeForm::calls.begin(), TLifeForm::calls.end(), call));
}

using testsupport::settle;

// Builds a 4 by 4 grid whose first column and first row are fixed, so the editable cells are
// columns 1 to 3 of rows 1 to 3; the caller owns the returned grid and must delete it, parent it
// or wrap it.
kit::StringGrid* makeGrid()
{
    auto* g = new kit::StringGrid;
    g->setColCount(4);
    g->setRowCount(4);
    g->setFixedCols(1);
    g->setFixedRows(1);
    g->resize(400, 200);
    return g;
}

// Types keys into the grid's editor at the current cell and presses Enter.
void typeIntoCell(kit::StringGrid* g, const QString& keys)
{
    // The first key goes to the grid itself, which opens the cell editor with that key; keys must
    // not be empty or no editor opens and the check below fails.
    QTest::keyClicks(g, keys.left(1));
    QWidget* editor = QApplication::focusWidget();
    // On failure QVERIFY returns from this helper, so the remaining keys and the Enter are not
    // sent.
    QVERIFY(editor && editor != g);
    QTest::keyClicks(editor, keys.mid(1));
    // Enter commits the editor's text into the cell and moves the current cell on, as
    // enterMovesRightThenToTheNextRowsFirstCell shows.
    QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace

class TestWindowKit : public QObject {
    Q_OBJECT

private slots:
    void registrationUsesTheClassName()
    {
        Frame f;
        // A window class is registered under its C++ class name as the meta-object reports it.
        QVERIFY(frame::isRegistered("TLifeForm"));
        QVERIFY(frame::isRegistered(testsupport::TOtherTaskForm::staticMetaObject.className()));
        auto* w = f.open<TLifeForm>();
        QVERIFY(w);
        QCOMPARE(QString(w->metaObject()->className()), QString("TLifeForm"));
        // Asking again for a class that is already open returns the existing window rather than
        // creating a second, so the child count stays at one.
        QCOMPARE(frame::showOrCreate<TLifeForm>(), w);   // the first one again
        QCOMPARE(frame::childCount(), 1);
        // An unregistered class name yields no window instead of failing.
        QVERIFY(!frame::showOrCreateChild("TNoSuchForm"));
    }

    void createRunsOnceBeforeTheFirstActivation()
    {
        Frame f;
        f.open<TLifeForm>();
        QCoreApplication::processEvents();
        // FormCreate runs exactly once, and before the first FormActivate.
        QCOMPARE(TLifeForm::calls, (std::vector<std::string>{"create", "activate"}));
        // The web panel stays hidden while any task window is open;
        // closeQueryDecidesAndCloseRunsOnce shows it coming back once the last one closes.
        QVERIFY(!f.webPanel->isVisible());
    }

    void activationCountsOnlyTheReturnFromAnotherTaskWindow()
    {
        Frame f;
        auto* a = f.open<TLifeForm>();
        auto* b = f.open<TOtherForm>();
        // Opening a window activates it once, so each window starts with a count of one.
        QCOMPARE(a->activations, 1);
        QCOMPARE(b->activations, 1);
        f.area->setActiveSubWindow(a->subWindow());
        // Switching back to a from another task window counts as a new activation.
        QCOMPARE(a->activations, 2);

        // A modal dialog takes the activation away and gives it back: no
        // activation. Under a window manager the area reports the window
        // inactive while the dialog shows and active again after it.
        emit f.area->subWindowActivated(nullptr);
        // A deactivation with no window followed by the same sub-window again is not a return from
        // another task window, so the count must stay at 2.
        emit f.area->subWindowActivated(a->subWindow());
        QCOMPARE(a->activations, 2);
        QDialog dialog(&f.main);
        // The timer accepts the dialog after 50 ms, so exec() returns by itself without any user
        // input.
        QTimer::singleShot(50, &dialog, [&] { dialog.accept(); });
        dialog.exec();
        // The main window is activated explicitly and awaited, because the dialog's closing alone
        // may not give the activation back in a test environment.
        f.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        QCoreApplication::processEvents();
        QCOMPARE(f.area->activeSubWindow(), a->subWindow());
        // The return from the modal dialog leaves a's count at 2 and never activates b.
        QCOMPARE(a->activations, 2);
        QCOMPARE(b->activations, 1);
    }

    void closeQueryDecidesAndCloseRunsOnce()
    {
        Frame f;
        auto* w = f.open<TLifeForm>();
        // The QPointer becomes null once the window is deleted, which tells whether a close
        // actually destroyed it.
        QPointer<QWidget> guard(w);
        TLifeForm::refuseClose = true;
        // Closing the sub-window's frame goes through the same close query as the window's own
        // close.
        w->subWindow()->close();
        // settle() runs before the checks so that any deferred close or deletion has had its
        // chance to happen.
        settle();
        QVERIFY(guard);
        QCOMPARE(countOf("close"), 0);
        QVERIFY(!f.webPanel->isVisible());

        // The exception text is shown once in a message box and the window is kept, just as for a
        // refusal.
        TLifeForm::throwInQuery = true;   // an error in the query keeps the window
        w->close();
        settle();
        QVERIFY(guard);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, std::string("query failed"));

        TLifeForm::throwInQuery = false;
        TLifeForm::refuseClose = false;
        TLifeForm::calls.clear();
        w->close();   // the window's own close button
        settle();
        QVERIFY(!guard);
        // With the query agreeing, the log shows one query followed by one close, and nothing
        // more.
        QCOMPARE(TLifeForm::calls, (std::vector<std::string>{"query", "close"}));
        QCOMPARE(frame::childCount(), 0);
        QVERIFY(f.webPanel->isVisible());
    }

    void closeAllAsksEveryQueryFirstThenConfirmsThenCloses()
    {
        Frame f;
        auto* first = f.open<TLifeForm>();
        f.open<TOtherForm>();
        f.area->setActiveSubWindow(first->subWindow());   // its close would activate the other
        TLifeForm::calls.clear();

        // A refusal stops before the question.
        TLifeForm::refuseClose = true;
        bool asked = false;
        // The lambda sets asked and returns true, so asked records whether the confirmation was
        // reached at all.
        QVERIFY(!frame::closeAllForExit([&] { return asked = true; }));
        QVERIFY(!asked);
        // Only one query is logged although two windows are open: the first refusal stops the
        // round before the other window is asked.
        QCOMPARE(TLifeForm::calls, (std::vector<std::string>{"query"}));

        // No to the question: every query was asked, nothing closed.
        TLifeForm::refuseClose = false;
        TLifeForm::calls.clear();
        QVERIFY(!frame::closeAllForExit([&] {
            TLifeForm::calls.push_back("confirm");
            return false;
        }));
        settle();
        // Every window is queried before the confirmation is asked, and a no answer leaves both
        // windows open.
        QCOMPARE(TLifeForm::calls, (std::vector<std::string>{"query", "query", "confirm"}));
        QCOMPARE(frame::childCount(), 2);

        // Yes: each window closes through its own close, without a second query.
        TLifeForm::calls.clear();
        QVERIFY(frame::closeAllForExit([&] {
            TLifeForm::calls.push_back("confirm");
            return true;
        }));
        settle();
        // After a yes, each window runs FormClose exactly once with no second query, so the close
        // that follows the confirmation skips the query already answered.
        QCOMPARE(TLifeForm::calls, (std::vector<std::string>{"query", "query", "confirm", "close", "close"}));
        QCOMPARE(frame::childCount(), 0);
    }

    void saveQuestionAnswers_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("expected");
        const int okCancel = os::MB_OKCANCEL | os::MB_ICONQUESTION;
        const int yesNoCancel = os::MB_YESNOCANCEL | os::MB_ICONQUESTION;
        // With OK/Cancel, Cancel means discard the changes; with Yes/No/Cancel, Cancel means stay
        // without saving, as the rows below show.
        QTest::newRow("ok") << okCancel << os::IDOK << int(frame::SaveAnswer::Save);
        QTest::newRow("cancel discards") << okCancel << os::IDCANCEL << int(frame::SaveAnswer::Discard);
        QTest::newRow("yes") << yesNoCancel << os::IDYES << int(frame::SaveAnswer::Save);
        QTest::newRow("no") << yesNoCancel << os::IDNO << int(frame::SaveAnswer::Discard);
        QTest::newRow("cancel stays") << yesNoCancel << os::IDCANCEL << int(frame::SaveAnswer::Cancel);
    }
    void saveQuestionAnswers()
    {
        QFETCH(int, flags);
        QFETCH(int, answer);
        QFETCH(int, expected);
        testsupport::ProgramFolder f(testsupport::ProgramFiles::EmptyIni);
        // Scripts the button the next message box returns, so askSave reads this answer instead of
        // waiting for the user.
        f.sys.pushAnswer(answer);
        QCOMPARE(int(frame::askSave(frame::SaveQuestion::ask("바뀐내용을 저장하시겠습니까?", "저장", flags))), expected);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("바뀐내용을 저장하시겠습니까?"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("저장"));
        // The question is shown once, with the text, caption and flags passed through unchanged.
        QCOMPARE(f.sys.boxes[0].flags, flags);
    }

    // ---- String grid ----

    void gridCellsHoldCp949InColumnRowOrder()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setTitles({"번호", "성명", "담임"});
        const std::string name = fromUtf8("홍길동");
        // Counts itemChanged signals; the checks below show that each setCells call fires one,
        // whether it creates a new item or overwrites an old one.
        int told = 0;   // each cell written is told once, a new one too
        QObject::connect(g.get(), &QTableWidget::itemChanged, g.get(), [&] { ++told; });
        g->setCells(2, 1, name);
        QCOMPARE(told, 1);
        g->setCells(2, 1, "x");
        QCOMPARE(told, 2);
        g->setCells(2, 1, name);
        // Cells are addressed column first, then row; cells() gives back the stored bytes and
        // cellText() the text converted for display.
        QCOMPARE(g->cells(2, 1), name);
        QCOMPARE(g->cellText(2, 1), u("홍길동"));
        QCOMPARE(g->cellText(1, 0), u("성명"));
        QCOMPARE(g->cells(1, 2), std::string());
        // Reading a cell outside the grid returns an empty string rather than failing.
        QCOMPARE(g->cells(9, 9), std::string());   // outside the grid
        g->clearCells();
        QCOMPARE(g->cells(2, 1), std::string());
        // clearCells empties the data cells but keeps the fixed title row.
        QCOMPARE(g->cellText(1, 0), u("성명"));   // titles stay
    }

    void wholeRowsShowAtOnceTitlesIncludedAndAClearEmptiesEveryCell()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setRowCount(9);
        g->setCells(3, 5, "old");
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        // The rows given include the title row; shorter rows are padded with empty cells, so the
        // grid takes the width of its widest row (5 here).
        g->showAllCells({{fromUtf8(" 번호"), fromUtf8("3반"), fromUtf8("4반")}, {"1", "90"}, {"2", "", "77", "", "x"}});
        QCOMPARE(g->rowCount(), 3);
        QCOMPARE(g->colCount(), 5);   // the widest row
        QCOMPARE(g->shownText(2, 0), u("4반"));   // the title row shows in the header
        QCOMPARE(g->rowCells(1), (std::vector<std::string>{"1", "90", "", "", ""}));
        QCOMPARE(g->rowCells(2), (std::vector<std::string>{"2", "", "77", "", "x"}));
        // A column without a title shows none (not its number).
        QCOMPARE(g->model()->headerData(4, Qt::Horizontal).toString(), QString());
        // Filling the grid from code does not set the changed mark.
        QVERIFY(!g->changed());   // shown, not typed
        // Fewer rows than the fixed ones and one more: the grid keeps a line to show.
        g->showAllCells({});
        // With no rows at all the grid still keeps the fixed row plus one empty line, and two
        // columns.
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->colCount(), 2);
        QCOMPARE(g->cells(1, 1), std::string());

        // Emptied and sized afresh, then written cell by cell: only the
        // cells written hold text, titles included.
        g->resetCells(6, 7);
        QCOMPARE(g->rowCount(), 6);
        QCOMPARE(g->colCount(), 7);
        QCOMPARE(g->rowCells(1), std::vector<std::string>(7));
        g->setCells(6, 0, fromUtf8("끝"));
        g->setCells(5, 4, "y");
        QCOMPARE(g->shownText(6, 0), u("끝"));
        // A title written with setCells to row 0 shows in the header; an untitled column's header
        // stays empty.
        QCOMPARE(g->model()->headerData(6, Qt::Horizontal).toString(), u("끝"));
        QCOMPARE(g->model()->headerData(2, Qt::Horizontal).toString(), QString());
        QCOMPARE(g->rowCells(4), (std::vector<std::string>{"", "", "", "", "", "y", ""}));
        QVERIFY(!g->changed());

        g->showAllCells({{"a", "b"}, {"c", "d"}});
        // clearAll empties the titles as well as the data but keeps the row count.
        g->clearAll();
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->rowCells(0), (std::vector<std::string>{"", ""}));
        QCOMPARE(g->shownText(1, 0), QString());
        QCOMPARE(g->cells(1, 1), std::string());
    }

    void columnsMovedOnScreenKeepTheirCellsAndTheFixedColumnsStay()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        // Columns cannot be dragged until setColsMovable is called.
        QVERIFY(!g->colsMovable());
        g->setColsMovable(true);
        QVERIFY(g->colsMovable());
        g->showAllCells({{"no", "a", "b", "c"}, {"1", "a1", "b1", "c1"}, {"2", "a2", "b2", "c2"}});
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        QHeaderView* head = g->horizontalHeader();
        // moveSection works in visual positions: column 3 is dragged to visual position 1, so
        // visual position 1 now shows logical column 3.
        head->moveSection(3, 1);   // c dragged before a
        QCOMPARE(head->logicalIndex(1), 3);
        QCOMPARE(g->cells(3, 1), std::string("c1"));   // cells are read by their own column
        // allCells(1) reads from row 1 downward, leaving out the title row; allCells() reads all
        // three rows; both use logical column order.
        QCOMPARE(g->allCells(1), (std::vector<std::vector<std::string>>{{"1", "a1", "b1", "c1"}, {"2", "a2", "b2", "c2"}}));
        QCOMPARE(g->allCells().size(), 3u);
        // Dropped before the fixed column, or the fixed column dragged away: it goes back.
        head->moveSection(2, 0);
        QCOMPARE(head->visualIndex(0), 0);
        head->moveSection(0, 3);
        // Whether another column is dropped before it or it is dragged away itself, the fixed
        // column snaps back to visual position 0.
        QCOMPARE(head->visualIndex(0), 0);
        QCOMPARE(g->cells(0, 2), std::string("2"));
    }

    void singleTitleRowStaysInViewAsTheHeader()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setRowCount(60);
        g->setTitles({"번호", "성명", "담임", "비고"});
        // These titles run down the fixed column, one per row, so row 2 of column 0 shows "02".
        g->setColumnTitles({"", "01", "02", "03"});
        g->setColWidth(0, 40);
        g->setDefaultRowHeight(20);
        // The single title row is still read and written as ordinary cells even though it is drawn
        // in the header.
        QCOMPARE(g->cellText(1, 0), u("성명"));   // still read as cells
        QVERIFY(g->cellShown(1, 0));
        QCOMPARE(g->shownText(1, 0), u("성명"));
        QCOMPARE(g->shownText(0, 2), u("02"));   // the fixed column is a column
        QVERIFY(g->cellShown(0, 2));
        QCOMPARE(g->columnWidth(0), 40);
        QCOMPARE(g->rowHeightOf(0), 20);
        QCOMPARE(g->rowHeightOf(1), 20);
        g->setCellText(2, 0, u("부담임"));   // a changed title shows at once
        QCOMPARE(g->shownText(2, 0), u("부담임"));
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        // After scrolling to the bottom the header is still above the viewport, so the titles stay
        // in view.
        g->scrollToBottom();
        QVERIFY(g->horizontalHeader()->isVisible());
        QVERIFY(g->horizontalHeader()->geometry().top() < g->viewport()->geometry().top());

        // Two fixed rows are cells of the grid (no header).
        g->setFixedRows(2);
        // With two fixed rows there is no header, and row 0 stays visible as an ordinary cell row.
        QVERIFY(g->horizontalHeader()->isHidden());
        QVERIFY(!g->isRowHidden(0));
        QCOMPARE(g->shownText(1, 0), u("성명"));
        // Only when the KV_GRID_SHOT environment variable names a path is a picture of the
        // coloured grid saved there; otherwise this part is skipped.
        if (const QByteArray shot = qgetenv("KV_GRID_SHOT"); !shot.isEmpty()) {
            g->setFixedRows(1);
            g->setColoured(true);
            g->setNavyCurrentCell(true);
            g->setCellText(1, 2, u("홍길동"));
            g->scrollToTop();
            g->selectCell(2, 2);
            g->grab().save(QString::fromLocal8Bit(shot));
        }
    }

    void fixedColumnsStayAtTheLeftWhileTheOthersScroll_data()
    {
        QTest::addColumn<int>("fixedCols");
        QTest::addColumn<int>("fixedRows");
        QTest::addColumn<int>("hiddenCol");
        QTest::newRow("one column, title row") << 1 << 1 << -1;
        QTest::newRow("two columns, title row") << 2 << 1 << -1;
        QTest::newRow("two columns, no fixed row") << 2 << 0 << -1;
        QTest::newRow("three columns, one hidden") << 3 << 1 << 1;
    }

    void fixedColumnsStayAtTheLeftWhileTheOthersScroll()
    {
        QFETCH(int, fixedCols);
        QFETCH(int, fixedRows);
        QFETCH(int, hiddenCol);
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setColCount(10);
        g->setRowCount(40);
        g->setFixedRows(fixedRows);
        g->setFixedCols(fixedCols);
        for (int c = 0; c < 10; ++c) {
            g->setColWidth(c, 70);
            // Each cell holds "column:row", so whatever is seen at a point names the cell drawn
            // there.
            for (int r = 0; r < 40; ++r) g->setCellText(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        }
        if (hiddenCol >= 0) g->setColumnHidden(hiddenCol, true);
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        // Scrolling all the way right, and down by ten rows, means any fixed column that scrolled
        // would no longer be drawn at the left.
        g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
        g->verticalScrollBar()->setValue(10);
        QVERIFY(g->horizontalScrollBar()->value() > 0);

        const QRect port = g->viewport()->geometry();
        // The row in the middle of the viewport is past row 10 because of the vertical scroll.
        const int row = g->rowAt(port.height() / 2);
        QVERIFY(row > 10);
        const int y = port.top() + g->rowViewportPosition(row) + 5;
        int x = port.left();
        for (int c = 0; c < fixedCols; ++c) {
            // A hidden fixed column is skipped before x advances, because it takes no width on
            // screen.
            if (c == hiddenCol) continue;
            QCOMPARE(testsupport::seenAt(g.get(), {x + 5, y}), QStringLiteral("%1:%2").arg(c).arg(row));
            // With one fixed row that row is the header, which must still show row 0 of each fixed
            // column.
            if (fixedRows == 1)
                QCOMPARE(testsupport::seenAt(g.get(), {x + 5, g->horizontalHeader()->geometry().center().y()}),
                         QStringLiteral("%1:0").arg(c));
            x += 70;
        }
        QCOMPARE(g->cells(0, row), QStringLiteral("0:%1").arg(row).toStdString());   // still cells of the grid
        // The point just right of the fixed columns shows a scrolled column, not the first
        // scrolling column.
        QVERIFY(testsupport::seenAt(g.get(), {x + 5, y}) != QStringLiteral("%1:%2").arg(fixedCols).arg(row));

        // The first scrolling column comes out beside the fixed ones, not under them.
        g->selectCell(fixedCols, row);
        QCOMPARE(testsupport::seenAt(g.get(), {x + 5, y}), QStringLiteral("%1:%2").arg(fixedCols).arg(row));
        QCOMPARE(testsupport::seenAt(g.get(), {port.left() + 5, y}), QStringLiteral("0:%1").arg(row));
        QCOMPARE(g->colWidth(0), 70);
    }

    void vclMasksBecomeQtMasks_data()
    {
        QTest::addColumn<QString>("vcl");
        QTest::addColumn<QString>("qt");
        // The middle field of a VCL mask (1 or 0) has no Qt counterpart and is dropped; "0"
        // becomes Qt's required digit "9", "9" becomes Qt's optional "0", and an empty blank
        // character becomes a space.
        QTest::newRow("score") << " 000.00;1;_" << " 999.99;_";
        QTest::newRow("two optional digits") << "99;0;" << "00; ";
        QTest::newRow("one digit") << "0;0;" << "9; ";
        QTest::newRow("resident number") << "000000-0000000;1;_" << "999999-9999999;_";
        QTest::newRow("letters and escapes") << "LlAaCc\\0;1;_" << "AaNnXx\\0;_";
        // A character that is literal in VCL but a mask character in Qt, such as H, is escaped so
        // it stays literal.
        QTest::newRow("qt letters as literals") << "0H;1;_" << "9\\H;_";
    }
    void vclMasksBecomeQtMasks()
    {
        QFETCH(QString, vcl);
        QFETCH(QString, qt);
        QCOMPARE(kit::EditMask::parse(vcl.toStdString()).qtMask, qt);
    }

    void maskedCellsKeepOrDropLiteralsAndReadEmptyWhenOnlyLiterals_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("cell");
        QTest::newRow("score") << " 000.00;1;_" << "08550" << " 085.50";
        // A number mask reads what was typed as a number, however little.
        QTest::newRow("score partly typed") << " 000.00;1;_" << "1" << " 001.00";
        QTest::newRow("score with its point") << " 000.00;1;_" << "85.5" << " 085.50";
        QTest::newRow("score from its point") << " 000.00;1;_" << ".5" << " 000.50";
        // A cell left holding only the mask's literals reads back empty.
        QTest::newRow("only literals") << " 000.00;1;_" << "" << "";
        QTest::newRow("class digits") << "99;0;" << "7" << "7 ";
        QTest::newRow("hyphen kept") << "000-000;1;_" << "123456" << "123-456";
        // Middle field 1 stores the literals with the digits and 0 stores the digits alone.
        QTest::newRow("hyphen dropped") << "000-000;0;_" << "123456" << "123456";
    }
    void maskedCellsKeepOrDropLiteralsAndReadEmptyWhenOnlyLiterals()
    {
        QFETCH(QString, mask);
        QFETCH(QString, keys);
        QFETCH(QString, cell);
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setEditMask(2, mask.toStdString());
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->selectCell(2, 1);
        g->setFocus();
        // F2 opens the editor without typing into it, so the mask starts out empty.
        QTest::keyClick(g.get(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QVERIFY(!editor->inputMask().isEmpty());
        // The cursor is put at the start so the keys fill the mask from its first position.
        editor->setCursorPosition(0);
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g->cellText(2, 1), cell);
        QCOMPARE(g->col(), 3);   // Enter went on to the next cell
        // A stored text opens in the editor as it was typed.
        if (!cell.isEmpty()) {
            g->selectCell(2, 1);
            QTest::keyClick(g.get(), Qt::Key_F2);
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            // Reopening the cell and pressing Enter without typing must store the same text again,
            // which shows the editor opened with the stored value.
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(g->cellText(2, 1), cell);
        }
    }

    void whatAMaskRefusesLeavesTheSelectedTextAsItWas()
    {
        // A score cell: a letter or a Hangul syllable typed over it changes
        // nothing (Qt alone left ".50", a score of 0.5); a digit still
        // replaces what was selected.
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setEditMask(2, " 000.00;1;_");
        g->setCells(2, 1, " 085.50");
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->selectCell(2, 1);
        g->setFocus();
        QTest::keyClick(g.get(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "H");
        QInputMethodEvent composing(u("ㅎ"), {});
        // A composition and then a commit of a Hangul syllable over the selection are refused just
        // like the key H; the selection is still there afterwards.
        QApplication::sendEvent(editor, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(u("한"));
        QApplication::sendEvent(editor, &committed);
        QVERIFY(editor->hasSelectedText());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g->cellText(2, 1), u(" 085.50"));

        g->selectCell(2, 1);
        QTest::keyClick(g.get(), Qt::Key_F2);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        // "09" over the selected score is read as the number 9, giving " 009.00".
        QTest::keyClicks(editor, "09");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g->cellText(2, 1), u(" 009.00"));
        // The point typed over the selection lands: ".5" is a half, "99.5"
        // ninety-nine and a half.
        for (const auto& [keys, cell] : {std::pair{".5", " 000.50"}, std::pair{"99.5", " 099.50"}}) {
            g->selectCell(2, 1);
            QTest::keyClick(g.get(), Qt::Key_F2);
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, keys);
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(g->cellText(2, 1), u(cell));
        }

        // A masked field of a form the same way.
        QWidget form;
        // A form field built with maskEdit follows the same rule as a masked grid cell.
        auto* e = kit::maskEdit(&form, "Edit1", {10, 10, 80, 24}, "000-000;1;_");
        form.show();
        e->setFocus();
        e->setText("123456");
        e->selectAll();
        QTest::keyClicks(e, "x");
        QCOMPARE(kit::maskedText(e), std::string("123-456"));
        // A digit does replace the selection; maskedText keeps the unfilled positions as blanks
        // around the hyphen.
        QTest::keyClicks(e, "7");
        QCOMPARE(kit::maskedText(e), std::string("7  -   "));
    }

    // Whichever way the user leaves a cell being typed in, the cell keeps
    // what was typed: Qt's own editor dropped a score mask left partly
    // filled ("85") on Tab, a click elsewhere or another window.
    void aMaskedCellKeepsWhatWasTypedHoweverItIsLeft_data()
    {
        QTest::addColumn<QString>("way");
        // The current column afterwards: Tab moves right, Shift+Tab moves left, and the other ways
        // leave column 2 current.
        QTest::addColumn<int>("col");   // where the current cell is afterwards
        QTest::newRow("Tab") << "tab" << 3;
        QTest::newRow("Shift+Tab") << "backtab" << 1;
        QTest::newRow("a click on another cell") << "cell" << 3;
        QTest::newRow("a click on a button") << "button" << 2;
        QTest::newRow("another window") << "window" << 2;
        QTest::newRow("finishEdit") << "finish" << 2;
    }
    void aMaskedCellKeepsWhatWasTypedHoweverItIsLeft()
    {
        QFETCH(QString, way);
        QFETCH(int, col);
        QWidget form;
        form.resize(400, 260);
        kit::StringGrid* g = makeGrid();
        g->setParent(&form);
        g->setEditMask(2, " 000.00;1;_");
        auto* button = new QPushButton(u("저장"), &form);
        button->setGeometry(10, 220, 80, 30);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Watches cellEdited so the test can check the edit is reported exactly once whichever way
        // the cell is left.
        QSignalSpy edited(g, &kit::StringGrid::cellEdited);
        g->setFocus();
        g->selectCell(2, 1);
        // The first key goes to the grid and opens the editor; "8" and then "5" leave the score
        // mask only partly filled.
        QTest::keyClicks(g, "8");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        QTest::keyClicks(editor, "5");

        // A separate top-level window, shown only in the "window" case, to take the activation
        // away from the form.
        QLineEdit other;
        if (way == "tab") QTest::keyClick(editor, Qt::Key_Tab);
        if (way == "backtab") QTest::keyClick(editor, Qt::Key_Backtab);
        if (way == "cell")
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 3)).center());
        if (way == "button") QTest::mouseClick(button, Qt::LeftButton);
        if (way == "window") {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        if (way == "finish") g->finishEdit();
        // settle() lets any focus change or deferred commit finish before the checks.
        settle();

        // The partly typed "85" is stored as the number 85 laid out in the mask.
        QCOMPARE(g->cellText(2, 1), QString(" 085.00"));
        QCOMPARE(edited.count(), 1);
        QVERIFY(g->changed());
        QCOMPARE(g->col(), col);
        // Whichever way the cell was left, no editor widget remains open on it.
        QVERIFY(!g->indexWidget(g->model()->index(1, 2)));   // the editor is closed
    }

    // A score opens in its mask as typing it fills the mask, whatever form
    // the cell holds it in; left untouched, the cell stays as it was.
    void aStoredScoreOpensFilledInItsMask()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setEditMask(2, " 000.00;1;_");
        g->setCells(2, 1, "  85.50 ");
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->setFocus();
        g->selectCell(2, 1);
        QTest::keyClick(g.get(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The stored "  85.50 " opens laid out in the mask, as if it had just been typed.
        QCOMPARE(editor->displayText(), QString(" 085.50"));
        QTest::keyClick(editor, Qt::Key_Tab);
        // Leaving without a change keeps the stored text byte for byte instead of rewriting it in
        // the mask's form.
        QCOMPARE(g->cellText(2, 1), QString("  85.50 "));
    }

    void enterMovesRightThenToTheNextRowsFirstCell()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->setFocus();
        g->selectCell(2, 1);
        QTest::keyClick(g.get(), Qt::Key_Return);
        QCOMPARE(std::make_pair(g->col(), g->row()), std::make_pair(3, 1));
        QTest::keyClick(g.get(), Qt::Key_Return);
        // From the last column, Enter goes to the first non-fixed column of the next row.
        QCOMPARE(std::make_pair(g->col(), g->row()), std::make_pair(1, 2));
        typeIntoCell(g.get(), u("ab"));
        QCOMPARE(g->cellText(1, 2), u("ab"));
        QCOMPARE(std::make_pair(g->col(), g->row()), std::make_pair(2, 2));
        // A click on a fixed cell lands on the first cell that is not fixed.
        g->selectCell(0, 0);
        // Selecting a fixed cell moves the current cell to (1, 1), the first cell that is not
        // fixed.
        QCOMPARE(std::make_pair(g->col(), g->row()), std::make_pair(1, 1));
    }

    void finishEditStoresTheOpenEditorsTextWhereItStands()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->setFocus();
        g->selectCell(2, 1);
        QSignalSpy edited(g.get(), &kit::StringGrid::cellEdited);
        QTest::keyClicks(g.get(), "a");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g.get());
        QTest::keyClicks(editor, "b");
        // Until the editor is closed, the typed text lives only in the editor and not in the cell.
        QCOMPARE(g->cellText(2, 1), QString());   // still in the editor
        g->finishEdit();
        QCOMPARE(g->cellText(2, 1), QString("ab"));
        QCOMPARE(std::make_pair(g->col(), g->row()), std::make_pair(2, 1));   // no move, unlike Enter
        QCOMPARE(edited.count(), 1);
        QVERIFY(!g->isPersistentEditorOpen(g->currentIndex()) && !g->indexWidget(g->currentIndex()));
        // Calling finishEdit with no editor open changes nothing and sends no cellEdited.
        g->finishEdit();   // no editor open: nothing happens
        QCOMPARE(g->cellText(2, 1), QString("ab"));
        QCOMPARE(edited.count(), 1);
    }

    void changedMarkBySomeKeyAnEditOrAPaste()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->setFocus();
        g->selectCell(1, 1);
        QVERIFY(!g->changed());
        // setCells from code leaves the changed mark alone; only user keys, edits and pastes set
        // it.
        g->setCells(1, 1, "x");   // code filling the grid is no change
        QVERIFY(!g->changed());
        // Any key in the grid, even an arrow key, sets the changed mark.
        QTest::keyClick(g.get(), Qt::Key_Down);
        QVERIFY(g->changed());
        g->clearChanged();

        QSignalSpy edited(g.get(), &kit::StringGrid::cellEdited);
        g->selectCell(1, 1);
        g->clearChanged();
        // Tab separates cells and CRLF separates rows, starting at the current cell (1, 1); "d"
        // would fall into column 4, which does not exist, so it is dropped.
        g->pasteText(u("a\tb\tc\td\r\ne\tf\r\n"));
        QVERIFY(g->changed());
        QCOMPARE(g->cellText(1, 1), u("a"));
        QCOMPARE(g->cellText(3, 1), u("c"));   // "d" falls outside the grid
        QCOMPARE(g->cellText(2, 2), u("f"));
        // Five cells were written (a, b, c, e and f), and each one sends cellEdited once; the
        // dropped "d" sends none.
        QCOMPARE(edited.count(), 5);
    }

    void keyHookSeesEveryKeyOnceAndCanTakeIt()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        QStringList seen;
        g->onKeyDown = [&](QKeyEvent* e) {
            seen << e->text();
            // Returning true takes the key away from the grid and its editor; every other key goes
            // on as usual.
            return e->key() == Qt::Key_Z;   // taken: never reaches the cell
        };
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->setFocus();
        g->selectCell(1, 1);
        QTest::keyClick(g.get(), Qt::Key_A);   // opens the editor with "a"
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g.get());
        QTest::keyClick(editor, Qt::Key_Z);
        QTest::keyClick(editor, Qt::Key_B);
        QTest::keyClick(editor, Qt::Key_Return);
        // The hook sees keys sent to the editor as well as to the grid, each exactly once,
        // including the Enter ("\r").
        QCOMPARE(seen, (QStringList{"a", "z", "b", "\r"}));
        int released = 0;
        g->onKeyUp = [&](QKeyEvent*) { ++released; };
        QTest::keyClick(g.get(), Qt::Key_Down);
        // One keyClick is a press and a release, so onKeyUp runs exactly once.
        QCOMPARE(released, 1);
        QCOMPARE(g->cellText(1, 1), QString("ab"));
    }

    void rowGridShowsTheSelectedRowsAndFollowsTheLine()
    {
        testsupport::LoggedInFolder f;
        // Writes known values into the first record of partname.dbf so the grid's contents can be
        // checked.
        testsupport::editFirstRecord(data::yearContext().dataDir(), "partname.dbf", {{"PARTNAME", fromUtf8("인문")}, {"KCODE", "K1"}});
        dbf::Table parts;
        parts.open(data::yearContext().dataDir(), "partname.dbf", dbf::Table::Mode::ReadOnly);
        std::vector<dbf::Row> rows = dbf::select(parts, {});
        QVERIFY(!rows.empty());
        kit::RowGrid<dbf::Row> grid;
        // Each column is a title, a width and a function that turns a row into the cell text.
        grid.setColumns({{"계열명", 120, [](const dbf::Row& r) { return r.text("PARTNAME"); }},
                         {"코드", 60, [](const dbf::Row& r) { return "[" + r.text("KCODE") + "]"; }}});
        QSignalSpy lines(&grid, &kit::LineGrid::lineChanged);
        grid.setRows(rows);
        // setRows reports the current line exactly once.
        QCOMPARE(lines.count(), 1);
        QCOMPARE(grid.horizontalHeaderItem(0)->text(), u("계열명"));
        QCOMPARE(grid.columnWidth(0), 120);
        // A RowGrid has no title row, so the first record sits at row 0.
        QCOMPARE(grid.cells(0, 0), fromUtf8("인문"));
        QCOMPARE(grid.cells(1, 0), std::string("[K1]"));
        QVERIFY(grid.currentDataRow());
        // The current line is the first row given, identified by its record index.
        QCOMPARE(grid.currentDataRow()->recordIndex(), rows[0].recordIndex());
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        grid.setRows({});
        QVERIFY(!grid.currentDataRow());
        // Emptying the grid leaves no current row and reports line -1.
        QCOMPARE(lines.last().at(0).toInt(), -1);
    }

    void readOnlyColumnsAndFixedCellsTakeNoEdit()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setColReadOnly(2);
        // A read-only column and the fixed cells are not editable; an ordinary cell is.
        QVERIFY(!g->cellEditable(2, 1));
        QVERIFY(!g->cellEditable(0, 1));
        QVERIFY(!g->cellEditable(1, 0));
        QVERIFY(g->cellEditable(3, 3));
        g->selectCell(1, 1);
        // The paste skips read-only column 2 but keeps the column positions, so "c" still lands in
        // column 3.
        g->pasteText(u("a\tb\tc"));
        QCOMPARE(g->cellText(1, 1), u("a"));
        QCOMPARE(g->cellText(2, 1), QString());
        QCOMPARE(g->cellText(3, 1), u("c"));
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        g->setFocus();
        g->selectCell(2, 1);
        QTest::keyClick(g.get(), Qt::Key_F2);
        // F2 on a read-only cell opens no editor, so focus stays on the grid.
        QCOMPARE(QApplication::focusWidget(), g.get());   // no editor opened
    }

    void colouredColumnsAndTheNavyCurrentCell()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setColoured(true);
        QCOMPARE(g->cellBackground(1, 1), QColor(0xF1, 0xFE, 0xFE));
        QCOMPARE(g->cellBackground(2, 1), QColor(0xC1, 0xE8, 0xFD));
        // In the coloured look, columns 1 and 2 get different tints, while the fixed column keeps
        // the palette's button colour.
        QCOMPARE(g->cellBackground(0, 1), g->palette().color(QPalette::Button));
        g->setNavyCurrentCell(true);
        g->selectCell(3, 2);
        // The current cell is drawn navy, and other cells keep their column colour.
        QCOMPARE(g->cellBackground(3, 2), QColor(0x00, 0x00, 0x80));
        QCOMPARE(g->cellBackground(3, 1), QColor(0xF1, 0xFE, 0xFE));
    }

    // In the plain look a cell its row keeps from being edited (no file to
    // store it in) looks like the fixed cells; a read-only column, a grid
    // that takes no input at all and the drawn looks keep their colours.
    void aCellThatTakesNoInputLooksLikeTheFixedOnes()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setColReadOnly(3);
        // The hook marks only the cell at column 2, row 2 as not editable.
        g->onCellEditable = [](int col, int row) { return !(col == 2 && row == 2); };
        const QColor base = g->palette().color(QPalette::Base);
        // The cell the hook refuses is drawn in the button colour, like the fixed cells, while the
        // read-only column 3 keeps the base colour.
        QCOMPARE(g->cellBackground(2, 2), g->palette().color(QPalette::Button));
        QCOMPARE(g->cellBackground(2, 1), base);
        QCOMPARE(g->cellBackground(3, 2), base);
        g->setFixedColour(QColor(0xD8, 0xD8, 0xD8));
        g->setCellColour(QColor(0xFB, 0xFF, 0xFF));
        // Once custom fixed and cell colours are set, the refused cell takes the custom fixed
        // colour.
        QCOMPARE(g->cellBackground(2, 2), QColor(0xD8, 0xD8, 0xD8));
        QCOMPARE(g->cellBackground(2, 1), QColor(0xFB, 0xFF, 0xFF));
        g->setEditable(false);
        // When the whole grid takes no input, the refused cell is no longer set apart and takes
        // the ordinary cell colour.
        QCOMPARE(g->cellBackground(2, 2), QColor(0xFB, 0xFF, 0xFF));
        g->setEditable(true);
        g->setNavyCurrentCell(true);
        QCOMPARE(g->cellBackground(2, 2), QColor(0xFB, 0xFF, 0xFF));
        g->setNavyCurrentCell(false);
        g->setColoured(true);
        // In the coloured look the refused cell keeps its column's tint.
        QCOMPARE(g->cellBackground(2, 2), QColor(0xC1, 0xE8, 0xFD));
    }

    void selectCellHookCanRefuseTheMove()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->selectCell(1, 1);
        g->onSelectCell = [](int col, int) { return col != 3; };
        g->selectCell(3, 1);
        // The hook refuses the move, so the current cell stays at column 1.
        QCOMPARE(g->col(), 1);
        g->selectCell(2, 2);
        QCOMPARE(std::make_pair(g->col(), g->row()), std::make_pair(2, 2));
    }

    void copyGivesTabSeparatedRows()
    {
        std::unique_ptr<kit::StringGrid> g(makeGrid());
        g->setCellText(1, 1, u("가"));
        g->setCellText(2, 1, u("나"));
        // The range runs from row 1, column 1 to row 1, column 2: one row of two cells.
        g->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 2), true);
        g->copySelection();
        // Cells are separated by a tab and every row ends with a newline, the last one included.
        QCOMPARE(QApplication::clipboard()->text(), u("가\t나\n"));
    }

    // ---- Form kit ----

    void formKitMakesNamedWidgetsAndMovesOnEnter()
    {
        testsupport::ProgramFolder f;
        QWidget form;
        // The hint is split at "|": the part before it becomes the tool tip and the part after it
        // the status tip.
        auto* b = kit::button(&form, "SpeedButton1", "저장", {10, 10, 80, 30}, "저장하기|패스워드를 저장합니다");
        QCOMPARE(b->objectName(), QString("SpeedButton1"));
        QCOMPARE(b->text(), u("저장"));
        QCOMPARE(b->geometry(), QRect(10, 10, 80, 30));
        QCOMPARE(b->toolTip(), u("저장하기"));
        QCOMPARE(b->statusTip(), u("패스워드를 저장합니다"));
        QVERIFY(!b->autoDefault());
        auto* e1 = kit::edit(&form, "Edit1", {10, 50, 80, 24});
        auto* e2 = kit::maskEdit(&form, "Edit2", {10, 80, 80, 24}, "000-000;1;_");
        auto* c = kit::combo(&form, "ComboBox1", {10, 110, 80, 24}, {"1학년", "2학년"});
        QCOMPARE(c->count(), 2);
        QVERIFY(!c->isEditable());
        // Once this is set, Enter moves focus through the fields e1, e2 and then the combo.
        kit::enterMovesToNextField(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        e1->setFocus();
        QTest::keyClick(e1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e2));
        // A mask field holding only its literals reads back empty.
        QCOMPARE(kit::maskedText(e2), std::string());   // only the literals
        e2->setCursorPosition(0);
        QTest::keyClicks(e2, "123456");
        QCOMPARE(kit::maskedText(e2), std::string("123-456"));
        QTest::keyClick(e2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c));
        // bgr takes a colour stored as 0xBBGGRR, so 0xFDE8C1 becomes red C1, green E8, blue FD.
        QCOMPARE(kit::bgr(0xFDE8C1), QColor(0xC1, 0xE8, 0xFD));

        f.sys.pushAnswer(os::IDCANCEL);
        QCOMPARE(kit::message("저장이 완료되었습니다", "사용자확인", os::MB_OKCANCEL), os::IDCANCEL);
        QCOMPARE(f.sys.boxes.at(0).text, fromUtf8("저장이 완료되었습니다"));
        QCOMPARE(f.sys.boxes.at(0).caption, fromUtf8("사용자확인"));
        // A text made at run time keeps its bytes; the caption literal is converted.
        kit::message(fromUtf8("홍길동") + fromUtf8(" 저장"), "사용자확인", os::MB_OK);
        QCOMPARE(f.sys.boxes.at(1).text, fromUtf8("홍길동 저장"));
        QCOMPARE(f.sys.boxes.at(1).caption, fromUtf8("사용자확인"));
    }

    // ---- Seams ----

    void fileDialogAndInputBoxAnswerWhatTheTestScripted()
    {
        testsupport::ProgramFolder f;
        // Only one file name is scripted, so the second request has no answer and returns empty.
        f.files.setNextFileName("/tmp/a.xls");
        os::OpenFileRequest r;
        r.title = fromUtf8("열기");
        r.defaultExt = "xls";
        QCOMPARE(os::fileDialog().getOpenFileName(r), std::optional<std::string>("/tmp/a.xls"));
        QCOMPARE(os::fileDialog().getOpenFileName(r), std::optional<std::string>());
        // The unscripted request is counted, and both requests are kept with their titles.
        QCOMPARE(f.files.unscriptedAnswers, 1);
        QCOMPARE(f.files.requests.size(), 2u);
        QCOMPARE(f.files.requests[0].title, fromUtf8("열기"));

        f.input.pushAnswer(fromUtf8("7차일반"));
        f.input.pushCancel();
        QCOMPARE(os::inputBoxText(fromUtf8("계열확인"), "?", fromUtf8("인문")), fromUtf8("7차일반"));
        // After a cancel, the input box returns the default text it was given.
        QCOMPARE(os::inputBoxText(fromUtf8("계열확인"), "?", fromUtf8("인문")), fromUtf8("인문"));   // cancel keeps the default
        QCOMPARE(f.input.questions.size(), 2u);
        QCOMPARE(f.input.questions[0].caption, fromUtf8("계열확인"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the .moc include is needed
// because Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(TestWindowKit)
#include "tst_window_kit.moc"
