// The year window inside an MDI frame: its list and first selection, and
// 설정, after which the settings file, the new year folder and the year context
// all name the chosen year.
#include "shell/year_window.h"

#include "shell/main_window.h"

#include "base/dbf/table.h"
#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/system/guard.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "tools/program_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

using testsupport::part;
using testsupport::u;
using txt::fromUtf8;

namespace {

// A main window with an MDI area and a start page, a program folder with the
// shipped templates, the scripted platform (today 2024-03-15) and the run's
// processing year 2023.
struct Frame : testsupport::MdiFrame {
    // Each test starts from processing year 2023. A test that needs another year sets it after
    // construction, as the data-driven test does once the stored year has been written.
    Frame() { data::yearContext().setYear(2023); }
    QWidget* open()
    {
        // The window is looked up or made by its form name. qFatal ends the run when nothing comes
        // back, because every test goes on to use the pointer.
        QWidget* w = frame::showOrCreateChild("TyearsetForm1");
        if (!w) qFatal("TyearsetForm1 not opened");
        return w;
    }
};

}  // namespace

class TestYearWindow : public QObject {
    Q_OBJECT

private slots:
    // yearkind is the year written to the settings before opening, with 0 meaning none is stored.
    // The list runs from 2008 to 2024, so a stored 2015 is selected over processing year 2023. An
    // unlisted stored 2007 falls back to processing year 2012. When neither 2007 nor 2030 is
    // listed, the expected selection is 2009년도.
    void listRunsToTheCurrentYearAndStartsOnTheStoredYear_data()
    {
        QTest::addColumn<int>("yearkind");   // 0: none stored
        QTest::addColumn<int>("processYear");
        QTest::addColumn<QString>("selected");
        QTest::newRow("stored 2015") << 2015 << 2023 << u("2015년도");
        QTest::newRow("none stored") << 0 << 2023 << u("2023년도");
        QTest::newRow("stored 2007") << 2007 << 2012 << u("2012년도");
        QTest::newRow("neither listed") << 2007 << 2030 << u("2009년도");
    }
    void listRunsToTheCurrentYearAndStartsOnTheStoredYear()
    {
        QFETCH(int, yearkind);
        QFETCH(int, processYear);
        QFETCH(QString, selected);
        Frame f;
        // The stored year goes into the KvWin settings of the ini folder before the window opens,
        // since the first selection depends on it. A yearkind of 0 leaves nothing stored.
        if (yearkind) ini::KvWin::inFolder(data::yearContext().iniDir()).setYear(yearkind);
        data::yearContext().setYear(processYear);
        QWidget* w = f.open();
        QCOMPARE(w->windowTitle(), u("처리년도 설정"));
        QCOMPARE(w->size(), QSize(324, 218));
        // Opening the window hides the start page, and the set test checks that the page comes
        // back once the window closes.
        QVERIFY(!f.webPanel->isVisible());
        QCOMPARE(part<QLabel>(w, "Label1")->text(), u("처리년도를 설정하세요"));
        // Each entry misnamedFields reports is joined with "; " into one failure message.
        const QStringList misnamed = testsupport::misnamedFields(w, {{"ComboBox1", "처리년도를 설정하세요"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        QCOMPARE(part<QPushButton>(w, "BitBtn1")->text(), u("설정"));
        auto* list = part<QComboBox>(w, "ComboBox1");
        QVERIFY(!list->isEditable());
        QCOMPARE(list->maxVisibleItems(), 14);
        // The list holds seventeen years, 2008 through 2024, ending at the scripted platform's
        // current year, and 14 of them show at once.
        QCOMPARE(list->count(), 17);
        QCOMPARE(list->itemText(0), u("2008년도"));
        QCOMPARE(list->itemText(16), u("2024년도"));
        QCOMPARE(list->currentText(), selected);
        // Opening writes no year, so the processing year set before it is still in force.
        QCOMPARE(data::yearContext().processYear(), processYear);   // opening changes no year
    }

    void setPreparesTheNewYearWithoutCarryOverAndTheProgramFollowsIt()
    {
        Frame f;
        // 2015 is stored so the list opens on it and the switch to 2016 is a real change.
        ini::KvWin::inFolder(data::yearContext().iniDir()).setYear(2015);
        // 2015's folder holds a school record that must not reach 2016.
        std::filesystem::create_directories(f.prog + "2015data");
        std::filesystem::copy_file(data::yearContext().iniDir() + "school.dbf", f.prog + "2015data/school.dbf");
        testsupport::editFirstRecord(f.prog + "2015data/", "school.dbf", {{"SNAME", fromUtf8("작년고등학교")}});
        data::yearContext().setSchoolName(fromUtf8("작년고등학교"));
        data::yearContext().setPart({1, fromUtf8("옛계열"), "", {}});

        QWidget* w = f.open();
        auto* list = part<QComboBox>(w, "ComboBox1");
        QCOMPARE(list->currentText(), u("2015년도"));
        list->setCurrentIndex(list->findText(u("2016년도")));
        QTest::mouseClick(part<QPushButton>(w, "BitBtn1"), Qt::LeftButton);

        // An empty box list means the set went through without any message.
        QVERIFY(f.sys.boxes.empty());
        QCOMPARE(f.yearkind(), std::string("2016"));
        QCOMPARE(data::yearContext().processYear(), 2016);
        QCOMPARE(data::yearContext().processYearText(), std::string("2016"));
        // The data folder is the program folder plus the year and "data", so 2016 gives 2016data/.
        QCOMPARE(data::yearContext().dataDir(), f.prog + "2016data/");
        dbf::Table school;
        school.open(data::yearContext().dataDir(), "school.dbf", dbf::Table::Mode::ReadOnly);
        // The new year's school.dbf has an empty SNAME, so nothing came over from 2015's record.
        QCOMPARE(school.asTrimmed("SNAME"), std::string());
        // student.dbf and jugan.dbf are made for the new year, but SCHDIR.DBF is not.
        QVERIFY(std::filesystem::exists(data::yearContext().dataDir() + "student.dbf"));
        QVERIFY(std::filesystem::exists(data::yearContext().dataDir() + "jugan.dbf"));
        QVERIFY(!std::filesystem::exists(data::yearContext().dataDir() + "SCHDIR.DBF"));
        // The context drops the old school name and part: part 1's name is empty and the part
        // count falls to 1.
        QCOMPARE(data::yearContext().schoolName(), std::string());
        QCOMPARE(data::yearContext().partNames()[1], std::string());
        QCOMPARE(data::yearContext().maxPartCount(), 1);
        // QTRY_COMPARE keeps processing events until the window count reaches 0, since the window
        // may close after the click returns.
        QTRY_COMPARE(frame::childCount(), 0);
        QVERIFY(f.webPanel->isVisible());
    }

    void existingYearFolderOnlyGetsItsMissingTables()
    {
        Frame f;
        const std::string folder = f.prog + "2020data/";
        // 2020data/ already holds three of the template tables, so the set finds an existing
        // folder.
        std::filesystem::create_directories(folder);
        for (const char* table : {"school.dbf", "partname.dbf", "subname.dbf"})
            std::filesystem::copy_file(data::yearContext().iniDir() + table, folder + table);
        QWidget* w = f.open();
        auto* list = part<QComboBox>(w, "ComboBox1");
        list->setCurrentIndex(list->findText(u("2020년도")));
        QTest::mouseClick(part<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(f.yearkind(), std::string("2020"));
        // Of the tables the folder lacks, jugan.dbf is added and student.dbf is not.
        QVERIFY(std::filesystem::exists(folder + "jugan.dbf"));
        QVERIFY(!std::filesystem::exists(folder + "student.dbf"));
        QCOMPARE(data::yearContext().dataDir(), folder);
        QVERIFY(f.sys.boxes.empty());
    }

    void mainWindowFollowsTheNewYearsSchool()
    {
        // Site.ini names 가온 under the Shell section's GradeScoreSchool key, while 2020's
        // school.dbf will name 가온고등학교.
        testsupport::LoggedInFolder f(2023);
        ini::Profile(data::yearContext().iniDir() + "Site.ini").writeString("Shell", "GradeScoreSchool", fromUtf8("가온"));
        const std::string folder = f.prog + "2020data/";
        std::filesystem::create_directories(folder);
        for (const char* table : {"school.dbf", "partname.dbf", "subname.dbf"})
            std::filesystem::copy_file(data::yearContext().iniDir() + table, folder + table);
        testsupport::editFirstRecord(folder, "school.dbf", {{"SNAME", fromUtf8("가온고등학교")}});
        TMainForm main(TMainForm::Startup::Skip);
        main.show();
        // Menu visibility is applied for 2023 first, and in that year N87 is hidden.
        main.applyMenuVisibility();
        QVERIFY(!main.menuItem("N87")->isVisible());

        // The N77 menu item opens the year window, which is found afterwards in the MDI frame by
        // its form name.
        main.menuItem("N77")->trigger();
        auto* w = qobject_cast<TyearsetForm1*>(frame::findChild("TyearsetForm1"));
        QVERIFY(w);
        w->ComboBox1->setCurrentIndex(w->ComboBox1->findText(u("2020년도")));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QVERIFY(f.sys.boxes.empty());
        // After the set, the context's school name comes from 2020's school.dbf and N87 shows. The
        // title joins razoravu, that school and the chosen year with hyphens.
        QCOMPARE(data::yearContext().schoolName(), fromUtf8("가온고등학교"));
        QVERIFY(main.menuItem("N87")->isVisible());
        QCOMPARE(main.windowTitle(), u("razoravu-가온고등학교-2020년도"));
    }

    void yearFolderWithoutThePartTableEndsTheProgramAsAStartWould()
    {
        Frame f;
        const std::string folder = f.prog + "2020data/";
        std::filesystem::create_directories(folder);
        // partname.dbf is left out of 2020data/.
        for (const char* table : {"school.dbf", "subname.dbf"}) std::filesystem::copy_file(data::yearContext().iniDir() + table, folder + table);
        QWidget* w = f.open();
        auto* list = part<QComboBox>(w, "ComboBox1");
        list->setCurrentIndex(list->findText(u("2020년도")));
        bool exited = false;
        try {
            // The click handler is called directly so the os::ExitRequested it throws reaches this
            // try block rather than a Qt event handler.
            static_cast<TyearsetForm1*>(w)->BitBtn1Click();
        } catch (const os::ExitRequested& e) {
            exited = e.code == 0;
        }
        QVERIFY(exited);
        // Exactly one OK box, asking for the part names, comes before the exit.
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("먼저 계열명을 입력하세요!!"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OK);
    }
};

int main(int argc, char** argv)
{
    // The guarded application is built before the test object and lives until qExec has run every
    // slot.
    os::GuardedApplication app(argc, argv);
    TestYearWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_year_window.moc"
