// The menu table and the registered task windows held together: every menu
// row that opens a window names a registered class (or one still listed as
// not built below), its item opens that class, and a second click shows the
// same window again; every registered class has its menu row.
#include "shell/main_window.h"

#include "common/frame.h"
#include "common/globals.h"
#include "shell/menu_table.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>
#include <set>
#include <string>

namespace {

// Windows whose menu rows exist but which are not built yet. Remove a class
// from here in the change that registers it.
const std::set<std::string> kNotBuiltYet = {};

using testsupport::settle;

}  // namespace

class TestMenuWindows : public QObject {
    Q_OBJECT

private slots:
    void everyWindowRowOpensItsRegisteredClassOnce()
    {
        testsupport::LoggedInFolder f;
        auto main = std::make_unique<TMainForm>(TMainForm::Startup::Skip);
        main->show();
        std::set<std::string> inMenu;
        for (const shell::MenuRow& row : shell::mainMenuRows()) {
            if (row.action != shell::MenuAction::Window) continue;
            const std::string name(row.name);
            const std::string target(row.target);
            inMenu.insert(target);
            if (kNotBuiltYet.count(target)) {
                QVERIFY2(!frame::isRegistered(target),
                         (target + " is registered: take it off the not-built list").c_str());
                continue;
            }
            QVERIFY2(frame::isRegistered(target), (name + " names the unknown window " + target).c_str());
            QVERIFY(main->menuItem(name));
            main->runMenuItem(name);
            QCOMPARE(frame::childCount(), 1);
            QWidget* w = frame::findChild(target);
            QVERIFY2(w, (name + " did not open " + target).c_str());
            QCOMPARE(std::string(w->metaObject()->className()), target);
            main->runMenuItem(name);   // the same window again, not a second one
            QCOMPARE(frame::childCount(), 1);
            QCOMPARE(frame::findChild(target), w);
            w->close();
            settle();
            QCOMPARE(frame::childCount(), 0);
        }
        for (const std::string& cls : frame::registeredClasses())
            QVERIFY2(inMenu.count(cls), (cls + " is registered but no menu row opens it").c_str());
        main.reset();
    }
};

QTEST_MAIN(TestMenuWindows)
#include "tst_menu_windows.moc"
