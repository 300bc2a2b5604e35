// Tjunipsengform as the user sees it: the students who joined during the
// year, the recognised scores of exams 1 and 3 per subject, and what a save
// leaves in the exam score files, compared byte by byte with their copy
// from before.
#include "common/qt_text.h"
#include "scores/manual/transfer_in_window.h"

#include "manual_window_fixture.h"

#include "common/kit/progress.h"

#include <QMdiSubWindow>
#include <QPushButton>

using namespace manualtest;

namespace {

const int kSavedFlags = os::MB_OK | os::MB_ICONEXCLAMATION;

// 인문 grade 1: 국어 (05) with files for exams 1 and 3, 수학 (07) with a
// file for exam 1 only. Class 2 holds students of every status.
struct Frame : ManualFrame {
    Frame()
    {
        students({
            {1, 1, 2, 9, "가재학", "1"},
            {1, 1, 2, 4, "나전입", "2"},
            {1, 1, 2, 12, "다복학", "5"},
            {1, 1, 2, 7, "라휴학", "6"},
            {1, 1, 2, 3, "마편입", "3"},
            {1, 1, 2, 15, "바자퇴", "7"},
            {1, 1, 2, 16, "사전출", "8"},
            {1, 1, 2, 17, "아유예", "9"},
            {1, 1, 3, 2, "자재입", "4"},
        });
        subjects({{1, 1, "국어", "5", "1"}, {1, 1, "수학", "7", "2"}});
        examFile(1, 1, 1, 5, {{2, 3, 61}, {2, 4, 70}});
        examFile(3, 1, 1, 5, {{2, 4, 66}});
        examFile(1, 1, 1, 7, {{2, 4, 80}});
        poke(fileName(3, 1, 1, 5), 2, 3, ex::kJERNIP, " 77.2500");
    }
    // The window on class 2 of 인문 grade 1, its first student shown.
    Tjunipsengform* openOnClass2()
    {
        auto* w = open<Tjunipsengform>();
        choose(w->ComboBox4, 1);
        return w;
    }
};

}  // namespace

class TestTransferInWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheFirstClassAndListsOnlyStudentsWhoJoined()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        QCOMPARE(w->windowTitle(), u("전입생점수입력"));
        QVERIFY(w->subWindow()->isMaximized());
        QVERIFY(!w->ComboBox1);   // no exam list: exams 1 and 3 side by side
        QCOMPARE(items(w->ComboBox2), (QStringList{u("인문"), u("자연"), u("예체")}));
        QCOMPARE(items(w->ComboBox3), (QStringList{"1", "2", "3"}));
        QCOMPARE(items(w->ComboBox4), (QStringList{"01", "02", "03"}));
        QCOMPARE(w->ComboBox4->maxVisibleItems(), 20);
        QVERIFY(!w->SpeedButton3->isVisible());
        // Class 1 has nobody who joined.
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        QCOMPARE(w->Panel3->text(), u("해당자료(전입,편입학,재입학,복학생)가 없습니다!"));
        QCOMPARE(w->StringGrid1->rowCount(), 2);
        QCOMPARE(rowTexts(w->StringGrid1, 1), (QStringList{"", "", "", ""}));
        QVERIFY(!w->StringGrid1->editable());

        choose(w->ComboBox4, 1);
        QCOMPARE(w->DBGrid1->rowCount(), 3);   // statuses 3, 2, 5 by number; 1 and 6 to 9 never
        QCOMPARE(w->DBGrid1->horizontalHeaderItem(0)->text(), u("번호"));
        QCOMPARE(w->DBGrid1->horizontalHeaderItem(1)->text(), u("성 명"));
        QCOMPARE(w->DBGrid1->item(0, 0)->text(), "3");
        QCOMPARE(w->DBGrid1->item(0, 1)->text(), u("마편입"));
        QCOMPARE(w->DBGrid1->item(1, 1)->text(), u("나전입"));
        QCOMPARE(w->DBGrid1->item(2, 1)->text(), u("다복학"));
        QCOMPARE(w->Panel3->text(), u("편입학    인문    1학년    02반    번호: 3    성명: 마편입"));
        QCOMPARE(w->selection().number, std::string("3"));
        QVERIFY(f.sys.boxes.empty());
    }

    void theGridShowsTheRecognisedScoresOfExamsOneAndThree()
    {
        Frame f;
        auto* w = f.openOnClass2();
        auto* g = w->StringGrid1;
        QCOMPARE(g->colCount(), 4);
        QCOMPARE(g->fixedCols(), 2);
        QCOMPARE(rowTexts(g, 0), (QStringList{u("코드"), u("   과 목 명"), u("1학기중간고사"), u("2학기중간고사")}));
        for (int c = 0; c < 4; ++c) QCOMPARE(g->colWidth(c), (std::vector<int>{60, 150, 150, 150})[c]);
        QCOMPARE(g->editMask(2).qtMask, QString(" 999.99;_"));
        QCOMPARE(g->editMask(3).qtMask, QString(" 999.99;_"));
        QCOMPARE(g->cellBackground(2, 1), QColor(0xFF, 0xFF, 0xFB));   // 16515071
        QCOMPARE(g->cellBackground(0, 1), QColor(0xD8, 0xD8, 0xD8));   // 14211288
        QCOMPARE(w->Label5->text(), u("소수점 이하는 두자리까지 입력이 가능합니다"));
        // 마편입: exam 3 of 국어 has a recognised score; 수학 has no exam 3 file.
        QCOMPARE(rowTexts(g, 1), (QStringList{" 5", u("국어"), "", "  77.25 "}));
        QCOMPARE(rowTexts(g, 2), (QStringList{" 7", u("수학"), "", ""}));
        QVERIFY(g->editable());
        QVERIFY(g->cellEditable(2, 2));
        QVERIFY2(!g->cellEditable(3, 2), "a score whose exam file is missing could not be stored");
    }

    // 085.50 typed in the exam-1 column of 국어 and saved: " 85.5000" at
    // JERNIP of exam 1 and 40 blanks over GEK .. TSUM there; the cells left
    // as they were are not written, and nothing else changes in any file.
    void aTypedScoreIsStoredAndTheExamsOwnScoresEmptied()
    {
        Frame f;
        auto* w = f.openOnClass2();
        pickStudent(w->DBGrid1, 1);   // 나전입, number 4
        QCOMPARE(rowTexts(w->StringGrid1, 1), (QStringList{" 5", u("국어"), "", ""}));
        const Files before = f.snapshot();

        typeScore(w->StringGrid1, 2, 1, "08550");
        QCOMPARE(w->StringGrid1->cellText(2, 1), QString("  85.50 "));
        QCOMPARE(w->StringGrid1->row(), 2);   // Enter went to the next row
        QVERIFY(w->isModified());
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);

        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, k("저장을 완료하였습니다"));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자알림"));
        QCOMPARE(f.sys.boxes[0].flags, kSavedFlags);
        const QString diff = f.differencesFrom(
            before, {{Frame::fileName(1, 1, 1, 5), {{2, 4, ex::kGEK, std::string(40, ' ')}, {2, 4, ex::kJERNIP, " 85.5000"}}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Loaded again from the files.
        QCOMPARE(rowTexts(w->StringGrid1, 1, 2), (QStringList{"  85.50 ", ""}));
        QVERIFY(!w->isModified());

        f.sys.boxes.clear();
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, k("바뀐내용이 없습니다"));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자알림"));
        QCOMPARE(f.sys.boxes[0].flags, kSavedFlags);
    }

    // Delete empties the cell: the save writes 8 blanks at that exam's JERNIP
    // and leaves GEK .. TSUM as they are.
    void aDeletedScoreBlanksOnlyItsJernip()
    {
        Frame f;
        auto* w = f.openOnClass2();   // 마편입, exam 3 of 국어 at 77.25
        const Files before = f.snapshot();
        w->StringGrid1->setFocus();
        w->StringGrid1->selectCell(3, 1);
        press(w->StringGrid1, Qt::Key_Delete);
        QCOMPARE(w->StringGrid1->cellText(3, 1), QString());
        QCOMPARE(w->StringGrid1->row(), 2);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("저장을 완료하였습니다")}));
        const QString diff = f.differencesFrom(before, {{Frame::fileName(3, 1, 1, 5), {{2, 3, ex::kJERNIP, std::string(8, ' ')}}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 3, ex::kTSUM), std::string(" 61.0000"));
    }

    // A save writes the cells typed in only: the own scores an import wrote
    // for another subject, or meanwhile for an exam whose cell was left as
    // it was, stay as imported.
    void aSaveLeavesTheScoresAnImportWroteForACellLeftAlone()
    {
        Frame f;
        // 나전입's 수학 of exam 1: a recognised score and the import's 80.
        f.poke(Frame::fileName(1, 1, 1, 7), 2, 4, ex::kJERNIP, " 60.0000");
        auto* w = f.openOnClass2();
        pickStudent(w->DBGrid1, 1);
        QCOMPARE(rowTexts(w->StringGrid1, 2, 2), (QStringList{"  60.00 ", ""}));
        const Files first = f.snapshot();
        typeScore(w->StringGrid1, 2, 1, "09000");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QString diff = f.differencesFrom(
            first, {{Frame::fileName(1, 1, 1, 5), {{2, 4, ex::kGEK, std::string(40, ' ')}, {2, 4, ex::kJERNIP, " 90.0000"}}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 7), 2, 4, ex::kTSUM), std::string(" 80.0000"));
        f.examFile(1, 1, 1, 5, {{2, 4, 55}});
        const std::string imported = f.field(Frame::fileName(1, 1, 1, 5), 2, 4, ex::kGEK, 40);
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 4, ex::kTSUM), std::string(" 55.0000"));
        const Files before = f.snapshot();
        typeScore(w->StringGrid1, 3, 1, "01000");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        diff = f.differencesFrom(
            before, {{Frame::fileName(3, 1, 1, 5), {{2, 4, ex::kGEK, std::string(40, ' ')}, {2, 4, ex::kJERNIP, " 10.0000"}}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 4, ex::kGEK, 40), imported);
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 4, ex::kJERNIP), std::string(" 90.0000"));
    }

    // A score typed and left without Enter counts, however the cell is left:
    // "85" then a click on the next student asks and stores 85; ".5" is a
    // half.
    void aScoreLeftWithoutEnterIsKept()
    {
        Frame f;
        auto* w = f.openOnClass2();   // 마편입
        auto* g = w->StringGrid1;
        const Files before = f.snapshot();
        g->setFocus();
        g->selectCell(2, 1);
        testsupport::typeKeys(g, "8");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        testsupport::typeKeys(editor, "5");
        f.sys.pushAnswer(os::IDOK);
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->visualItemRect(w->DBGrid1->item(1, 1)).center());
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("변경된 내용을 저장하시겠습니까?"), k("저장을 완료하였습니다")}));
        QString diff = f.differencesFrom(
            before, {{Frame::fileName(1, 1, 1, 5), {{2, 3, ex::kGEK, std::string(40, ' ')}, {2, 3, ex::kJERNIP, " 85.0000"}}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(w->selection().number, std::string("4"));

        // ".5" in 수학 of 나전입, left by Tab, then 저장.
        const Files beforeHalf = f.snapshot();
        f.sys.boxes.clear();
        g->setFocus();
        g->selectCell(2, 2);
        testsupport::typeKeys(g, ".");
        editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        testsupport::typeKeys(editor, "5");
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(g->cellText(2, 2), QString(" 000.50"));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("저장을 완료하였습니다")}));
        diff = f.differencesFrom(
            beforeHalf, {{Frame::fileName(1, 1, 1, 7), {{2, 4, ex::kGEK, std::string(40, ' ')}, {2, 4, ex::kJERNIP, "  0.5000"}}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A cell whose exam has no score file takes no input and looks so.
    void aCellWithoutAFileLooksLikeItTakesNoInput()
    {
        Frame f;
        auto* w = f.openOnClass2();
        auto* g = w->StringGrid1;
        QVERIFY(!g->cellEditable(3, 2));
        QCOMPARE(g->cellBackground(3, 2), QColor(0xD8, 0xD8, 0xD8));   // as the fixed cells
        QCOMPARE(g->cellBackground(2, 2), QColor(0xFF, 0xFF, 0xFB));
        QCOMPARE(g->cellBackground(3, 1), QColor(0xFF, 0xFF, 0xFB));
    }

    // A score file that refuses the write is named instead of "저장을
    // 완료하였습니다"; the others are written and the typed score stays.
    void aFileThatCannotBeWrittenIsNamed()
    {
        Frame f;
        auto* w = f.openOnClass2();
        pickStudent(w->DBGrid1, 1);
        typeScore(w->StringGrid1, 2, 1, "09000");
        typeScore(w->StringGrid1, 2, 2, "08000");
        // 수학's exam-1 file is cut short: the student's record is gone.
        const std::string name = Frame::fileName(1, 1, 1, 7);
        const std::string bytes = testsupport::readBytes(f.dataFile(name));
        testsupport::writeBytes(f.dataFile(name), bytes.substr(0, f.at(name, 1, 2, 1, 0)));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        const QString text = txt::toQString(f.sys.boxes[0].text);
        QVERIFY2(text.startsWith(u("다음 성적 파일에 저장하지 못했습니다.")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(name)), qPrintable(text));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자알림"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 4, ex::kJERNIP), std::string(" 90.0000"));
        QCOMPARE(w->StringGrid1->cellText(2, 2), QString("  80.00 "));
        QVERIFY(w->isModified());
    }

    // A subject table or roster that cannot be read is told; the grid is
    // emptied rather than left with another student's rows under the new
    // selection, and the window still closes.
    void tablesThatCannotBeReadLeaveNothingToTypeInto()
    {
        Frame f;
        auto* w = f.openOnClass2();
        QVERIFY(std::filesystem::remove(f.dataFile("subname.dbf")));
        pickStudent(w->DBGrid1, 1);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(w->StringGrid1->rowCount(), 2);
        QCOMPARE(rowTexts(w->StringGrid1, 1), (QStringList{"", "", "", ""}));
        QVERIFY(!w->StringGrid1->editable());

        QVERIFY(std::filesystem::remove(f.dataFile("student.dbf")));
        f.sys.boxes.clear();
        choose(w->ComboBox4, 2);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        QCOMPARE(w->Panel3->text(), QString());
        QVERIFY(!w->StringGrid1->editable());
        w->close();
        settle();
        QCOMPARE(frame::childCount(), 0);
    }
};

QTEST_MAIN(TestTransferInWindow)
#include "tst_transfer_in_window.moc"
