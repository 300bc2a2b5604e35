// The base of the NEIS import windows as a user meets it in any of them: the
// open dialog and the name test, the read with its counted progress and its
// 취소, the window while a slow read runs, the loaded state through loads
// that succeed, fail, are cancelled or never start, a reader that crashes,
// the refusal of a save before a load, and the messages and end report of
// the logic.
#include "scores/imports/import_window.h"

#include "base/text/cp949.h"
#include "common/kit/progress.h"
#include "common/qt_text.h"
#include "data/imports/matrix_import.h"
#include "data/sheet/converter_runner.h"
#include "data/sheet/read_control.h"
#include "data/sheet/xls_reader.h"
#include "data/sheet_files.h"
#include "tools/program_fixture.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <filesystem>

using testsupport::u;
using txt::fromUtf8;

namespace {

// An import window with nothing of its own: it records what the base hands it.
class ProbeImport : public scores::ImportWindow {
public:
    using ImportWindow::loadedBeforeSave;
    using ImportWindow::loadSheetFile;
    using ImportWindow::show;
    using ImportWindow::showSaveEnd;
    using ImportWindow::StartFolder;

    std::vector<QString> started;        // the names startLoad was given
    std::vector<sheet::Sheet> taken;     // the sheets takeSheet was given
    bool takes = true;                   // what takeSheet answers

    void SpeedButton2Click() override {}
    void SpeedButton3Click() override {}

protected:
    void startLoad(const QString& fileName) override { started.push_back(fileName); }
    bool takeSheet(sheet::Sheet sheet) override
    {
        taken.push_back(std::move(sheet));
        return takes;
    }
};

struct Folder : testsupport::LoggedInFolder {
    Folder()
    {
        std::filesystem::create_directories(prog + "NeisText");   // found whatever its case
        window.reset(frame::MdiChild::create<ProbeImport>());
    }
    // A two-line report in the neistext folder, as python3-xlwt writes it.
    std::string report(const std::string& name = "report.xls")
    {
        const std::string path = prog + "NeisText/" + name;
        sheettest::writeSheet("xls", path, R"([["번호", "3반"], [1, 90]])");
        return path;
    }
    void loadFrom(const std::string& path)
    {
        files.setNextFileName(path);
        window->loadSheetFile(ProbeImport::StartFolder::NeisText);
    }
    // A report the in-process readers hand to the converters: an .xlsx whose
    // formula has no stored result.
    std::string formulaReport()
    {
        const std::string path = prog + "NeisText/formula.xlsx";
        sheettest::writeSheet("xlsx", path, R"([["번호", "3반"], [1, {"formula": "80+5"}]])");
        return path;
    }
    std::unique_ptr<ProbeImport> window;
};

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A converter that sleeps (a real process, which a cancel ends) and then,
// unless cancelled, writes the converted file.
void slowConverter(sheet::ScriptedConverterRunner& runner, int seconds, const std::string& converted = {})
{
    runner.push({}, [seconds, converted](const sheet::ConverterRun& run) {
        sheet::ConverterRun sleep = run;
        sleep.program = "/bin/sleep";
        sleep.args = {std::to_string(seconds)};
        if (sheet::ProcessRunner().run(sleep).succeeded() && !converted.empty())
            std::filesystem::copy_file(converted, run.args.back());
    });
}

}  // namespace

class TestImportWindow : public QObject {
    Q_OBJECT

private slots:
    void theDialogAsksForExcelFilesFromTheSameFolderEveryTime()
    {
        Folder f;
        f.files.setNextCancel();
        f.window->loadSheetFile(ProbeImport::StartFolder::NeisText);
        f.files.setNextCancel();
        f.window->loadSheetFile(ProbeImport::StartFolder::NeisText);
        f.files.setNextCancel();
        f.window->loadSheetFile(ProbeImport::StartFolder::YearFolder);
        QCOMPARE(f.files.requests.size(), 3u);
        const os::OpenFileRequest& r = f.files.requests[0];
        QCOMPARE(r.title, fromUtf8("보고서형태유지를 해제한 후 액셀파일로 저장하여 읽어옵니다."));
        QCOMPARE(r.filter, std::string("Excel files (*.[xX][lL][sS] *.[xX][lL][sS][xX]);;Any files (*)"));
        QCOMPARE(r.defaultExt, std::string("xls"));
        QCOMPARE(r.fileName, std::string("*.xls"));
        QCOMPARE(r.folder, f.prog + "NeisText");
        QCOMPARE(f.files.requests[1].folder, f.prog + "NeisText");
        QCOMPARE(f.files.requests[2].folder, data::yearContext().dataDir());
        // A cancel changes nothing and says nothing.
        QVERIFY(f.window->started.empty());
        QVERIFY(f.sys.boxes.empty());
    }

    void onlyANameWithXlsInAnyCaseIsRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("read");
        QTest::newRow("xls") << "report.xls" << true;
        QTest::newRow("upper case") << "REPORT.XLS" << true;
        QTest::newRow("xlsx") << "report.xlsx" << true;
        QTest::newRow("mixed case xlsx") << "report.XlsX" << true;
        QTest::newRow("Korean name") << u("3학년 지필.xls") << true;
        QTest::newRow("text file") << "report.txt" << false;
        QTest::newRow("no dot") << "reportxls" << false;
        QTest::newRow("xls only in the folder") << "x.xls/report.csv" << false;
    }
    void onlyANameWithXlsInAnyCaseIsRead()
    {
        QFETCH(QString, name);
        QFETCH(bool, read);
        Folder f;
        f.loadFrom(f.prog + "NeisText/" + name.toStdString());
        if (read) {
            // Passed on to the window and the readers (the file is missing: the
            // readers say so).
            QCOMPARE(f.window->started.size(), 1u);
            QCOMPARE(f.window->started[0], name.section(QLatin1Char('/'), -1));
            QCOMPARE(f.sys.boxes.size(), 1u);
            QVERIFY(f.sys.boxes[0].text != fromUtf8("엑셀파일만 지원합니다."));
        } else {
            QVERIFY(f.window->started.empty());
            QCOMPARE(f.sys.boxes.size(), 1u);
            QCOMPARE(f.sys.boxes[0].text, fromUtf8("엑셀파일만 지원합니다."));
            QVERIFY(f.sys.boxes[0].plain);
        }
        QVERIFY(!f.window->sheetLoaded());
    }

    void aLoadHandsTheSheetOnWithCountedProgress()
    {
        Folder f;
        const std::string path = f.report();
        kit::ScriptedProgress progress;
        kit::ScopedProgress use(progress);
        f.loadFrom(path);
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(f.window->started, (std::vector<QString>{u("report.xls")}));
        QCOMPARE(f.window->taken.size(), 1u);
        QCOMPARE(f.window->taken[0].cell(0, 1), std::string_view(fromUtf8("3반")));
        QCOMPARE(f.window->taken[0].cell(1, 1), std::string_view("90"));
        QVERIFY(f.window->sheetLoaded());
        QCOMPARE(progress.runs.size(), 1u);
        QCOMPARE(progress.runs[0].label, fromUtf8("엑셀 파일을 읽고 있습니다"));
        QCOMPARE(progress.runs[0].steps, 101);   // the read's hundred, then the window's own step
        QCOMPARE(progress.runs[0].done, 101);
        QVERIFY(progress.runs[0].finished);
        QVERIFY(!f.window->Animate1->isVisible());
    }

    void loadedFollowsTheLastLoadThatBeganChangingTheWindow()
    {
        Folder f;
        const std::string good = f.report();
        f.loadFrom(good);
        QVERIFY(f.window->sheetLoaded());

        // A cancel and a refused name leave the loaded report as it is.
        f.files.setNextCancel();
        f.window->loadSheetFile(ProbeImport::StartFolder::NeisText);
        f.loadFrom(f.prog + "NeisText/notes.txt");
        QVERIFY(f.window->sheetLoaded());
        QCOMPARE(f.window->started.size(), 1u);

        // A text file under an .xls name: the window had begun (its grid
        // emptied), no reader can read it: told as an error, nothing loaded.
        const std::string text = f.prog + "NeisText/renamed.xls";
        testsupport::writeBytes(text, "3반\t90\n");
        f.sys.boxes.clear();
        f.loadFrom(text);
        QCOMPARE(f.window->started.size(), 2u);
        QCOMPARE(f.window->taken.size(), 1u);
        QVERIFY(!f.window->sheetLoaded());
        QCOMPARE(f.sys.boxes.size(), 1u);
        QVERIFY(txt::toQString(f.sys.boxes[0].text).contains(u("renamed.xls")));
        QCOMPARE(f.sys.boxes[0].caption, os::applicationTitle());
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);

        f.loadFrom(good);
        QVERIFY(f.window->sheetLoaded());
        // The window's own step may stop the load: nothing is loaded then.
        f.window->takes = false;
        f.loadFrom(good);
        QVERIFY(!f.window->sheetLoaded());
    }

    void cancelEndsASlowReadWithinASecondAndLeavesTheWindowAsItWas()
    {
        Folder f;
        f.window->QWidget::show();
        f.loadFrom(f.report());
        QVERIFY(f.window->sheetLoaded());
        const std::string slow = f.formulaReport();
        sheet::ScriptedConverterRunner converters;
        slowConverter(converters, 30);
        sheet::ScopedConverterRunner use(converters);

        bool shownWhileReading = false, othersWaited = false;
        std::chrono::steady_clock::time_point clicked;
        QTimer::singleShot(600, f.window.get(), [&] {
            shownWhileReading = f.window->reading() && f.window->CancelButton->isVisible() && f.window->Animate1->isVisible();
            othersWaited = !f.window->SpeedButton2->isEnabled() && !f.window->SpeedButton3->isEnabled();
            clicked = std::chrono::steady_clock::now();
            QTest::mouseClick(f.window->CancelButton, Qt::LeftButton);
        });
        f.loadFrom(slow);
        const auto ended = std::chrono::steady_clock::now();
        QVERIFY(shownWhileReading);
        QVERIFY(othersWaited);
        QVERIFY(ended - clicked < std::chrono::seconds(1));
        // As it was: the earlier report stays loaded, nothing told, the controls back.
        QCOMPARE(f.window->started.size(), 1u);
        QCOMPARE(f.window->taken.size(), 1u);
        QVERIFY(f.window->sheetLoaded());
        QVERIFY(f.sys.boxes.empty());
        QVERIFY(!f.window->reading());
        QVERIFY(!f.window->CancelButton->isVisible());
        QVERIFY(!f.window->Animate1->isVisible());
        QVERIFY(f.window->SpeedButton2->isEnabled());
        QCOMPARE(converters.runs.size(), 1u);
    }

    void theWindowRepaintsAndMovesDuringATenSecondRead()
    {
        Folder f;
        f.window->resize(800, 500);
        f.window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const std::string slow = f.formulaReport();
        // What the converter "writes": the same report with its result stored.
        const std::string converted = f.prog + "converted.xlsx";
        sheettest::writeSheet("xlsx", converted, R"([["번호", "3반"], [1, 85]])");
        sheet::ScriptedConverterRunner converters;
        slowConverter(converters, 10, converted);
        sheet::ScopedConverterRunner use(converters);

        PaintCounter counter;
        f.window->installEventFilter(&counter);
        // Every half second: ask for a repaint and move the window; count
        // the halves in which a paint came and the window stood where moved.
        int halves = 0, painted = 0, moved = 0;
        int lastPaints = counter.paints;
        QTimer tick;
        tick.setInterval(500);
        QObject::connect(&tick, &QTimer::timeout, f.window.get(), [&] {
            if (!f.window->reading()) return;
            ++halves;
            if (counter.paints > lastPaints) ++painted;
            lastPaints = counter.paints;
            const QPoint to = f.window->pos() + QPoint(3, 2);
            f.window->move(to);
            if (f.window->pos() == to) ++moved;
            f.window->update();
        });
        tick.start();
        const auto start = std::chrono::steady_clock::now();
        f.loadFrom(slow);
        tick.stop();
        QVERIFY(std::chrono::steady_clock::now() - start >= std::chrono::seconds(10));
        QVERIFY2(halves >= 18, qPrintable(QString::number(halves)));
        QVERIFY2(painted >= halves - 2, qPrintable(QStringLiteral("%1 of %2").arg(painted).arg(halves)));
        QCOMPARE(moved, halves);
        // And the read ended as it should.
        QVERIFY(f.window->sheetLoaded());
        QCOMPARE(f.window->taken.size(), 1u);
        QCOMPARE(f.window->taken[0].cell(1, 1), std::string_view("85"));
    }

    void closingTheWindowWhileItReadsEndsTheReadAndThenTheWindow()
    {
        Folder f;
        QPointer<ProbeImport> window = f.window.release();   // it goes with its close
        window->QWidget::show();
        const std::string slow = f.formulaReport();
        sheet::ScriptedConverterRunner converters;
        slowConverter(converters, 30);
        sheet::ScopedConverterRunner use(converters);
        std::chrono::steady_clock::time_point asked;
        QTimer::singleShot(500, window.data(), [&] {
            asked = std::chrono::steady_clock::now();
            window->close();
        });
        f.files.setNextFileName(slow);
        window->loadSheetFile(ProbeImport::StartFolder::NeisText);
        QVERIFY(std::chrono::steady_clock::now() - asked < std::chrono::seconds(1));
        QVERIFY(window);   // the close waited for the read to end
        QVERIFY(window->started.empty());
        QTRY_VERIFY(window.isNull());
        QVERIFY(f.sys.boxes.empty());
    }

    void aReaderThatCrashesEndsInAMessageAndTheProgramGoesOn()
    {
        Folder f;
        const std::string path = f.report();
        const std::string reader = sheet::xlsReaderProgram();
        const std::string crashing = f.prog + "crashing-reader";
        testsupport::writeBytes(crashing, "#!/bin/sh\nkill -SEGV $$\n");
        std::filesystem::permissions(crashing, std::filesystem::perms::owner_all);
        sheet::setXlsReaderProgram(crashing);
        f.loadFrom(path);
        sheet::setXlsReaderProgram(reader);
        QVERIFY(!f.window->sheetLoaded());
        QCOMPARE(f.sys.boxes.size(), 1u);
        const QString text = txt::toQString(f.sys.boxes[0].text);
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), u("엑셀 파일이 아니거나 손상된 파일입니다: report.xls"));
        QVERIFY(text.contains(QStringLiteral("SIGSEGV")));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);
        // The program is still here, and reads the file with its own reader.
        f.loadFrom(path);
        QVERIFY(f.window->sheetLoaded());
    }

    void aSaveBeforeAnyLoadBeepsAndAsksForAFile()
    {
        Folder f;
        QVERIFY(!f.window->loadedBeforeSave());
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("먼저 파일을 불러오세요"));
        QVERIFY(f.sys.boxes[0].plain);

        f.loadFrom(f.report());
        QVERIFY(f.window->loadedBeforeSave());
        QCOMPARE(f.sys.beeps, 1);
        QCOMPARE(f.sys.boxes.size(), 1u);
    }

    void theLogicsMessagesAndTheEndReportShowAsTheyStand()
    {
        Folder f;
        ProbeImport::show(data::plainNotice(fromUtf8("알림 내용")));
        f.sys.pushAnswer(os::IDNO);
        const int answer =
            ProbeImport::show(data::boxNotice(fromUtf8("맞습니까?"), fromUtf8("사용자 확인"), data::MB_YESNO));
        QCOMPARE(answer, os::IDNO);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("알림 내용"));
        QCOMPARE(f.sys.boxes[1].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[1].flags, os::MB_YESNO);

        data::SaveResult result;
        result.reportHeading = fromUtf8("저장이 모두 끝났습니다.");
        result.written = 4;
        result.skip(fromUtf8("반 범위(1~5반) 밖"), 2);
        result.notice = data::boxNotice(fromUtf8("끝"), fromUtf8("사용자 확인"), data::MB_OK);
        ProbeImport::showSaveEnd(result);
        QCOMPARE(f.sys.boxes.size(), 3u);
        QCOMPARE(f.sys.boxes[2].text, fromUtf8("저장이 모두 끝났습니다.\n저장한 자료: 4건\n건너뛴 자료: 2건\n"
                                              "  - 반 범위(1~5반) 밖: 2건"));
        QCOMPARE(f.sys.boxes[2].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[2].flags, os::MB_OK);

        // A save that stopped shows why, and no report.
        result.outcome = data::SaveResult::Outcome::Failed;
        result.notice = data::boxNotice(fromUtf8("저장하지 못했습니다."), fromUtf8("에러"), data::MB_ICONSTOP);
        ProbeImport::showSaveEnd(result);
        QCOMPARE(f.sys.boxes.size(), 4u);
        QCOMPARE(f.sys.boxes[3].text, fromUtf8("저장하지 못했습니다."));
        QCOMPARE(f.sys.boxes[3].flags, os::MB_ICONSTOP);
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
