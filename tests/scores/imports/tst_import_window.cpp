// The base of the NEIS import windows as a user meets it in any of them: the
// open dialog and the name test, the read with its counted progress, the
// loaded state through loads that succeed, fail or never start, the refusal
// of a save before a load, and the messages and end report of the logic.
#include "scores/imports/import_window.h"

#include "base/text/cp949.h"
#include "common/kit/progress.h"
#include "common/kit/result_report.h"
#include "common/qt_text.h"
#include "data/sheet_files.h"
#include "tools/program_fixture.h"

#include <QtTest>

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
    using ImportWindow::showSaveReport;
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
    std::unique_ptr<ProbeImport> window;
};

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
        QCOMPARE(progress.runs[0].steps, 2);
        QCOMPARE(progress.runs[0].done, 2);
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
        ProbeImport::show(imports::plainNotice(fromUtf8("알림 내용")));
        f.sys.pushAnswer(os::IDNO);
        const int answer = ProbeImport::show(imports::boxNotice(fromUtf8("맞습니까?"), fromUtf8("사용자 확인"), imports::kBoxYesNo));
        QCOMPARE(answer, os::IDNO);
        QCOMPARE(f.sys.boxes.size(), 2u);
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("알림 내용"));
        QCOMPARE(f.sys.boxes[1].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[1].flags, os::MB_YESNO);

        kit::ResultReport report;
        report.heading = fromUtf8("저장이 모두 끝났습니다.");
        report.saved = 4;
        report.skipMany(fromUtf8("반 범위(1~5반) 밖"), 2);
        ProbeImport::showSaveReport(report, imports::boxNotice("", fromUtf8("사용자 확인"), imports::kBoxOk));
        QCOMPARE(f.sys.boxes.size(), 3u);
        QCOMPARE(f.sys.boxes[2].text, fromUtf8("저장이 모두 끝났습니다.\n저장한 자료: 4건\n건너뛴 자료: 2건\n"
                                              "  - 반 범위(1~5반) 밖: 2건"));
        QCOMPARE(f.sys.boxes[2].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[2].flags, os::MB_OK);
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
