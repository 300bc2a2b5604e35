// TspcinForm as the user sees it: the special-talent students with their
// kind, the stored scores as they are, the target typed and applied with
// Enter, and the saves without a question on every switch, on close and on
// "저장", compared byte by byte with the files from before.
#include "scores/manual/special_talent_window.h"

#include "manual_window_fixture.h"

#include "common/kit/form_kit.h"

#include <QMdiSubWindow>
#include <QPushButton>

using namespace manualtest;

namespace {

const std::string kBlank8(8, ' ');

// 인문 grade 1 class 2: 정특기 (5, kind 3) and 강특기 (6, kind 2) are listed;
// a student on leave (7), one without a special kind (8) and one of kind 7
// (9) are not. 국어 (05): GEK 30, JU 45, SIL 12.5, no SPC, card data read,
// for exams 1 and 2. 수학 (07): a file without their scores. 영어 (08): no file.
struct Frame : ManualFrame {
    Frame()
    {
        students({{1, 1, 2, 5, "정특기", "1", "3"},
                  {1, 1, 2, 6, "강특기", "2", "2"},
                  {1, 1, 2, 7, "휴특기", "6", "3"},
                  {1, 1, 2, 8, "나일반", "1", "1"},
                  {1, 1, 2, 9, "다기타", "1", "7"}});
        subjects({{1, 1, "국어", "5", "1"}, {1, 1, "수학", "7", "2"}, {1, 1, "영어", "8", "3"}});
        dbf::createTable(dataFile("spctype.dbf"), data::spctypeFields(),
                         {{"2", k("특기생A")}, {"3", k("예능특기")}, {"4", k("특기생C")}});
        for (int exam : {1, 2}) {
            examFile(exam, 1, 1, 5, {{2, 5, 45}, {2, 6, 40}});
            poke(fileName(exam, 1, 1, 5), 2, 5, ex::kGEK, " 30.0000");
            poke(fileName(exam, 1, 1, 5), 2, 5, ex::kSIL, " 12.5000");
        }
        examFile(1, 1, 1, 7, {{2, 1, 50}});
    }
    TspcinForm* openOnClass2()
    {
        auto* w = open<TspcinForm>();
        choose(w->ComboBox4, 1);
        return w;
    }
    // GEK, JU, SIL, SPC and TSUM side by side.
    static Change scores(int number, const std::string& gek, const std::string& ju, const std::string& sil,
                         const std::string& spc, const std::string& tsum)
    {
        return {2, number, ex::kGEK, gek + ju + sil + spc + tsum};
    }
};

// Types a target and leaves the editor open: what the user does next ends it.
void typeWithoutEnter(kit::StringGrid* g, int row, const QString& keys)
{
    g->setFocus();
    g->selectCell(8, row);
    testsupport::typeKeys(g, keys.left(1));
    testsupport::typeKeys(QApplication::focusWidget(), keys.mid(1));
}

}  // namespace

class TestSpecialTalentWindow : public QObject {
    Q_OBJECT

private slots:
    void showsTheStudentsKindsAndStoredScores()
    {
        Frame f;
        auto* w = f.openOnClass2();
        QCOMPARE(w->windowTitle(), u("특기생지필점수-수작업입력"));
        QVERIFY(w->subWindow()->isMaximized());
        QCOMPARE(items(w->ComboBox1), (QStringList{u("1학기중간고사"), u("1학기기말고사"), u("2학기중간고사"), u("2학기기말고사")}));
        QCOMPARE(items(w->ComboBox2), (QStringList{u("인문"), u("자연"), u("예체")}));
        auto* list = w->DBGrid1;
        QCOMPARE(list->columnCount(), 3);
        QCOMPARE(list->horizontalHeaderItem(2)->text(), u("특기생종류"));
        for (int c = 0; c < 3; ++c) QCOMPARE(list->columnWidth(c), (std::vector<int>{37, 60, 60})[c]);
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(0, 1)->text(), u("정특기"));
        QCOMPARE(list->item(0, 2)->text(), u("예능특기"));   // the name spctype.dbf gives the kind
        QCOMPARE(list->item(0, 2)->background().color(), QColor(0xFF, 0xFF, 0xE1));
        QCOMPARE(list->item(1, 2)->text(), u("특기생A"));
        QCOMPARE(w->Panel3->text(), u("특기생B    인문    1학년    02반    번호: 5    성명: 정특기"));
        QCOMPARE(w->Panel2->text(),
                 u("소숫점 이하는 두자리까지 입력이 가능합니다. (특기생이 결시한 경우 반드시 결시생입력으로 처리해야 합니다.)"));

        auto* g = w->StringGrid1;
        QCOMPARE(g->colCount(), 9);
        QCOMPARE(g->fixedCols(), 8);
        QCOMPARE(rowTexts(g, 0), (QStringList{u("코드"), u("    과 목 명"), u("객관식(GEK)"), u("주관식(JU)"), u("수행(SIL)"),
                                             u("가산점(SPC)"), u("합산(TSUM)"), u("카드리딩자료"), u("특기생지필점수(객관+주관)")}));
        for (int c = 0; c < 9; ++c) QCOMPARE(g->colWidth(c), (std::vector<int>{26, 120, 70, 70, 70, 70, 70, 80, 170})[c]);
        QCOMPARE(g->editMask(8).qtMask, QString(" 999.99;_"));
        QCOMPARE(rowTexts(g, 1), (QStringList{" 5", u("국어"), " 30.0000", " 45.0000", " 12.5000", "        ", " 45.0000", u("읽음"), ""}));
        QCOMPARE(rowTexts(g, 2, 7), (QStringList{u("읽지않음"), ""}));
        QCOMPARE(rowTexts(g, 3), (QStringList{" 8", u("영어"), "", "", "", "", "", u("읽지않음"), ""}));
        QVERIFY(g->cellEditable(8, 1));
        QVERIFY2(!g->cellEditable(8, 2), "a row without card data takes no target");
        QVERIFY(!g->cellEditable(8, 3));
        g->selectCell(8, 2);
        QCOMPARE(g->cellBackground(8, 1), QColor(0xC1, 0xE8, 0xFD));
        QCOMPARE(g->cellBackground(8, 2), QColor(0x00, 0x00, 0x80));
        QCOMPARE(f.sys.boxes.size(), 0u);
    }

    // GEK 30, JU 45, no SPC, target 80: Enter shows JU 50, SPC 5, TSUM 80;
    // "저장" writes those with GEK and SIL as they were, nothing else.
    void aTargetSetsTheAdditionAndTheSaveWritesIt()
    {
        Frame f;
        auto* w = f.openOnClass2();
        auto* g = w->StringGrid1;
        const Files before = f.snapshot();
        typeScore(g, 8, 1, "08000");
        QCOMPARE(rowTexts(g, 1, 2), (QStringList{" 30.0000", " 50.0000", " 12.5000", "  5.0000", " 80.0000", u("읽음"), " 080.00"}));
        QCOMPARE(g->row(), 2);
        QVERIFY2(f.differencesFrom(before, {}).isEmpty(), "Enter wrote");
        // Enter again with the same target gives the same values.
        g->selectCell(8, 1);
        press(g, Qt::Key_Return);
        QCOMPARE(rowTexts(g, 1, 3), (QStringList{" 50.0000", " 12.5000", "  5.0000", " 80.0000", u("읽음"), " 080.00"}));

        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("저장을 완료하였습니다")}));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자알림"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        const QString diff = f.differencesFrom(
            before, {{Frame::fileName(1, 1, 1, 5), {Frame::scores(5, " 30.0000", " 50.0000", " 12.5000", "  5.0000", " 80.0000")}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(g->cellText(8, 1), QString(" 080.00"));   // the grid is not loaded again
    }

    // A target typed and left without Enter is saved by a click on "저장",
    // however few places it fills ("090" is 90); "99.5" and Enter is read
    // as the other windows read a score.
    void aTargetIsReadAsAScore()
    {
        Frame f;
        auto* w = f.openOnClass2();
        auto* g = w->StringGrid1;
        const Files before = f.snapshot();
        g->setFocus();
        g->selectCell(8, 1);
        testsupport::typeKeys(g, "0");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        testsupport::typeKeys(editor, "90");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("저장을 완료하였습니다")}));
        QString diff = f.differencesFrom(
            before, {{Frame::fileName(1, 1, 1, 5), {Frame::scores(5, " 30.0000", " 60.0000", " 12.5000", " 15.0000", " 90.0000")}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        const Files beforeHalf = f.snapshot();
        f.sys.boxes.clear();
        typeScore(g, 8, 1, "99.5");
        QCOMPARE(rowTexts(g, 1, 3), (QStringList{" 69.5000", " 12.5000", " 24.5000", " 99.5000", u("읽음"), " 099.50"}));
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        diff = f.differencesFrom(
            beforeHalf, {{Frame::fileName(1, 1, 1, 5), {Frame::scores(5, " 30.0000", " 69.5000", " 12.5000", " 24.5000", " 99.5000")}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A target below the student's own score (75): a beep, the message, the
    // target emptied, the cursor kept, nothing written.
    void aTargetBelowTheOwnScoreIsRefused()
    {
        Frame f;
        auto* w = f.openOnClass2();
        auto* g = w->StringGrid1;
        const Files before = f.snapshot();
        typeScore(g, 8, 1, "070");
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(f.sys.boxes[0].text, k("기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다."));
        QCOMPARE(g->cellText(8, 1), QString());
        QCOMPARE(g->row(), 1);
        QCOMPARE(g->cellText(3, 1), QString(" 45.0000"));
        w->close();
        settle();
        QVERIFY(f.differencesFrom(before, {}).isEmpty());
    }

    // Another student: the rows with a target are saved first without a
    // question, a target typed without Enter computed as Enter would; the
    // new student's rows show with an empty target column.
    void anotherStudentSavesTheTargetsWithoutAQuestion()
    {
        Frame f;
        auto* w = f.openOnClass2();
        const Files before = f.snapshot();
        typeWithoutEnter(w->StringGrid1, 1, "085");
        pickStudent(w->DBGrid1, 1);
        QCOMPARE(f.sys.boxes.size(), 0u);
        const QString diff = f.differencesFrom(
            before, {{Frame::fileName(1, 1, 1, 5), {Frame::scores(5, " 30.0000", " 55.0000", " 12.5000", " 10.0000", " 85.0000")}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(w->Panel3->text(), u("특기생A    인문    1학년    02반    번호: 6    성명: 강특기"));
        QCOMPARE(rowTexts(w->StringGrid1, 1, 2), (QStringList{"  0.0000", " 40.0000", "        ", "        ", " 40.0000", u("읽음"), ""}));
    }

    // A target left in the grid is saved on close, without a question.
    void closingSavesTheTargets()
    {
        Frame f;
        auto* w = f.openOnClass2();
        typeScore(w->StringGrid1, 8, 1, "090");
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.sys.boxes.size(), 0u);
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 5, ex::kTSUM), std::string(" 90.0000"));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 5, ex::kSPC), std::string(" 15.0000"));
    }

    // "저장" without a target says it saved and writes nothing; Delete takes a
    // target back and shows the row as stored.
    void saveWithoutATargetAndDelete()
    {
        Frame f;
        auto* w = f.openOnClass2();
        auto* g = w->StringGrid1;
        const Files before = f.snapshot();
        typeScore(g, 8, 1, "090");
        g->selectCell(8, 1);
        press(g, Qt::Key_Delete);
        QCOMPARE(rowTexts(g, 1, 3), (QStringList{" 45.0000", " 12.5000", "        ", " 45.0000", u("읽음"), ""}));
        QCOMPARE(g->row(), 2);
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("저장을 완료하였습니다")}));
        QVERIFY(f.differencesFrom(before, {}).isEmpty());
    }

    // The window opens again on the exam used last; the exam changed with a
    // target shown saves it under the exam shown.
    void theExamUsedLastIsKeptBetweenOpenings()
    {
        Frame f;
        auto* w = f.openOnClass2();
        typeScore(w->StringGrid1, 8, 1, "080");
        choose(w->ComboBox1, 1);
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 2, 5, ex::kTSUM), std::string(" 80.0000"));
        QCOMPARE(f.field(Frame::fileName(2, 1, 1, 5), 2, 5, ex::kTSUM), std::string(" 45.0000"));
        QCOMPARE(w->StringGrid1->cellText(8, 1), QString());
        w->close();
        settle();
        w = f.open<TspcinForm>();
        QCOMPARE(w->ComboBox1->currentIndex(), 1);
        QCOMPARE(w->selection().exam, 2);
    }

    void aClassWithoutSuchStudents()
    {
        Frame f;
        auto* w = f.open<TspcinForm>();
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        QCOMPARE(w->Panel3->text(), u("특기생의 자료가 없습니다!"));
        QCOMPARE(w->StringGrid1->rowCount(), 2);
        QVERIFY(!w->StringGrid1->editable());
        QCOMPARE(f.sys.boxes.size(), 0u);
    }
};

QTEST_MAIN(TestSpecialTalentWindow)
#include "tst_special_talent_window.moc"
