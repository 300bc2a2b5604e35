// Tsebuform as the user sees it: the part list, the 60-row grid, the length
// check of a name, saving on part change, 저장, 닫기 and the program's end,
// and the printed list. Files are read back with the tests' own dBASE reader.
#include "setup/majors/major_window.h"

#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/kit/string_grid.h"
#include "common/report/preview.h"
#include "data/teachers/teacher_tables.h"
#include "setup/part_list_frame.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <QComboBox>
#include <QLineEdit>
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

// Three parts numbered 1 to 3, which ComboBox1 lists in that order, with part 1 chosen when the
// window opens.
struct Frame : testsupport::PartListFrame<Tsebuform> {
    Frame()
        : PartListFrame({{1, "공업계열", {{1, 2}, {1, 2}, {1, 2}}},
                         {2, "상업계열", {{3, 3}, {3, 3}, {3, 3}}},
                         {3, "농업계열", {{4, 4}, {4, 4}, {4, 4}}}})
    {
    }
    // The stored NAME of (part, number), trimmed; the template holds parts
    // 1..20 with numbers 1..60 in order.
    std::string stored(int part, int no) const
    {
        dbfcheck::File f(dataFile("sebupart.dbf"));
        // Worked example: part 2, number 1 is row (2 - 1) * 60 + 1 - 1 = 60, the first row after
        // part 1's sixty.
        return txt::trim(f.field(static_cast<unsigned long>((part - 1) * 60 + no - 1), "NAME"));
    }
};

}  // namespace

class TestMajorWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheFirstPartWithSixtyNumberedRows()
    {
        Frame f;
        auto* w = f.open();
        QCOMPARE(w->windowTitle(), u("세부 전공 입력 작업"));
        QVERIFY(w->subWindow()->isMaximized());
        // ComboBox1 lists the frame's three parts and shows up to ten at once.
        QCOMPARE(w->ComboBox1->count(), 3);
        QCOMPARE(w->ComboBox1->itemText(1), u("상업계열"));
        QCOMPARE(w->ComboBox1->maxVisibleItems(), 10);
        QCOMPARE(w->currentMajorPart(), 1);
        auto* g = w->StringGrid1;
        // Row 0 holds the headings and rows 1..60 the numbers. The two fixed columns leave the
        // name column, column 2, for typing.
        QCOMPARE(g->rowCount(), 61);
        QCOMPARE(g->fixedCols(), 2);
        QCOMPARE(g->rowCells(0), (std::vector<std::string>{fromUtf8("    계열명"), fromUtf8("  세부전공코드"),
                                                           fromUtf8("      세부전공명")}));
        QCOMPARE(g->columnWidth(0), 160);
        QCOMPARE(g->columnWidth(1), 140);
        QCOMPARE(g->columnWidth(2), 200);
        // Each number is right-aligned in seven characters and followed by a space, as "      1 "
        // and "     60 " show.
        QCOMPARE(g->rowCells(1), (std::vector<std::string>{fromUtf8("공업계열"), "      1 ", ""}));
        QCOMPARE(g->rowCells(60), (std::vector<std::string>{fromUtf8("공업계열"), "     60 ", ""}));
    }

    void majorsTypedForPartOneAreSavedOnTheSwitchAndPrintedAndThePartTwoListStartsEmpty()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 2, 1, u("기계설계"));
        typeInto(w->StringGrid1, 2, 2, u("전"));   // 2 bytes: saved, not printed
        // Switching the part first saves the part on screen, without a message, then loads the new
        // part's rows.
        choose(w->ComboBox1, 1);
        QCOMPARE(f.stored(1, 1), fromUtf8("기계설계"));
        QCOMPARE(f.stored(1, 2), fromUtf8("전"));
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(w->currentMajorPart(), 2);
        QCOMPARE(w->StringGrid1->rowCells(1), (std::vector<std::string>{fromUtf8("상업계열"), "      1 ", ""}));
        QCOMPARE(w->StringGrid1->cells(2, 2), std::string());

        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);   // part 2: nothing to list
        // Back on part 1, the names saved by the switch are shown again, and the second preview
        // prints them.
        choose(w->ComboBox1, 0);
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        QCOMPARE(f.previews.shown.size(), 2u);
        QCOMPARE(f.previews.shown[0].rows(0).size(), 1u);   // the heading row only
        const report::Document& doc = f.previews.shown[1];
        QCOMPARE(doc.pages[0].texts.at(0).text, fromUtf8("공업계열 세부전공코드 및 세부전공이름"));
        QCOMPARE(doc.rows(0), (std::vector<std::vector<std::string>>{
                                  {fromUtf8("계열명"), fromUtf8("세부전공코드"), fromUtf8("세부전공이름")},
                                  {fromUtf8("공업계열"), "1", fromUtf8("기계설계")}}));
    }

    void aNameOfMoreThanTwentyBytesIsEmptiedWithAWarning()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 2, 3, u("가나다라마바사아자차"));   // 20 bytes: fits
        QVERIFY(f.sys.boxes.empty());
        // A name that fits lets Enter move on to row 4.
        QCOMPARE(w->StringGrid1->row(), 4);
        typeInto(w->StringGrid1, 2, 4, u("가나다라마바사아자차a"));   // 21 bytes
        QCOMPARE(f.sys.boxes.size(), 1u);
        // The warning box uses the stop icon, and the cell is emptied rather than cut down to 20
        // bytes.
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("한글10자 이내 입력 바랍니다"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("경고"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(w->StringGrid1->cells(2, 4), std::string());
        QCOMPARE(w->StringGrid1->row(), 4);   // Enter did not move on
        // 저장 (SpeedButton2) stores the emptied cell as an empty name.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.stored(1, 3), fromUtf8("가나다라마바사아자차"));
        QCOMPARE(f.stored(1, 4), std::string());
    }

    // The message converts whole: the character is named by its code point,
    // with the row and the column it was typed in.
    void aCharacterTheTableCannotHoldIsToldReadably()
    {
        Frame f;
        auto* w = f.open();
        const QStringList misnamed = testsupport::misnamedFields(w, {{"ComboBox1", "계열"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        auto* g = w->StringGrid1;
        g->setFocus();
        g->selectCell(2, 3);
        typeKeys(g, u("전"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The text is set directly on the editor, as a paste would set it, so the editor holds the
        // character the message names.
        editor->setText(u("전기") + QString::fromUtf8("\xF0\x9F\x98\x80"));   // pasted
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!f.sys.boxes.empty());
        // Every box raised must carry the same message, giving row 3, the 세부전공명 column and the
        // code point as one readable text.
        for (const auto& box : f.sys.boxes) {
            QCOMPARE(box.text,
                     fromUtf8("3번째 줄 '세부전공명' 칸에 저장할 수 없는 문자(U+1F600)가 있습니다. 다른 문자로 바꾸어 입력하세요."));
            QCOMPARE(box.flags, os::MB_OK | os::MB_ICONSTOP);
        }
        g->setCellText(2, 3, QString());
    }

    // A refused character is told once; the cell holds what it held, so no
    // later key or click brings the message back, the part switch saves and
    // shows the new part's rows, and 닫기 closes.
    void aRefusedCharacterLeavesTheCellAsItWasAndTheWindowGoesOn()
    {
        Frame f;
        auto* w = f.open();
        auto* g = w->StringGrid1;
        typeInto(g, 2, 3, u("전기"));
        g->setFocus();
        g->selectCell(2, 3);
        typeKeys(g, u("전"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // U+3400 is another character the message is expected to refuse. After Enter, the cell and
        // the row stay as they were.
        editor->setText(u("전자") + QChar(0x3400));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{
                                    fromUtf8("3번째 줄 '세부전공명' 칸에 저장할 수 없는 문자(U+3400)가 있습니다. 다른 문자로 바꾸어 입력하세요.")}));
        QCOMPARE(g->cells(2, 3), fromUtf8("전기"));
        QCOMPARE(g->row(), 3);

        // Keys and a click on the same cell after the refusal must not raise the message again, so
        // the box count stays at 1.
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Escape}) QTest::keyClick(QApplication::focusWidget(), key);
        const QRect cell = g->visualRect(g->model()->index(3, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.sys.boxes.size(), 1u);

        // The cell kept "전기", so the part switch saves that value and moves on to part 2.
        choose(w->ComboBox1, 1);
        QCOMPARE(f.stored(1, 3), fromUtf8("전기"));
        QCOMPARE(w->currentMajorPart(), 2);
        QCOMPARE(g->rowCells(3), (std::vector<std::string>{fromUtf8("상업계열"), "      3 ", ""}));
        // The QPointer becomes null once the window is deleted. That is how the test sees that 닫기
        // (SpeedButton1) closed it without another box.
        QPointer<QWidget> alive(w);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!alive);
        QCOMPARE(f.sys.boxes.size(), 1u);
    }

    // A part switch whose save fails keeps the part on screen: the list
    // goes back to it and its names stay, not saved and not lost.
    void aSwitchThatCannotSaveStaysOnThePartShown()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 2, 1, u("기계"));
        const std::string table = f.dataFile("sebupart.dbf");
        const std::string kept = table + ".kept";
        // With the table renamed away, the save on the switch fails. Renaming it back below lets
        // the same switch succeed.
        std::filesystem::rename(table, kept);
        choose(w->ComboBox1, 1);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(f.sys.boxes[0].text.find("sebupart.dbf") != std::string::npos);
        // The failed switch puts the list back on part 1 and keeps the typed name in the grid.
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->currentMajorPart(), 1);
        QCOMPARE(w->StringGrid1->rowCells(1), (std::vector<std::string>{fromUtf8("공업계열"), "      1 ", fromUtf8("기계")}));
        std::filesystem::rename(kept, table);
        choose(w->ComboBox1, 1);
        QCOMPARE(f.stored(1, 1), fromUtf8("기계"));
        QCOMPARE(w->currentMajorPart(), 2);
    }

    void aLongNameLeftByAClickIsCheckedToo()
    {
        Frame f;
        auto* w = f.open();
        auto* g = w->StringGrid1;
        g->setFocus();
        g->selectCell(2, 5);
        typeKeys(g, u("가"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Eleven syllables come to 22 bytes. The editor is left by a click on row 7 instead of
        // Enter, and the same length check empties the cell.
        editor->setText(u("가나다라마바사아자차카"));
        const QRect cell = g->visualRect(g->model()->index(7, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{fromUtf8("한글10자 이내 입력 바랍니다")}));
        QCOMPARE(g->cells(2, 5), std::string());
    }

    void enterMovesDownButNotPastRowSixty()
    {
        Frame f;
        auto* g = f.open()->StringGrid1;
        g->setFocus();
        // Row 60 is the last; Enter there keeps the cursor on it.
        g->selectCell(2, 59);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->row(), 60);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->row(), 60);
    }

    void saveTellsTheUserAndCloseSaves()
    {
        Frame f;
        auto* w = f.open();
        // The leading and trailing spaces are trimmed before the name is stored.
        typeInto(w->StringGrid1, 2, 7, u(" 전기 "));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        // 저장 confirms with its own caption in a plain MB_OK box.
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("저장이 완료되었습니다."));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK);
        QCOMPARE(f.stored(1, 7), fromUtf8("전기"));

        QPointer<QWidget> guard(w);
        typeInto(w->StringGrid1, 2, 8, u("전자"));
        // Closing saves row 8 silently: the box count stays at the one from 저장, and the frame's
        // web panel is shown once the window is gone.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!guard);
        QCOMPARE(f.stored(1, 8), fromUtf8("전자"));
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(f.webPanel->isVisible());
    }

    void namesAreKeptThroughTheProgramsEnd()
    {
        Frame f;
        auto* w = f.open();
        choose(w->ComboBox1, 2);
        typeInto(w->StringGrid1, 2, 1, u("축산"));
        // closeAllForExit, given a callback returning true, leaves no child window. The name typed
        // on part 3 is saved with no message.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.stored(3, 1), fromUtf8("축산"));
        QVERIFY(f.sys.boxes.empty());
    }

    // A sebupart.dbf that is gone when the window closes never pins the
    // window or the program: the user is told and asked whether to close
    // without saving.
    void aTableThatCannotBeWrittenAsksWhetherToCloseWithoutSaving()
    {
        Frame f;
        auto* w = f.open();
        typeInto(w->StringGrid1, 2, 1, u("기계"));
        // With the table removed, the typed name cannot be saved.
        std::filesystem::remove(f.dataFile("sebupart.dbf"));
        QPointer<QWidget> alive(w);

        // Answering No to the close question keeps the window open.
        f.sys.pushAnswer(os::IDNO);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);   // 닫기
        settle();
        QVERIFY(alive);
        QCOMPARE(f.sys.boxes.size(), 1u);
        const std::string question = f.sys.boxes[0].text;
        QVERIFY(question.find("sebupart.dbf") != std::string::npos);
        // The question names the file and ends with a line of its own asking whether to close
        // without saving.
        QVERIFY(question.ends_with("\n" + fromUtf8("저장하지 않고 닫으시겠습니까?")));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_YESNO | os::MB_ICONSTOP);

        // At the program's end the same question is asked again, and Yes lets the window close.
        f.sys.pushAnswer(os::IDYES);
        QVERIFY(frame::closeAllForExit([] { return true; }));   // the program's end
        settle();
        QVERIFY(!alive);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.sys.boxes[1].text, question);
        QVERIFY(!std::filesystem::exists(f.dataFile("sebupart.dbf")));   // nothing made up in its place
    }

    void aMissingTableIsReported()
    {
        Frame f;
        const std::string table = f.dataFile("sebupart.dbf");
        // Opening with the table renamed away raises one box, captioned with the application
        // title.
        std::filesystem::rename(table, table + ".kept");
        auto* w = f.open();
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].caption, os::applicationTitle());
        // Nothing was loaded, so nothing is saved: not by 저장 once the table
        // is back (its names would be written over with empty ones), and
        // 닫기 closes without a word.
        std::filesystem::rename(table + ".kept", table);
        const std::string before = testsupport::readBytes(table);
        // 저장 refuses, and the file's bytes stay as they were read before it.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts().back(), fromUtf8("창을 열 때 자료를 다 읽지 못하여 저장하지 않았습니다. 창을 닫고 다시 여십시오."));
        QCOMPARE(testsupport::readBytes(table), before);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QPointer<QWidget> alive(w);
        // 닫기 then closes without another box.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QVERIFY(!alive);
        QCOMPARE(f.sys.boxes.size(), 2u);
    }
};

QTEST_MAIN(TestMajorWindow)
#include "tst_major_window.moc"
