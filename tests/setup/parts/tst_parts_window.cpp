// The parts window and its part-name search: the grid on opening and after
// a count change, 저장 and 닫기 with sound and unsound class numbers,
// partname.dbf and the parts of the year context, the program's end, and naming parts
// through the search.
#include "common/qt_text.h"
#include "setup/parts/parts_window.h"

#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/system/scripted_platform.h"
#include "data/layouts/table_layouts.h"
#include "data/year_context.h"
#include "setup/parts/part_search_window.h"
#include "setup/setup_window_fixture.h"

#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QListWidget>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>

using namespace setuptest;

namespace {

// Parts 1..3 of partname.dbf with names, codes and classes, CHOIDAE 3.
void threeParts(SetupFrame& f)
{
    // Drives the parts window TpartForm1 and the search dialog TpartForm2 through a SetupFrame,
    // which holds the table files, the recorded message boxes (f.sys.boxes, with answers queued by
    // pushAnswer) and the MDI frame. Opening reads CHOIDAE and partname.dbf into the grid and the
    // year context. The count combo rewrites CHOIDAE, the year context and the grid at once.
    // SpeedButton2 checks the whole grid, then writes the file and the year context, or neither
    // when refused. SpeedButton1 closes, saving silently when the grid is sound and asking when it
    // is not. The search dialog writes a listed name and code into the grid's current part row,
    // then steps down.
    f.setField("school.dbf", "CHOIDAE", "3");
    const char* names[] = {"보통과", "기계과", "전자과"};
    for (int p = 0; p < 3; ++p) {
        // Record p holds part p + 1, with codes 101..103 and grade 1 classes 1-4, 5-8 and 9-12;
        // for example, p = 2 gives ONESTD 9 and ONEEND 12. The other grades are left as the frame
        // made them.
        f.setField("partname.dbf", "PARTNAME", k(names[p]), p);
        f.setField("partname.dbf", "KCODE", std::to_string(101 + p), p);
        f.setField("partname.dbf", "ONESTD", std::to_string(1 + 4 * p), p);
        f.setField("partname.dbf", "ONEEND", std::to_string(4 + 4 * p), p);
    }
}

// Column first, row second, as the grid's own calls take them.
QString cell(kit::StringGrid* g, int col, int row) { return g->cellText(col, row); }

void setClass(kit::StringGrid* g, int col, int row, const char* value) { g->setCells(col, row, value); }

}  // namespace

// Each slot builds its own SetupFrame and window.
class TestPartsWindow : public QObject {
    Q_OBJECT

private slots:
    void openingShowsThePartsInUse()
    {
        SetupFrame f;
        threeParts(f);
        auto* w = f.open<TpartForm1>();
        QCOMPARE(w->windowTitle(), u("계열명 입력 작업"));
        const QStringList misnamed = testsupport::misnamedFields(w, {{"ComboBox_Part_Count", "최대 계열수 선택 : "}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        auto* g = w->StringGrid1;
        // A title row plus one row per part in use, so CHOIDAE 3 gives 4.
        QCOMPARE(g->rowCount(), 4);
        QCOMPARE(w->ComboBox_Part_Count->currentText(), u("3"));
        // Twenty choices, with count n at index n - 1; choosing index 4 later gives count 5.
        QCOMPARE(w->ComboBox_Part_Count->count(), 20);
        // With parts loaded at opening, the first title is 계열코드 and the code column 2 is hidden.
        // After a count change the title reads 계열No and column 2 shows.
        QCOMPARE(cell(g, 0, 0), u("계열코드"));
        QVERIFY(g->isColumnHidden(2));
        // Column 0 shows the part number padded on both sides.
        QCOMPARE(cell(g, 0, 2), u("  2 "));
        QCOMPARE(cell(g, 1, 2), u("기계과"));
        // Columns 3..8 are the first and last classes of grades 1..3. Column 3 of row 3 is part
        // 3's ONESTD, 1 + 4 * 2 = 9. Column 8 is grade 3's last class, shown as 0 because it was
        // never set.
        QCOMPARE(cell(g, 3, 3), u("9"));
        QCOMPARE(cell(g, 8, 3), u("0"));
        QCOMPARE(g->editMask(5).vcl, std::string("99;0;"));
        QCOMPARE(g->cellBackground(3, 1), QColor(0xF1, 0xFE, 0xFE));   // odd column 0xFEFEF1
        QCOMPARE(g->cellBackground(4, 1), QColor(0xC1, 0xE8, 0xFD));   // even column 0xFDE8C1
        // Opening also fills the year context, whose partNames is indexed by part number, so [3]
        // is the third record's name.
        QCOMPARE(data::yearContext().maxPartCount(), 3);
        QCOMPARE(data::yearContext().partNames()[3], k("전자과"));
    }

    void enterMovesRightThenToTheNextPartButNotPastTheLast()
    {
        SetupFrame f;
        threeParts(f);
        auto* g = f.open<TpartForm1>()->StringGrid1;
        g->setFocus();
        struct Case {
            int col, row, toCol, toRow;
        } cases[] = {{4, 1, 5, 1}, {8, 1, 3, 2}, {8, 3, 8, 3}};
        for (const Case& c : cases) {
            g->selectCell(c.col, c.row);
            QTest::keyClick(g, Qt::Key_Return);
            QCOMPARE(g->col(), c.toCol);
            QCOMPARE(g->row(), c.toRow);
        }
    }

    void anEmptyCountShowsTwentyAndNoRows()
    {
        SetupFrame f;
        // An empty CHOIDAE shows 20 in the combo, but the year context count stays 0 and the grid
        // keeps only its title row.
        f.setField("school.dbf", "CHOIDAE", "");
        auto* w = f.open<TpartForm1>();
        QCOMPARE(w->ComboBox_Part_Count->currentText(), u("20"));
        QCOMPARE(data::yearContext().maxPartCount(), 0);
        QCOMPARE(w->StringGrid1->rowCount(), 1);
    }

    void aCountChangeIsStoredAtOnce()
    {
        SetupFrame f;
        threeParts(f);
        auto* w = f.open<TpartForm1>();
        // Index 4 is count 5, and it is written to CHOIDAE and the year context before any save.
        choose(w->ComboBox_Part_Count, 4);
        QCOMPARE(f.stored("school.dbf", "CHOIDAE"), std::string("5"));
        QCOMPARE(data::yearContext().maxPartCount(), 5);
        auto* g = w->StringGrid1;
        QCOMPARE(g->rowCount(), 6);
        QCOMPARE(cell(g, 0, 0), u("계열No"));
        QVERIFY(!g->isColumnHidden(2));
        QCOMPARE(g->columnWidth(2), 100);
        // Parts 4 and 5 are new, with empty names and classes at 0. Part 1's code 101 shows in the
        // now visible column 2.
        QCOMPARE(cell(g, 1, 5), QString());
        QCOMPARE(cell(g, 3, 5), u("0"));
        QCOMPARE(cell(g, 2, 1), u("101"));

        // Saved, the new rows are written with what the grid shows.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // Record 4 is part 5, written with the 0 the grid showed.
        QCOMPARE(f.stored("partname.dbf", "ONESTD", 4), std::string("0"));
        QCOMPARE(f.stored("partname.dbf", "PARTNAME", 0), k("보통과"));
    }

    void saveWritesTheTableAndTheGlobals()
    {
        SetupFrame f;
        threeParts(f);
        auto* w = f.open<TpartForm1>();
        auto* g = w->StringGrid1;
        // Columns 7 and 8 are grade 3's first and last class, and row 2 is part 2.
        setClass(g, 7, 2, "5");
        setClass(g, 8, 2, "6");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // The save shows only the completion box.
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.sys.boxes[0].text, k(" 저장이 완료되었습니다. "));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        QCOMPARE(f.stored("partname.dbf", "THREESTD", 1), std::string("5"));
        QCOMPARE(f.stored("partname.dbf", "THREEEND", 1), std::string("6"));
        // partClassRanges is indexed [part][grade], both counted from 1.
        QCOMPARE(data::yearContext().partClassRanges()[2][3].first, 5);
        QCOMPARE(data::yearContext().partClassRanges()[2][3].last, 6);
    }

    void classThirtyIsRefusedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        // A 30 gives the same message wherever it stands. A first of 7 after a last of 3, in
        // columns 5 and 6 (grade 2 of part 2), gives a message naming that part and grade.
        QTest::newRow("class 30") << "1" << "30" << u("30반이상 입력 불가능합니다. 반을조정해주세요.");
        QTest::newRow("first after last")
            << "7" << "3" << u("2번 계열 2학년의 시작반과 종료반을 확인해주세요. (시작반은 1 이상, 종료반 이하)");
    }
    void classThirtyIsRefusedAndNothingChanges()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, message);
        SetupFrame f;
        threeParts(f);
        auto* w = f.open<TpartForm1>();
        const std::string before = f.bytes("partname.dbf");
        auto* g = w->StringGrid1;
        // The new name for part 1 shows that a refused save drops sound rows too: neither the file
        // nor the year context gets it.
        g->setCellText(1, 1, u("새이름"));
        g->setCellText(5, 2, first);
        g->setCellText(6, 2, last);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(txt::toQString(f.sys.boxes[0].text), message);
        QCOMPARE(f.bytes("partname.dbf"), before);
        QCOMPARE(data::yearContext().partNames()[1], k("보통과"));

        // 닫기 asks before dropping the grid: No keeps the window, Yes closes.
        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 1);
        QCOMPARE(f.sys.boxes.back().flags, os::MB_YESNO | os::MB_ICONQUESTION);
        QVERIFY(txt::toQString(f.sys.boxes.back().text).startsWith(message));
        f.sys.pushAnswer(os::IDYES);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        // Yes closes without writing, so the file still matches the bytes from before.
        QCOMPARE(f.bytes("partname.dbf"), before);
    }

    void closeAndTheProgramsEndSaveWithoutAsking()
    {
        SetupFrame f;
        threeParts(f);
        auto* w = f.open<TpartForm1>();
        // Column 4 is grade 1's last class. A sound grid closes with no box and is saved.
        setClass(w->StringGrid1, 4, 1, "3");
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(f.stored("partname.dbf", "ONEEND", 0), std::string("3"));

        w = f.open<TpartForm1>();
        setClass(w->StringGrid1, 4, 1, "2");
        // closeAllForExit at the program's end saves the same way and moves the year context: part
        // 1, grade 1, last class 2.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(f.stored("partname.dbf", "ONEEND", 0), std::string("2"));
        QCOMPARE(data::yearContext().partClassRanges()[1][1].last, 2);
    }

    void aClassStillBeingTypedIsSavedToo()
    {
        SetupFrame f;
        threeParts(f);
        auto* w = f.open<TpartForm1>();
        auto* g = w->StringGrid1;
        g->setFocus();
        g->selectCell(4, 1);
        // The editor now holds the focus, and the save takes the editor's text.
        testsupport::typeKeys(g, u("6"));   // the editor is open, Enter not pressed
        QVERIFY(QApplication::focusWidget() != g);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored("partname.dbf", "ONEEND", 0), std::string("6"));

        g->setFocus();
        g->selectCell(4, 2);
        testsupport::typeKeys(g, u("7"));
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(f.stored("partname.dbf", "ONEEND", 1), std::string("7"));
    }

    void aTableThatCannotBeWrittenAsksBeforeClosing()
    {
        SetupFrame f;
        threeParts(f);
        auto* w = f.open<TpartForm1>();
        // Removing the file after opening makes the save fail on 닫기. The close question then uses
        // a stop icon and ends by asking whether to close without saving.
        std::filesystem::remove(data::yearContext().dataDir() + "partname.dbf");
        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 1);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_YESNO | os::MB_ICONSTOP);
        QVERIFY(txt::toQString(f.sys.boxes[0].text).endsWith(u("저장하지 않고 닫으시겠습니까?")));
        QCOMPARE(data::yearContext().partNames()[1], k("보통과"));   // the year context did not move either
        // The program can still end: Yes closes without saving.
        f.sys.pushAnswer(os::IDYES);
        // At the program's end, the queued Yes lets closeAllForExit succeed while the table is
        // still missing.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
    }

    void threePartsNamedByTheSearch()
    {
        SetupFrame f;
        // No threeParts here, so the parts come from the frame's own files. Index 2 is count 3.
        auto* w = f.open<TpartForm1>();
        choose(w->ComboBox_Part_Count, 2);   // three parts
        auto* g = w->StringGrid1;
        QCOMPARE(g->row(), 1);
        // TpartForm2 takes the grid it writes into. Its list starts with every row of
        // data::partcodeSampleRows, and Animate1 stays hidden.
        auto dialog = std::make_unique<TpartForm2>(g);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), u("검색 계열명 입력"));
        const QStringList misnamed = testsupport::misnamedFields(dialog.get(), {{"Edit1", "검색계열명"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        QCOMPARE(dialog->ListBox1->count(), static_cast<int>(data::partcodeSampleRows().size()));
        QVERIFY(!dialog->Animate1->isVisible());

        // Typing filters the list as the text changes: the two names that begin with the text are
        // listed, and the first one is current.
        dialog->Edit1->setText(u("기계"));
        QCOMPARE(dialog->ListBox1->count(), 2);
        QCOMPARE(dialog->ListBox1->item(0)->text(), u("기계과"));
        QCOMPARE(dialog->ListBox1->item(1)->text(), u("기계"));
        QCOMPARE(dialog->ListBox1->currentRow(), 0);
        // SpeedButton2 writes the current name to column 1 and its code to column 2 of the grid's
        // current row, then moves down a row.
        QTest::mouseClick(dialog->SpeedButton2, Qt::LeftButton);
        QCOMPARE(cell(g, 1, 1), u("기계과"));
        // The grid shows the code as the list holds it. Saving cuts it to three bytes in KCODE and
        // nine in the year context.
        QCOMPARE(cell(g, 2, 1), u("20100000001"));
        QCOMPARE(g->row(), 2);

        dialog->Edit1->setText(u("보통과"));
        QCOMPARE(dialog->ListBox1->count(), 1);
        QTest::mouseClick(dialog->SpeedButton2, Qt::LeftButton);

        // A typed name takes no more than PARTNAME holds (20 bytes).
        dialog->Edit1->clear();
        QApplication::clipboard()->setText(u("가나다라마바사아자차카타"));
        dialog->Edit1->paste();
        QCOMPARE(dialog->Edit1->text(), u("가나다라마바사아자차"));

        // A name that begins no listed name becomes the list's single entry and is written with an
        // empty code.
        dialog->Edit1->setText(u("로봇공학과"));   // begins no national name
        QCOMPARE(dialog->ListBox1->count(), 1);
        QTest::mouseClick(dialog->SpeedButton2, Qt::LeftButton);
        QCOMPARE(cell(g, 1, 3), u("로봇공학과"));
        QCOMPARE(cell(g, 2, 3), QString());
        QCOMPARE(g->row(), 3);   // the last part row: the grid stays
        // SpeedButton1 hides the dialog.
        QTest::mouseClick(dialog->SpeedButton1, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());

        // Gives each part p grade 1 classes p to p, so the grid passes the check before the save.
        for (int p = 1; p <= 3; ++p) {
            setClass(g, 3, p, std::to_string(p).c_str());
            setClass(g, 4, p, std::to_string(p).c_str());
        }
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored("partname.dbf", "PARTNAME", 0), k("기계과"));
        QCOMPARE(f.stored("partname.dbf", "KCODE", 0), std::string("201"));   // three bytes kept
        QCOMPARE(f.stored("partname.dbf", "PARTNAME", 2), k("로봇공학과"));
        // Part 2 was named 보통과 by the second search.
        QCOMPARE(data::yearContext().partNames()[2], k("보통과"));
        QCOMPARE(data::yearContext().partCodes()[1], std::string("201000000"));   // the year context holds nine bytes
        QCOMPARE(data::yearContext().partClassRanges()[3][1].last, 3);

        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        // Reopened, the grid reads back the names, the classes and the three-byte code.
        w = f.open<TpartForm1>();
        QCOMPARE(cell(w->StringGrid1, 1, 2), u("보통과"));
        QCOMPARE(cell(w->StringGrid1, 4, 3), u("3"));
        QCOMPARE(cell(w->StringGrid1, 2, 1), u("201"));
    }

    void everyNameInTheSearchListHasRoomForItsGlyphs()
    {
        SetupFrame f;
        auto* w = f.open<TpartForm1>();
        auto dialog = std::make_unique<TpartForm2>(w->StringGrid1);
        // The program draws its screens in a Korean coding font whose line
        // height is shorter than its Hangul glyphs.
        dialog->setFont(QFont(u("NanumGothicCoding"), 10));
        dialog->show();
        QListWidget* list = dialog->ListBox1;
        QVERIFY(list->count() > 1);
        // Measured with the list's own font: each row must leave at least two pixels beyond the
        // ink of its text.
        const QFontMetrics fm(list->font());
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            const QRect ink = fm.tightBoundingRect(list->item(i)->text());
            QVERIFY2(row.height() >= ink.height() + 2, qPrintable(list->item(i)->text()));
        }
    }

    void theSearchWritesNothingWithoutAPartRow()
    {
        SetupFrame f;
        // Count 0 leaves the grid with only its title row, so the search has no part row to write
        // into and shows no box.
        f.setField("school.dbf", "CHOIDAE", "0");
        auto* w = f.open<TpartForm1>();
        auto dialog = std::make_unique<TpartForm2>(w->StringGrid1);
        dialog->show();
        dialog->Edit1->setText(u("기계"));
        QTest::mouseClick(dialog->SpeedButton2, Qt::LeftButton);
        QCOMPARE(w->StringGrid1->rowCount(), 1);
        QCOMPARE(cell(w->StringGrid1, 1, 0), u("계열명"));
        QVERIFY(f.sys.boxes.empty());
    }

    void nothingChosenAndAShortTextIsRefused()
    {
        SetupFrame f;
        // Created before opening, so the dialog's list starts empty; choosing then shows the stop
        // box.
        dbf::createTable(data::yearContext().dataDir() + "PARTCODE.DBF", data::partcodeFields());   // an empty national list
        auto* w = f.open<TpartForm1>();
        auto dialog = std::make_unique<TpartForm2>(w->StringGrid1);
        dialog->show();
        QCOMPARE(dialog->ListBox1->count(), 0);
        QTest::mouseClick(dialog->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.sys.boxes[0].text, k("먼저 해당 계열명을 선택하세요!"));
        QCOMPARE(f.sys.boxes[0].caption, k("알림"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
    }
};

// QTEST_MAIN runs every private slot. The .moc include supplies the meta-object code for the
// Q_OBJECT class declared here.
QTEST_MAIN(TestPartsWindow)
#include "tst_parts_window.moc"
