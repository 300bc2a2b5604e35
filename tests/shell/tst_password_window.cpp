// The password window inside an MDI frame: which boxes are open when, the
// Enter key route, the checks of 저장 and what reaches KvWin.ini, and
// 암호 사용안함.
#include "shell/password_window.h"

#include "base/settings/kvwin.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "common/system/scripted_platform.h"
#include "data/year_context.h"
#include "tools/program_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

using testsupport::part;
using testsupport::u;
using txt::fromUtf8;

namespace {

// A main window with an MDI area and a start page, a program folder with an
// empty ini folder, and the scripted platform.
struct Frame : testsupport::MdiFrame {
    // Each test starts from a program folder whose ini folder holds no files, so KvWin.ini exists
    // only once the window or the test writes it; closeButtonWritesNothingAndTheWindowOpensAgain
    // relies on the file still being absent after a close.
    Frame() : MdiFrame(testsupport::ProgramFiles::EmptyIni) {}
    // Opens the window by class name through frame::showOrCreateChild. If the cast fails, qFatal
    // stops the whole run, because every test uses the returned pointer without checking it.
    Tpwdchgform* open()
    {
        auto* w = qobject_cast<Tpwdchgform*>(frame::showOrCreateChild("Tpwdchgform"));
        if (!w) qFatal("Tpwdchgform not opened");
        return w;
    }
};

// Looks up each part of the window by object name, so a renamed widget fails here instead of deep
// inside a test.
struct Boxes {
    explicit Boxes(QWidget* w)
        : pwd1(part<QLineEdit>(w, "ed_pwd1")), pwd2(part<QLineEdit>(w, "ed_pwd2")),
          name(part<QLineEdit>(w, "ed_username")), explain(part<QLineEdit>(w, "ed_userexplain")),
          save(part<QPushButton>(w, "SpeedButton1")), close(part<QPushButton>(w, "SpeedButton2")),
          noPassword(part<QPushButton>(w, "SeSkinButton1"))
    {
    }
    // Fills the boxes directly (the boxes are enabled as a Tab out of ed_pwd1 would).
    void fill(const QString& p1, const QString& p2, const QString& n, const QString& e)
    {
        // Focus leaves ed_pwd1 before any text goes in.
        // enterRouteChecksTheConfirmationAndStoresAfterTheQuestion shows that focus entering
        // ed_pwd1 closes the other boxes again.
        close->setFocus();
        pwd1->setText(p1);
        pwd2->setText(p2);
        name->setText(n);
        explain->setText(e);
        // Save is enabled by hand, so the click reaches the save checks whatever the boxes hold,
        // including the empty entries that the refusal rows need.
        save->setEnabled(true);
    }
    // Plain pointers into the window, valid only while that window lives; after the window closes
    // they must not be used.
    QLineEdit *pwd1, *pwd2, *name, *explain;
    QPushButton *save, *close, *noPassword;
};

}  // namespace

// Each slot builds its own Frame, so the settings, the recorded message boxes and the queued
// answers never carry over from one test to the next.
class TestPasswordWindow : public QObject {
    Q_OBJECT

private slots:
    void opensWithOnlyTheFirstBoxOpen()
    {
        Frame f;
        Tpwdchgform* w = f.open();
        Boxes b(w);
        QCOMPARE(w->windowTitle(), u("사용자 암호 변경 작업"));
        // The window keeps a fixed size.
        QCOMPARE(w->size(), QSize(395, 338));
        // While the window is open the start page's web panel is hidden; the save and close tests
        // check that it shows again once the window is gone.
        QVERIFY(!f.webPanel->isVisible());
        QVERIFY(!b.save->isEnabled());
        for (QLineEdit* box : {b.pwd2, b.name, b.explain}) QVERIFY(!box->isEnabled());
        // Focus reaches the first box through the event loop, so the check retries instead of
        // testing once.
        QTRY_VERIFY(b.pwd1->hasFocus());
        for (QLineEdit* box : {b.pwd1, b.pwd2}) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            // Both password boxes mask their input and keep at most 10 characters, the limit the
            // label states.
            QCOMPARE(box->maxLength(), 10);
        }
        QCOMPARE(b.save->text(), u("저장"));
        QCOMPARE(b.save->toolTip(), u("저장하기"));
        QCOMPARE(b.save->statusTip(), u("패스워드를 저장합니다"));
        QCOMPARE(b.close->text(), u("닫기"));
        QCOMPARE(b.close->toolTip(), u("종료하기"));
        QCOMPARE(b.noPassword->text(), u("암호 사용안함"));
        QStringList labels;
        for (auto* l : w->findChildren<QLabel*>()) labels << l->text();
        for (const char* t : {"암호는 영문자 또는 숫자로 10자 이내", "모든 내용이 입력되어야 저장버튼이 활성화됩니다.",
                              "새암호 입력후 반드시 엔터키를 쳐주시기 바랍니다.", "새암호", "새암호확인",
                              "사용자 이름:", "사용자 설명:"})
            QVERIFY2(labels.contains(u(t)), t);
        // Each pair ties a box's object name to the label text expected beside it. The helper's
        // list must be empty, and its entries are joined into the failure message.
        const QStringList misnamed = testsupport::misnamedFields(w, {{"ed_pwd1", "새암호"}, {"ed_pwd2", "새암호확인"}, {"ed_username", "사용자 이름:"}, {"ed_userexplain", "사용자 설명:"}});
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral("; "))));
        // Opening the window shows no message box.
        QVERIFY(f.sys.boxes.empty());
    }

    void enterRouteChecksTheConfirmationAndStoresAfterTheQuestion()
    {
        Frame f;
        QPointer<Tpwdchgform> w = f.open();
        Boxes b(w);
        QTRY_VERIFY(b.pwd1->hasFocus());
        // Typing "AbcdEfgh12X" gives "abcdefgh12": the eleventh character is dropped by the length
        // limit, and the letters are kept in lower case.
        QTest::keyClicks(b.pwd1, "AbcdEfgh12X");   // 11 typed, 10 kept, lower case
        QCOMPARE(b.pwd1->text(), QString("abcdefgh12"));
        // Return in the first box opens the confirmation, name and description boxes and moves
        // focus to the confirmation.
        QTest::keyClick(b.pwd1, Qt::Key_Return);
        QVERIFY(b.pwd2->hasFocus());
        for (QLineEdit* box : {b.pwd2, b.name, b.explain}) QVERIFY(box->isEnabled());

        // Back in the first box, the others close again.
        b.pwd1->setFocus();
        // Focusing the first box again closes the others; a closed box takes the Button colour as
        // its base, and Return restores the normal Base colour.
        QVERIFY(!b.pwd2->isEnabled());
        QVERIFY(!b.explain->isEnabled());
        QCOMPARE(b.pwd2->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
        QTest::keyClick(b.pwd1, Qt::Key_Return);
        QCOMPARE(b.pwd2->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

        // "abcdefgh13" differs from "abcdefgh12", so one stop box appears, the confirmation box is
        // emptied and keeps the focus for a new try.
        QTest::keyClicks(b.pwd2, "abcdefgh13");
        QTest::keyClick(b.pwd2, Qt::Key_Return);
        QCOMPARE(f.sys.boxes.size(), size_t(1));
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오."));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("암호 불일치!"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_ICONSTOP);
        QVERIFY(b.pwd2->text().isEmpty());
        QVERIFY(b.pwd2->hasFocus());

        QTest::keyClicks(b.pwd2, "abcdefgh12");
        QTest::keyClick(b.pwd2, Qt::Key_Return);
        // A matching confirmation passes focus on with Return, in order: confirmation, name,
        // description.
        QVERIFY(b.name->hasFocus());
        b.name->setText(u("홍길동"));
        QTest::keyClick(b.name, Qt::Key_Return);
        QVERIFY(b.explain->hasFocus());
        // Save stays disabled until a key is typed into the description box, even with the name
        // already filled.
        QVERIFY(!b.save->isEnabled());
        QTest::keyClicks(b.explain, "x");
        QVERIFY(b.save->isEnabled());
        b.explain->setText(u("교무부"));

        // The queued IDOK answers the next message box. The first box after the Return is a
        // question, and only the OK answer lets the settings be written.
        f.sys.pushAnswer(os::IDOK);
        QTest::keyClick(b.explain, Qt::Key_Return);
        QCOMPARE(f.sys.boxes.size(), size_t(2));
        QCOMPARE(f.sys.boxes[1].text, fromUtf8("암호가 변경되었습니다"));
        QCOMPARE(f.sys.boxes[1].caption, fromUtf8("저장"));
        QCOMPARE(f.sys.boxes[1].flags, 33);
        // The settings are read after the save; only the confirmed entry is accepted as the
        // password, and the earlier mistyped one is not.
        const auto kv = f.settings();
        QVERIFY(kv.hasPassword());
        QVERIFY(kv.checkPassword("abcdefgh12"));
        QVERIFY(!kv.checkPassword("abcdefgh13"));
        QCOMPARE(kv.userName(), fromUtf8("홍길동"));
        QCOMPARE(kv.userExplain(), fromUtf8("교무부"));
        // A completed save closes the window, leaves no MDI child and brings back the web panel.
        QTRY_COMPARE(frame::childCount(), 0);
        QTRY_VERIFY(w.isNull());
        QVERIFY(f.webPanel->isVisible());
    }

    // Each row fills the four boxes, then clicks save, and names the message, the caption and the
    // box that should hold focus. An empty confirmation is reported as a missing password, while
    // an empty first entry with a filled confirmation counts as a mismatch. Matching entries with
    // a sign or with Hangul are refused, and focus goes back to ed_pwd1.
    void saveRefusesIncompleteOrMistypedEntries_data()
    {
        QTest::addColumn<QString>("pwd1");
        QTest::addColumn<QString>("pwd2");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("explain");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("focus");
        const QString err = u("저장에러");
        QTest::newRow("no password") << "abc" << "" << "kim" << "x" << u("사용자 암호를 입력하세요") << err << "ed_pwd2";
        QTest::newRow("no name") << "abc" << "abc" << "" << "x" << u("사용자 이름을 입력하세요") << err << "ed_username";
        QTest::newRow("no description") << "abc" << "abc" << "kim" << "" << u("사용자 설명을 입력하세요") << err
                                        << "ed_userexplain";
        QTest::newRow("entries differ") << "abc" << "abd" << "kim" << "x"
                                        << u("새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오.")
                                        << u("암호 불일치!") << "ed_pwd2";
        QTest::newRow("first entry empty") << "" << "abc" << "kim" << "x"
                                           << u("새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오.")
                                           << u("암호 불일치!") << "ed_pwd2";
        QTest::newRow("sign in password") << "ab-1" << "ab-1" << "kim" << "x"
                                          << u("암호는 영문자 또는 숫자로 10자 이내로 입력하세요") << err << "ed_pwd1";
        QTest::newRow("hangul password") << u("암호") << u("암호") << "kim" << "x"
                                         << u("암호는 영문자 또는 숫자로 10자 이내로 입력하세요") << err << "ed_pwd1";
    }
    void saveRefusesIncompleteOrMistypedEntries()
    {
        QFETCH(QString, pwd1);
        QFETCH(QString, pwd2);
        QFETCH(QString, name);
        QFETCH(QString, explain);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, focus);
        Frame f;
        // A name is stored first, so each row can check that a refused save leaves it as it was.
        f.settings().setUserName("before");
        Tpwdchgform* w = f.open();
        Boxes b(w);
        b.fill(pwd1, pwd2, name, explain);
        QTest::mouseClick(b.save, Qt::LeftButton);

        // Refused before the user is told of any change.
        QCOMPARE(f.sys.boxes.size(), size_t(1));
        QCOMPARE(txt::toQString(f.sys.boxes[0].text), message);
        QCOMPARE(txt::toQString(f.sys.boxes[0].caption), caption);
        QCOMPARE(f.sys.boxes[0].flags, os::MB_ICONSTOP);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(!f.settings().hasPassword());
        QCOMPARE(f.settings().userName(), std::string("before"));
        // A refused save leaves the window open.
        QCOMPARE(frame::childCount(), 1);
    }

    // An IDCANCEL answer to the question stores nothing, keeps the typed entries in their boxes
    // and keeps the window open.
    void cancelOnTheQuestionStoresNothing()
    {
        Frame f;
        Tpwdchgform* w = f.open();
        Boxes b(w);
        b.fill("abc", "abc", "kim", "x");
        f.sys.pushAnswer(os::IDCANCEL);
        QTest::mouseClick(b.save, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), size_t(1));
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("암호가 변경되었습니다"));
        // The question before storing offers OK and Cancel with a question icon.
        QCOMPARE(f.sys.boxes[0].flags, os::MB_OKCANCEL | os::MB_ICONQUESTION);
        QVERIFY(!f.settings().hasPassword());
        QVERIFY(f.settings().userName().empty());
        QCOMPARE(b.pwd2->text(), QString("abc"));
        QCOMPARE(frame::childCount(), 1);
    }

    // Password, name and description are one setting: a save that fails
    // part way must not leave a new password beside the old name.
    void aFailedSaveLeavesPasswordNameAndDescriptionAsTheyWere()
    {
        Frame f;
        auto kv = f.settings();
        kv.setPassword("old1");
        kv.setUserName("before");
        kv.setUserExplain("x");
        // The whole file is read as bytes, so the checks below prove that nothing in it changed,
        // not only the three values.
        const std::string stored = testsupport::readBytes(data::yearContext().iniDir() + "KvWin.ini");
        Tpwdchgform* w = f.open();
        Boxes b(w);
        // A line break cannot be stored in a settings line.
        b.fill("new2", "new2", QStringLiteral("kim"), QStringLiteral("first\nsecond"));
        QVERIFY(b.explain->text().contains(QLatin1Char('\n')));
        f.sys.pushAnswer(os::IDOK);
        QTest::mouseClick(b.save, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), size_t(2));
        // The first box is the question, answered with IDOK; the second is a stop box reporting
        // the failed write.
        QCOMPARE(f.sys.boxes[1].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(testsupport::readBytes(data::yearContext().iniDir() + "KvWin.ini"), stored);
        // The old password still works, so the new one was not written ahead of the name.
        QVERIFY(kv.checkPassword("old1"));
        QCOMPARE(frame::childCount(), 1);

        // 암호 사용안함 alike: the password stays when the name cannot be stored.
        QTest::mouseClick(b.noPassword, Qt::LeftButton);
        QCOMPARE(f.sys.boxes.size(), size_t(3));
        QCOMPARE(f.sys.boxes[2].flags, os::MB_OK | os::MB_ICONSTOP);
        QCOMPARE(testsupport::readBytes(data::yearContext().iniDir() + "KvWin.ini"), stored);
        QCOMPARE(frame::childCount(), 1);
    }

    // The window is opened with empty boxes, so the no-password button stores an empty name and
    // description together with the removed password.
    void noPasswordEmptiesTheUserFieldsAsTheyStand()
    {
        Frame f;
        auto kv = f.settings();
        kv.setPassword("abc");
        kv.setUserName("kim");
        kv.setUserExplain("x");
        Tpwdchgform* w = f.open();
        QTest::mouseClick(Boxes(w).noPassword, Qt::LeftButton);
        // This path asks no question: one exclamation box, then the window closes.
        QCOMPARE(f.sys.boxes.size(), size_t(1));
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("암호 사용안함 확인 완료~!"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("저장"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_ICONEXCLAMATION);
        QVERIFY(!kv.hasPassword());
        // With no password stored, an empty entry is accepted.
        QVERIFY(kv.checkPassword(""));
        QVERIFY(kv.userName().empty());
        QVERIFY(kv.userExplain().empty());
        QTRY_COMPARE(frame::childCount(), 0);
        QVERIFY(f.webPanel->isVisible());
    }

    void closeButtonWritesNothingAndTheWindowOpensAgain()
    {
        Frame f;
        QPointer<Tpwdchgform> w = f.open();
        QTest::mouseClick(Boxes(w).close, Qt::LeftButton);
        QTRY_COMPARE(frame::childCount(), 0);
        QTRY_VERIFY(w.isNull());
        QVERIFY(f.webPanel->isVisible());
        // The ini folder started empty and the file is still absent, so closing wrote nothing at
        // all.
        QVERIFY(!std::filesystem::exists(data::yearContext().iniDir() + "KvWin.ini"));
        // Focus changes after the window is gone reach no handler of it.
        f.main.setFocus();
        // Reopening gives a new window in its first state, with save disabled and no message
        // boxes.
        Tpwdchgform* again = f.open();
        QVERIFY(again != nullptr);
        QVERIFY(!Boxes(again).save->isEnabled());
        QVERIFY(f.sys.boxes.empty());
    }
};

int main(int argc, char** argv)
{
    os::GuardedApplication app(argc, argv);
    TestPasswordWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_password_window.moc"
