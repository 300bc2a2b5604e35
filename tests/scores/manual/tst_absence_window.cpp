// Tksjumipform as the user sees it: the exam and the numbered part list,
// the reading state and the absence kinds and recognised scores of each
// subject, the kind check after keys and clicks, the hint line, and what a
// save leaves in the exam score files, byte by byte.
#include "scores/manual/absence_window.h"

#include "manual_window_fixture.h"

#include <QMdiSubWindow>
#include <QPushButton>

using namespace manualtest;

namespace {

const std::string kNul8(8, '\0');
const std::string kNul1(1, '\0');

// 인문 grade 1 class 1: 가학생 (number 1, 재학) and 나학생 (number 2). Exam-1
// files made by the written-exam writer with 가학생's scores for 국어 (05),
// 수학 (07), 영어 (08), 과학 (09) and 음악 (06); 사회 (10) has no file; a
// subject without a name is not listed. Part 2 has no name, part 3 "예체".
struct Frame : ManualFrame {
    Frame()
        : ManualFrame({{1, "인문", {{1, 2}, {1, 1}, {0, 0}}}, {2, "", {{1, 1}, {0, 0}, {0, 0}}},
                       {3, "예체", {{1, 1}, {0, 0}, {0, 0}}}})
    {
        students({{1, 1, 1, 1, "가학생", "1"}, {1, 1, 1, 2, "나학생", "6"}, {3, 1, 1, 1, "다학생", "1"}});
        subjects({{1, 1, "국어", "5", "1"},
                  {1, 1, "수학", "7", "2"},
                  {1, 1, "영어", "8", "3"},
                  {1, 1, "과학", "9", "4"},
                  {1, 1, "음악", "6", "5"},
                  {1, 1, "사회", "10", "6"},
                  {1, 1, "", "11", "7"},
                  {3, 1, "체육", "12", "1"}});
        for (int subject : {5, 7, 8, 9, 6}) examFile(1, 1, 1, subject, {{1, 1, 45}});
        examFile(3, 1, 1, 5, {{1, 1, 52}});
        examFile(1, 3, 1, 12, {{1, 1, 77}});
        poke(fileName(1, 1, 1, 5), 1, 1, ex::kSIL, " 15.0000");
        poke(fileName(1, 1, 1, 8), 1, 1, ex::kGEK, " 30.0000");
        poke(fileName(1, 1, 1, 6), 1, 1, ex::kHAPSAN, " 33.0000");
    }
    // EABS, SILABS, EIN, SILIN and HAPSAN side by side.
    static Change absence(const std::string& eabs, const std::string& silabs, const std::string& ein,
                          const std::string& silin, const std::string& hapsan)
    {
        return {1, 1, ex::kEABS, eabs + silabs + ein + silin + hapsan};
    }
};

}  // namespace

class TestAbsenceWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheFirstExamAndNumberedParts()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        QCOMPARE(w->windowTitle(), u("결시 점수 입력 \"수작업\""));
        QVERIFY(w->subWindow()->isMaximized());
        QCOMPARE(items(w->ComboBox1), (QStringList{u("1학기 중간고사"), u("1학기 기말고사"), u("2학기 중간고사"), u("2학기 기말고사")}));
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        // A part without a name is left out; the others keep their numbers.
        QCOMPARE(items(w->ComboBox2), (QStringList{u("1 - 인문"), u("3 - 예체")}));
        QCOMPARE(w->ComboBox2->maxVisibleItems(), 31);
        QCOMPARE(w->DBGrid1->rowCount(), 2);   // every enrolled student
        QCOMPARE(w->Panel3->text(), u("1학기 중간고사    1 - 인문    1학년    01반    번호: 1    성명: 가학생"));
        QCOMPARE(w->Label5->text(), u("1=공결/2=병결/3=사고결/4=상고/5=미인정/6=기타결"));
        QCOMPARE(w->Label5->alignment(), Qt::AlignCenter);
        QVERIFY(w->Label5->font().bold());

        auto* g = w->StringGrid1;
        QCOMPARE(g->colCount(), 7);
        QCOMPARE(g->fixedCols(), 3);
        QCOMPARE(rowTexts(g, 0), (QStringList{u("코드"), u("   과 목 명"), u("리딩상태"), u("이론결시종류"), u("이론인정점"),
                                             u("수행결시종류"), u("수행인정점")}));
        for (int c = 0; c < 7; ++c) QCOMPARE(g->colWidth(c), (std::vector<int>{40, 110, 80, 79, 79, 79, 79})[c]);
        QCOMPARE(g->editMask(3).qtMask, QString("9; "));   // one digit, blank when unfilled
        QCOMPARE(g->editMask(5).qtMask, QString("9; "));
        QCOMPARE(g->editMask(4).qtMask, QString(" 999.99;_"));
        QCOMPARE(g->editMask(6).qtMask, QString(" 999.99;_"));
        // Subjects in print order; the one without a name is not listed.
        QCOMPARE(g->rowCount(), 7);
        QCOMPARE(rowTexts(g, 1, 0), (QStringList{" 5", u("국어"), u("응시"), "", "", "", ""}));
        QCOMPARE(rowTexts(g, 6, 0), (QStringList{"10", u("사회"), u("과목자료無"), "", "", "", ""}));
        QVERIFY(g->cellEditable(3, 1));
        QVERIFY2(!g->cellEditable(3, 6), "a subject without a file takes no edits");
        QVERIFY(!g->cellEditable(6, 6));
        // Odd kind columns, even score columns, the current cell navy.
        g->selectCell(4, 2);
        QCOMPARE(g->cellBackground(3, 1), QColor(0xF1, 0xFE, 0xFE));
        QCOMPARE(g->cellBackground(4, 1), QColor(0xC1, 0xE8, 0xFD));
        QCOMPARE(g->cellBackground(4, 2), QColor(0x00, 0x00, 0x80));
        QCOMPARE(f.sys.boxes.size(), 0u);
    }

    // What a record holds is shown: the kinds by name (7 to 9 as none), the
    // reading state by the first byte of DAB, a negative recognised score as
    // an empty cell.
    void storedKindsScoresAndReadingState()
    {
        Frame f;
        const std::string name = Frame::fileName(1, 1, 1, 5);
        f.poke(name, 1, 1, ex::kEABS, "3");
        f.poke(name, 1, 1, ex::kSILABS, "8");
        f.poke(name, 1, 1, ex::kEIN, " 12.5000");
        f.poke(name, 1, 1, ex::kSILIN, " -1.0000");
        f.poke(Frame::fileName(1, 1, 1, 7), 1, 1, ex::kDAB, " ");
        auto* w = f.open<Tksjumipform>();
        QCOMPARE(rowTexts(w->StringGrid1, 1, 2), (QStringList{u("응시"), u(" 사고결"), "  12.50 ", "", ""}));
        QCOMPARE(w->StringGrid1->cellText(2, 2), u("내용없음"));
    }

    // The examples of every kind of entry, typed as a user does, give their
    // bytes; nothing else changes in any file.
    void eachEntryGivesItsBytes()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        auto* g = w->StringGrid1;
        const Files before = f.snapshot();
        // 국어: theory kind 2, 80 recognised, SIL 15 in the file.
        typeScore(g, 3, 1, "2");
        QCOMPARE(g->cellText(3, 1), u("  병결"));
        typeScore(g, 4, 1, "08000");
        QCOMPARE(g->cellText(4, 1), QString("  80.00 "));
        // 수학: theory kind 2, 80, SIL 0, 10 recognised for the performance part.
        typeScore(g, 3, 2, "2");
        typeScore(g, 4, 2, "080");
        typeScore(g, 6, 2, "010");
        // 영어: performance kind 1, 12, GEK 30 and JU 45 in the file.
        typeScore(g, 5, 3, "1");
        typeScore(g, 6, 3, "012");
        // 과학: both kinds, 70 and 20.
        typeScore(g, 3, 4, "3");
        typeScore(g, 5, 4, "4");
        typeScore(g, 4, 4, "070");
        typeScore(g, 6, 4, "020");
        QCOMPARE(rowTexts(g, 4, 3), (QStringList{u(" 사고결"), "  70.00 ", u("  상고"), "  20.00 "}));
        QCOMPARE(f.sys.boxes.size(), 0u);

        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("저장을 완료하였습니다")}));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자알림"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        const QString diff = f.differencesFrom(
            before, {{Frame::fileName(1, 1, 1, 5), {Frame::absence("2", kNul1, " 80.0000", kNul8, " 95.0000")}},
                     {Frame::fileName(1, 1, 1, 7), {Frame::absence("2", kNul1, " 80.0000", " 10.0000", " 90.0000")}},
                     {Frame::fileName(1, 1, 1, 8), {Frame::absence(kNul1, "1", kNul8, " 12.0000", " 87.0000")}},
                     {Frame::fileName(1, 1, 1, 9), {Frame::absence("3", "4", " 70.0000", " 20.0000", " 90.0000")}}});
        // 음악, not typed in, is not written.
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Loaded again: the kinds by name.
        QCOMPARE(rowTexts(g, 3, 3), (QStringList{"", "", u("  공결"), "  12.00 "}));
    }

    // A recognised score typed and left without Enter counts: theory kind 2
    // and "80" left open, then a click on "저장", store 80 and 95 in all.
    // Only the subject typed in is written: the "0" an import wrote at EABS
    // of another subject stays.
    void aScoreLeftOpenIsSavedAndOnlyTheSubjectTypedInIsWritten()
    {
        Frame f;
        f.poke(Frame::fileName(1, 1, 1, 7), 1, 1, ex::kEABS, "0");
        auto* w = f.open<Tksjumipform>();
        auto* g = w->StringGrid1;
        const Files before = f.snapshot();
        typeScore(g, 3, 1, "2");
        g->selectCell(4, 1);
        testsupport::typeKeys(g, "8");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        testsupport::typeKeys(editor, "0");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("저장을 완료하였습니다")}));
        const QString diff = f.differencesFrom(
            before, {{Frame::fileName(1, 1, 1, 5), {Frame::absence("2", kNul1, " 80.0000", kNul8, " 95.0000")}}});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 7), 1, 1, ex::kEABS, 1), std::string("0"));
    }

    // A recognised theory score without any kind: EIN written, HAPSAN 0.
    void aScoreWithoutAKindStoresAZeroTotal()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        typeScore(w->StringGrid1, 4, 5, "050");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 6), 1, 1, ex::kEIN), std::string(" 50.0000"));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 6), 1, 1, ex::kHAPSAN), std::string("  0.0000"));
    }

    // A kind outside 1 to 6 is emptied with the message as soon as the
    // next key or click comes; a kind's name pasted in (" 무단결" for 5) is
    // taken and stored as its code.
    void kindsAreCheckedAfterKeysAndClicks()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        auto* g = w->StringGrid1;
        typeScore(g, 5, 1, "7");
        QCOMPARE(g->cellText(5, 1), QString());
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("1에서 6사이의 숫자를 입력하세요")}));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        QVERIFY(g->hasFocus());

        f.sys.boxes.clear();
        g->selectCell(3, 2);
        g->pasteText(u(" 무단결"));
        g->selectCell(3, 3);
        g->pasteText(QStringLiteral("9"));
        QCOMPARE(f.sys.boxes.size(), 0u);
        const QRect cell = g->visualRect(g->model()->index(4, 3));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("1에서 6사이의 숫자를 입력하세요")}));
        QCOMPARE(g->cellText(3, 3), QString());
        QCOMPARE(g->cellText(3, 2), u(" 무단결"));
        f.sys.boxes.clear();
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 7), 1, 1, ex::kEABS, 1), std::string("5"));
        QCOMPARE(g->cellText(3, 2), u(" 미인정"));
    }

    // The hint line shows the kinds' legend on a kind column and the score
    // hint elsewhere, as a cell is selected and as a key is released.
    void theHintFollowsTheColumn()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        auto* g = w->StringGrid1;
        const QString legend = u("1=공결/2=병결/3=사고결/4=상고/5=미인정/6=기타결");
        const QString score = u("소수점 이하는 두자리까지 입력이 가능합니다");
        g->setFocus();
        g->selectCell(4, 1);
        QCOMPARE(w->Label5->text(), score);
        g->selectCell(5, 1);
        QCOMPARE(w->Label5->text(), legend);
        press(g, Qt::Key_Right);
        QCOMPARE(w->Label5->text(), score);
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->visualItemRect(w->DBGrid1->item(0, 1)).center());
        QCOMPARE(w->Label5->text(), legend);
        QVERIFY(g->hasFocus());
    }

    // After an edit a change of exam asks, and OK stores the edit for the
    // exam shown; then the new exam's records are shown.
    void anExamChangeStoresTheEditForTheExamShown()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        typeScore(w->StringGrid1, 4, 1, "066");
        f.sys.pushAnswer(os::IDOK);
        choose(w->ComboBox1, 2);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("변경된 내용을 저장하시겠습니까?"), k("저장을 완료하였습니다")}));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 1, 1, ex::kEIN), std::string(" 66.0000"));
        QCOMPARE(f.field(Frame::fileName(3, 1, 1, 5), 1, 1, ex::kEIN), std::string(8, ' '));
        QCOMPARE(w->Panel3->text(), u("2학기 중간고사    1 - 인문    1학년    01반    번호: 1    성명: 가학생"));
        QCOMPARE(w->StringGrid1->cellText(4, 1), QString());
        QCOMPARE(w->StringGrid1->cellText(2, 2), u("과목자료無"));
        // Without an edit, switching back asks nothing.
        f.sys.boxes.clear();
        choose(w->ComboBox1, 0);
        QCOMPARE(f.sys.boxes.size(), 0u);
        QCOMPARE(w->StringGrid1->cellText(4, 1), QString("  66.00 "));
    }

    // The part chosen is the number its item carries: 예체 is part 3 in the
    // file names although it is the second item.
    void thePartIsTheNumberOfItsItem()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        choose(w->ComboBox2, 1);
        QCOMPARE(w->Panel3->text(), u("1학기 중간고사    3 - 예체    1학년    01반    번호: 1    성명: 다학생"));
        QCOMPARE(rowTexts(w->StringGrid1, 1, 0), (QStringList{"12", u("체육"), u("응시"), "", "", "", ""}));
        typeScore(w->StringGrid1, 3, 1, "1");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.field(Frame::fileName(1, 3, 1, 12), 1, 1, ex::kEABS, 1), std::string("1"));
    }

    // A class without students: an empty information bar, a grid that takes
    // no edits, nothing read or written.
    void aClassWithoutStudents()
    {
        Frame f;
        auto* w = f.open<Tksjumipform>();
        const Files before = f.snapshot();
        choose(w->ComboBox4, 1);
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        QCOMPARE(w->Panel3->text(), QString());
        QCOMPARE(w->StringGrid1->rowCount(), 2);
        QVERIFY(!w->StringGrid1->editable());
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("바뀐내용이 없습니다")}));
        QVERIFY(f.differencesFrom(before, {}).isEmpty());
    }
};

QTEST_MAIN(TestAbsenceWindow)
#include "tst_absence_window.moc"
