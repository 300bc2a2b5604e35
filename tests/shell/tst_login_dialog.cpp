// The login and processing-year dialog on screen: its year list, the
// password box, the keys, the messages with their captions, and the rule
// that it ends only by a good login or by ending the program.
#include "shell/login_dialog.h"

#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/guard.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "shell/login_logic.h"
#include "shell/main_window.h"
#include "tools/program_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <memory>

using testsupport::part;
using testsupport::u;
using txt::fromUtf8;

namespace {

// A program folder of its own, the scripted platform and a fresh run.
struct Run : testsupport::ProgramFolder {
    // Each Run builds its own program folder. It clears the engine install offer and sets the
    // application title, and the destructor sets the title back because a good login changes it.
    Run()
    {
        shell::resetEngineInstallOffer();
        os::setApplicationTitle("vurivozazazu");
    }
    ~Run() { os::setApplicationTitle("vurivozazazu"); }
};

// Collects the texts of the combo box entries in list order.
QStringList items(QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
}

// Both ends are included, so 2008 to 2024 gives 17 entries.
QStringList yearTexts(int from, int to)
{
    QStringList list;
    for (int y = from; y <= to; ++y) list << QString::number(y);
    return list;
}

// Key clicks and focus checks need an active window. A failing QVERIFY here returns only from this
// helper, not from the calling test.
void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

}  // namespace

class TestLoginDialog : public QObject {
    Q_OBJECT

private slots:
    void creationFillsTheYearListAndHidesThePasswordBoxWithoutPassword_data()
    {
        // The 2007 row is earlier than the first list entry, so it falls back to the last year,
        // 2024, as does an absent key.
        QTest::addColumn<QString>("yearkind");   // empty: key absent
        QTest::addColumn<QString>("selected");
        QTest::newRow("stored 2023") << "2023" << "2023";
        QTest::newRow("stored 2007") << "2007" << "2024";
        QTest::newRow("none stored") << "" << "2024";
    }
    void creationFillsTheYearListAndHidesThePasswordBoxWithoutPassword()
    {
        QFETCH(QString, yearkind);
        QFETCH(QString, selected);
        Run run;
        // The clock's year, 2024, becomes the last entry of the year list.
        run.sys.setClock(2024, 3, 15);
        if (!yearkind.isEmpty()) run.settings().setYear(yearkind.toInt());

        Tdatabaseconectform dlg;
        QCOMPARE(dlg.windowTitle(), u("riduvaz - [사용자 권한 검사]"));
        QCOMPARE(dlg.size(), QSize(360, 436));
        auto* years = part<QComboBox>(&dlg, "AdvComboBox1");
        QCOMPARE(items(years), yearTexts(2008, 2024));
        QCOMPARE(years->currentText(), selected);
        // With no password stored the password box is hidden, but its label stays shown.
        QVERIFY(part<QLineEdit>(&dlg, "Edit1")->isHidden());
        QVERIFY(!part<QLabel>(&dlg, "Label1")->isHidden());
        QCOMPARE(part<QLabel>(&dlg, "Label1")->text(), u("사용자암호:"));
        QCOMPARE(part<QPushButton>(&dlg, "SpeedButton1")->text(), u("확인"));
        QCOMPARE(part<QPushButton>(&dlg, "SpeedButton2")->text(), u("종료"));
        QCOMPARE(part<QPushButton>(&dlg, "Button_Remote")->text(), u("원격 A/S 신청"));
        QCOMPARE(part<QPushButton>(&dlg, "Button_MRemote")->text(), u("메신저 A/S 신청"));
        QStringList labels;
        for (auto* l : dlg.findChildren<QLabel*>()) labels << l->text();
        for (const char* hint : {"처리 년도 :", "초기 암호는 존재 하지 않습니다.",
                                 "암호를 설정하시려면 기타->암호설정하기 에서", "암호를 지정하시기 바랍니다."})
            QVERIFY2(labels.contains(u(hint)), hint);
    }

    void passwordBoxIsShownMaskedAndLowerCasesWhatIsTyped()
    {
        Run run;
        run.settings().setPassword("abc1");
        Tdatabaseconectform dlg;
        auto* edit = part<QLineEdit>(&dlg, "Edit1");
        QVERIFY(!edit->isHidden());
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->maxLength(), 11);
        // Each control is paired with the text of its caption label. An empty result passes, and
        // otherwise the messages are joined into the failure text.
        const QStringList misnamed = testsupport::misnamedFields(&dlg, {{"AdvComboBox1", "처리 년도 :"}, {"Edit1", "사용자암호:"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        showActive(&dlg);
        // Mixed-case input ends up lower case in the box.
        QTest::keyClicks(edit, "AbC1XyZ");
        QCOMPARE(edit->text(), QString("abc1xyz"));
        // A character the settings cannot hold is refused and told without
        // being named: it is part of a password.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"), Qt::NoModifier);
        // Lets any queued handling of the refused key finish before the box and the messages are
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), QString("abc1xyz"));
        QCOMPARE(run.sys.texts(), (std::vector<std::string>{
                                      txt::fromUtf8("'사용자암호' 칸에 저장할 수 없는 문자가 있습니다. 다른 문자로 바꾸어 입력하세요.")}));
    }

    void wrongPasswordIsRefusedAndNothingIsWritten()
    {
        Run run;
        run.settings().setPassword("abc1");
        run.settings().setYear(2020);
        // Both the stored setting and the year context start at 2020, so a failed login can be
        // seen to leave both alone.
        data::yearContext().setYear(2020);
        Tdatabaseconectform dlg;
        showActive(&dlg);
        auto* years = part<QComboBox>(&dlg, "AdvComboBox1");
        // Choosing 2023 before failing lets the test check that no 2023 setting is written and no
        // 2023data folder is made.
        years->setCurrentIndex(years->findText("2023"));
        auto* edit = part<QLineEdit>(&dlg, "Edit1");
        edit->setFocus();
        QTest::keyClicks(edit, "abc2");
        QTest::keyClick(edit, Qt::Key_Return);

        QCOMPARE(run.sys.boxes.size(), size_t(1));
        QCOMPARE(run.sys.boxes[0].text, fromUtf8("접근권한이 없습니다!"));
        QCOMPARE(run.sys.boxes[0].caption, fromUtf8("사용자권한검사"));
        QCOMPARE(run.sys.boxes[0].flags, os::MB_ICONSTOP);
        // The box is cleared and keeps the focus, ready for the next try.
        QVERIFY(edit->text().isEmpty());
        QVERIFY(edit->hasFocus());
        QVERIFY(dlg.isVisible());
        QCOMPARE(run.yearkind(), std::string("2020"));
        QCOMPARE(data::yearContext().processYear(), 2020);
        QVERIFY(!std::filesystem::exists(run.prog + "2023data"));

        // Retries are unlimited: the right password now logs in.
        QTest::keyClicks(edit, "abc1");
        // The Enter key is accepted as well as Return.
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(run.sys.boxes.size(), size_t(1));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(run.yearkind(), std::string("2023"));
    }

    void goodLoginWithPasswordNamesTheUserEverywhere()
    {
        Run run;
        auto kv = run.settings();
        kv.setPassword("pw10");
        kv.setUserName(fromUtf8("홍길동"));
        kv.setUserExplain(fromUtf8("교무부"));
        ini::Profile(kv.path()).writeString("Title", "wintitle", fromUtf8("성적처리"));
        // A main window must exist so the login can set its title and its status panel.
        auto main = std::make_unique<TMainForm>(TMainForm::Startup::Skip);

        Tdatabaseconectform dlg;
        showActive(&dlg);
        auto* years = part<QComboBox>(&dlg, "AdvComboBox1");
        years->setCurrentIndex(years->findText("2022"));
        part<QLineEdit>(&dlg, "Edit1")->setText("pw10");
        QTest::mouseClick(part<QPushButton>(&dlg, "SpeedButton1"), Qt::LeftButton);

        // The title joins the wintitle setting with the user name and the explanation in brackets.
        const QString title = u("성적처리 - [홍길동 / 교무부]");
        QVERIFY(run.sys.boxes.empty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(os::applicationTitle(), fromUtf8("성적처리 - [홍길동 / 교무부]"));
        QCOMPARE(main->windowTitle(), title);
        QCOMPARE(main->statusPanel(2), u("현 사용자: 홍길동"));
        // After a good login the box and both buttons are disabled.
        QVERIFY(!part<QLineEdit>(&dlg, "Edit1")->isEnabled());
        QVERIFY(!part<QPushButton>(&dlg, "SpeedButton1")->isEnabled());
        QVERIFY(!part<QPushButton>(&dlg, "SpeedButton2")->isEnabled());
        QCOMPARE(run.yearkind(), std::string("2022"));
        QCOMPARE(data::yearContext().processYear(), 2022);
        // The data folder for the chosen year is prepared, and the current folder becomes the
        // program folder.
        QVERIFY(std::filesystem::exists(run.prog + "2022data/school.dbf"));
        QVERIFY(std::filesystem::equivalent(std::filesystem::current_path(), run.prog));
        main.reset();
    }

    // Escape and a close request leave the dialog open with nothing written;
    // a good login ends it, by 확인 or by Enter. Without a password there is
    // no password box: Enter in the year list logs in, as Enter in the box
    // does once a password is set.
    void onlyAGoodLoginEndsTheModalDialog_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("확인") << false;
        QTest::newRow("Enter in the year list") << true;
    }
    void onlyAGoodLoginEndsTheModalDialog()
    {
        QFETCH(bool, byEnter);
        Run run;
        Tdatabaseconectform dlg;
        bool stayedOpen = false;
        bool nothingWritten = false;
        bool endedByEnter = false;
        // A zero timer fires only once exec() has started the modal loop, so these steps run while
        // the dialog is modal.
        QTimer::singleShot(0, &dlg, [&] {
            // Neither Escape nor close() may end the dialog.
            QTest::keyClick(&dlg, Qt::Key_Escape);
            dlg.close();
            stayedOpen = dlg.isVisible();
            nothingWritten = run.yearkind().empty();
            auto* years = part<QComboBox>(&dlg, "AdvComboBox1");
            if (byEnter) {
                years->setFocus();
                QTest::keyClick(years, Qt::Key_Return);
                endedByEnter = !dlg.isVisible();
            }
            // Clicks 확인 only if Enter did not already end the dialog, which is the 확인 row.
            if (dlg.isVisible()) QTest::mouseClick(part<QPushButton>(&dlg, "SpeedButton1"), Qt::LeftButton);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(endedByEnter, byEnter);
        QVERIFY(stayedOpen);
        QVERIFY(nothingWritten);
        QVERIFY(run.sys.boxes.empty());
        QCOMPARE(run.yearkind(), std::string("2024"));   // the scripted clock's year, the last entry
    }

    // With a password set, Enter anywhere but in the password box does not
    // log in with an empty password.
    void enterOutsideThePasswordBoxKeepsTheDialogWithAPassword()
    {
        Run run;
        run.settings().setPassword("abc1");
        Tdatabaseconectform dlg;
        showActive(&dlg);
        auto* years = part<QComboBox>(&dlg, "AdvComboBox1");
        years->setFocus();
        // With a password set, Enter in the year list neither logs in nor shows a message.
        QTest::keyClick(years, Qt::Key_Return);
        QVERIFY(run.sys.boxes.empty());
        QVERIFY(dlg.isVisible());
        QVERIFY(run.yearkind().empty());
    }

    void leaveButtonAsksAndActsOnTheAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << os::IDYES;
        QTest::newRow("no") << os::IDNO;
        QTest::newRow("cancel") << os::IDCANCEL;
    }
    void leaveButtonAsksAndActsOnTheAnswer()
    {
        QFETCH(int, answer);
        Run run;
        Tdatabaseconectform dlg;
        showActive(&dlg);
        run.sys.pushAnswer(answer);
        // Only a yes answer ends the program, through os::ExitRequested with exit code 0. No and
        // cancel leave the dialog open with no exit code.
        if (answer == os::IDYES) {
            QVERIFY_THROWS_EXCEPTION(os::ExitRequested, dlg.SpeedButton2Click());
            QCOMPARE(run.sys.exitCode, std::optional<int>(0));
        } else {
            QTest::mouseClick(part<QPushButton>(&dlg, "SpeedButton2"), Qt::LeftButton);
            QVERIFY(!run.sys.exitCode);
            QVERIFY(dlg.isVisible());
        }
        QVERIFY(!run.sys.boxes.empty());
        QCOMPARE(run.sys.boxes[0].text, fromUtf8("종료하시겠습니까?"));
        QCOMPARE(run.sys.boxes[0].caption, fromUtf8("사용자권한검사"));
        QCOMPARE(run.sys.boxes[0].flags, 36);
        // Cancel adds a second box after the question, while yes and no show only the question.
        if (answer == os::IDCANCEL) {
            QCOMPARE(run.sys.boxes.size(), size_t(2));
            QCOMPARE(run.sys.boxes[1].text, fromUtf8("에러발생"));
        } else {
            QCOMPARE(run.sys.boxes.size(), size_t(1));
        }
    }

    void altF4EndsTheProgramWhicheverControlHasTheFocus_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("year list") << "AdvComboBox1";
        QTest::newRow("password box") << "Edit1";
        QTest::newRow("leave button") << "SpeedButton2";
    }
    void altF4EndsTheProgramWhicheverControlHasTheFocus()
    {
        QFETCH(QString, control);
        Run run;
        run.settings().setPassword("abc1");
        Tdatabaseconectform dlg;
        showActive(&dlg);
        // The control is looked up by the object name given in the data row.
        auto* w = dlg.findChild<QWidget*>(control);
        QVERIFY(w);
        w->setFocus();
        QVERIFY(w->hasFocus());
        // Alt+F4 ends the program with code 0 from any focused control, asking nothing and writing
        // no year.
        QVERIFY_THROWS_EXCEPTION(os::ExitRequested, QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier));
        QCOMPARE(run.sys.exitCode, std::optional<int>(0));
        QVERIFY(run.sys.boxes.empty());
        QVERIFY(run.yearkind().empty());
    }

    void rightPressOnLeaveRevealsThePasswordBox()
    {
        Run run;
        Tdatabaseconectform dlg;
        showActive(&dlg);
        auto* edit = part<QLineEdit>(&dlg, "Edit1");
        QVERIFY(!edit->isVisible());
        // A right press, not a click, shows the hidden password box and its label and gives the
        // box focus.
        QTest::mousePress(part<QPushButton>(&dlg, "SpeedButton2"), Qt::RightButton);
        QVERIFY(edit->isVisible());
        QVERIFY(part<QLabel>(&dlg, "Label1")->isVisible());
        QVERIFY(edit->hasFocus());
        QVERIFY(run.sys.boxes.empty());

        // With no password stored, a typed text is refused.
        QTest::keyClicks(edit, "x");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(run.sys.texts(), std::vector<std::string>{fromUtf8("접근권한이 없습니다!")});
        QVERIFY(dlg.isVisible());
    }

    void remoteButtonOpensTheConfiguredAddress()
    {
        Run run;
        // The Remote section names the process to stop and the address to open.
        ini::Profile site(data::yearContext().iniDir() + "Site.ini");
        site.writeString("Remote", "RemoteProcess", "remote.exe");
        site.writeString("Remote", "RemoteClient", "remote.exe");
        site.writeString("Remote", "RemoteDownload", "https://example.invalid/remote");
        // Listing remote.exe as running makes the Remote button stop it before opening the
        // download address.
        run.sys.processes = {"remote.exe"};
        Tdatabaseconectform dlg;
        showActive(&dlg);
        QTest::mouseClick(part<QPushButton>(&dlg, "Button_Remote"), Qt::LeftButton);
        QCOMPARE(run.sys.killed, std::vector<std::string>{"remote.exe"});
        QCOMPARE(run.sys.urls, std::vector<std::string>{"https://example.invalid/remote"});
        // No address is set for the messenger button, so it opens nothing more and starts no
        // program.
        QTest::mouseClick(part<QPushButton>(&dlg, "Button_MRemote"), Qt::LeftButton);   // nothing set
        QCOMPARE(run.sys.urls.size(), size_t(1));
        QVERIFY(run.sys.programs.empty());
        QVERIFY(dlg.isVisible());
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before qExec runs the widget tests.
    os::GuardedApplication app(argc, argv);
    TestLoginDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login_dialog.moc"
