// The process entry: a second start is turned away before any window; a
// first start logs in, keeps a second login dialog created and hidden, runs
// the message loop and ends on the close question.
#include "shell/program_entry.h"

#include "base/text/cp949.h"
#include "common/globals.h"
#include "common/system/guard.h"
#include "setup/school/card_preview_window.h"
#include "setup/school/card_previews.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "tools/program_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using txt::fromUtf8;

namespace {

// Runs `step` once `ready` holds, checking every 20 ms.
void whenReady(std::function<bool()> ready, std::function<void()> step)
{
    QTimer::singleShot(20, [ready, step] {
        if (ready()) step();
        else whenReady(ready, step);
    });
}

bool hasMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TMainForm*>(w)) return true;
    return false;
}

}  // namespace

class TestProgramEntry : public QObject {
    Q_OBJECT

private slots:
    void secondStartIsTurnedAwayBeforeAnyWindow()
    {
        testsupport::ProgramFolder f;
        f.sys.singleInstanceFree = false;
        QCOMPARE(shell::runProgram(f.prog), 0);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QVERIFY(f.sys.boxes[0].plain);
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("이미 실행되어 있습니다."));
        QCOMPARE(f.sys.lockNames, std::vector<std::string>{"vurivozazazu"});
        QVERIFY(MainForm == nullptr);
        QVERIFY(databaseconectform == nullptr);
        QVERIFY(!hasMainWindow());
    }

    // Another instance on the same program folder, started with another
    // runtime folder (so the per-user lock is free), is turned away too.
    void aSecondStartOnTheSameProgramFolderIsTurnedAway()
    {
        testsupport::ProgramFolder f;
        f.sys.folderLockFree = false;
        QCOMPARE(shell::runProgram(f.prog), 0);
        QCOMPARE(f.sys.boxes.size(), std::size_t(1));
        QCOMPARE(f.sys.boxes[0].text, fromUtf8("이미 실행되어 있습니다."));
        QCOMPARE(f.sys.folderLocks.size(), std::size_t(1));
        QCOMPARE(f.sys.folderLocks[0].first, f.prog);
        QVERIFY(MainForm == nullptr);
        QVERIFY(!hasMainWindow());
    }

    void firstStartLogsInKeepsASecondHiddenLoginDialogAndEndsOnTheQuestion()
    {
        testsupport::ProgramFolder f;
        QPointer<Tdatabaseconectform> first;
        // The login dialog of the start-up: 확인.
        whenReady(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<Tdatabaseconectform*>(w); d && d->isVisible()) first = d;
                return !first.isNull();
            },
            [&] { first->SpeedButton1->click(); });
        // Once the loop runs: look at the second dialog, then close with Yes.
        bool secondDialogHidden = false;
        bool secondDialogCreated = false;
        bool mainShown = false;
        int hiddenPreviews = 0;
        QStringList previewTips;   // Qt's own print preview, as the running program shows it
        whenReady([&] { return MainForm && MainForm->isVisible() && databaseconectform && databaseconectform != first; },
                  [&] {
                      secondDialogHidden = !databaseconectform->isVisible();
                      secondDialogCreated = databaseconectform->AdvComboBox1->count() > 0;
                      mainShown = MainForm->isVisible();
                      for (const setup::CardPreview& p : setup::cardPreviews())
                          if (auto* w = setup::hiddenCardPreview(p.className); w && !w->isVisible()) ++hiddenPreviews;
                      QPrinter printer;
                      QPrintPreviewDialog preview(&printer);
                      for (QAction* a : preview.findChildren<QAction*>()) previewTips << a->toolTip();
                      f.sys.pushAnswer(os::IDYES);
                      MainForm->close();
                  });

        QCOMPARE(shell::runProgram(f.prog), 0);
        QVERIFY(mainShown);
        QVERIFY(secondDialogHidden);
        QVERIFY(secondDialogCreated);   // its creation steps ran again
        QCOMPARE(hiddenPreviews, 17);    // every card preview but Tcardform5, hidden
        // Qt's own dialogs speak Korean.
        for (const char* tip : {"폭 맞춤", "쪽 맞춤", "확대", "축소", "인쇄"})
            QVERIFY2(previewTips.contains(QString::fromUtf8(tip)), qPrintable(previewTips.join(QStringLiteral(", "))));
        QVERIFY(!previewTips.contains(QStringLiteral("Fit width")));
        QVERIFY(!setup::hiddenCardPreview("Tcardform"));   // gone with the loop
        QVERIFY(first);                 // the first dialog stays, hidden
        QVERIFY(!first->isVisible());
        QCOMPARE(f.sys.texts(), std::vector<std::string>{fromUtf8("모든작업을 종료하시겠습니까?")});
        QCOMPARE(f.yearkind(), std::string("2024"));
        QVERIFY(MainForm == nullptr);   // destroyed after the loop
        delete first.data();
        delete databaseconectform;
    }
};

int main(int argc, char** argv)
{
    os::GuardedApplication app(argc, argv);
    TestProgramEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program_entry.moc"
