// The task-window protocol of the frame: the shape a window declares, the
// refusal to open, and the save protocol (the question on close and before
// a switch, a save that fails or is refused, a window that did not finish
// loading, the program's close over such windows); and the run-long values.
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/kit/run_long.h"
#include "common/system/scripted_platform.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <stdexcept>

using testsupport::settle;
using testsupport::u;
using txt::fromUtf8;

namespace {

// A run-long value starting at 7; the last test sets it to 3 and expects 7 back after
// globals::resetToProgramLoad.
kit::RunLong<int> gKept{7};

// A window with one value to save; what it does is told by the test.
class TSaveForm : public frame::MdiChild {
    Q_OBJECT
public:
    // Each new window takes the shape and save question the test has set in the statics.
    explicit TSaveForm(QWidget* parent = nullptr) : frame::MdiChild(parent)
    {
        setShape(shape);
        setSaveQuestion(question);
    }
    // These statics are shared by every window and every test. Frame resets each one before a
    // test, so one test's settings never reach the next.
    static inline frame::WindowShape shape{"saveForm", "저장 창", {300, 200}};
    static inline frame::SaveQuestion question;
    static inline bool failCreate = false;
    static inline bool refuse = false;
    static inline const char* saveError = nullptr;   // UTF-8 what() of a failing save
    static inline bool saveRefused = false;
    static inline int saves = 0;
    static inline int discards = 0;

    bool modified = false;
    bool isModified() const override { return modified; }
    // The refusal is checked before the error, so where a test sets both, the refusal's text and
    // icon are what the user sees. A save that succeeds is counted and clears the modified flag.
    void save() override
    {
        if (saveRefused) throw frame::SaveRefused(fromUtf8("3번 계열의 반을 고치세요."), os::MB_ICONQUESTION);
        if (saveError) throw std::runtime_error(saveError);
        ++saves;
        modified = false;
    }
    // Counts a discard and clears the flag, which the close answers that drop changes are checked
    // against.
    void discardChanges() override
    {
        ++discards;
        modified = false;
    }
    using frame::MdiChild::refuseToOpen;

protected:
    // A throw here leaves the window open but not loaded, which the test of an unfinished load
    // relies on.
    void FormCreate() override
    {
        if (failCreate) throw std::runtime_error("없는 파일");
    }
    // Refusing from activation tells the user with this text, caption and flags; the window then
    // closes on the next event turn.
    void FormActivate() override
    {
        if (refuse) refuseToOpen("먼저 계열명을 입력하십시요.", "에러", os::MB_OK | os::MB_ICONSTOP);
    }
};

struct Frame : testsupport::MdiFrame {
    Frame()
    {
        TSaveForm::shape = {"saveForm", "저장 창", {300, 200}};
        // The default question asks with OK and Cancel on close.
        TSaveForm::question = frame::SaveQuestion::ask("바뀐내용을 저장하시겠습니까?", "저장", os::MB_OKCANCEL | os::MB_ICONQUESTION);
        TSaveForm::failCreate = TSaveForm::refuse = TSaveForm::saveRefused = false;
        TSaveForm::saveError = nullptr;
        TSaveForm::saves = TSaveForm::discards = 0;
        frame::registerWindow<TSaveForm>();
    }
    // Opens the registered window in the frame, or shows the one already open.
    TSaveForm* openWindow() { return frame::showOrCreate<TSaveForm>(); }
};

bool closes(TSaveForm* w)
{
    // The QPointer becomes null once the window is deleted. settle runs the pending events, so a
    // deferred deletion has happened before the check.
    QPointer<TSaveForm> alive(w);
    w->subWindow()->close();
    settle();
    return !alive;
}

}  // namespace

class TestSaveProtocol : public QObject {
    Q_OBJECT

private slots:
    void theShapeIsAppliedByTheFrame_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("maximised, standard buttons") << int(frame::Placement::Maximised) << int(frame::TitleButtons::Standard) << false;
        QTest::newRow("band without buttons") << int(frame::Placement::Band) << int(frame::TitleButtons::None) << false;
        QTest::newRow("fixed, close only") << int(frame::Placement::Normal) << int(frame::TitleButtons::CloseOnly) << true;
        QTest::newRow("centred") << int(frame::Placement::Centred) << int(frame::TitleButtons::Standard) << false;
    }
    void theShapeIsAppliedByTheFrame()
    {
        QFETCH(int, placement);
        QFETCH(int, buttons);
        QFETCH(bool, fixed);
        Frame f;
        // The last two values place a band window: its top at 50 and its height 900 thousandths of
        // the area, which is 540 on an area 600 high.
        TSaveForm::shape = {"saveForm", "저장 창", {300, 200}, frame::Placement(placement), frame::TitleButtons(buttons),
                            fixed, 50, 900};
        TSaveForm* w = f.openWindow();
        QMdiSubWindow* sub = w->subWindow();
        QCOMPARE(w->objectName(), QStringLiteral("saveForm"));
        QCOMPARE(w->windowTitle(), u("저장 창"));
        QCOMPARE(sub->windowTitle(), u("저장 창"));
        QCOMPARE(sub->isMaximized(), frame::Placement(placement) == frame::Placement::Maximised);
        const Qt::WindowFlags flags = sub->windowFlags();
        // Without CustomizeWindowHint, Qt draws the default title buttons, so the system menu
        // counts as shown in either case.
        const bool systemMenu = flags.testFlag(Qt::WindowSystemMenuHint) || !flags.testFlag(Qt::CustomizeWindowHint);
        QCOMPARE(systemMenu, frame::TitleButtons(buttons) != frame::TitleButtons::None);
        if (frame::TitleButtons(buttons) != frame::TitleButtons::Standard) {
            QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        }
        if (fixed) {
            QCOMPARE(w->minimumSize(), QSize(300, 200));
            QCOMPARE(w->maximumSize(), QSize(300, 200));
        }
        if (frame::Placement(placement) == frame::Placement::Band) {
            QCOMPARE(sub->geometry(), QRect(0, 50, f.area->width(), f.area->height() * 900 / 1000));
        }
        if (frame::Placement(placement) == frame::Placement::Centred) {
            const QPoint centre = sub->geometry().center();
            // Centred to within one pixel, which allows for integer halving.
            QVERIFY(std::abs(centre.x() - f.area->width() / 2) <= 1);
            QVERIFY(std::abs(centre.y() - f.area->height() / 2) <= 1);
        }
    }

    void refusingToOpenTellsAndClosesOnTheNextTurn()
    {
        Frame f;
        TSaveForm::refuse = true;
        TSaveForm* w = f.openWindow();
        QPointer<TSaveForm> alive(w);
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("먼저 계열명을 입력하십시요."));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("에러"));
        // The refusal box appears while the opening runs, but the window is removed only on the
        // next turn.
        QVERIFY(alive);   // still there while the opening runs
        // The window is marked modified before it goes, yet the refused window closes without a
        // question or a save.
        w->modified = true;
        settle();
        QVERIFY(!alive);
        QCOMPARE(f.sys.boxes.size(), 1u);   // nothing to save, nothing asked
        QCOMPARE(TSaveForm::saves, 0);
        QVERIFY(f.webPanel->isVisible());
    }

    // The question on close, by its kind and the answer.
    void closingAsksAsTheWindowDeclared_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("discards");
        QTest::addColumn<bool>("closed");
        using K = frame::SaveQuestion::Kind;
        const int okCancel = os::MB_OKCANCEL, yesNoCancel = os::MB_YESNOCANCEL;
        // An answer of 0 pushes no answer. The questions, saves and discards columns are the
        // counts expected after the close.
        QTest::newRow("unmodified: nothing asked") << int(K::Ask) << okCancel << false << 0 << 0 << 0 << 0 << true;
        QTest::newRow("ok saves") << int(K::Ask) << okCancel << true << os::IDOK << 1 << 1 << 0 << true;
        // With OK/Cancel, cancel discards and closes. With Yes/No/Cancel, only no discards, and
        // cancel keeps the window open.
        QTest::newRow("cancel of ok/cancel discards") << int(K::Ask) << okCancel << true << os::IDCANCEL << 1 << 0 << 1 << true;
        QTest::newRow("no discards") << int(K::Ask) << yesNoCancel << true << os::IDNO << 1 << 0 << 1 << true;
        QTest::newRow("cancel of yes/no/cancel stays") << int(K::Ask) << yesNoCancel << true << os::IDCANCEL << 1 << 0 << 0 << false;
        // Silent saves without a box, and Nothing neither asks nor saves, even though the window
        // is modified.
        QTest::newRow("silent saves unasked") << int(K::Silent) << okCancel << true << 0 << 0 << 1 << 0 << true;
        QTest::newRow("nothing to save") << int(K::Nothing) << okCancel << true << 0 << 0 << 0 << 0 << true;
    }
    void closingAsksAsTheWindowDeclared()
    {
        QFETCH(int, kind);
        QFETCH(int, buttons);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, saves);
        QFETCH(int, discards);
        QFETCH(bool, closed);
        Frame f;
        TSaveForm::question = frame::SaveQuestion::ask("변경된 내용을 저장하시겠습니까?", "사용자 알림", buttons | os::MB_ICONQUESTION);
        TSaveForm::question.kind = frame::SaveQuestion::Kind(kind);
        TSaveForm* w = f.openWindow();
        w->modified = modified;
        // A pushed answer is what the scripted box returns next.
        if (answer) f.sys.pushAnswer(answer);
        QCOMPARE(closes(w), closed);
        QCOMPARE(int(f.sys.boxes.size()), questions);
        if (questions) {
            QCOMPARE(f.sys.boxes[0].text, fromUtf8("변경된 내용을 저장하시겠습니까?"));
            QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자 알림"));
            QCOMPARE(f.sys.boxes[0].flags, buttons | os::MB_ICONQUESTION);
        }
        QCOMPARE(TSaveForm::saves, saves);
        QCOMPARE(TSaveForm::discards, discards);
        if (!closed) w->close();   // the fixture's frame goes with the test
    }

    // A save that fails or is refused never pins the window: the user is
    // told why and asked whether to close without saving.
    void aFailedSaveAsksWhetherToCloseWithoutSaving_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("answer");
        QTest::newRow("error, yes closes") << false << os::IDYES;
        QTest::newRow("error, no stays") << false << os::IDNO;
        QTest::newRow("refused, yes closes") << true << os::IDYES;
        QTest::newRow("refused, no stays") << true << os::IDNO;
    }
    void aFailedSaveAsksWhetherToCloseWithoutSaving()
    {
        QFETCH(bool, refused);
        QFETCH(int, answer);
        Frame f;
        TSaveForm::question = frame::SaveQuestion::silent();
        // Both are set in the refused rows, where save throws the refusal first.
        TSaveForm::saveError = "sebupart.dbf 파일을 쓸 수 없습니다.";
        TSaveForm::saveRefused = refused;
        TSaveForm* w = f.openWindow();
        w->modified = true;
        f.sys.pushAnswer(answer);
        // One box either way: the reason, then the question whether to close unsaved, with the
        // refusal's own icon or the stop icon for an error. Yes discards and closes.
        QCOMPARE(closes(w), answer == os::IDYES);
        QCOMPARE(f.sys.boxes.size(), 1u);
        const std::string reason = refused ? fromUtf8("3번 계열의 반을 고치세요.") : fromUtf8("sebupart.dbf 파일을 쓸 수 없습니다.");
        QCOMPARE(f.sys.boxes[0].text, reason + "\n" + fromUtf8("저장하지 않고 닫으시겠습니까?"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_YESNO | (refused ? os::MB_ICONQUESTION : os::MB_ICONSTOP));
        QCOMPARE(TSaveForm::discards, answer == os::IDYES ? 1 : 0);
        if (answer == os::IDNO) {
            // Mended: the next close saves and goes.
            TSaveForm::saveError = nullptr;
            TSaveForm::saveRefused = false;
            QVERIFY(closes(w));
            QCOMPARE(TSaveForm::saves, 1);
        }
    }

    void theProgramsCloseGoesOnPastAFailedSave()
    {
        Frame f;
        TSaveForm::question = frame::SaveQuestion::silent();
        TSaveForm::saveError = "기록할 수 없습니다.";
        TSaveForm* w = f.openWindow();
        w->modified = true;
        QPointer<TSaveForm> alive(w);
        f.sys.pushAnswer(os::IDYES);
        // The callback returns true, and the pushed yes answers the failed-save question, so the
        // exit closes the window and leaves no child.
        QVERIFY(frame::closeAllForExit([] { return true; }));
        settle();
        QVERIFY(!alive);
        QCOMPARE(frame::childCount(), 0);
    }

    void aWindowThatDidNotFinishLoadingHasNothingToSave()
    {
        Frame f;
        TSaveForm::failCreate = true;
        TSaveForm::question = frame::SaveQuestion::silent();
        TSaveForm* w = f.openWindow();
        // The opening's failure is told in one box and leaves the window not loaded.
        QCOMPARE(f.sys.boxes.size(), 1u);   // the error of the opening
        QVERIFY(!w->loaded());
        w->modified = true;
        // A window that is not loaded offers nothing: offerSave lets the switch go, and the close
        // neither asks nor saves, even though the window is modified.
        QVERIFY(w->offerSave());
        QVERIFY(closes(w));
        QCOMPARE(f.sys.boxes.size(), 1u);
        QCOMPARE(TSaveForm::saves, 0);
    }

    void closeSavingSavesUnmarkedChangesAndAsksWhenItFails()
    {
        Frame f;
        TSaveForm* w = f.openWindow();   // asks on close, but 닫기 saves without asking
        QVERIFY(!w->isModified());
        // closeSaving saves even with no marked change, and asks nothing.
        w->closeSaving();
        settle();
        QCOMPARE(TSaveForm::saves, 1);
        QVERIFY(f.sys.boxes.empty());

        w = f.openWindow();
        TSaveForm::saveError = "쓸 수 없습니다.";
        // The save now fails, and answering no keeps the window open.
        f.sys.pushAnswer(os::IDNO);
        QPointer<TSaveForm> alive(w);
        w->closeSaving();
        settle();
        QVERIFY(alive);
        QCOMPARE(f.sys.boxes.size(), 1u);
        // Still open: a later close asks only about marked changes.
        QVERIFY(closes(w));
        QCOMPARE(f.sys.boxes.size(), 1u);
    }

    void offeringTheChangesBeforeASwitch()
    {
        Frame f;
        TSaveForm::question = frame::SaveQuestion::ask("바뀐내용을 저장하시겠습니까?", "저장", os::MB_YESNOCANCEL | os::MB_ICONQUESTION);
        TSaveForm* w = f.openWindow();
        QVERIFY(w->offerSave());   // nothing changed: nothing asked
        QVERIFY(f.sys.boxes.empty());
        w->modified = true;
        f.sys.pushAnswer(os::IDCANCEL);
        QVERIFY(!w->offerSave());   // stay
        f.sys.pushAnswer(os::IDYES);
        // Yes saves and lets the switch go; two questions were asked in all.
        QVERIFY(w->offerSave());
        QCOMPARE(TSaveForm::saves, 1);
        QCOMPARE(f.sys.boxes.size(), 2u);
        // The save cleared the modified flag, so this close asks nothing.
        w->close();
    }

    // A save the window started itself (its 저장 button) that was refused
    // leaves the edit on screen: a close that would drop it unsaved (a
    // window whose close saves nothing, or one without a marked change)
    // asks first, with the reason the user was given.
    void aRefusedSaveIsNotDroppedUnasked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("answer");
        using K = frame::SaveQuestion::Kind;
        QTest::newRow("close saves nothing, refused, no stays") << int(K::Nothing) << true << os::IDNO;
        QTest::newRow("close saves nothing, refused, yes closes") << int(K::Nothing) << true << os::IDYES;
        QTest::newRow("close saves nothing, error, yes closes") << int(K::Nothing) << false << os::IDYES;
        QTest::newRow("no marked change, refused, no stays") << int(K::Ask) << true << os::IDNO;
    }
    void aRefusedSaveIsNotDroppedUnasked()
    {
        QFETCH(int, kind);
        QFETCH(bool, refused);
        QFETCH(int, answer);
        Frame f;
        // Only the kind changes; the fixture's question text is kept, and these rows never show
        // it.
        TSaveForm::question.kind = frame::SaveQuestion::Kind(kind);
        TSaveForm* w = f.openWindow();
        TSaveForm::saveRefused = refused;
        TSaveForm::saveError = "sebupart.dbf 파일을 쓸 수 없습니다.";
        // runSave lets the exception through but notes the save as refused, a plain error
        // included. The qualified call reaches the member function that the static flag of the
        // same name hides.
        QVERIFY_THROWS_EXCEPTION(std::exception, w->runSave([w] { w->save(); }));
        QVERIFY(w->frame::MdiChild::saveRefused());
        f.sys.pushAnswer(answer);
        // The close then asks even where its kind saves nothing or nothing is marked, using the
        // same wording as a failed close save.
        QCOMPARE(closes(w), answer == os::IDYES);
        QCOMPARE(f.sys.boxes.size(), 1u);
        const std::string reason = refused ? fromUtf8("3번 계열의 반을 고치세요.") : fromUtf8("sebupart.dbf 파일을 쓸 수 없습니다.");
        QCOMPARE(f.sys.boxes[0].text, reason + "\n" + fromUtf8("저장하지 않고 닫으시겠습니까?"));
        QCOMPARE(f.sys.boxes[0].caption, fromUtf8("사용자 확인"));
        QCOMPARE(f.sys.boxes[0].flags, os::MB_YESNO | (refused ? os::MB_ICONQUESTION : os::MB_ICONSTOP));
        QCOMPARE(TSaveForm::discards, answer == os::IDYES ? 1 : 0);
        if (answer == os::IDNO) {
            // Saved at last: nothing is left to ask about.
            TSaveForm::saveRefused = false;
            TSaveForm::saveError = nullptr;
            // A save through runSave that succeeds clears the note, so the close goes unasked.
            w->runSave([w] { w->save(); });
            QVERIFY(!w->frame::MdiChild::saveRefused());
            QVERIFY(closes(w));
            QCOMPARE(f.sys.boxes.size(), 1u);
        }
    }

    // A refusal the window tells itself (a check's own message) is kept
    // the same way; a window that was not loaded keeps none.
    void aRefusalTheWindowTellsItselfIsKeptOnlyWhileLoaded()
    {
        Frame f;
        TSaveForm::question.kind = frame::SaveQuestion::Kind::Nothing;
        TSaveForm* w = f.openWindow();
        // The note alone, without a throw, marks the save as refused.
        w->runSave([w] { w->noteSaveRefused(fromUtf8("순위가 중복되었습니다."), os::MB_ICONQUESTION); });
        QVERIFY(w->frame::MdiChild::saveRefused());
        // A failed reload drops the note along with the edit and leaves the window not loaded; a
        // new note is then ignored.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->reload([] { throw std::runtime_error("없는 파일"); }));
        QVERIFY(!w->frame::MdiChild::saveRefused());   // the screen no longer holds that edit
        w->noteSaveRefused(fromUtf8("순위가 중복되었습니다."), os::MB_ICONQUESTION);
        QVERIFY(!w->frame::MdiChild::saveRefused());
        // Nothing is marked or noted, and the kind saves nothing, so the close shows no box.
        QVERIFY(closes(w));
        QVERIFY(f.sys.boxes.empty());
    }

    // A load after the opening (another subject chosen) that fails leaves
    // the window not loaded: nothing is saved before a switch or on close,
    // and its own saves are refused, until a load goes through.
    void aReloadThatFailsLeavesNothingToSave()
    {
        Frame f;
        TSaveForm::question = frame::SaveQuestion::silent();
        TSaveForm* w = f.openWindow();
        QVERIFY(w->loaded());
        // The failed reload leaves the window not loaded: a switch goes unsaved, and requireLoaded
        // refuses a save with the text below.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->reload([] { throw std::runtime_error("없는 파일"); }));
        QVERIFY(!w->loaded());
        w->modified = true;
        QVERIFY(w->offerSave());
        QCOMPARE(TSaveForm::saves, 0);
        try {
            w->requireLoaded();
            QFAIL("a save was let through");
        } catch (const frame::SaveRefused& e) {
            QCOMPARE(e.text(), fromUtf8("화면의 자료를 다 읽지 못하여 저장하지 않았습니다. 자료를 다시 불러온 뒤 저장하십시오."));
        }

        bool ran = false;
        // A reload that succeeds runs its loader and marks the window loaded again, so
        // requireLoaded passes and offerSave saves without asking.
        w->reload([&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(w->loaded());
        w->requireLoaded();
        QVERIFY(w->offerSave());
        QCOMPARE(TSaveForm::saves, 1);

        // After another failed reload, closing the modified window saves nothing and shows
        // nothing.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->reload([] { throw std::runtime_error("없는 파일"); }));
        w->modified = true;
        QVERIFY(closes(w));
        QCOMPARE(TSaveForm::saves, 1);
        QVERIFY(f.sys.boxes.empty());
    }

    void runLongValuesOutliveTheWindowAndGoBackWithTheRunState()
    {
        gKept = 3;
        QCOMPARE(int(gKept), 3);
        // Returns gKept from 3 to its starting value of 7.
        globals::resetToProgramLoad();
        QCOMPARE(int(gKept), 7);
    }
};

QTEST_MAIN(TestSaveProtocol)
#include "tst_save_protocol.moc"
