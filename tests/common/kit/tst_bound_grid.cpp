// The grid bound to typed rows: columns declared once, rows shown and read
// back, one row shown again without touching the others, the rows typed or
// pasted in, number formats, paste through the masks and checks of typing,
// and the in-cell list editor.
#include "common/kit/bound_grid.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/qt_text.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <optional>

using testsupport::u;
using txt::fromUtf8;

namespace {

struct Pupil {
    int number = 0;
    std::string name;
    std::string jumin;
    std::optional<double> score;
    std::string subject;
    std::string note;   // not in the grid: kept through the read-back
};
using Col = kit::GridColumn<Pupil>;

struct Grid : testsupport::ProgramFolder {
    Grid()
    {
        g = new kit::StringGrid;
        g->setFixedRows(1);
        g->setFixedCols(1);
        g->resize(700, 300);
        kit::ColumnRule shortName;
        // Counts the bytes of the text the check is handed. The tests below accept three Hangul
        // syllables and refuse four, so each syllable counts as two bytes here.
        shortName.accepts = [](const std::string& t) { return t.size() <= 6; };
        shortName.refusal = fromUtf8("이름은 한글 세 자까지입니다");
        shortName.refusalCaption = fromUtf8("경고");
        // These become the text, caption and flags of the box shown when a typed or stored text
        // fails the check.
        shortName.refusalFlags = os::MB_OK | os::MB_ICONSTOP;
        // The column order gives grid columns 0 to 4. Column 0 is the number, formatted with %2d
        // and not editable. Column 1 is the name under the length check. Columns 2 and 3 are the
        // resident number and the score under their masks, with the score aligned right and top.
        // Column 4 is the subject, edited with a list.
        bound = std::make_unique<kit::BoundGrid<Pupil>>(
            g, std::vector<Col>{
                   Col::number("번호", 40, &Pupil::number, "%2d").shownOnly(),
                   Col::text("이름", 80, &Pupil::name).checked(shortName),
                   Col::text("주민등록번호", 120, &Pupil::jumin).masked("000000-0000000;1;"),
                   Col::number("점수", 70, &Pupil::score, " %6.2f ").masked(" 000.00;1;_").aligned(Qt::AlignRight | Qt::AlignTop),
                   Col::text("과목", 100, &Pupil::subject).listed([](const Pupil&) {
                       // The list ignores the row it is given; the list editor test expects
                       // exactly these three items in this order.
                       return std::vector<std::string>{fromUtf8("1-국어"), fromUtf8("2-수학"), fromUtf8("0-설정안됨")};
                   }),
               });
        g->show();
        g->activateWindow();
        // Only a warning: the editor tests later read the focus widget, so a window that never
        // became active fails there rather than here.
        if (!QTest::qWaitForWindowActive(g)) qWarning("grid not active");
        // Data rows 0 to 2. Only row 0 has a score (85.5), row 2 has no name, and the notes a to c
        // are never shown.
        bound->showRows({{1, fromUtf8("가"), "", 85.5, "", "a"}, {2, fromUtf8("나"), "", std::nullopt, "", "b"},
                         {3, "", "", std::nullopt, "", "c"}});
    }
    ~Grid() { delete g; }

    // Owned by the fixture and deleted in its destructor; bound keeps this pointer.
    kit::StringGrid* g = nullptr;
    std::unique_ptr<kit::BoundGrid<Pupil>> bound;
};

}  // namespace

class TestBoundGrid : public QObject {
    Q_OBJECT

private slots:
    void rowsAreShownByTheirColumns()
    {
        Grid t;
        // One header row plus the three rows shown.
        QCOMPARE(t.g->rowCount(), 4);
        QCOMPARE(t.g->shownText(1, 0), u("이름"));
        QCOMPARE(t.g->columnWidth(2), 120);
        // cellText takes the column first. Column 0, row 1 is data row 0's number, and %2d turns 1
        // into a space and the digit.
        QCOMPARE(t.g->cellText(0, 1), QStringLiteral(" 1"));
        QCOMPARE(t.g->cellText(1, 2), u("나"));
        // The format ' %6.2f ' pads 85.50 to six characters and adds one space on each side, which
        // gives two spaces, 85.50 and one space.
        QCOMPARE(t.g->cellText(3, 1), QStringLiteral("  85.50 "));
        QCOMPARE(t.g->cellText(3, 2), QString());   // no score: empty
        QCOMPARE(t.g->colAlignment(3), Qt::AlignRight | Qt::AlignTop);
        QVERIFY(!t.g->cellEditable(0, 1));   // the number is shown only
        QVERIFY(t.g->cellEditable(1, 1));
        QVERIFY(!t.bound->changed());
        QVERIFY(t.bound->changedRows().empty());
    }

    void rowsAreReadBackKeepingWhatTheGridDoesNotShow()
    {
        Grid t;
        // Grid row 3 is data row 2, so this names the unnamed third row. The score text below is
        // read through its mask as 90.25, and clearing row 1's score reads back as no value.
        t.g->setCellText(1, 3, u("다"));
        t.g->setCellText(3, 3, QStringLiteral(" 090.25"));
        t.g->setCellText(3, 1, QString());
        const std::vector<Pupil> rows = t.bound->rows();
        QCOMPARE(rows.size(), 3u);
        QCOMPARE(rows[2].name, fromUtf8("다"));
        QCOMPARE(rows[2].score.value(), 90.25);
        // Fields without a column, and the shown-only number, come from the rows shown before, not
        // from the cells.
        QCOMPARE(rows[2].note, std::string("c"));
        QCOMPARE(rows[2].number, 3);
        QVERIFY(!rows[0].score.has_value());
        // A character the files cannot hold is named with its cell.
        t.g->setCellText(1, 2, QString::fromUtf8("\xF0\x9F\x98\x80"));
        try {
            t.bound->row(1);
            QFAIL("no error");
        } catch (const txt::EncodingError& e) {
            QVERIFY(std::string(e.what()).find("2번째 줄 '이름' 칸") != std::string::npos);   // UTF-8
        }
    }

    void showingOneRowWritesOnlyItsCellsThatDiffer()
    {
        Grid t;
        int written = 0;
        // Every write must land in grid row 2, the row of data row 1; a change in any other row
        // fails inside the slot.
        QObject::connect(t.g, &QTableWidget::itemChanged, t.g, [&](QTableWidgetItem* it) {
            QCOMPARE(it->row(), 2);
            ++written;
        });
        Pupil p = t.bound->shownRows()[1];
        // Showing the row exactly as it is already shown writes no cell.
        t.bound->showRow(1, p);
        QCOMPARE(written, 0);
        p.name = fromUtf8("나나");
        p.score = 70;
        // Two fields differ, so exactly two items change; the subject, resident number and number
        // are left alone.
        t.bound->showRow(1, p);
        QCOMPARE(written, 2);
        QCOMPARE(t.g->cellText(3, 2), QStringLiteral("  70.00 "));
    }

    void typedAndPastedRowsAreTheChangedOnes()
    {
        Grid t;
        // Typing into column 1, grid row 2 marks data row 1.
        testsupport::typeInto(t.g, 1, 2, QStringLiteral("ab"));
        QCOMPARE(t.bound->changedRows(), (std::set<int>{1}));
        QVERIFY(t.bound->changed());
        t.g->selectCell(1, 3);
        // The paste lands in grid row 3, which is data row 2, so both rows are now marked.
        t.g->pasteText(QStringLiteral("xy\n"));
        QCOMPARE(t.bound->changedRows(), (std::set<int>{1, 2}));
        // Showing a row from the program resets that row's mark, which leaves only row 2 marked.
        t.bound->showRow(1, t.bound->row(1));
        QCOMPARE(t.bound->changedRows(), (std::set<int>{2}));
        t.bound->clearChanged();
        QVERIFY(t.bound->changedRows().empty());
        QVERIFY(!t.bound->changed());
    }

    void aTypedTextTheCheckRefusesEmptiesTheCellWithTheMessage()
    {
        Grid t;
        // Four syllables fail the six-byte check, so the box carries the rule's own text, caption
        // and flags, and the cell is emptied.
        testsupport::typeInto(t.g, 1, 1, u("가나다라"));
        QCOMPARE(t.sys.boxes.size(), 1u);
        QCOMPARE(t.sys.boxes[0].text, fromUtf8("이름은 한글 세 자까지입니다"));
        QCOMPARE(t.sys.boxes[0].caption, fromUtf8("경고"));
        QCOMPARE(t.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(t.g->cellText(1, 1), QString());
        // Three syllables pass, so no further box appears and the text stays.
        testsupport::typeInto(t.g, 1, 1, u("가나다"));
        QCOMPARE(t.sys.boxes.size(), 1u);
        QCOMPARE(t.g->cellText(1, 1), u("가나다"));
        // A stored text checked as it stands (a key or a click on it).
        t.g->setCellText(1, 2, u("다섯글자요"));
        // checkCell returns false for a stored text the check refuses, empties the cell and shows
        // the box again.
        QVERIFY(!t.g->checkCell(1, 2));
        QCOMPARE(t.g->cellText(1, 2), QString());
        QCOMPARE(t.sys.boxes.size(), 2u);
    }

    // Each pasted text goes through the cell's mask and the column's check
    // as typing would; what does not fit is left empty and named once.
    void pasteGoesThroughTheMasksAndChecks_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("held");   // empty: refused
        QTest::addColumn<bool>("refused");
        // Column 2 is the resident number. A full number is held with its hyphen whether or not
        // the paste had one; a short number or a letter in a digit place is refused.
        QTest::newRow("resident number with its hyphen") << 2 << "080101-3000000" << "080101-3000000" << false;
        QTest::newRow("resident number without it") << 2 << "0801013000000" << "080101-3000000" << false;
        QTest::newRow("too few digits") << 2 << "12345" << "" << true;
        QTest::newRow("a letter in a digit place") << 2 << "08010a-3000000" << "" << true;
        // Column 3 is the score. The mask starts with a space, so every held score starts with
        // one, and a bare number is padded to three digits and two decimals, 85 becoming 085.00.
        // Seven characters do not fit.
        QTest::newRow("score in the mask") << 3 << "085.50" << " 085.50" << false;
        QTest::newRow("score as a number") << 3 << "85.5" << " 085.50" << false;
        QTest::newRow("score partly given") << 3 << "85" << " 085.00" << false;
        QTest::newRow("score too long") << 3 << "1085.50" << "" << true;
        // Column 1 goes through the length check, not a mask.
        QTest::newRow("a name the check takes") << 1 << "가나" << "가나" << false;
        QTest::newRow("a name the check refuses") << 1 << "가나다라" << "" << true;
    }
    void pasteGoesThroughTheMasksAndChecks()
    {
        QFETCH(int, col);
        QFETCH(QString, pasted);
        QFETCH(QString, held);
        QFETCH(bool, refused);
        Grid t;
        // Data row 0's resident number is filled first, so a refused paste into column 2 shows up
        // by emptying a cell that had text.
        t.g->setCellText(2, 1, QStringLiteral("990101-1000000"));
        t.g->selectCell(col, 1);
        // A single pasted line ending in a newline fills one cell.
        t.g->pasteText(pasted + QStringLiteral("\n"));
        QCOMPARE(t.g->cellText(col, 1), held);
        QCOMPARE(t.sys.boxes.size(), refused ? 1u : 0u);
        if (refused) {
            // The header row supplies the column title that the message names.
            const std::string title = txt::fromQString(t.g->cellText(col, 0));
            QCOMPARE(t.sys.boxes[0].text, fromUtf8("붙여넣은 값이 입력 형식에 맞지 않아 다음 칸을 비워 두었습니다.\n1번째 줄 '") +
                                              title + fromUtf8("' 칸"));
            QCOMPARE(t.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        }
    }

    void aPastedBlockNamesEveryRefusedCellInOneMessage()
    {
        Grid t;
        // The block starts at column 1, row 1 and spans three lines of two cells. Row 1 takes the
        // name but its three-digit resident number is refused. Row 2 refuses the four-syllable
        // name but takes the number. Row 3's empty cells empty the name set here.
        t.g->setCellText(1, 3, u("다"));
        t.g->selectCell(1, 1);
        t.g->pasteText(u("가\t123\n나다라마\t080101-4000000\n\t\n"));
        QCOMPARE(t.g->cellText(1, 1), u("가"));
        QCOMPARE(t.g->cellText(1, 3), QString());   // an empty cell of the block empties its cell
        QCOMPARE(t.g->cellText(2, 1), QString());
        QCOMPARE(t.g->cellText(1, 2), QString());
        QCOMPARE(t.g->cellText(2, 2), QStringLiteral("080101-4000000"));
        // Both refusals go into one box, in the order they were met, each named by its line and
        // column title.
        QCOMPARE(t.sys.boxes.size(), 1u);
        QCOMPARE(t.sys.texts().at(0), fromUtf8("붙여넣은 값이 입력 형식에 맞지 않아 다음 칸을 비워 두었습니다.\n"
                                               "1번째 줄 '주민등록번호' 칸\n2번째 줄 '이름' 칸"));
    }

    void codesShownAsNamesArePastedAsTheyAre()
    {
        Grid t;
        kit::ColumnRule names;
        // The subject column gets a one-digit mask and two shown names. A pasted shown name is
        // held as it is, even though the mask would refuse it.
        names.shownNames = {fromUtf8("남"), fromUtf8("여")};
        t.g->setEditMask(4, "0;0;");
        t.g->setColRule(4, names);
        t.g->selectCell(4, 1);
        // 여 is held as a name and 2 fits the mask. 9x fits neither, so its cell is emptied and one
        // box is shown.
        t.g->pasteText(u("여\n2\n9x\n"));
        QCOMPARE(t.g->cellText(4, 1), u("여"));
        QCOMPARE(t.g->cellText(4, 2), QStringLiteral("2"));
        QCOMPARE(t.g->cellText(4, 3), QString());
        QCOMPARE(t.sys.boxes.size(), 1u);
    }

    // A column may take edits only in the rows that say so: such a cell
    // opens no editor and a paste passes it by.
    void aCellTakesEditsOnlyWhereItsRowAllowsThem()
    {
        // This test builds its own grid, so it creates the program folder that the fixture would
        // otherwise give.
        testsupport::ProgramFolder f;
        struct Given {
            std::string name, score;
            bool read = false;
        };
        using GCol = kit::GridColumn<Given>;
        kit::StringGrid g;
        g.setFixedRows(1);
        g.setFixedCols(1);
        // Column 0 only shows the name. Column 1 takes edits only in rows whose read flag is set,
        // which here are data rows 0 and 2.
        kit::BoundGrid<Given> bound(&g, std::vector<GCol>{
                                            GCol::text("이름", 60, &Given::name).shownOnly(),
                                            GCol::text("인정점", 60, &Given::score).editableWhen([](const Given& r) { return r.read; }),
                                        });
        bound.showRows({{"a", "", true}, {"b", "", false}, {"c", "", true}});
        QVERIFY(g.cellEditable(1, 1));
        QVERIFY(!g.cellEditable(1, 2));
        g.selectCell(1, 2);
        // item takes the row first, so this is the score cell of data row 1; no editor widget may
        // open on it.
        g.editItem(g.item(2, 1));
        QVERIFY(!g.indexWidget(g.currentIndex()));
        g.selectCell(1, 1);
        // Three lines are pasted from data row 0 down. The middle line passes by the row that
        // refuses edits, so that row stays empty and unmarked.
        g.pasteText(QStringLiteral("1\n2\n3\n"));
        QCOMPARE(bound.row(0).score, std::string("1"));
        QCOMPARE(bound.row(1).score, std::string());
        QCOMPARE(bound.row(2).score, std::string("3"));
        QCOMPARE(bound.changedRows(), (std::set<int>{0, 2}));
    }

    // An editor opened on a cell and left without typing leaves the cell as
    // it was, also when its mask cannot show the cell's text; typing
    // replaces it.
    void anEditorLeftUntouchedKeepsTheCell()
    {
        Grid t;
        // A one-digit mask that cannot show the stored text.
        t.g->setEditMask(2, "0;0;");
        t.g->setCellText(2, 1, u("  병결"));
        t.g->setFocus();
        t.g->selectCell(2, 1);
        // The editor opens on grid row 1, column 2. Leaving it without typing must neither rewrite
        // the cell through the mask nor mark the row.
        t.g->editItem(t.g->item(1, 2));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        t.g->finishEdit();
        QCOMPARE(t.g->cellText(2, 1), u("  병결"));
        QVERIFY(t.bound->changedRows().empty());
        testsupport::typeInto(t.g, 2, 1, QStringLiteral("3"));
        QCOMPARE(t.g->cellText(2, 1), QStringLiteral("3"));
    }

    void theListEditorOffersTheColumnsItems()
    {
        Grid t;
        t.g->setFocus();
        // selectCell takes the column then the row, and editItem the row then the column; both
        // point at the subject of data row 1.
        t.g->selectCell(4, 2);
        t.g->editItem(t.g->item(2, 4));
        auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(box);
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(2), u("0-설정안됨"));
        // The test expects four visible items, although the list has three.
        QCOMPARE(box->maxVisibleItems(), 4);
        // Choosing the second item writes 2-수학 to both the cell and the row, and marks data row 1.
        box->setCurrentIndex(1);
        t.g->finishEdit();
        QCOMPARE(t.g->cellText(4, 2), u("2-수학"));
        QCOMPARE(t.bound->row(1).subject, fromUtf8("2-수학"));
        QCOMPARE(t.bound->changedRows(), (std::set<int>{1}));
        // An editable list also takes a typed text.
        t.g->setChoicesEditable(true);
        t.g->editItem(t.g->item(3, 4));
        box = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(box && box->isEditable());
        box->setEditText(QStringLiteral("7-new"));
        t.g->finishEdit();
        QCOMPARE(t.g->cellText(4, 3), QStringLiteral("7-new"));
    }

    void numberFormatsIgnoreTheLocale_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Each format works as printf does, with no locale, so the decimal point stays a dot.
        // Integer formats take the double: 7.0 with %2d gives a space and 7.
        QTest::newRow("score") << " %6.2f " << 85.5 << "  85.50 ";
        QTest::newRow("fixed field") << "%8.4f" << 3.5 << "  3.5000";
        QTest::newRow("code") << "%2d" << 7.0 << " 7";
        QTest::newRow("zero padded") << "%02d" << 3.0 << "03";
        QTest::newRow("left") << "%-4d|" << 12.0 << "12  |";
        // -2.25 with one decimal is expected as -2.2.
        QTest::newRow("negative") << "%6.1f" << -2.25 << "  -2.2";
        // A value wider than its field is shown whole, not cut.
        QTest::newRow("wider than the width") << "%3d" << 12345.0 << "12345";
    }
    void numberFormatsIgnoreTheLocale()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The format is passed as a C string built from the row's text.
        QCOMPARE(QString::fromStdString(kit::formatNumber(format.toLatin1().constData(), value)), text);
    }
};

QTEST_MAIN(TestBoundGrid)
#include "tst_bound_grid.moc"
