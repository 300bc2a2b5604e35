// The subject window as a user works it: opening, the national search, adds
// from the national list and under a typed name, modify, delete, delete
// all, copy all, the renaming of equal names, printing, the loader, and a
// save that fails; the rows of subname.dbf checked after each.
#include "common/kit/list_grid.h"
#include "common/kit/progress.h"
#include "common/report/preview.h"
#include "data/year_context.h"
#include "setup/subject_window_fixture.h"
#include "setup/subjects/subject_copy_dialog.h"
#include "setup/subjects/subject_entry_dialog.h"

#include <QProgressBar>

#include <filesystem>
#include <memory>

using namespace subjecttest;

namespace {

// Presses a code button, picks units and applies, confirming the question.
void applyEntry(SubjectFrame& f, Tsgcodeform* d, int code, int unitsItem, int orderItem = -1)
{
    // A code of 0 or less presses no button, so a modify keeps the subject's current code.
    if (code > 0) d->b[code]->click();
    d->ComboBox1->setCurrentIndex(unitsItem);
    // A negative item leaves the print order the dialog selected.
    if (orderItem >= 0) d->ComboBox4->setCurrentIndex(orderItem);
    // The answer is queued before the click because apply asks its confirmation question during
    // the click.
    f.sys.pushAnswer(os::IDOK);
    d->SpeedButton1->click();
}

void noNamelessRows(const SubjectFrame& f)
{
    // Each file row needs a name and a code that is neither empty nor "0"; the row's part serves
    // as the failure message.
    for (const FileRow& r : f.fileRows()) QVERIFY2(!r.name.empty() && r.code != "" && r.code != "0", r.part.c_str());
}

}  // namespace

class TestSubjectWindow : public QObject {
    Q_OBJECT

private slots:
    void opensWithThePartsTheNationalListAndAnEmptyRow()
    {
        SubjectFrame f;
        Tsubnameform* w = f.openWindow();
        QCOMPARE(w->windowTitle(), u("-"));
        const QStringList misnamed = testsupport::misnamedFields(w, {{"ComboBox1", "계열명:"}, {"ComboBox2", "학년:"}, {"Edit1", "과목명검색:"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        // The web panel stays hidden while the window is open; the closing test below sees it
        // shown again.
        QVERIFY(!f.webPanel->isVisible());
        // Parts with a name and classes, by number.
        QCOMPARE(w->ComboBox1->count(), 4);
        QCOMPARE(w->ComboBox1->itemText(0), u("인문계"));
        QCOMPARE(w->ComboBox1->itemText(3), u("가"));
        QCOMPARE(w->ComboBox2->currentText(), u("1"));
        QCOMPARE(w->lab_scode->text(), u("1"));
        QCOMPARE(w->lab_partname->text(), u("인문계"));
        QCOMPARE(w->lab_year->text(), u("1"));
        // Every national subject, and no count.
        QCOMPARE(w->DBGrid1->rowCount(), 21);
        // The national code shows in its five-digit form "01001", while the file stores it as
        // "1001".
        QCOMPARE(line(w->DBGrid1, 0), (QStringList{u("국어"), u("01001")}));
        QVERIFY(w->Label1->text().isEmpty());
        // The empty part and grade shows one empty row.
        QCOMPARE(w->DBGrid2->rowCount(), 1);
        // Joining the cells of the single row gives an empty string, so every cell is blank.
        QCOMPARE(line(w->DBGrid2, 0).join(QString()), QString());
        QCOMPARE(w->DBGrid2->horizontalHeaderItem(0)->text(), u("코드"));
        QCOMPARE(w->DBGrid2->horizontalHeaderItem(8)->text(), u("우수보통미흡"));
        for (QWidget* b : {static_cast<QWidget*>(w->SpeedButton3), static_cast<QWidget*>(w->SpeedButton6),
                           static_cast<QWidget*>(w->Edit1), static_cast<QWidget*>(w->ComboBox1)})
            QVERIFY(b->isEnabled());
        QVERIFY(!w->Animate1->isVisible());
        QVERIFY(f.sys.boxes.empty());
        // The national list was refreshed from the program folder's master.
        QCOMPARE(testsupport::readBytes(data::yearContext().dataDir() + "subcode.dbf"), testsupport::readBytes(f.prog + "subcode.dat"));
    }

    void withoutAPartSaysSoAndCloses()
    {
        SubjectFrame f;
        // All four parts have empty names, so the window has no part to show.
        f.nameParts({{1, "", 1}, {2, "", 1}, {3, "", 1}, {5, "", 1}});
        const std::string before = f.fileBytes();
        QPointer<Tsubnameform> w = f.openWindow();
        // The window closes itself after the error, and QTRY_VERIFY keeps processing events until
        // the guarded pointer clears.
        QTRY_VERIFY(!w);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.lastBox().text, k("계열명 입력작업이 안되어 있는 상태입니다.\r\n먼저 계열명 입력작업을 하십시요.\r\n이 작업은 종료됩니다!"));
        QCOMPARE(f.lastBox().caption, k("에러"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(f.fileBytes(), before);
        QTRY_VERIFY(f.webPanel->isVisible());
    }

    void searchesTheNationalListAsTheUserTypes()
    {
        SubjectFrame f;
        Tsubnameform* w = f.openWindow();
        w->Edit1->setFocus();
        typeText(w->Edit1, u("영어"));
        // Typing "영어" leaves two hits, and the label shows their count.
        QCOMPARE(w->Label1->text(), u("총<2>건"));
        QCOMPARE(w->DBGrid1->rowCount(), 2);
        QCOMPARE(line(w->DBGrid1, 1), (QStringList{u("영어 회화"), u("03002")}));
        // Setting the text without key presses also refilters the list, here down to zero hits.
        w->Edit1->setText(u("없는과목"));
        QCOMPARE(w->Label1->text(), u("총<0>건"));
        QCOMPARE(w->DBGrid1->rowCount(), 0);
        // Focusing the search field records input-mode requests, and the last one carries 1.
        QVERIFY(!f.sys.inputModes.empty());
        QCOMPARE(f.sys.inputModes.back().second, 1);
    }

    void addsFromTheNationalListModifiesDeletesAndDeletesAll()
    {
        SubjectFrame f;
        Tsubnameform* w = f.openWindow();

        // Add 국어 from the national list under code 5 with 4 units.
        w->Edit1->setText(u("국어"));
        // whenShown runs the lambda once the entry dialog appears and sets the flag, which is
        // checked after the click returns.
        auto seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            QCOMPARE(d->windowTitle(), u("과목명 추가 - [새 과목코드 할당 및 과목 자료 입력]"));
            // The dialog shows the picked national code in five digits and the national name, and
            // the new code starts at "0".
            QCOMPARE(d->lab_kgcode->text(), u("01001"));
            QCOMPARE(d->Edit_gamok->text(), u("국어"));
            QCOMPARE(d->lab_sgcode->text(), u("0"));
            QCOMPARE(d->ComboBox3->currentText(), u("포함"));
            // Code 5 with units item 4 stores units "4"; with no subjects yet, print order 1 is
            // free and stays selected.
            applyEntry(f, d, 5, 4);
        });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        QCOMPARE(f.sys.boxes.back().text, k("적용하시겠습니까?"));
        // The question's caption carries the code about to be applied.
        QCOMPARE(f.sys.boxes.back().caption, k("적용할 코드: 5"));
        QCOMPARE(f.sys.boxes.back().flags, os::MB_OKCANCEL | os::MB_ICONQUESTION);
        QCOMPARE(f.fileRows().size(), std::size_t(1));
        QCOMPARE(f.fileRows()[0], (FileRow{"1", "1", "국어", "5", "1001", "4", "0", "1", "1", "1", "1"}));
        QCOMPARE(w->DBGrid2->rowCount(), 1);
        // The grid row shows the code first, then the name, the units and the national code as
        // stored.
        QCOMPARE(line(w->DBGrid2, 0),
                 (QStringList{"5", u("국어"), "4", "1001", "1", "1", u("포함"), "1", "0"}));

        // A second 국어 is reported as a duplicate and still added (5 units, code 6).
        f.sys.boxes.clear();
        seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            // Code 5 belongs to the first 국어, and its print order 1 shows as "*" in item 0, so
            // item 1 (order 2) is chosen.
            QVERIFY(!d->b[5]->isEnabled());
            QCOMPARE(d->ComboBox4->itemText(0), u("*"));
            d->ComboBox4->setCurrentIndex(1);
            applyEntry(f, d, 6, 5);
        });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        // The duplicate message comes first and blocks nothing: the file still gains the second
        // row.
        QCOMPARE(txt::toUtf8(f.sys.boxes.front().text), std::string("이미 등록된 과목명이 있습니다. 단위수가 다른 동일과목인지 확인하시기 바랍니다."));
        QCOMPARE(txt::toUtf8(f.sys.boxes.front().caption), std::string("국어 - 중복에러"));
        QCOMPARE(f.sys.boxes.front().flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(f.fileRows().size(), std::size_t(2));

        // Modify the first subject: code 5 -> 7, units 4 -> 6. The national
        // list shows 국어 but the user did not pick it: the code stays.
        w->Edit1->setText(u("수학"));
        // Row 0 is the 국어 with code 5.
        w->DBGrid2->setCurrentCell(0, 0);
        f.sys.boxes.clear();
        // This answer is queued ahead of the one applyEntry queues inside the dialog.
        f.sys.pushAnswer(os::IDOK);
        seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            QCOMPARE(d->windowTitle(), u("과목명자료 수정 - [해당 자료를 수정합니다]"));
            // A modify shows the stored national code "1001", not the five-digit form.
            QCOMPARE(d->lab_sgcode->text(), u("5"));
            QCOMPARE(d->lab_kgcode->text(), u("1001"));
            // The subject's own code 5 is disabled, yet it is the chosen code.
            QVERIFY(!d->b[5]->isEnabled());
            QCOMPARE(d->chosenCode(), 5);
            QCOMPARE(d->ComboBox4->currentText(), u("1"));   // its own order, under its number
            // Order 2 of the other 국어 shows as "*" in item 1.
            QCOMPARE(d->ComboBox4->itemText(1), u("*"));
            QCOMPARE(d->ComboBox1->currentText(), u("04"));
            applyEntry(f, d, 7, 6);
        });
        w->SpeedButton6->click();
        QVERIFY(*seen);
        QCOMPARE(txt::toUtf8(f.sys.boxes.front().text), std::string("국어 과목에 대한 과목명자료를 수정합니다!."));
        QCOMPARE(txt::toUtf8(f.sys.boxes.front().caption), std::string("알림"));
        std::vector<FileRow> rows = f.fileRows();
        QCOMPARE(rows.size(), std::size_t(2));
        // Code 7 and units 6 replace 5 and 4, while the national code and print order 1 stay.
        QCOMPARE(rows[0], (FileRow{"1", "1", "국어", "7", "1001", "6", "0", "1", "1", "1", "1"}));

        // Delete the subject of order 2 (code 6).
        w->DBGrid2->setCurrentCell(1, 0);
        f.sys.boxes.clear();
        f.sys.pushAnswer(os::IDOK);
        w->SpeedButton4->click();
        QCOMPARE(f.boxTexts(), (std::vector<std::string>{"해당과목을 삭제합니다!", "삭제 - 완료"}));
        // The delete asks an OK/cancel question with a stop icon, then reports completion.
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OKCANCEL | os::MB_ICONSTOP);
        QCOMPARE(txt::toUtf8(f.sys.boxes[1].caption), std::string("삭제완료"));
        QCOMPARE(f.fileRows().size(), std::size_t(1));
        QCOMPARE(f.fileRows()[0].code, std::string("7"));
        QCOMPARE(w->DBGrid2->rowCount(), 1);

        // Delete all.
        f.sys.boxes.clear();
        f.sys.pushAnswer(os::IDOK);
        w->SpeedButton5->click();
        QCOMPARE(f.boxTexts(), (std::vector<std::string>{"전체과목을 삭제합니다!", "삭제 - 완료"}));
        QVERIFY(f.fileRows().empty());
        // After delete all the grid shows no rows at all, unlike the single empty row an empty
        // part opens with.
        QCOMPARE(w->DBGrid2->rowCount(), 0);
        QVERIFY(!w->Animate2->isVisible());
        noNamelessRows(f);
    }

    // A part and grade without subjects shows the list's empty row, which is
    // no subject: modify, delete and delete all do nothing, and the print has
    // its title and heading row only.
    void theEmptyListRowIsNoSubject()
    {
        SubjectFrame f;
        // While in scope, previews go to the scripted recorder, so each document that would be
        // shown can be inspected.
        report::ScriptedPreview previews;
        report::ScopedPreview use(previews);
        Tsubnameform* w = f.openWindow();
        QCOMPARE(w->DBGrid2->rowCount(), 1);   // the empty row
        QVERIFY(w->DBGrid1->rowCount() > 0);   // a national row to modify with
        const std::string before = f.fileBytes();
        // On the empty row none of the three buttons asks anything, so no box appears and the file
        // keeps its bytes.
        for (QPushButton* b : {w->SpeedButton6, w->SpeedButton4, w->SpeedButton5}) b->click();
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(f.fileBytes(), before);
        w->SeSkinButton1->click();
        QCOMPARE(previews.shown.size(), std::size_t(1));
        // The printed table has only its heading row.
        QCOMPARE(previews.shown[0].rows(0).size(), std::size_t(1));
    }

    // A subject row without a school code (written by another program) is a
    // subject like any other: it is deleted, or modified under the code the
    // user gives it, and only it.
    void aSubjectWithoutASchoolCodeCanBeDeletedOrModified()
    {
        SubjectFrame f;
        // The two 국어 rows are identical and have no code, and the delete must remove only one of
        // them.
        f.subjects({{"1", "1", "국어", "", "1001", "4", "0", "1", "1", "1", "1"},
                    {"1", "1", "국어", "", "1001", "4", "0", "1", "1", "1", "1"},
                    {"1", "1", "수학", "3", "2001", "5", "0", "1", "2", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        QCOMPARE(w->DBGrid2->rowCount(), 3);
        w->DBGrid2->setCurrentCell(0, 0);
        f.sys.pushAnswer(os::IDOK);
        w->SpeedButton4->click();
        QCOMPARE(f.boxTexts(), (std::vector<std::string>{"해당과목을 삭제합니다!", "삭제 - 완료"}));
        // One codeless 국어 remains as the first file row, with 수학 after it.
        QCOMPARE(f.fileRows().size(), std::size_t(2));
        QCOMPARE(f.fileRows()[0].name, std::string("국어"));
        QCOMPARE(w->DBGrid2->rowCount(), 2);

        f.sys.boxes.clear();
        w->DBGrid2->setCurrentCell(0, 0);
        QCOMPARE(line(w->DBGrid2, 0)[1], u("국어"));
        f.sys.pushAnswer(os::IDOK);
        // The remaining 국어 gets code 8, units item 4 and print order item 2.
        auto seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) { applyEntry(f, d, 8, 4, 2); });
        w->SpeedButton6->click();
        QVERIFY(*seen);
        const std::vector<FileRow> rows = f.fileRows();
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0].name, std::string("국어"));
        // Only the chosen row takes code 8, and 수학 keeps code 3.
        QCOMPARE(rows[0].code, std::string("8"));
        QCOMPARE(rows[1].code, std::string("3"));
    }

    void cancelledQuestionsChangeNothing()
    {
        SubjectFrame f;
        f.subjects({{"1", "1", "국어", "5", "1001", "4", "0", "1", "1", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        const std::string before = f.fileBytes();
        // Each button asks first, and every question is answered with cancel.
        for (QPushButton* b : {w->SpeedButton4, w->SpeedButton5, w->SpeedButton6}) {
            f.sys.pushAnswer(os::IDCANCEL);
            b->click();
        }
        // Three questions, one per button, and nothing else changes.
        QCOMPARE(f.sys.boxes.size(), std::size_t(3));
        QCOMPARE(f.fileBytes(), before);
        QCOMPARE(w->DBGrid2->rowCount(), 1);
    }

    void aModifyTakesTheNationalRowTheUserPicked()
    {
        SubjectFrame f;
        // The stored national code "9" is to be replaced by the national row the user clicks.
        f.subjects({{"1", "1", "수학", "5", "9", "4", "0", "1", "1", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        w->Edit1->setText(u("수학"));
        // Clicking the first search hit makes it the national row for the modify.
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                          w->DBGrid1->visualItemRect(w->DBGrid1->item(0, 0)).center());
        f.sys.pushAnswer(os::IDOK);
        auto seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            QCOMPARE(d->lab_kgcode->text(), u("02001"));
            // Code 0 keeps code 5, so only the national code changes, to "2001".
            applyEntry(f, d, 0, 4);
        });
        w->SpeedButton6->click();
        QVERIFY(*seen);
        QCOMPARE(f.fileRows()[0].national, std::string("2001"));
    }

    void addsUnderATypedName()
    {
        SubjectFrame f;
        Tsubnameform* w = f.openWindow();
        w->Edit1->setText(u("논"));
        // A one-character name with no national row is refused with a plain message box.
        w->SpeedButton3->click();
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(txt::toUtf8(f.sys.boxes[0].text), std::string("과목명은 두글자 이상이어야 합니다."));

        w->Edit1->setText(u("논술"));
        auto seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            // A typed name has no national row, so the label is empty and the stored national code
            // becomes "0".
            QCOMPARE(d->lab_kgcode->text(), QString());
            QCOMPARE(d->Edit_gamok->text(), u("논술"));
            applyEntry(f, d, 3, 2);
        });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        const std::vector<FileRow> rows = f.fileRows();
        QCOMPARE(rows.size(), std::size_t(1));
        // Units item 2 is stored as "2", and print order 1, free in an empty list, stays selected.
        QCOMPARE(rows[0], (FileRow{"1", "1", "논술", "3", "0", "2", "0", "1", "1", "1", "1"}));
        QCOMPARE(w->DBGrid2->rowCount(), 1);
        noNamelessRows(f);

        // The name field takes no more than GAMOK holds (30 bytes): what it
        // shows is what is stored.
        w->Edit1->setText(u("논리와사고력향상을위한글쓰기실습과정"));
        seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            // Fifteen syllables at two bytes each fill the 30 bytes, so the rest of the typed name
            // is cut off before apply.
            QCOMPARE(d->Edit_gamok->text(), u("논리와사고력향상을위한글쓰기실"));
            // Item 1 is the free order 2, because 논술 holds order 1.
            applyEntry(f, d, 4, 2, 1);
        });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        QCOMPARE(f.fileRows().at(1).name, std::string("논리와사고력향상을위한글쓰기실"));
    }

    void copyAllFillsAnEmptyPartAndGrade()
    {
        SubjectFrame f;
        // Part 1, grade 1 holds two subjects and a row with empty fields.
        f.subjects({{"1", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"},
                    {"1", "1", "수학", "2", "2001", "5", "0", "1", "2", "1", "0"},
                    {"1", "1", "", "", "", "", "", "", "", "", ""}});
        Tsubnameform* w = f.openWindow();

        // Part 1 grade 1 holds subjects: refused.
        w->SpeedButton7->click();
        // The refusal beeps once and explains that only an empty part and grade can be filled.
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(txt::toUtf8(f.sys.boxes.back().text),
                 std::string("과목명자료 전체복사는 현재의 계열과 학년에 과목명 자료가 \n하나도 입력되지 않았을 경우만 처리됩니다."));

        // Part 2, grade 1 is empty, so the window shows only its empty row.
        choose(w->ComboBox1, 1);   // 자연계, grade 1: empty
        QCOMPARE(w->lab_scode->text(), u("2"));
        QCOMPARE(w->DBGrid2->rowCount(), 1);   // the empty row
        f.sys.boxes.clear();
        // This answers the first box, which announces the full copy; the copy dialog's own
        // question is answered inside the callback.
        f.sys.pushAnswer(os::IDOK);   // 전체 복사를 합니다
        auto seen = whenShown<Tcopysubnameform>([&](Tcopysubnameform* d) {
            QCOMPARE(d->windowTitle(), u("과목명 자료 복사해 오기"));
            QCOMPARE(d->lab_scode->text(), u("2"));
            QCOMPARE(d->lab_partname->text(), u("자연계"));
            QCOMPARE(d->lab_hak->text(), u("1"));
            // Source parts: names longer than 2 bytes, in table order (part 5 "가" is not one).
            QCOMPARE(d->ComboBox1->count(), 4);
            QCOMPARE(d->ComboBox1->itemText(3), u("미정"));
            QCOMPARE(d->lab_pscode->text(), u("1"));
            // The three rows are the two subjects and the placeholder, which is listed but not
            // copied.
            QCOMPARE(d->DBGrid1->rowCount(), 3);   // the placeholder row is listed, not copied
            QCOMPARE(line(d->DBGrid1, 1), (QStringList{"2", u("수학"), "5"}));
            // The check polls, letting events run, until the copy button is enabled.
            QTRY_VERIFY(d->SpeedButton2->isEnabled());
            f.sys.pushAnswer(os::IDOK);
            d->SpeedButton2->click();
        });
        w->SpeedButton7->click();
        QVERIFY(*seen);
        // The boxes come in order: the announcement, the question, then the completion message.
        QCOMPARE(f.boxTexts(), (std::vector<std::string>{"과목명자료 전체 복사를 합니다!", "적용하시겠습니까?", "복사완료!"}));
        QCOMPARE(txt::toUtf8(f.sys.boxes[1].caption), std::string("자료전체복사"));
        QCOMPARE(txt::toUtf8(f.sys.boxes[2].caption), std::string("완료"));
        QCOMPARE(f.sys.boxes[2].flags, os::MB_OK | os::MB_ICONINFORMATION);

        // Only part 2 rows are kept: the two copied subjects, without the placeholder.
        std::vector<FileRow> copied;
        for (const FileRow& r : f.fileRows())
            if (r.part == "2") copied.push_back(r);
        QCOMPARE(copied.size(), std::size_t(2));
        // A copied row keeps everything but the part: 수학 keeps code 2, units 5, order 2 and its
        // last field "0".
        QCOMPARE(copied[1], (FileRow{"2", "1", "수학", "2", "2001", "5", "0", "1", "2", "1", "0"}));
        QCOMPARE(w->DBGrid2->rowCount(), 2);
        QCOMPARE(line(w->DBGrid2, 0)[1], u("국어"));
    }

    void equalNamesAreMadeDistinctOnASwitchAndOnClose()
    {
        SubjectFrame f;
        // Part 1, grade 2 has two 국어 with units 4 and 5; part 2, grade 1 has two 체육, both with
        // units 2.
        f.subjects({{"1", "2", "국어", "3", "0", "4", "0", "1", "1", "1", "1"},
                    {"1", "2", "국어", "7", "0", "5", "0", "1", "2", "1", "1"},
                    {"2", "1", "체육", "1", "0", "2", "0", "1", "1", "1", "1"},
                    {"2", "1", "체육", "2", "0", "2", "0", "1", "2", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        // Switching to grade 2 adds each equal name's units in parentheses and writes the new
        // names to the file.
        choose(w->ComboBox2, 1);   // grade 2
        QCOMPARE(w->lab_year->text(), u("2"));
        QCOMPARE(line(w->DBGrid2, 0)[1], u("국어(4)"));
        QCOMPARE(line(w->DBGrid2, 1)[1], u("국어(5)"));
        QCOMPARE(f.fileRows()[1].name, std::string("국어(5)"));

        // Moving to an empty part and grade renames nothing, and the part 2, grade 1 rows stay as
        // stored.
        choose(w->ComboBox1, 1);   // part 2, grade 2: empty, part 2 grade 1 untouched
        QCOMPARE(f.fileRows()[2].name, std::string("체육"));
        choose(w->ComboBox2, 0);   // part 2 grade 1: renamed before it shows
        // When the units match too, the second name also gets a bracketed number: 체육(2)[2].
        QCOMPARE(line(w->DBGrid2, 1)[1], u("체육(2)[2]"));

        // 닫기 renames the shown part and grade's equal names.
        f.subjects({{"2", "1", "미술", "1", "0", "2", "0", "1", "1", "1", "1"},
                    {"2", "1", "미술", "2", "0", "3", "0", "1", "2", "1", "1"}});
        QPointer<Tsubnameform> alive = w;
        w->SeSkinButton3->click();
        QTRY_VERIFY(!alive);
        // Closing renames them by units, so the first becomes 미술(2).
        QCOMPARE(f.fileRows()[0].name, std::string("미술(2)"));
    }

    void printsTheListShown()
    {
        SubjectFrame f;
        f.subjects({{"1", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "0"}});
        report::ScriptedPreview previews;
        report::ScopedPreview use(previews);
        Tsubnameform* w = f.openWindow();
        w->SeSkinButton1->click();
        QCOMPARE(previews.shown.size(), std::size_t(1));
        const report::Document& doc = previews.shown[0];
        QCOMPARE(txt::toUtf8(doc.pages.at(0).texts.at(0).text), std::string("2024학년도 인문계 1학년 과목코드 및 과목명 목록"));
        const auto rows = doc.rows(0);
        // The table holds the heading row plus the one subject.
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(txt::toUtf8(rows[1][0]), std::string("국어"));
        QCOMPARE(txt::toUtf8(rows[1][6]), std::string("미이수"));
    }

    // The loader button asks for the launch item of the subject information
    // program (the main window's launcher starts it: tst_main_window_programs).
    void theLoaderButtonStartsTheSubjectInformationProgram()
    {
        SubjectFrame f;
        Tsubnameform* w = f.openWindow();
        w->SeSkinButton2->click();
        // The button only records the launch item "N118" and starts nothing itself.
        QCOMPARE(f.launched, std::vector<std::string>{"N118"});
    }

    // A save that fails at each step of the table layer's write in turn:
    // the file stays as it was, the error is shown, the new row stays on
    // screen and in the open dialog, and the next try goes one step further
    // until the save goes through, with the row written once.
    void aSaveFailingAtEachStepKeepsTheFileAndThePendingRow()
    {
        SubjectFrame f;
        f.subjects({{"1", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        const std::string before = f.fileBytes();
        w->Edit1->setText(u("수학"));
        int failures = 0;
        auto seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            // Each try arms a hook that throws on write call number step, so try 0 fails on the
            // first call, try 1 on the second, and so on. The cap of 50 ends the loop if the
            // dialog never closes.
            for (int step = 0; d->isVisible() && step < 50; ++step) {
                int calls = 0;
                FaultHook fail([&](std::string_view) {
                    if (calls++ == step) throw dbf::Error("쓰기 실패");
                });
                f.sys.boxes.clear();
                // The entry uses code 2, units item 3 and order item 1, which is order 2 because
                // 국어 holds order 1.
                applyEntry(f, d, 2, 3, 1);
                // The dialog hides once a try goes through, and that try is not counted as a
                // failure.
                if (!d->isVisible()) break;
                ++failures;
                QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("쓰기 실패"));
                QCOMPARE(f.fileBytes(), before);
                // After each failure the new 수학 row stays pending below 국어.
                QCOMPARE(w->DBGrid2->rowCount(), 2);
                QCOMPARE(line(w->DBGrid2, 1)[1], u("수학"));
            }
        });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        // At least one try must have failed, or the loop tested no failure at all.
        QVERIFY(failures > 0);
        const std::vector<FileRow> rows = f.fileRows();
        QCOMPARE(rows.size(), std::size_t(2));
        // The row is written once, with the national code of the searched 수학, units 3 and order 2.
        QCOMPARE(rows[1], (FileRow{"1", "1", "수학", "2", "2001", "3", "0", "1", "2", "1", "1"}));
    }

    void aCancelledEntryDropsItsRow()
    {
        SubjectFrame f;
        f.subjects({{"1", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        const std::string before = f.fileBytes();
        w->Edit1->setText(u("수학"));
        auto seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            // While the dialog is open, the new row is already in the grid.
            QCOMPARE(w->DBGrid2->rowCount(), 2);
            // Cancelling removes that row again and writes nothing.
            d->SpeedButton2->click();
        });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        QCOMPARE(w->DBGrid2->rowCount(), 1);
        QCOMPARE(f.fileBytes(), before);
    }

    void aShortSearchWithHitsAddsTheNationalRowAndModifyNeedsOne()
    {
        SubjectFrame f;
        Tsubnameform* w = f.openWindow();
        // One character with national hits: the national row, not the text.
        w->Edit1->setText(u("국"));
        auto seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            QCOMPARE(d->Edit_gamok->text(), u("국어"));
            applyEntry(f, d, 4, 2);
        });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        QCOMPARE(f.fileRows().size(), std::size_t(1));
        QCOMPARE(f.fileRows()[0].name, std::string("국어"));

        // Modify with an empty national search: nothing happens.
        w->Edit1->setText(u("없는과목"));
        f.sys.boxes.clear();
        w->SpeedButton6->click();
        QVERIFY(f.sys.boxes.empty());

        // A typed add, then a modify of the selected subject: changed in place.
        w->Edit1->setText(u("논술"));
        // The typed 논술 gets code 9, units 2 and order item 1 (order 2).
        seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) { applyEntry(f, d, 9, 2, 1); });
        w->SpeedButton3->click();
        QVERIFY(*seen);
        w->Edit1->setText(u("국어"));
        // The national list shows 국어, but nothing was clicked, so the modify keeps the typed row's
        // national code "0".
        w->DBGrid2->setCurrentCell(1, 0);
        f.sys.pushAnswer(os::IDOK);
        seen = whenShown<Tsgcodeform>([&](Tsgcodeform* d) {
            QCOMPARE(d->Edit_gamok->text(), u("논술"));
            QCOMPARE(d->lab_kgcode->text(), u("0"));
            // Code 0 keeps code 9, so only the units change, to 5.
            applyEntry(f, d, 0, 5);
        });
        w->SpeedButton6->click();
        QVERIFY(*seen);
        const std::vector<FileRow> rows = f.fileRows();
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[1], (FileRow{"1", "1", "논술", "9", "0", "5", "0", "1", "2", "1", "1"}));
    }

    void aFailedDeleteKeepsTheFileAndTheRowOffScreen()
    {
        SubjectFrame f;
        f.subjects({{"1", "1", "국어", "1", "1001", "4", "0", "1", "1", "1", "1"},
                    {"1", "1", "수학", "2", "2001", "4", "0", "1", "2", "1", "1"}});
        Tsubnameform* w = f.openWindow();
        const std::string before = f.fileBytes();
        {
            // Every write throws while the delete all runs.
            FaultHook fail([](std::string_view) { throw dbf::Error("쓰기 실패"); });
            f.sys.pushAnswer(os::IDOK);
            w->SpeedButton5->click();
        }
        QCOMPARE(f.fileBytes(), before);
        // The rows removed on screen stay off the grid, although the file still holds them.
        QCOMPARE(w->DBGrid2->rowCount(), 0);   // the pending deletes stay on screen
        QVERIFY(!w->Animate2->isVisible());
        QCOMPARE(txt::toUtf8(f.lastBox().text), std::string("쓰기 실패"));
    }
};

QTEST_MAIN(TestSubjectWindow)
#include "tst_subject_window.moc"
