// What the three manual score windows share, seen through the transfer-in
// window (the absence window's exam list in its own test): the grade and
// class lists keep their positions as far as they can, and every change of
// student, class, grade, part and the close offer an edit for saving once,
// under the selection the grid showed; with no edit nothing is asked.
#include "scores/manual/absence_window.h"
#include "scores/manual/special_talent_window.h"
#include "scores/manual/transfer_in_window.h"

#include "manual_window_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace manualtest;

namespace {

const int kAskFlags = os::MB_OKCANCEL | os::MB_ICONQUESTION;

// 인문: grades 1 to 3 (grade 1 with classes 1-6); 자연: grades 2 and 3;
// 예체: grade 1 with classes 1-3. 국어 (05) is taught in 인문 grades 1 and 3
// and 자연 grade 3, each with exam 1 and 3 files; number 4 of class 1 has
// joined the school in each of them, number 6 too in 인문 grade 1.
struct Frame : ManualFrame {
    Frame()
        : ManualFrame({{1, "인문", {{1, 6}, {1, 2}, {1, 2}}},
                       {2, "자연", {{0, 0}, {1, 2}, {1, 2}}},
                       {3, "예체", {{1, 3}, {0, 0}, {0, 0}}}})
    {
        students({{1, 1, 1, 4, "가전입", "2"},
                  {1, 1, 1, 6, "나전입", "2"},
                  {1, 3, 1, 4, "다전입", "2"},
                  {2, 3, 1, 4, "라전입", "2"},
                  {1, 1, 5, 1, "마전입", "2"},
                  {3, 1, 1, 1, "바전입", "2"}});
        subjects({{1, 1, "국어", "5", "1"}, {1, 3, "국어", "5", "1"}, {2, 3, "국어", "5", "1"}});
        for (int exam : {1, 3}) {
            examFile(exam, 1, 1, 5, {{1, 4, 60}, {1, 6, 65}});
            examFile(exam, 1, 3, 5, {{1, 4, 70}});
            examFile(exam, 2, 3, 5, {{1, 4, 80}});
        }
        poke(fileName(1, 1, 1, 5), 1, 6, ex::kJERNIP, " 55.0000");
    }
};

QString jernip(const Frame& f, int part, int grade, int number = 4)
{
    return QString::fromStdString(f.field(Frame::fileName(1, part, grade, 5), 1, number, ex::kJERNIP));
}

}  // namespace

class TestScoreEntrySwitching : public QObject {
    Q_OBJECT

private slots:
    // The part list of each window (the absence window's numbered, without
    // parts that have no name), the grades a part has classes in, and the
    // classes of the grade at the position chosen before.
    void theListsOfEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("transfer-in") << "Tjunipsengform" << QStringList{u("인문"), QString(), u("예체"), u("전문")};
        QTest::newRow("absence") << "Tksjumipform" << QStringList{u("1 - 인문"), u("3 - 예체"), u("4 - 전문")};
        QTest::newRow("special-talent") << "TspcinForm" << QStringList{u("인문"), QString(), u("예체"), u("전문")};
    }
    void theListsOfEachWindow()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, parts);
        ManualFrame f({{1, "인문", {{1, 2}, {3, 5}, {0, 0}}},
                       {2, "", {{1, 1}, {0, 0}, {0, 0}}},
                       {3, "예체", {{1, 1}, {0, 0}, {0, 0}}},
                       {4, "전문", {{0, 0}, {0, 0}, {0, 0}}}});
        auto* w = qobject_cast<ScoreEntryForm*>(frame::showOrCreateChild(window.toStdString()));
        QVERIFY(w);
        settle();
        QCOMPARE(items(w->ComboBox2), parts);
        QCOMPARE(items(w->ComboBox3), (QStringList{"1", "2"}));   // no classes in grade 3
        QCOMPARE(items(w->ComboBox4), (QStringList{"01", "02"}));
        choose(w->ComboBox4, 1);
        choose(w->ComboBox3, 1);
        QCOMPARE(items(w->ComboBox4), (QStringList{"03", "04", "05"}));
        QCOMPARE(w->ComboBox4->currentText(), QString("04"));
        QCOMPARE(w->selection().cls, std::string("04"));
        // A part without classes: no grade, no class, no student.
        choose(w->ComboBox2, w->ComboBox2->count() - 1);
        QCOMPARE(w->ComboBox3->count(), 0);
        QCOMPARE(w->ComboBox4->count(), 0);
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        QVERIFY(!w->StringGrid1->editable());
        QCOMPARE(f.sys.boxes.size(), 0u);
    }

    // With no edit, no switch asks anything.
    void switchesWithoutAnEditAskNothing()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        const Files before = f.snapshot();
        pickStudent(w->DBGrid1, 1);
        choose(w->ComboBox4, 1);
        choose(w->ComboBox3, 2);
        choose(w->ComboBox2, 1);
        choose(w->ComboBox2, 0);
        w->close();
        settle();
        QCOMPARE(f.sys.boxes.size(), 0u);
        QVERIFY2(f.differencesFrom(before, {}).isEmpty(), "a switch without an edit wrote");
    }

    // After an edit the next student is reached through the question, asked
    // once: OK stores the edit for the student shown, Cancel stores nothing;
    // either way the new student's stored values are shown.
    void anotherStudentAfterAnEdit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("OK") << int(os::IDOK) << " 91.0000";
        QTest::newRow("Cancel") << int(os::IDCANCEL) << "        ";
    }
    void anotherStudentAfterAnEdit()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        QCOMPARE(w->Panel3->text(), u("전입생    인문    1학년    01반    번호: 4    성명: 가전입"));
        typeScore(w->StringGrid1, 2, 1, "091");
        f.sys.pushAnswer(answer);
        pickStudent(w->DBGrid1, 1);

        QVERIFY(!f.sys.boxes.empty());
        QCOMPARE(f.sys.boxes[0].text, k("변경된 내용을 저장하시겠습니까?"));
        QCOMPARE(f.sys.boxes[0].caption, k("사용자 알림"));
        QCOMPARE(f.sys.boxes[0].flags, kAskFlags);
        QCOMPARE(f.sys.boxes.size(), answer == os::IDOK ? 2u : 1u);   // then "저장을 완료하였습니다"
        QCOMPARE(jernip(f, 1, 1), stored);
        QCOMPARE(jernip(f, 1, 1, 6), QString(" 55.0000"));
        QCOMPARE(w->Panel3->text(), u("전입생    인문    1학년    01반    번호: 6    성명: 나전입"));
        QCOMPARE(w->StringGrid1->cellText(2, 1), QString("  55.00 "));
        QVERIFY(!w->isModified());
        QCOMPARE(f.sys.unscriptedAnswers, 0);
    }

    // The part changes from 인문 grade 3 to 자연: its grade list "2", "3"
    // keeps the third position as the second ("3"), and the edit goes to 인문
    // grade 3, where it was made.
    void aPartChangeStoresTheEditWhereItWasMade()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        choose(w->ComboBox3, 2);
        QCOMPARE(w->Panel3->text(), u("전입생    인문    3학년    01반    번호: 4    성명: 다전입"));
        typeScore(w->StringGrid1, 2, 1, "088");
        f.sys.pushAnswer(os::IDOK);
        choose(w->ComboBox2, 1);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("변경된 내용을 저장하시겠습니까?"), k("저장을 완료하였습니다")}));
        QCOMPARE(jernip(f, 1, 3), QString(" 88.0000"));
        QCOMPARE(jernip(f, 2, 3), QString("        "));
        QCOMPARE(items(w->ComboBox3), (QStringList{"2", "3"}));
        QCOMPARE(w->ComboBox3->currentIndex(), 1);
        QCOMPARE(w->Panel3->text(), u("전입생    자연    3학년    01반    번호: 4    성명: 라전입"));

        // A part with one grade chooses it.
        choose(w->ComboBox2, 2);
        QCOMPARE(items(w->ComboBox3), (QStringList{"1"}));
        QCOMPARE(w->ComboBox3->currentIndex(), 0);
        QCOMPARE(w->Panel3->text(), u("전입생    예체    1학년    01반    번호: 1    성명: 바전입"));
    }

    // Class position 5 kept in a grade with three classes: no class, no
    // student, and an empty grid until a class is chosen.
    void aClassPositionPastTheEndChoosesNoClass()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        choose(w->ComboBox4, 4);
        QCOMPARE(w->Panel3->text(), u("전입생    인문    1학년    05반    번호: 1    성명: 마전입"));
        choose(w->ComboBox2, 2);
        QCOMPARE(items(w->ComboBox4), (QStringList{"01", "02", "03"}));
        QCOMPARE(w->ComboBox4->currentIndex(), -1);
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        QCOMPARE(w->Panel3->text(), u("해당자료(전입,편입학,재입학,복학생)가 없습니다!"));
        QCOMPARE(w->StringGrid1->rowCount(), 2);
        QVERIFY(!w->StringGrid1->editable());
        choose(w->ComboBox4, 0);
        QCOMPARE(w->Panel3->text(), u("전입생    예체    1학년    01반    번호: 1    성명: 바전입"));
        QCOMPARE(f.sys.boxes.size(), 0u);
    }

    // Closing after an edit asks once; Cancel closes without writing, OK
    // writes, then closes.
    void closingAfterAnEdit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("OK") << int(os::IDOK) << " 91.0000";
        QTest::newRow("Cancel") << int(os::IDCANCEL) << "        ";
    }
    void closingAfterAnEdit()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        typeScore(w->StringGrid1, 2, 1, "091");
        f.sys.pushAnswer(answer);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.sys.boxes[0].text, k("변경된 내용을 저장하시겠습니까?"));
        QCOMPARE(f.sys.boxes.size(), answer == os::IDOK ? 2u : 1u);
        QCOMPARE(jernip(f, 1, 1), stored);
        QVERIFY(f.webPanel->isVisible());
    }

    // The program's end with edits in two windows: the transfer-in edit is
    // asked about, the special-talent target saved without a question.
    void theProgramsEndKeepsWhatWasTyped()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        typeScore(w->StringGrid1, 2, 1, "091");
        f.students({{1, 1, 1, 4, "가전입", "2", "3"}});
        auto* t = f.open<TspcinForm>();
        typeScore(t->StringGrid1, 8, 1, "090");
        f.sys.boxes.clear();
        f.sys.pushAnswer(os::IDOK);
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("변경된 내용을 저장하시겠습니까?"), k("저장을 완료하였습니다")}));
        QCOMPARE(jernip(f, 1, 1), QString(" 91.0000"));
        QCOMPARE(f.field(Frame::fileName(1, 1, 1, 5), 1, 4, ex::kTSUM), std::string(" 90.0000"));
    }

    // A score typed and left open ("85", no Enter) is offered and stored
    // however the window is left: another student, another class, 닫기,
    // another task window and back, the program's end.
    void aScoreLeftOpenIsOfferedHoweverTheWindowIsLeft_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a click on another student") << "student";
        QTest::newRow("another class") << "class";
        QTest::newRow("닫기") << "close";
        QTest::newRow("another window and back") << "window";
        QTest::newRow("the program's end") << "end";
    }
    void aScoreLeftOpenIsOfferedHoweverTheWindowIsLeft()
    {
        QFETCH(QString, way);
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        auto* g = w->StringGrid1;
        g->setFocus();
        g->selectCell(2, 1);
        testsupport::typeKeys(g, "8");
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        testsupport::typeKeys(editor, "5");
        f.sys.pushAnswer(os::IDOK);
        if (way == "student") {
            QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                              w->DBGrid1->visualItemRect(w->DBGrid1->item(1, 1)).center());
        } else if (way == "class") {
            choose(w->ComboBox4, 1);
        } else if (way == "close") {
            QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        } else if (way == "window") {
            QVERIFY(f.open<Tksjumipform>());
            f.area->setActiveSubWindow(w->subWindow());
        } else {
            QVERIFY(frame::closeAllForExit([] { return true; }));
        }
        settle();
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("변경된 내용을 저장하시겠습니까?"), k("저장을 완료하였습니다")}));
        QCOMPARE(jernip(f, 1, 1), QString(" 85.0000"));
    }

    // Opened again after a save and after a close without saving, the
    // window asks nothing while it sets itself up.
    void openingAgainAsksNothing()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        typeScore(w->StringGrid1, 2, 1, "091");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        typeScore(w->StringGrid1, 3, 1, "092");
        f.sys.pushAnswer(os::IDCANCEL);
        w->close();
        settle();
        f.sys.boxes.clear();
        w = f.open<Tjunipsengform>();
        QCOMPARE(f.sys.boxes.size(), 0u);
        QCOMPARE(rowTexts(w->StringGrid1, 1, 2), (QStringList{"  91.00 ", ""}));
        w->close();
        settle();
        QCOMPARE(f.sys.boxes.size(), 0u);
    }

    // Back from another task window with an edit: it is offered under the
    // selection it was made in before the lists start again from the first
    // class.
    void backFromAnotherWindowTheEditIsOfferedFirst()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        choose(w->ComboBox3, 2);
        typeScore(w->StringGrid1, 2, 1, "077");
        auto* other = f.open<Tksjumipform>();
        QVERIFY(other);
        QCOMPARE(f.sys.boxes.size(), 0u);
        f.sys.pushAnswer(os::IDOK);
        f.area->setActiveSubWindow(w->subWindow());
        settle();
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("변경된 내용을 저장하시겠습니까?"), k("저장을 완료하였습니다")}));
        QCOMPARE(jernip(f, 1, 3), QString(" 77.0000"));
        QCOMPARE(w->ComboBox3->currentText(), QString("1"));
    }

    // The "저장" button with no edit says so and writes nothing.
    void saveWithoutAnEditSaysSo()
    {
        Frame f;
        auto* w = f.open<Tjunipsengform>();
        const Files before = f.snapshot();
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.sys.texts(), (std::vector<std::string>{k("바뀐내용이 없습니다")}));
        QVERIFY(f.differencesFrom(before, {}).isEmpty());
    }

    void ninetyNineSubjectsFillNinetyNineRows()
    {
        Frame f;
        std::vector<std::string> codes;
        for (int c = 1; c <= 99; ++c) codes.push_back(std::to_string(c));
        std::vector<SubjectRec> many;
        for (const std::string& c : codes) many.push_back({1, 1, "과목", c.c_str(), c.c_str()});
        f.subjects(many);
        auto* w = f.open<Tjunipsengform>();
        QCOMPARE(w->StringGrid1->rowCount(), 100);
        QCOMPARE(w->StringGrid1->cellText(0, 99), QString("99"));
        QCOMPARE(w->StringGrid1->cellText(0, 1), QString(" 1"));
    }
};

QTEST_MAIN(TestScoreEntrySwitching)
#include "tst_score_entry_switching.moc"
