// The Qt side of the platform: the real message box, the input-mode hints,
// and the application object that keeps exceptions out of the event loop.
#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "common/system/linux_platform.h"
#include "common/system/scripted_platform.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using txt::fromUtf8;

namespace {

// Holds what answerNextBox read off the box, so the test can compare it after the modal call has
// returned.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;   // left to right as laid out
    QString defaultButton;
};

// When the next modal message box shows, notes what it shows and presses
// `press` (a button text) or, when `press` is empty, the Escape key.
void answerNextBox(SeenBox& seen, const QString& press)
{
    // A zero-delay single shot runs only when the event loop turns, which happens inside the modal
    // loop of the box under test. So it must be armed before the call that opens the box, and
    // `seen` must outlive that call.
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        QList<QAbstractButton*> buttons = box->buttons();
        // Sorting by x makes the list compare by on-screen order, whatever order buttons() returns
        // them in.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        for (auto* b : buttons) seen.buttons << b->text();
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
        // An empty `press` tests which answer the Escape key maps to. For example, OK/Cancel must
        // give IDCANCEL, and a box with only OK gives IDOK.
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // The first button whose text equals `press` is clicked, which closes the box and ends the
        // modal call.
        for (auto* b : buttons)
            if (b->text() == press) return b->click();
        // Reached only when no button carries the text `press`.
        QFAIL(qPrintable("no button " + press));
    });
}

// Sending QEvent::User makes event() throw, which exercises the application's exception catching.
// User + 1 calls exitProcess(5) on whatever os::platform() is installed.
class ThrowingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) throw std::runtime_error("이벤트 오류");
        if (e->type() == QEvent::Type(QEvent::User + 1)) os::platform().exitProcess(5);
        return QObject::event(e);
    }
};

}  // namespace

class TestPlatformQt : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the flags for messageBox, the button text to press (empty means Escape), the
    // expected buttons left to right, the expected QMessageBox icon as an int, and the expected
    // return code.
    void messageBox_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("answer");
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        QTest::newRow("yes/no question, 예") << (os::MB_YESNO | os::MB_ICONQUESTION) << u("예")
                                            << QStringList{u("예"), u("아니오")} << int(QMessageBox::Question) << os::IDYES;
        QTest::newRow("yes/no, 아니오") << os::MB_YESNO << u("아니오") << QStringList{u("예"), u("아니오")}
                                      << int(QMessageBox::NoIcon) << os::IDNO;
        QTest::newRow("ok/cancel stop, 취소") << (os::MB_OKCANCEL | os::MB_ICONSTOP) << u("취소")
                                            << QStringList{u("확인"), u("취소")} << int(QMessageBox::Critical) << os::IDCANCEL;
        QTest::newRow("ok/cancel question, Esc") << (os::MB_OKCANCEL | os::MB_ICONQUESTION) << QString()
                                               << QStringList{u("확인"), u("취소")} << int(QMessageBox::Question) << os::IDCANCEL;
        QTest::newRow("yes/no/cancel, Esc") << os::MB_YESNOCANCEL << QString()
                                          << QStringList{u("예"), u("아니오"), u("취소")} << int(QMessageBox::NoIcon) << os::IDCANCEL;
        QTest::newRow("exclamation, 확인") << os::MB_ICONEXCLAMATION << u("확인") << QStringList{u("확인")}
                                         << int(QMessageBox::Warning) << os::IDOK;
        QTest::newRow("information, Esc") << os::MB_ICONINFORMATION << QString() << QStringList{u("확인")}
                                        << int(QMessageBox::Information) << os::IDOK;
    }
    void messageBox()
    {
        QFETCH(int, flags);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        QFETCH(int, icon);
        QFETCH(int, answer);
        // The real LinuxPlatform is used here, not the scripted one, so an actual QMessageBox
        // opens and answerNextBox can inspect it.
        os::LinuxPlatform p;
        SeenBox seen;
        answerNextBox(seen, press);
        const int got = p.messageBox(fromUtf8("모든작업을 종료하시겠습니까?"), fromUtf8("사용자 확인"), flags);
        QCOMPARE(got, answer);
        QCOMPARE(seen.title, QString::fromUtf8("사용자 확인"));
        QCOMPARE(seen.text, QString::fromUtf8("모든작업을 종료하시겠습니까?"));
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttons, buttons);
        // In every row the default button is the leftmost one, e.g. 예 for yes/no and 확인 for
        // OK/Cancel.
        QCOMPARE(seen.defaultButton, buttons.first());
    }

    // showMessage takes no caption, so the box title must come from the title given to
    // os::setApplicationTitle.
    void plainMessageHasTheApplicationTitle()
    {
        os::setApplicationTitle(fromUtf8("성적처리 - [관리자]"));
        os::LinuxPlatform p;
        SeenBox seen;
        answerNextBox(seen, QString::fromUtf8("확인"));
        p.showMessage(fromUtf8("이미 실행되어 있습니다."));
        // The title is reset before the checks, because a failing QCOMPARE returns at once.
        // throwingSlotIsShownAndTheProgramGoesOn later expects this title as its caption.
        os::setApplicationTitle("vurivozazazu");
        QCOMPARE(seen.title, QString::fromUtf8("성적처리 - [관리자]"));
        QCOMPARE(seen.text, QString::fromUtf8("이미 실행되어 있습니다."));
        QCOMPARE(int(seen.icon), int(QMessageBox::NoIcon));
        QCOMPARE(seen.buttons, QStringList{QString::fromUtf8("확인")});
    }

    void boxIsSizedToItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two lines") << QString::fromUtf8("프로그램이 종료 후 자동 실행 됩니다.!\n두번째 줄입니다 gjpqy");
        QTest::newRow("long line") << QString::fromUtf8(
            "새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오. 새 암호와 확인된 암호가 일치하지 "
            "않습니다.암호를 다시 입력하십시오. 새 암호와 확인된 암호가 일치하지 않습니다.");
        QTest::newRow("error with detail") << QString::fromUtf8(
            "로미아 실행 필수 엔진(BDE)이 설치 되지 않아 자동 설치를 진행 합니다.\n오류내용:테이블 파일을 열 수 "
            "없습니다: /tmp/x/school.dbf (No such file or directory)");
    }
    void boxIsSizedToItsText()
    {
        QFETCH(QString, text);
        QFont font(QStringLiteral("NanumGothicCoding"));
        font.setPointSize(10);
        // The application font is saved so it can be put back after the box closes, and later
        // tests keep the default font.
        const QFont before = QApplication::font();
        QApplication::setFont(font);
        // Over a window with the main window's bold font, as the program shows them.
        QWidget parent;
        QFont bold = parent.font();
        bold.setBold(true);
        parent.setFont(bold);
        parent.resize(800, 600);
        parent.show();
        parent.activateWindow();
        // The box must open over an active window with a bold font, as it does in the program, so
        // its label's font and size are checked in that setting.
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        os::LinuxPlatform p;
        bool checked = false;
        // This runs inside the box's modal loop. The captures by reference stay valid because
        // messageBox does not return until the box is accepted.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            // Every line, wrapped at the label's width, fits its height and
            // the label lies inside the box.
            const QFontMetrics fm(label->font());
            // `needed` sums the wrapped height of each line split at '\n', at the label's content
            // width. The 1 << 20 height just leaves the bounding rectangle open downward.
            int needed = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                needed += fm.boundingRect(QRect(0, 0, label->contentsRect().width(), 1 << 20),
                                          Qt::TextWordWrap | Qt::AlignLeft, line).height();
            QVERIFY2(label->contentsRect().height() >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(label->contentsRect().height()).arg(needed)));
            QVERIFY(box->rect().contains(label->geometry()));
            // When KV_BOX_SHOT is set, its value is a path prefix, and one screenshot per data row
            // is saved under the row's tag.
            if (const QByteArray shot = qgetenv("KV_BOX_SHOT"); !shot.isEmpty())
                box->grab().save(QString::fromLocal8Bit(shot) + QTest::currentDataTag() + ".png");
            checked = true;
            // Accepting closes the box, so p.messageBox returns.
            box->accept();
        });
        p.messageBox(txt::fromQString(text), fromUtf8("사용자 확인"), os::MB_OK | os::MB_ICONSTOP);
        QApplication::setFont(before);
        // Without this flag the test would pass even if the timer never found a box to check.
        QVERIFY(checked);
    }

    void hangulInputModeSetsHints()
    {
        os::LinuxPlatform p;
        QLineEdit edit;
        edit.setInputMethodHints(Qt::ImhNoPredictiveText);
        const auto latin = Qt::ImhPreferLatin | Qt::ImhLatinOnly;

        // Mode 2 adds both Latin hints while keeping the hints already set, and stores the mode in
        // the dynamic property "hangulInputMode".
        p.setHangulInputMode(&edit, 2);
        QCOMPARE(edit.inputMethodHints(), Qt::ImhNoPredictiveText | latin);
        QCOMPARE(edit.property("hangulInputMode").toInt(), 2);

        p.setHangulInputMode(&edit, 3);   // any other mode: unchanged
        QCOMPARE(edit.inputMethodHints(), Qt::ImhNoPredictiveText | latin);
        QCOMPARE(edit.property("hangulInputMode").toInt(), 2);

        // Mode 1 removes only the Latin hints, so ImhNoPredictiveText remains, and the property
        // becomes 1.
        p.setHangulInputMode(&edit, 1);
        QCOMPARE(edit.inputMethodHints(), Qt::InputMethodHints(Qt::ImhNoPredictiveText));
        QCOMPARE(edit.property("hangulInputMode").toInt(), 1);

        p.setHangulInputMode(nullptr, 2);   // no widget: nothing happens
    }

    void throwingSlotIsShownAndTheProgramGoesOn()
    {
        // ScriptedPlatform records message boxes instead of showing them. ScopedPlatform makes it
        // os::platform() for the rest of this test.
        os::ScriptedPlatform sys;
        os::ScopedPlatform use(sys);
        QWidget window;
        auto* failing = new QPushButton("a", &window);
        auto* working = new QPushButton("b", &window);
        working->move(0, 40);
        int worked = 0;
        // This slot is not wrapped in os::guard. Its exception must therefore be caught by
        // GuardedApplication around the event delivery and reported through the platform.
        connect(failing, &QPushButton::clicked, [] { throw std::runtime_error("처리 중 오류"); });
        connect(working, &QPushButton::clicked, os::guard([&] { ++worked; }));   // clicked(bool) into a slot without arguments
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The failing click comes first, so the second click reaching its slot shows the program
        // went on.
        QTest::mouseClick(failing, Qt::LeftButton);
        QTest::mouseClick(working, Qt::LeftButton);
        QCOMPARE(worked, 1);
        // There is exactly one box: the exception's text, captioned with the current application
        // title, with OK and stop flags.
        QCOMPARE(sys.boxes.size(), size_t(1));
        QCOMPARE(sys.boxes[0].text, fromUtf8("처리 중 오류"));
        QCOMPARE(sys.boxes[0].caption, std::string("vurivozazazu"));
        QCOMPARE(sys.boxes[0].flags, os::MB_OK | os::MB_ICONSTOP);

        // The same for a timer's handler run by the event loop.
        QTimer::singleShot(0, [] { throw std::logic_error("timer"); });
        // QTRY_COMPARE spins the event loop until the timer fires and its exception has been
        // reported as a second box.
        QTRY_COMPARE(sys.boxes.size(), size_t(2));
        QCOMPARE(sys.boxes[1].text, std::string("timer"));
    }

    void notifyCatchesExceptionsButLetsExitRequestsPass()
    {
        os::ScriptedPlatform sys;
        os::ScopedPlatform use(sys);
        ThrowingObject target;
        QEvent failing(QEvent::User);
        // Once the exception is caught, sendEvent reports the event as not handled, and the
        // message reaches the platform as box text.
        QVERIFY(!QCoreApplication::sendEvent(&target, &failing));
        QCOMPARE(sys.texts(), std::vector<std::string>{fromUtf8("이벤트 오류")});

        QEvent exiting(QEvent::Type(QEvent::User + 1));
        // The scripted exitProcess records 5 in exitCode. The os::ExitRequested that comes out of
        // sendEvent passes through uncaught and unreported, so the box count stays at one.
        QVERIFY_THROWS_EXCEPTION(os::ExitRequested, QCoreApplication::sendEvent(&target, &exiting));
        QCOMPARE(sys.exitCode, std::optional<int>(5));
        QCOMPARE(sys.boxes.size(), size_t(1));
    }
};

int main(int argc, char** argv)
{
    // GuardedApplication, not a plain QApplication, must own the event loop, so that the exception
    // tests above see exceptions caught during event delivery.
    os::GuardedApplication app(argc, argv);
    TestPlatformQt test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform_qt.moc"
