// The written-exam (Tjpcopyform1) and performance (Tshcopyform1) imports as a
// user works them: the window as it opens, the exam from KvWin.ini, the
// lists and what each window keeps between openings, a report loaded into
// the grid choosing part, grade and subject, the question, and the bytes of
// the score files and dab.dbf after a save, read back with the tests' reader.
#include "scores/imports/matrix_import_window.h"

#include "base/text/cp949.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "data/imports/import_fixture.h"
#include "data/imports/matrix_reports.h"
#include "data/scorefiles/score_layouts.h"
#include "data/teachers/teacher_tables.h"
#include "import_frame.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <fstream>

using importtest::blankRecord;
using importtest::k;
using importtest::kPerformanceReport;
using importtest::kWrittenReport;
using importtest::put;
using importtest::recordAt;
using importtest::writtenRecord;
using testsupport::choose;
using testsupport::settle;
using testsupport::u;
using txt::fromUtf8;
namespace exam = scorefiles::exam;
namespace perf = scorefiles::performance;

namespace {

// The flags the save question is expected to carry: a plain Yes/No box with no icon, unlike the
// refusals, which add MB_ICONEXCLAMATION or MB_ICONSTOP to MB_OK.
const int kYesNo = os::MB_YESNO;

// A logged-in program folder that holds two parts, seven subject rows and an empty dab.dbf. Every
// test builds its own, so files written by one test's save never reach another.
struct Frame : importtest::ImportFrame {
    Frame()
    {
        // Two parts, 인문 and 자연. The windows list them in this order as ComboBox1's items, with
        // three grades each in ComboBox3.
        testsupport::writeParts(data::yearContext(), {{1, "인문", {{1, 3}, {1, 4}, {1, 5}}},
                                                      {2, "자연", {{1, 2}, {1, 2}, {6, 8}}}});
        // In each row, the first two fields place the subject under a part and grade, and the
        // fourth is its code. The subject lists are sorted by that code, not by table order: part
        // 1, grade 1 lists 국어 (1), 영어 (3), 수학 (5), although 수학 is written first. The same code
        // ends the score file names, e.g. 12 in 2-1-3-12.dbf.
        subjecttest::writeSubjects(dataFile(""), {
            {"1", "3", "문학", "2", "", "4", "0", "1", "1", "1", "1"},
            {"1", "3", "통계", "13", "", "2", "0", "1", "3", "1", "1"},
            {"1", "3", "확률과 통계", "12", "", "4", "0", "1", "2", "1", "1"},
            {"1", "1", "수학", "5", "", "4", "0", "1", "1", "1", "1"},
            {"1", "1", "국어", "1", "", "4", "0", "1", "2", "1", "1"},
            {"1", "1", "영어", "3", "", "4", "0", "1", "3", "1", "1"},
            {"2", "1", "물리", "4", "", "4", "0", "1", "1", "1", "1"},
        });
        // dab.dbf starts with no rows so the tests can count what a save adds. One row after a
        // first save, still one after a second save of the same key, none when the score file
        // fails.
        dbf::createTable(dataFile("dab.dbf"), data::dabFields(), {});
        // neisReport writes under prog + "neistext/", so the folder must exist before any report
        // is generated.
        std::filesystem::create_directories(prog + "neistext");
    }
    // A report in the neistext folder, written by the tests' generator.
    std::string report(const char* format, const std::string& rowsJson, const std::string& name = "report")
    {
        // The extension follows the format, so "html" still yields report.xls, which is the name
        // the window shows.
        return neisReport(format, rowsJson, name);
    }
};


}  // namespace

class TestMatrixImportWindow : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the window kind with the caption and the bottom-panel text it must show
    // before any load.
    void bothWindowsOpenWithTheirTextsListsAndGrid_data()
    {
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("bottom");
        QTest::newRow("written exam") << true << u("NEIS  출력파일 읽어오기 => 지필평가성적 읽어오기")
                                      << u("교무/학사-성적-지필평가조회-지필평가교과목별일람표조회-전체학급조회하여 "
                                           "XLS_data로 저장한 파일을  읽어온다.");
        QTest::newRow("performance") << false << u("나이스 엑셀 파일 읽어오기 => 수행평가성적 읽어오기")
                                     << u("교무/학사-성적-수행평가조회-수행평가교과목별일람표조회-전체학급조회하여 "
                                          "XLS_data로 저장한 파일을  읽어온다.");
    }
    void bothWindowsOpenWithTheirTextsListsAndGrid()
    {
        QFETCH(bool, written);
        QFETCH(QString, caption);
        QFETCH(QString, bottom);
        Frame f;
        // gosakind 3 selects the third exam in the written-exam window. The performance window is
        // expected to ignore it and stay on index 0.
        f.setGosakind("3");
        // Both kinds are handled through their common base so the shared checks below apply to
        // each.
        scores::MatrixImportWindow* w = written ? static_cast<scores::MatrixImportWindow*>(f.openWindow<Tjpcopyform1>())
                                                : f.openWindow<Tshcopyform1>();
        QCOMPARE(w->windowTitle(), caption);
        // The window opens maximized inside the MDI frame, and the frame's web panel is hidden
        // while it is there.
        QVERIFY(w->subWindow()->isMaximized());
        QVERIFY(!f.webPanel->isVisible());
        QCOMPARE(w->Panel3->text(), bottom);
        QCOMPARE(w->SpeedButton1->text(), u("닫기"));
        QCOMPARE(w->SpeedButton2->text(), u("불러오기"));
        QCOMPARE(w->SpeedButton3->text(), u("저장하기"));
        QCOMPARE(w->Label3->text(), u("작업파일:"));
        QCOMPARE(w->Label4->text(), QString());
        QCOMPARE(f.items(w->ComboBox5), k({"1학기중간고사", "1학기기말고사", "2학기중간고사", "2학기기말고사"}));
        QCOMPARE(f.items(w->ComboBox1), k({"인문", "자연"}));
        QCOMPARE(f.items(w->ComboBox3), k({"1", "2", "3"}));
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->ComboBox3->currentIndex(), 0);
        // Part 1, grade 1: listed by code, not by print order.
        QCOMPARE(f.items(w->ComboBox4), k({"국어", "영어", "수학"}));
        QCOMPARE(w->ComboBox4->currentIndex(), 0);
        QCOMPARE(w->ComboBox4->maxVisibleItems(), 15);
        kit::StringGrid* g = w->StringGrid1;
        QCOMPARE(g->shownText(0, 0), u(" 번호"));
        // Before any load the grid has this fixed empty shape. A load replaces it with the
        // report's own size, e.g. 8 rows by 5 columns in the save test.
        QCOMPARE(g->colCount(), 31);
        QCOMPARE(g->rowCount(), 81);
        QCOMPARE(g->colWidth(0), 60);
        QCOMPARE(g->colWidth(30), 40);
        QVERIFY(!g->editable());
        QVERIFY(!w->sheetLoaded());

        if (written) {
            auto* jp = static_cast<Tjpcopyform1*>(w);
            // gosakind "3" maps to index 2: the ini value counts exams from 1, the list from 0.
            QCOMPARE(w->ComboBox5->currentIndex(), 2);   // gosakind 3
            QCOMPARE(jp->Label6->text(), u("저장시 기존 카드리딩 데이터가 모두 삭제됩니다."));
            QCOMPARE(jp->Label7->text(), u("보관이 필요한 경우 데이터폴더를 백업하십시요."));
            QVERIFY(!w->findChild<QComboBox*>(QStringLiteral("ComboBox2")));
        } else {
            auto* sh = static_cast<Tshcopyform1*>(w);
            QCOMPARE(w->ComboBox5->currentIndex(), 0);   // KvWin.ini is not read
            QVERIFY(!w->findChild<QLabel*>(QStringLiteral("Label6")));
            // The item list offers items 1 to 20, all visible at once.
            QCOMPARE(sh->ComboBox2->count(), 20);
            QCOMPARE(sh->ComboBox2->itemText(19), u("20"));
            QCOMPARE(sh->ComboBox2->currentIndex(), 0);
            QCOMPARE(sh->ComboBox2->maxVisibleItems(), 20);
            QCOMPARE(sh->Edit1->text(), QString());
            // The edit's input mode must be set exactly once, with mode 1; a second call would
            // make the count 2.
            QVERIFY(std::count(f.sys.inputModes.begin(), f.sys.inputModes.end(), std::make_pair(std::string("Edit1"), 1)) == 1);
        }
        QVERIFY(f.sys.boxes.empty());
    }

    // The ini value maps to the exam index as value minus 1. Values outside 1 to 4, or not
    // numbers, leave no exam chosen, and an empty value keeps the choice made in an earlier
    // opening.
    void gosakindChoosesTheWrittenExamsExamOrNone_data()
    {
        QTest::addColumn<QString>("gosakind");
        QTest::addColumn<int>("item");   // -1: no exam
        QTest::newRow("2") << "2" << 1;
        QTest::newRow("4") << "4" << 3;
        QTest::newRow("outside 1..4") << "7" << -1;
        QTest::newRow("not a number") << "2학기" << -1;
        QTest::newRow("empty: the exam chosen before") << "" << 2;
    }
    void gosakindChoosesTheWrittenExamsExamOrNone()
    {
        QFETCH(QString, gosakind);
        QFETCH(int, item);
        Frame f;
        auto* first = f.openWindow<Tjpcopyform1>();
        // Index 2 is chosen here so the empty-value row can tell a kept choice from the default.
        choose(first->ComboBox5, 2);   // the exam chosen in an earlier opening
        first->close();
        settle();
        // The value is written after the first window closes, so only the second opening reads it.
        f.setGosakind(gosakind.toUtf8().constData());
        auto* w = f.openWindow<Tjpcopyform1>();
        QCOMPARE(w->ComboBox5->currentIndex(), item);
        // Rows with an exam are done. The rest go on to show that a save without an exam is
        // refused.
        if (item >= 0) return;

        // No exam: a loaded report is not saved until one is chosen.
        f.load(w, f.report("xls", kWrittenReport));
        QVERIFY(w->sheetLoaded());
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.lastBox().text, fromUtf8("저장할 고사를 먼저 선택하세요."));
        QCOMPARE(f.lastBox().caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        // Neither an exam-0 file nor the file of the exam chosen earlier may appear, so the
        // refusal wrote nothing under any exam number.
        QVERIFY(!testsupport::exists(f.dataFile("0-1-3-12.dbf")));
        QVERIFY(!testsupport::exists(f.dataFile("3-1-3-12.dbf")));
    }

    void partAndGradeRefillTheSubjectsAndEachWindowKeepsItsOwnChoice()
    {
        Frame f;
        auto* w = f.openWindow<Tjpcopyform1>();
        // Index 2 is grade 3. Its subjects sorted by code (문학 2, 확률과 통계 12, 통계 13) give this
        // order.
        choose(w->ComboBox3, 2);   // grade 3 of part 1
        QCOMPARE(f.items(w->ComboBox4), k({"문학", "확률과 통계", "통계"}));
        QCOMPARE(w->ComboBox4->currentIndex(), 0);
        choose(w->ComboBox4, 2);
        // Index 2 of that list is 통계, whose code is 13.
        QCOMPARE(w->selection().subjectCode(), 13);
        // Changing part resets the grade to index 0. The subject index stays 0 because the new
        // list has one item.
        choose(w->ComboBox1, 1);   // part 2: grade 1 again, its one subject
        QCOMPARE(w->ComboBox3->currentIndex(), 0);
        QCOMPARE(f.items(w->ComboBox4), k({"물리"}));
        QCOMPARE(w->ComboBox4->currentIndex(), 0);   // the position kept, within the list
        choose(w->ComboBox1, 0);
        // Index 2 of part 1, grade 1's list (국어, 영어, 수학) is 수학, code 5. This is the choice the
        // reopened window must show.
        choose(w->ComboBox4, 2);
        w->close();
        settle();

        // Opened again: part and grade start over, the subject position stays.
        w = f.openWindow<Tjpcopyform1>();
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->ComboBox3->currentIndex(), 0);
        QCOMPARE(w->ComboBox4->currentIndex(), 2);
        QCOMPARE(w->selection().subjectCode(), 5);
        // The performance window keeps its own.
        auto* p = f.openWindow<Tshcopyform1>();
        // The performance window does not share the written window's remembered subject position.
        QCOMPARE(p->ComboBox4->currentIndex(), 0);

        // A list without subjects chooses none, and a later list keeps none
        // chosen until the user or a report picks one.
        choose(w->ComboBox1, 1);
        choose(w->ComboBox3, 1);
        QCOMPARE(w->ComboBox4->count(), 0);
        // Back in part 1 the grade returns to 1 and its three subjects are listed. Because the
        // previous list was empty, the index stays -1 and the selection's code is 0.
        choose(w->ComboBox1, 0);
        QCOMPARE(w->ComboBox4->count(), 3);
        QCOMPARE(w->ComboBox4->currentIndex(), -1);
        QCOMPARE(w->selection().subjectCode(), 0);
    }

    void aWrittenExamReportIsSavedIntoItsScoreFileAndDab_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlwt") << "xls";
        // The same report is generated as .xls, as .xlsx and as a web page under an .xls name. All
        // three must load the same way.
        QTest::newRow("openpyxl") << "xlsx";
        QTest::newRow("web page saved as .xls") << "html";
    }
    void aWrittenExamReportIsSavedIntoItsScoreFileAndDab()
    {
        QFETCH(QString, format);
        Frame f;
        auto* w = f.openWindow<Tjpcopyform1>();
        // Index 1 is the second exam. The question names it by its list text, 1학기기말고사, while the
        // file name starts with 2.
        choose(w->ComboBox5, 1);   // exam 2
        const std::string path = f.report(format.toLatin1().constData(), kWrittenReport);
        f.load(w, path);
        QVERIFY(f.sys.boxes.empty());
        QVERIFY(w->sheetLoaded());
        const QString name = importtest::reportFileName("report", format);
        QCOMPARE(w->windowTitle(), u("학기말성적 읽어오기 파일명 => ") + name);
        QCOMPARE(w->Label4->text(), name);
        // The title and subject lines chose part 1, grade 3 and the longest
        // subject name they hold.
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QCOMPARE(w->ComboBox3->currentText(), u("3"));
        QCOMPARE(w->ComboBox4->currentText(), u("확률과 통계"));
        QCOMPARE(w->ComboBox5->currentIndex(), 1);
        // The student block: its header row as the grid's titles, a line a number.
        kit::StringGrid* g = w->StringGrid1;
        // The grid keeps only the student block: its header row as titles, then one line per
        // number. The report's title lines are dropped.
        QCOMPARE(g->rowCount(), 8);
        QCOMPARE(g->colCount(), 5);
        QCOMPARE(g->shownText(0, 0), u(" 번호"));
        QCOMPARE(g->shownText(3, 0), u("5반"));
        QCOMPARE(g->rowCells(2), k({"2", "병결", "", "100", ""}));
        QCOMPARE(g->cellText(1, 4), u("85.5"));

        // No: nothing is written.
        f.save(w, os::IDNO);
        QCOMPARE(f.lastBox().text, fromUtf8("자료변환이 이상이 없고 저장할 대상이 1학기기말고사 인문 3학년 확률과 통계 "
                                            "과목이 맞습니까?"));
        QCOMPARE(f.lastBox().caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.lastBox().flags, kYesNo);
        QVERIFY(!testsupport::exists(f.dataFile("2-1-3-12.dbf")));

        f.sys.boxes.clear();
        f.save(w);
        // The question and the end report: two boxes in all.
        QCOMPARE(f.sys.boxes.size(), 2u);
        // 9 saved is 5 scores plus 4 absences. The one skipped line is counted under its reason.
        QCOMPARE(f.lastBox().text, fromUtf8("저장이 모두 끝났습니다.\n"
                                            "2-1-3-12.dbf 파일에 점수 5명, 결시 4명을 저장했습니다.\n"
                                            "dab.dbf에 이 과목의 배점 행(총점 100)을 추가했습니다.\n"
                                            "저장한 자료: 9건\n건너뛴 자료: 1건\n  - 직업과정위탁교육: 1건"));
        QCOMPARE(f.lastBox().caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK);

        // Every record of the score file, as the suite's other programs read it.
        const dbfcheck::File file(f.dataFile("2-1-3-12.dbf"));
        // The file holds a record for every class 1 to 5 and number 1 to 80 (5 × 80 = 400),
        // including students the report does not mention. The loop below checks each record.
        QCOMPARE(file.count(), 400ul);
        const std::string all = file.bytes();
        for (int cls = 1; cls <= 5; ++cls)
            for (int number = 1; number <= 80; ++number)
                QCOMPARE(recordAt(file, all, 1, cls, number), writtenRecord(cls, number));
        QCOMPARE(recordAt(file, all, 1, 4, 9).substr(exam::kGEK, 16), std::string("  0.0000 85.0000"));
        const dbfcheck::File dab(f.dataFile("dab.dbf"));
        QCOMPARE(dab.count(), 1ul);
        // SCODE, HAK and GOSA give 1, 3 and 2, and SGCODE gives 12: part 1, grade 3, exam 2 and
        // subject 확률과 통계.
        QCOMPARE(txt::trim(dab.field(0, "SCODE")) + txt::trim(dab.field(0, "HAK")) + txt::trim(dab.field(0, "GOSA")) + "-" +
                     txt::trim(dab.field(0, "SGCODE")),
                 std::string("132-12"));
        QCOMPARE(dab.field(0, "JU"), std::string("100.00"));
        QCOMPARE(dab.field(0, "TSUM"), std::string("100.00"));
    }

    void aSecondImportKeepsWhatCardReadingAndAbsencesLeft()
    {
        Frame f;
        auto* w = f.openWindow<Tjpcopyform1>();
        choose(w->ComboBox5, 1);
        f.load(w, f.report("xls", kWrittenReport));
        f.save(w);
        // Card reading stored 4/9's objective part in SIL meanwhile.
        const dbfcheck::File before(f.dataFile("2-1-3-12.dbf"));
        // Record index 3 * 80 + 8 = 248 is class 4, number 9, with classes and numbers counted
        // from 1 and 80 records per class.
        const std::size_t silAt = static_cast<std::size_t>(before.headerLength()) + (3 * 80 + 8) * 129 + exam::kSIL;
        {
            // The score file is patched directly, as card reading would leave it. The block closes
            // the stream so the bytes are on disk before the next save reads the file.
            std::fstream io(f.dataFile("2-1-3-12.dbf"), std::ios::in | std::ios::out | std::ios::binary);
            io.seekp(static_cast<std::streamoff>(silAt));
            io.write(" 17.5000", 8);
        }
        // 3/2 was 병결 and now has a score; 4/9 scores again.
        f.load(w, f.report("xls", R"json([
          ["2022학년도 2학기 2회고사 인문 3학년 지필평가 교과목별일람표"],
          ["교과목 : 확률과 통계"],
          ["번호", "3반", "4반"],
          [2, 70, null],
          [9, null, 88]
        ])json", "again"));
        QCOMPARE(w->Label4->text(), u("again.xls"));
        f.save(w);
        QVERIFY(f.lastBox().text.find(fromUtf8("저장이 모두 끝났습니다.")) == 0);

        const dbfcheck::File file(f.dataFile("2-1-3-12.dbf"));
        const std::string all = file.bytes();
        std::string r32 = writtenRecord(3, 2);
        // Expected for 3/2: the fresh record with the new score and total, DAB set to "1", and the
        // absence code left in place.
        put(r32, exam::kGEK, "  0.0000 70.0000");
        put(r32, exam::kTSUM, " 70.0000");
        put(r32, exam::kDAB, "1");
        QCOMPARE(recordAt(file, all, 1, 3, 2), r32);   // EABS "2" kept
        std::string r49 = writtenRecord(4, 9);
        put(r49, exam::kJU, " 88.0000");
        // Expected for 4/9: JU and TSUM carry 88, while the SIL value written above survives the
        // second save.
        put(r49, exam::kSIL, " 17.5000");
        put(r49, exam::kTSUM, " 88.0000");
        QCOMPARE(recordAt(file, all, 1, 4, 9), r49);
        // The second save finds the dab.dbf row for the same exam, part, grade and subject, and
        // adds no new one.
        QCOMPARE(dbfcheck::File(f.dataFile("dab.dbf")).count(), 1ul);   // no second row for the key
    }

    void aLaterBlockWithItsOwnHeaderRowLandsInItsClasses()
    {
        Frame f;
        auto* w = f.openWindow<Tjpcopyform1>();
        // The first block holds 12 numbers with scores only under 1반: 61 to 72.
        std::string rows = R"([["2024학년도 1학기 인문 3학년"], ["교과목 : 확률과 통계"], ["번호", "1반", "2반", "3반"])";
        for (int n = 1; n <= 12; ++n) rows += ", [" + std::to_string(n) + ", " + std::to_string(60 + n) + ", null, null]";
        rows += R"(, ["번호", "4반", "5반"], [1, 71, null], [2, null, 72]])";
        f.load(w, f.report("xls", rows));
        // 16 rows: the first header, 12 lines, the second header and its 2 lines. Title lines are
        // not shown.
        QCOMPARE(w->StringGrid1->rowCount(), 16);
        QCOMPARE(w->StringGrid1->rowCells(13), k({"번호", "4반", "5반", "", ""}));
        f.save(w);
        const dbfcheck::File file(f.dataFile("1-1-3-12.dbf"));
        const std::string all = file.bytes();
        const auto tsum = [&](int cls, int number) { return recordAt(file, all, 1, cls, number).substr(exam::kTSUM, 8); };
        QCOMPARE(tsum(4, 1), std::string(" 71.0000"));
        QCOMPARE(tsum(5, 2), std::string(" 72.0000"));
        QCOMPARE(tsum(1, 1), std::string(" 61.0000"));
        // In block two, the second line's second column is 5반, so its 72 goes to class 5, number
        // 2. Class 2 number 2 keeps block one's 62.
        QCOMPARE(tsum(1, 2), std::string(" 62.0000"));   // not block two's 5반 72
    }

    void aPerformanceReportIsSavedAsTheChosenItem()
    {
        Frame f;
        auto* w = f.openWindow<Tshcopyform1>();
        choose(w->ComboBox5, 1);   // exam 2
        f.load(w, f.report("xls", kPerformanceReport));
        QCOMPARE(w->windowTitle(), u("수행평가 읽어오기 파일명 => report.xls"));
        QCOMPARE(w->Edit1->text(), u("탐구 보고서"));
        QCOMPARE(w->ComboBox4->currentText(), u("확률과 통계"));
        choose(w->ComboBox2, 0);
        // Item 1 is saved first, so the later item 3 save finds two items. With a score of 85,
        // CHONG is 85 + 85 = 170 and AVER is 170 / 2 = 85; 70.25 gives 140.50 and 70.25.
        f.save(w);   // item 1 first, so that the totals count two items
        QVERIFY(f.lastBox().text.find(fromUtf8("저장이 모두 끝났습니다.")) == 0);

        choose(w->ComboBox2, 2);
        // The typed text is appended to the name the report filled in, and the question and saved
        // name use the edited text.
        testsupport::typeKeys(w->Edit1, u(" (수정)"));   // the user may rename the item
        f.sys.boxes.clear();
        f.save(w);
        QCOMPARE(f.sys.boxes.size(), 2u);
        // Index 2 of the item list is shown as 3번항목, with the edited name in brackets.
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("자료변환이 이상이 없고 저장할 대상이 1학기기말고사 인문 3학년 확률과 통계  "
                                               "3번항목(탐구 보고서 (수정))이 맞습니까?"));
        QCOMPARE(f.sys.boxes[0].flags, kYesNo);
        QCOMPARE(f.lastBox().text, fromUtf8("저장이 모두 끝났습니다.\n"
                                            "c21-312.dbf 파일의 3번 항목에 점수 4명을 저장했습니다. 점수가 아닌 칸의 1명은 "
                                            "항목을 비웠습니다.\n저장한 자료: 5건"));
        QCOMPARE(f.lastBox().flags, os::MB_OK);

        const dbfcheck::File file(f.dataFile("c21-312.dbf"));
        const std::string all = file.bytes();
        struct Expected {
            int cls, number;
            const char* item1;
            const char* item3;
            const char* totals;   // CHONG and AVER
        };
        const Expected cases[] = {
            {3, 1, "   85.00", "   85.00", "  170.00   85.00"},
            {4, 1, "   90.00", "   90.00", "  180.00   90.00"},   // "(90)"
            {3, 2, "    0.00", "    0.00", "    0.00    0.00"},   // "(결시)": 0
            {4, 2, nullptr, nullptr, nullptr},                      // "결시": no item, so no totals
            {4, 3, "   70.25", "   70.25", "  140.50   70.25"},
        };
        // Only the bytes before kITEMNAME are compared per student. The item names are checked
        // separately below.
        for (const Expected& e : cases) {
            std::string expected = blankRecord(e.cls, e.number, 201);
            if (e.item1) put(expected, perf::itemOffset(1), e.item1);
            if (e.item3) put(expected, perf::itemOffset(3), e.item3);
            if (e.totals) put(expected, perf::kCHONG, e.totals);
            QCOMPARE(recordAt(file, all, 1, e.cls, e.number).substr(0, perf::kITEMNAME), expected.substr(0, perf::kITEMNAME));
        }
        // The names in slots 0 and 2: item 3's cut to 16 bytes, on a character boundary.
        QCOMPARE(all.substr(833 + 181, 20), fromUtf8("탐구 보고서") + std::string(9, ' '));
        // Item 3's name cut at 16 bytes: in CP949, 탐구 보고서 (수 takes 15 bytes and the next two-byte
        // character would make 17. So 15 bytes are kept and padded with 5 spaces to 20. Slot 0's
        // 11-byte name gets 9 spaces.
        QCOMPARE(all.substr(833 + 2 * 201 + 181, 20), fromUtf8("탐구 보고서 (수") + std::string(5, ' '));
    }

    void theSubjectLineChoosesTheSubjectOrNone()
    {
        Frame f;
        auto* w = f.openWindow<Tshcopyform1>();
        // The area's name holds 통계, a subject of the list too.
        f.load(w, f.report("xls", R"json([["2024학년도 1학기 인문 3학년 수행평가 교과목별일람표"],
            ["교과목 : 문학  영역 : 통계 보고서 쓰기   영역만점 : 20"], ["번호", "3반"], [1, 18]])json"));
        QCOMPARE(w->ComboBox4->currentText(), u("문학"));
        QCOMPARE(w->Edit1->text(), u("통계 보고서 쓰기"));

        // A subject the list does not have: none is chosen, the save asks for one.
        choose(w->ComboBox4, 2);
        f.load(w, f.report("xls", R"json([["2024학년도 1학기 인문 3학년 수행평가 교과목별일람표"],
            ["교과목 : 기하  영역 : 증명 쓰기"], ["번호", "3반"], [1, 17]])json", "other"));
        QVERIFY(w->sheetLoaded());
        QCOMPARE(w->ComboBox4->currentIndex(), -1);
        f.sys.boxes.clear();
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().text, fromUtf8("저장할 과목을 먼저 선택하세요."));
        QCOMPARE(f.lastBox().caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        // No grade-3 file of exam 1 appears for any of the three subjects.
        for (const char* name : {"c11-302.dbf", "c11-312.dbf", "c11-313.dbf"}) QVERIFY(!testsupport::exists(f.dataFile(name)));
    }

    void aSheetOfAnotherKindIsToldAtOnce_data()
    {
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("report");
        QTest::newRow("written exam") << true << u("지필평가 교과목별일람표");
        QTest::newRow("performance") << false << u("수행평가 교과목별일람표");
    }
    void aSheetOfAnotherKindIsToldAtOnce()
    {
        QFETCH(bool, written);
        QFETCH(QString, report);
        Frame f;
        scores::MatrixImportWindow* w = written ? static_cast<scores::MatrixImportWindow*>(f.openWindow<Tjpcopyform1>())
                                                : f.openWindow<Tshcopyform1>();
        // Grade 3 is chosen before the load so the test can show that a refused sheet leaves it
        // alone.
        choose(w->ComboBox3, 2);
        // A register export: no line of the report's student block.
        f.load(w, f.report("xls", R"json([["학적현황조회"],
            ["재학구분", "학적변동", "변동일자", "학년", "학과", "반", "번호", "성명"],
            ["재학", "입학", "2024.03.02", 1, "인문", 1, 1, "김민준"],
            ["재학", "입학", "2024.03.02", 1, "인문", 1, 2, "이서연"]])json", "register"));
        QCOMPARE(f.sys.boxes.size(), 1u);
        // The message names the report kind the open window expects, so each kind gets its own
        // text.
        QCOMPARE(txt::toQString(f.lastBox().text),
                 u("불러온 파일에 가져올 성적이 없습니다.\n") + report + u("의 학생 줄(첫 칸이 번호인 줄)을 찾지 못했습니다."));
        QCOMPARE(f.lastBox().caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONEXCLAMATION);
        QVERIFY(!w->sheetLoaded());
        QCOMPARE(w->Label4->text(), u("register.xls"));
        QCOMPARE(w->ComboBox3->currentText(), u("3"));
        // The grid is emptied even though nothing was loaded. A save then beeps and asks for a
        // file, as if no load had happened.
        QCOMPARE(w->StringGrid1->cells(1, 1), std::string());
        f.sys.boxes.clear();
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.lastBox().text, fromUtf8("먼저 파일을 불러오세요"));
    }

    void eachLoadEmptiesTheGridAndAFailedOneLeavesNothingToSave()
    {
        Frame f;
        auto* w = f.openWindow<Tshcopyform1>();
        f.load(w, f.report("xls", kPerformanceReport));
        QCOMPARE(w->StringGrid1->colCount(), 4);
        // A report with no title or subject lines still loads: a header row and one line give 2
        // rows.
        f.load(w, f.report("xls", R"json([["번호", "5반"], [1, 50]])json", "small"));
        QCOMPARE(w->StringGrid1->rowCount(), 2);
        QCOMPARE(w->StringGrid1->colCount(), 3);
        QCOMPARE(w->StringGrid1->rowCells(1), k({"1", "50", ""}));
        // The grid that is shown and displayGrid agree on the row count after the smaller report
        // replaces the larger one.
        QCOMPARE(w->displayGrid().rowCount(), 2);

        // A damaged report: told, the grid emptied, and a save asks for a file.
        const std::string broken = f.damagedSheet(f.prog + "neistext/broken.xls");
        f.sys.boxes.clear();
        f.load(w, broken);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(txt::toQString(f.lastBox().text).section(QLatin1Char('\n'), 0, 0), u("엑셀 파일이 아니거나 손상된 파일입니다: broken.xls"));
        QVERIFY(!w->sheetLoaded());
        QCOMPARE(w->Label4->text(), u("broken.xls"));
        QCOMPARE(w->StringGrid1->cells(1, 1), std::string());
        QCOMPARE(w->StringGrid1->shownText(1, 0), QString());
        QCOMPARE(w->StringGrid1->shownText(0, 0), u(" 번호"));
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.lastBox().text, fromUtf8("먼저 파일을 불러오세요"));
        // No end report appears among all the boxes, so the damaged load was never saved.
        for (const auto& box : f.sys.boxes) QVERIFY(box.text.find(fromUtf8("저장이 모두 끝났습니다.")) == std::string::npos);
        QVERIFY(!testsupport::exists(f.dataFile("c11-105.dbf")));
    }

    void refusalsAndFailuresOfASaveAreToldAndNothingFollows()
    {
        Frame f;
        auto* w = f.openWindow<Tjpcopyform1>();
        // Before any load.
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.lastBox().text, fromUtf8("먼저 파일을 불러오세요"));
        QVERIFY(f.lastBox().plain);

        // No subject chosen (the report names none the list has).
        f.load(w, f.report("xls", R"json([["2024학년도 자연 2학년"], ["번호", "1반"], [1, 50]])json"));
        QCOMPARE(w->ComboBox1->currentIndex(), 1);
        QCOMPARE(w->ComboBox4->count(), 0);
        f.sys.boxes.clear();
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.lastBox().text, fromUtf8("저장할 과목을 먼저 선택하세요."));

        // A score file that cannot be written: its message, dab.dbf untouched, no end report.
        f.load(w, f.report("xls", kWrittenReport));
        // A folder at the score file's path makes writing that file fail.
        std::filesystem::create_directories(f.dataFile("1-1-3-12.dbf"));
        f.sys.boxes.clear();
        f.save(w);
        // The question is followed by the failure message. The end report never comes, and dab.dbf
        // gains no row.
        QCOMPARE(f.sys.boxes.size(), 2u);
        QCOMPARE(f.lastBox().caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QVERIFY(txt::toQString(f.lastBox().text).contains(u("1-1-3-12.dbf")));
        QVERIFY(f.lastBox().text.find(fromUtf8("저장이 모두 끝났습니다.")) == std::string::npos);
        QCOMPARE(dbfcheck::File(f.dataFile("dab.dbf")).count(), 0ul);

        // An item name CP949 cannot hold is named, nothing is written.
        auto* p = f.openWindow<Tshcopyform1>();
        f.load(p, f.report("xls", kPerformanceReport));
        // The emoji has no CP949 form. The message names its code point, and the save stops before
        // the performance file is created.
        p->Edit1->setText(u("탐구 \U0001F600"));
        f.sys.boxes.clear();
        QTest::mouseClick(p->SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(txt::toQString(f.lastBox().text).contains(u("U+1F600")));
        QVERIFY(!testsupport::exists(f.dataFile("c11-312.dbf")));
    }

    void aSubjectTableGoneIsToldAndTheWindowStillCloses()
    {
        Frame f;
        // Without the subject table the window still opens: the failure is shown once, the title
        // cell is drawn and the subject list stays empty.
        std::filesystem::remove(f.dataFile("subname.dbf"));
        auto* w = f.openWindow<Tjpcopyform1>();
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(txt::toQString(f.lastBox().text).contains(u("subname.dbf")));
        QCOMPARE(f.lastBox().flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(w->StringGrid1->shownText(0, 0), u(" 번호"));
        QCOMPARE(w->ComboBox4->count(), 0);
        w->close();
        settle();
        // The failed table read does not keep the window from closing; no child is left in the
        // frame.
        QCOMPARE(frame::childCount(), 0);
    }

    void theProgramClosesWithTheWindowsOpen()
    {
        Frame f;
        auto* w = f.openWindow<Tjpcopyform1>();
        f.load(w, f.report("xls", kWrittenReport));
        f.openWindow<Tshcopyform1>();
        // The callback lets the exit go on. Both windows close without a question or a save, even
        // with a report loaded and unsaved.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QCOMPARE(frame::childCount(), 0);
        QVERIFY(f.sys.boxes.empty());
        QVERIFY(!testsupport::exists(f.dataFile("1-1-3-12.dbf")));
    }
};

QTEST_MAIN(TestMatrixImportWindow)
#include "tst_matrix_import_window.moc"
