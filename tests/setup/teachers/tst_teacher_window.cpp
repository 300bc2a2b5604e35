// TdanimForm1 as the user sees it: the part list, the grid of classes, the
// seeding of tcname.dbf, saving (with the save question on part change, on
// close and at the program's end), the printed list and the no-parts
// message. Files are read back with the tests' own dBASE reader.
#include "setup/teachers/teacher_window.h"
#include "setup/majors/major_window.h"

#include "common/frame.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/report/preview.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/teachers/teacher_tables.h"
#include "tools/grid_typing.h"
#include "setup/part_list_frame.h"
#include "tools/dbfcheck.h"
#include "tools/program_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

using testsupport::choose;
using testsupport::settle;
using testsupport::typeInto;
using testsupport::typeKeys;
using testsupport::u;
using txt::fromUtf8;

namespace {

// Parts 1..3 with 5, 5 and 4 classes in grades 1, 2, 3; part 2's name may be
// given (a name of 2 bytes or fewer keeps it off the list).
std::vector<testsupport::PartSetup> threeParts(const char* part2 = "자연과정")
{
    // Each part has 5 + 5 + 4 = 14 classes, so seeding the three parts makes the 42 records the
    // opening test expects.
    return {{1, "인문과정", {{1, 5}, {1, 5}, {1, 4}}},
            {2, part2, {{1, 5}, {1, 5}, {1, 4}}},
            {3, "예체능과정", {{1, 5}, {1, 5}, {1, 4}}}};
}

// PartListFrame with readers for the year folder's tcname.dbf added.
struct Frame : testsupport::PartListFrame<TdanimForm1> {
    explicit Frame(const std::vector<testsupport::PartSetup>& parts = threeParts()) : PartListFrame(parts) {}
    // A new reader on each call, so every check sees the file as last written.
    dbfcheck::File teachers() const { return dbfcheck::File(dataFile("tcname.dbf")); }
    // The DANIM / DANIM2 texts stored for a class (empty strings when the row is missing).
    std::pair<std::string, std::string> stored(int part, int grade, int cls) const
    {
        // Scans all records and returns the first whose SCODE, HAK and BAN read as the part, grade
        // and class. The names are trimmed because dBASE pads character fields with blanks.
        dbfcheck::File f = teachers();
        for (unsigned long r = 0; r < f.count(); ++r)
            if (txt::readLeadingInt(f.field(r, "SCODE")) == part && txt::readLeadingInt(f.field(r, "HAK")) == grade
                && txt::readLeadingInt(f.field(r, "BAN")) == cls)
                return {txt::trim(f.field(r, "DANIM")), txt::trim(f.field(r, "DANIM2"))};
        // Returns a pair of empty strings, the same value a record with blank names gives, so a
        // missing record and an empty one compare alike.
        return {};
    }
};

// Flags of the save question (OK and Cancel, question icon) and of the completion message (OK,
// exclamation icon).
const int kAskFlags = os::MB_OKCANCEL | os::MB_ICONQUESTION;
const int kDoneFlags = os::MB_OK | os::MB_ICONEXCLAMATION;

}  // namespace

class TestTeacherWindow : public QObject {
    Q_OBJECT

private slots:
    void firstOpeningSeedsTheTableAndShowsTheClassesOfTheFirstPart()
    {
        Frame f;
        auto* w = f.open();
        QCOMPARE(w->windowTitle(), u("담임명 입력 작업"));
        QVERIFY(w->subWindow()->isMaximized());
        QVERIFY(!w->Animate1->isVisible());
        // Opening seeds one record per class: 3 parts × 14 classes.
        QCOMPARE(f.teachers().count(), 42ul);

        auto* box = w->ComboBox1;
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(2), u("예체능과정"));
        auto* g = w->StringGrid1;
        QCOMPARE(g->rowCount(), 15);   // title row and 14 classes
        QCOMPARE(g->colCount(), 5);
        // Part, grade and class are fixed columns, so only columns 3 and 4, the two names, take
        // typing. cells and typeInto take the column before the row.
        QCOMPARE(g->fixedCols(), 3);
        for (int c = 0; c < 5; ++c) QCOMPARE(g->columnWidth(c), (std::vector<int>{160, 80, 80, 100, 100})[c]);
        QCOMPARE(g->rowCells(0), (std::vector<std::string>{fromUtf8(" 계  열 "), fromUtf8(" 학  년 "), fromUtf8(" 학  반 "),
                                                           fromUtf8(" 담임명1 "), fromUtf8(" 담임명2 ")}));
        // The grade is padded to four characters, and the class to two digits behind three blanks.
        QCOMPARE(g->rowCells(1), (std::vector<std::string>{fromUtf8("인문과정"), "   1", "   01", "", ""}));
        // Row 14 is the last class, grade 3 class 4, so rows follow grade, then class.
        QCOMPARE(g->rowCells(14), (std::vector<std::string>{fromUtf8("인문과정"), "   3", "   04", "", ""}));
        QVERIFY(g->navyCurrentCell());
        QCOMPARE(g->cellBackground(3, 2), QColor(0xF1, 0xFE, 0xFE));   // odd column
        QCOMPARE(g->cellBackground(4, 2), QColor(0xC1, 0xE8, 0xFD));   // even column
        QVERIFY(f.sys.boxes.empty());
    }

    void classTenShowsWithoutALeadingZero()
    {
        // Grade 1 holds classes 9 and 10 only, so the grid has the title row and two class rows.
        Frame f({{1, "인문과정", {{9, 10}, {0, 0}, {0, 0}}}});
        auto* g = f.open()->StringGrid1;
        QCOMPARE(g->rowCount(), 3);
        // The two-digit field pads 9 to 09 and leaves 10 as it is, with three blanks in front of
        // each.
        QCOMPARE(g->cells(2, 1), std::string("   09"));
        QCOMPARE(g->cells(2, 2), std::string("   10"));
    }

    void namesTypedForAPartAfterAShortNamedOneAreStoredAndPrintedUnderIt()
    {
        Frame f(threeParts("AB"));   // part 2's name has 2 bytes: off the list
        auto* w = f.open();
        // Only parts 1 and 3 are listed.
        QCOMPARE(w->ComboBox1->count(), 2);
        // Index 1 of the list is part 3, not part 2: the part follows the listed entry, not its
        // index.
        choose(w->ComboBox1, 1);
        QCOMPARE(w->currentPart(), 3);
        QCOMPARE(w->StringGrid1->cells(0, 1), fromUtf8("예체능과정"));

        // Column 3 row 2 and column 4 row 2 are both names of grade 1 class 2 of the part shown.
        typeInto(w->StringGrid1, 3, 2, u("김철수"));
        typeInto(w->StringGrid1, 4, 2, u("이영희"));
        QVERIFY(w->changed());
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // An explicit save asks nothing and shows only the completion message; the change mark is
        // cleared afterwards.
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("저장이 완료되었습니다"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자확인"));
        QCOMPARE(f.sys.boxes[0].flags, kDoneFlags);
        QVERIFY(!w->changed());
        QCOMPARE(f.stored(3, 1, 2), std::make_pair(fromUtf8("김철수"), fromUtf8("이영희")));
        // Nothing lands under part 2, the part that index + 1 would give.
        QCOMPARE(f.stored(2, 1, 2), std::make_pair(std::string(), std::string()));

        // SpeedButton4 prints into the preview. The row for grade 1 class 2 shows the class as 2,
        // unpadded, under the part's name.
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(f.previews.shown.size(), 1u);
        bool found = false;
        for (const auto& row : f.previews.shown[0].rows(0))
            if (row == std::vector<std::string>{fromUtf8("예체능과정"), "2", fromUtf8("김철수"), fromUtf8("이영희")}) found = true;
        QVERIFY(found);
    }

    void anUnsavedEditIsNotPrintedAndStillAskedAboutOnLeavingThePart()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 3, 1, u("박민수"));
        // Printing reads the stored table, not the grid, and leaves the change mark set.
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(f.previews.shown.size(), 1u);
        // Row 0 of page 0 is the heading row, row 1 the first class, and column 2 its first name.
        QCOMPARE(f.previews.shown[0].rows(0).at(1).at(2), std::string());   // the stored name: none
        QVERIFY(w->changed());

        // The scripted answer OK is taken by the question the switch raises; saving then shows the
        // completion message.
        f.sys.pushAnswer(os::IDOK);
        choose(w->ComboBox1, 1);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8("바뀐내용을 저장하시겠습니까?"), fromUtf8("저장이 완료되었습니다")}));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("저장"));
        QCOMPARE(f.sys.boxes[0].flags, kAskFlags);
        QCOMPARE(f.stored(1, 1, 1).first, fromUtf8("박민수"));   // under the part shown then
        QCOMPARE(w->currentPart(), 2);
        // The grid of part 2 is then loaded from the table, so the cell is empty.
        QCOMPARE(w->StringGrid1->cells(3, 1), std::string());
    }

    void cancelOnThePartChangeForgetsTheEdits()
    {
        Frame f;
        auto* w = f.open();
        // The table's raw bytes are kept to prove below that cancelling writes nothing at all.
        const std::string before = testsupport::readBytes(f.dataFile("tcname.dbf"));
        typeInto(w->StringGrid1, 4, 3, u("최"));
        f.sys.pushAnswer(os::IDCANCEL);
        // Cancel drops the edit and clears the mark, and the file stays as it was.
        choose(w->ComboBox1, 2);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(testsupport::readBytes(f.dataFile("tcname.dbf")), before);
        QVERIFY(!w->changed());
        // Switching back asks nothing, with the box count staying at one, and the reloaded grid
        // shows the cell empty.
        choose(w->ComboBox1, 0);   // nothing to ask now
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(w->StringGrid1->cells(4, 3), std::string());
    }

    void anyKeyMarksTheGridChangedAndEnterMovesDownToTheLastRow()
    {
        Frame f({{1, "인문과정", {{1, 2}, {0, 0}, {0, 0}}}});
        auto* w = f.open();
        auto* g = w->StringGrid1;
        g->setFocus();
        g->selectCell(3, 1);
        QVERIFY(!w->changed());
        // A navigation key alone sets the mark; no text has to change.
        QTest::keyClick(g, Qt::Key_Down);
        QVERIFY(w->changed());
        g->selectCell(3, 1);
        // Return moves one row down in the same column; on the last row, row 2, it stays.
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->row(), 2);
        QCOMPARE(g->col(), 3);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->row(), 2);
        // 저장 with the mark set writes and reports.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
    }

    void saveWithoutAnEditDoesNothing()
    {
        Frame f;
        auto* w = f.open();
        const std::string before = testsupport::readBytes(f.dataFile("tcname.dbf"));
        // Without the mark, save neither asks, reports nor rewrites the file.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(testsupport::readBytes(f.dataFile("tcname.dbf")), before);
    }

    // A name takes no more than its field of tcname.dbf (10 bytes): a longer
    // one is refused as the cell is left, never cut on the way to the file.
    void aNameLongerThanItsFieldIsRefused()
    {
        Frame f;
        auto* w = f.open();
        // Six Hangul syllables take 12 bytes in CP949, two over the field. The message names row 1
        // and the column heading, and the cell is emptied. Five syllables take exactly 10 bytes
        // and are stored whole.
        typeInto(w->StringGrid1, 3, 1, u("가나다라마바"));
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8("1번째 줄 '담임명1' 칸에는 10바이트(한글 5자)까지 입력할 수 있습니다.")}));
        QCOMPARE(w->StringGrid1->cells(3, 1), std::string());
        typeInto(w->StringGrid1, 3, 1, u("가나다라마"));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored(1, 1, 1).first, fromUtf8("가나다라마"));
    }

    // A part switch whose save fails keeps the part on screen and the list on it.
    void aSwitchThatCannotSaveStaysOnThePartShown()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 3, 1, u("김선생"));
        const std::string table = f.dataFile("tcname.dbf");
        // Moving the table away makes the save on the switch fail.
        std::filesystem::rename(table, table + ".kept");
        f.sys.pushAnswer(os::IDOK);
        choose(w->ComboBox1, 1);
        // The question is answered OK, the save fails, and an error naming tcname.dbf follows.
        QCOMPARE(f.sys.boxes.size(), 2u);   // the question, then the error
        QVERIFY(f.sys.boxes[1].text.find("tcname.dbf") != std::string::npos);
        // The list goes back to the part still on screen, and the typed name stays in the grid.
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->StringGrid1->cells(3, 1), fromUtf8("김선생"));
        // The table is put back under its name.
        std::filesystem::rename(table + ".kept", table);
    }

    void closingWithUnsavedNamesAsksAndSaves()
    {
        Frame f;
        auto* w = f.open();
        // QPointer turns null once the window is deleted, so the check after settle() shows that
        // it closed.
        QPointer<QWidget> guard(w);
        typeInto(w->StringGrid1, 3, 2, u("정"));
        f.sys.pushAnswer(os::IDOK);
        // SpeedButton1 closes the window; with the mark set, it asks first.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!guard);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8("바뀐내용을 저장하시겠습니까?"), fromUtf8("저장이 완료되었습니다")}));
        QCOMPARE(f.stored(1, 1, 2).first, fromUtf8("정"));
        QVERIFY(f.webPanel->isVisible());
    }

    void cancelOnCloseForgetsTheEditsAndCloses()
    {
        Frame f;
        auto* w = f.open();
        QPointer<QWidget> guard(w);
        const std::string before = testsupport::readBytes(f.dataFile("tcname.dbf"));
        typeInto(w->StringGrid1, 3, 2, u("정"));
        f.sys.pushAnswer(os::IDCANCEL);
        // Closing from the sub-window's title bar raises the same question as the close button.
        w->subWindow()->close();   // the title bar's close button
        settle();
        QVERIFY(!guard);
        // Only the question shows: nothing is saved, so there is no completion message, and the
        // bytes are unchanged.
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(testsupport::readBytes(f.dataFile("tcname.dbf")), before);
    }

    void theProgramsEndAsksAboutUnsavedNames()
    {
        Frame f;
        auto* w = f.open();
        // Column 4 row 5 is the second name of grade 1 class 5.
        typeInto(w->StringGrid1, 4, 5, u("한"));
        f.sys.pushAnswer(os::IDOK);
        // The closing pass returns true here. The window asks on the way, the OK answer saves, and
        // no child windows remain.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(f.sys.boxes.at(0).text, fromUtf8("바뀐내용을 저장하시겠습니까?"));
        QCOMPARE(f.stored(1, 1, 5).second, fromUtf8("한"));
        QCOMPARE(frame::childCount(), 0);
    }

    void comingBackFromAnotherWindowKeepsTheStoredNames()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 3, 1, u("윤"));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // Opening the Tsebuform window and then reactivating this one rebuilds the grid from the
        // table.
        f.MdiFrame::open<Tsebuform>();
        settle();
        f.area->setActiveSubWindow(w->subWindow());
        settle();
        QCOMPARE(w->StringGrid1->cells(3, 1), fromUtf8("윤"));
        QCOMPARE(f.teachers().count(), 42ul);   // seeded once
    }

    void comingBackWithUnsavedNamesAsksBeforeTheGridIsRebuilt()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 4, 2, u("오"));
        f.MdiFrame::open<Tsebuform>();
        settle();
        // Leaving for the other window asks nothing; the question waits until this one is active
        // again.
        QVERIFY(f.sys.boxes.empty());
        f.sys.pushAnswer(os::IDOK);
        f.area->setActiveSubWindow(w->subWindow());
        settle();
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8("바뀐내용을 저장하시겠습니까?"), fromUtf8("저장이 완료되었습니다")}));
        QCOMPARE(f.stored(1, 1, 2).second, fromUtf8("오"));
        // The grid rebuilt after the save shows the saved name in column 4 row 2, and the mark is
        // clear.
        QCOMPARE(w->StringGrid1->cells(4, 2), fromUtf8("오"));
        QVERIFY(!w->changed());
    }

    void withoutPartsTheWindowSaysSoAndCloses()
    {
        // An explicit empty list is passed, since the default would give three parts.
        Frame f(std::vector<testsupport::PartSetup>{});
        // Opened through the frame so that the window can be watched by a QPointer while it closes
        // itself.
        QPointer<QWidget> w = f.MdiFrame::open<TdanimForm1>();
        // The window exists right after opening; the message and the close come only once events
        // are processed.
        QVERIFY(w);
        settle();
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text,
                 fromUtf8("계열명 입력작업이 안되어 있는 상태입니다.\r\n먼저 계열명 입력작업을 하십시요.\r\n이 작업은 종료됩니다!"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("에러"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(!w);
        // Without parts nothing is seeded, so the table has no records.
        QCOMPARE(f.teachers().count(), 0ul);
    }
};

QTEST_MAIN(TestTeacherWindow)
#include "tst_teacher_window.moc"
