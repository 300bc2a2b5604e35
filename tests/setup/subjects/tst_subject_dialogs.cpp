// The subject-entry and copy dialogs on their own, over an open subject
// window: the code buttons, the print-order list, the checks and messages
// of apply, the retry of a failed typed-name apply, the Enter chain; the
// copy's source lists, its apply button, a cancelled and a failed copy.
#include "common/kit/form_kit.h"
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/system/guard.h"
#include "setup/subject_window_fixture.h"
#include "setup/subjects/subject_copy_dialog.h"
#include "setup/subjects/subject_entry_dialog.h"

#include <QKeyEvent>
#include <QProgressBar>

using namespace subjecttest;

namespace {

// Builds one entry dialog over an open subject window. The frame is filled with the given rows
// before the window opens. The dialog then takes the window's school code and year labels and code
// "0". It gets the add selections with -1 as its own print order, where a modify passes the
// subject's order. apply() queues an OK answer before pressing apply, so the confirmation question
// asked during the press is answered.
struct EntryCase {
    SubjectFrame f;
    Tsubnameform* w = nullptr;
    std::unique_ptr<Tsgcodeform> d;

    explicit EntryCase(setup::EntryMode mode, const std::vector<Row>& rows = {})
    {
        f.subjects(rows);
        w = f.openWindow();
        d = std::make_unique<Tsgcodeform>(w, mode);
        d->lab_scode->setText(w->lab_scode->text());
        d->lab_hak->setText(w->lab_year->text());
        d->lab_sgcode->setText("0");
        d->setSelections(setup::addSelections(), -1);
    }
    void apply()
    {
        f.sys.pushAnswer(os::IDOK);
        os::guarded([this] { d->SpeedButton1Click(); });
    }
};

// Two part 1, grade 1 subjects: the fourth field takes codes 7 and 12 and the ninth field takes
// print orders 3 and 1; the checks below read the taken codes and orders off these.
const std::vector<Row> kTwoSubjects = {{"1", "1", "국어", "7", "1001", "4", "0", "1", "3", "1", "1"},
                                       {"1", "1", "수학", "12", "2001", "5", "0", "1", "1", "1", "0"}};

}  // namespace

class TestSubjectDialogs : public QObject {
    Q_OBJECT

private slots:
    void codeButtonsAndPrintOrdersShowWhatIsTaken()
    {
        EntryCase c(setup::EntryMode::AddNational, kTwoSubjects);
        Tsgcodeform& d = *c.d;
        QCOMPARE(d.windowTitle(), u("학교코드"));
        const QStringList misnamed = testsupport::misnamedFields(&d, {{"Edit_gamok", "수정 과목명 : "}, {"ComboBox1", "단위수:"}, {"ComboBox2", "우수보통미흡"}, {"ComboBox3", "총점계산여부:"}, {"ComboBox4", "출력순서:"}, {"ComboBox5", "1학기이수"}, {"ComboBox6", "2학기이수"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        // Nine rows of eleven in code order.
        QCOMPARE(d.b[12]->geometry().left(), d.b[1]->geometry().left());
        QVERIFY(d.b[12]->geometry().top() > d.b[11]->geometry().top());
        QCOMPARE(d.b[99]->geometry().top(), d.b[89]->geometry().top());
        QCOMPARE(d.b[99]->text(), u("99"));
        // Only codes 7 and 12 are disabled, the two held by kTwoSubjects.
        for (int code = 1; code <= 99; ++code) QCOMPARE(d.b[code]->isEnabled(), code != 7 && code != 12);
        // Print orders 1 and 3 are taken, so items 0 and 2 show "*" while a free order shows as
        // two digits, such as "02" for order 2.
        QCOMPARE(d.ComboBox4->count(), 99);
        QCOMPARE(d.ComboBox4->itemText(0), u("*"));
        QCOMPARE(d.ComboBox4->itemText(1), u("02"));
        QCOMPARE(d.ComboBox4->itemText(2), u("*"));
        // A unit item shows its index as two digits, and the current "01" is the default unit
        // count.
        QCOMPARE(d.ComboBox1->itemText(40), u("40"));
        QCOMPARE(d.ComboBox1->currentText(), u("01"));
        // One click sets both the chosen code and the code label.
        d.b[25]->click();
        QCOMPARE(d.chosenCode(), 25);
        QCOMPARE(d.lab_sgcode->text(), u("25"));
    }

    void applyRefusesWhatCannotBeStored()
    {
        EntryCase c(setup::EntryMode::AddTyped, kTwoSubjects);
        const std::string before = c.f.fileBytes();
        // No code.
        c.d->SpeedButton1Click();
        QCOMPARE(c.f.boxTexts(), (std::vector<std::string>{"과목코드를 부여하지 않았습니다\r\n과목코드를 부여하세요!"}));
        QCOMPARE(c.f.lastBox().caption, k("알림!"));
        QCOMPARE(c.f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        // A used print order.
        c.d->b[3]->click();
        kit::setText(c.d->Edit_gamok, k("논술"));
        c.apply();
        QCOMPARE(txt::toUtf8(c.f.lastBox().text), std::string("'*'가 아닌 번호를 넣어주세요"));
        QCOMPARE(txt::toUtf8(c.f.lastBox().caption), std::string("에러"));
        // A name of ideographic spaces only.
        c.d->ComboBox4->setCurrentIndex(1);
        c.d->Edit_gamok->setText(QString(QChar(0x3000)));
        c.apply();
        QCOMPARE(txt::toUtf8(c.f.lastBox().text), std::string("과목명을 넣어주세요"));
        // A cancelled question.
        kit::setText(c.d->Edit_gamok, k("논술"));
        // Cancelling the confirmation must leave the file and the window's two subjects as they
        // were.
        c.f.sys.pushAnswer(os::IDCANCEL);
        c.d->SpeedButton1Click();
        QCOMPARE(c.f.fileBytes(), before);
        QCOMPARE(c.w->subjects().count(), 2);
    }

    void aTypedNameIsStoredWithoutIdeographicSpacesAndOnceAcrossRetries()
    {
        EntryCase c(setup::EntryMode::AddTyped, kTwoSubjects);
        c.d->b[3]->click();
        c.d->ComboBox4->setCurrentIndex(1);
        c.d->Edit_gamok->setText(u("논술") + QChar(0x3000) + u("작문"));
        const std::string before = c.f.fileBytes();
        {
            // The hook throws on every write while it is in scope; leaving the braces removes it,
            // so the second apply can write.
            FaultHook fail([](std::string_view) { throw dbf::Error("쓰기 실패"); });
            c.apply();
        }
        QCOMPARE(c.f.fileBytes(), before);
        // After the failed write the new row stays pending on screen beside the two stored
        // subjects.
        QCOMPARE(c.w->DBGrid2->rowCount(), 3);
        // The retry must write the row once and must not add another row to the grid.
        c.apply();   // the same row again
        QVERIFY(!c.d->isVisible());
        const std::vector<FileRow> rows = c.f.fileRows();
        QCOMPARE(rows.size(), std::size_t(3));
        // The U+3000 is dropped from the stored name. The row gets code 3, units "1" from the
        // default "01", national "0" for a typed name, and print order "2" from item 1.
        QCOMPARE(rows[2], (FileRow{"1", "1", "논술작문", "3", "0", "1", "0", "1", "2", "1", "1"}));
        QCOMPARE(c.w->DBGrid2->rowCount(), 3);
    }

    void aModifyMovesTheSubjectToTheNewCode()
    {
        EntryCase c(setup::EntryMode::Modify, kTwoSubjects);
        // Row 1 of the window's subjects is 국어 here; the dialog is rebuilt by hand with that
        // subject's labels and selections, as for a modify.
        c.w->subjects().setCurrent(1);   // 국어, code 7, order 3
        c.d = std::make_unique<Tsgcodeform>(c.w, setup::EntryMode::Modify);
        c.d->lab_scode->setText("1");
        c.d->lab_hak->setText("1");
        c.d->lab_sgcode->setText("7");
        c.d->lab_kgcode->setText("1001");
        kit::setText(c.d->Edit_gamok, k("국어"));
        // Passing 3 as the subject's own print order makes ComboBox4 show "3" although order 3 is
        // taken.
        c.d->setSelections(setup::modifySelections(c.w->subjects().at(1)), 3);
        c.d->show();
        QCOMPARE(c.d->chosenCode(), 7);
        QCOMPARE(c.d->ComboBox4->currentText(), u("3"));
        // Moving to code 15 rewrites 국어 in place: it stays the first file row, and only its code
        // changes.
        c.d->b[15]->click();
        c.apply();
        const std::vector<FileRow> rows = c.f.fileRows();
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0], (FileRow{"1", "1", "국어", "15", "1001", "4", "0", "1", "3", "1", "1"}));
    }

    void enterMovesThroughTheListsAndBackToThePrintOrder()
    {
        EntryCase c(setup::EntryMode::AddTyped);
        c.d->show();
        // ComboBox4 appears twice because Enter on ComboBox6 goes back to the print order.
        QComboBox* order[] = {c.d->ComboBox1, c.d->ComboBox2, c.d->ComboBox3, c.d->ComboBox4,
                              c.d->ComboBox5, c.d->ComboBox6, c.d->ComboBox4};
        order[0]->setFocus();
        // Six presses cover the seven entries, and the index serves as the failure message.
        for (int i = 0; i + 1 < 7; ++i) {
            QCOMPARE(c.d->focusWidget(), order[i]);
            QTest::keyClick(order[i], Qt::Key_Return);
            QVERIFY2(c.d->focusWidget() == order[i + 1], std::to_string(i).c_str());
        }
    }

    // ---- Copy dialog ----

    void theCopyButtonFollowsTheSourceAndACancelCopiesNothing()
    {
        SubjectFrame f;
        // Part 2, grade 1 holds one real subject; part 3, grade 1 holds only a row whose fields
        // are all empty.
        f.subjects({{"2", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"},
                    {"3", "1", "", "", "", "", "", "", "", "", ""}});
        Tsubnameform* w = f.openWindow();
        choose(w->ComboBox1, 2);   // 예체능 (part 3): only a placeholder row
        Tcopysubnameform d(w);
        d.lab_scode->setText("3");
        d.lab_hak->setText("1");
        d.show();
        // The source part starts at part 1, which has no grade 1 subjects, so nothing can be
        // copied and the copy button is disabled.
        QCOMPARE(d.lab_pscode->text(), u("1"));
        const QStringList misnamed = testsupport::misnamedFields(&d, {{"ComboBox1", "계열명:"}, {"ComboBox2", "학년:"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        QCOMPARE(d.lab_phak->text(), u("1"));
        QCOMPARE(d.copyRowCount(), 0);
        QVERIFY(!d.SpeedButton2->isEnabled());
        choose(d.ComboBox1, 1);   // 자연계
        QCOMPARE(d.lab_pscode->text(), u("2"));
        QCOMPARE(d.copyRowCount(), 1);
        QVERIFY(d.SpeedButton2->isEnabled());
        choose(d.ComboBox2, 1);   // grade 2: nothing
        QCOMPARE(d.lab_phak->text(), u("2"));
        QVERIFY(!d.SpeedButton2->isEnabled());
        choose(d.ComboBox2, 0);
        // The placeholder counts as a listed row but not as a row to copy, so the button stays
        // disabled.
        choose(d.ComboBox1, 2);   // part 3: the placeholder is listed, nothing to copy
        QCOMPARE(d.DBGrid1->rowCount(), 1);
        QVERIFY(!d.SpeedButton2->isEnabled());

        choose(d.ComboBox1, 1);
        const std::string before = f.fileBytes();
        // Cancelling the question keeps the dialog open with its animation hidden and writes
        // nothing.
        f.sys.pushAnswer(os::IDCANCEL);
        d.SpeedButton2Click();
        QVERIFY(d.isVisible());
        QVERIFY(!d.Animate1->isVisible());
        QCOMPARE(f.fileBytes(), before);
    }

    void aFailedCopyWritesNothingAndLeavesNoRows()
    {
        SubjectFrame f;
        f.subjects({{"1", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"},
                    {"1", "1", "수학", "2", "2001", "4", "0", "1", "2", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        choose(w->ComboBox1, 1);   // part 2, empty
        // Dropping the rows without a code empties the window's list before the copy, so the count
        // of 0 checked after the failed copy means the copy left no rows behind.
        setup::dropRowsWithoutCode(w->subjects());
        Tcopysubnameform d(w);
        d.lab_scode->setText("2");
        d.lab_hak->setText("1");
        d.show();
        QCOMPARE(d.copyRowCount(), 2);
        const std::string before = f.fileBytes();
        // Clearing the earlier boxes leaves only the question and the error to compare.
        f.sys.boxes.clear();
        {
            FaultHook fail([](std::string_view) { throw dbf::Error("쓰기 실패"); });
            f.sys.pushAnswer(os::IDOK);
            os::guarded([&] { d.SpeedButton2Click(); });
        }
        QCOMPARE(f.fileBytes(), before);
        QCOMPARE(f.boxTexts(), (std::vector<std::string>{"적용하시겠습니까?", "쓰기 실패"}));
        QVERIFY(d.isVisible());
        QVERIFY(!d.Animate1->isVisible());
        QCOMPARE(w->subjects().count(), 0);
        QVERIFY(!w->subjects().hasPendingChanges());
        // The same copy once the fault is gone: each subject once.
        f.sys.pushAnswer(os::IDOK);
        d.SpeedButton2Click();
        int copied = 0;
        for (const FileRow& r : f.fileRows()) copied += r.part == "2";
        QCOMPARE(copied, 2);
    }
};

QTEST_MAIN(TestSubjectDialogs)
#include "tst_subject_dialogs.moc"
