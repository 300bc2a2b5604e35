// The student-register import and the roster window of one program: the
// roster window opens the import, and the students the import saves are the
// ones the roster window then shows.
#include "base/dbf/table.h"
#include "common/frame.h"
#include "common/kit/string_grid.h"
#include "data/imports/register_export.h"
#include "data/layouts/table_layouts.h"
#include "data/roster/roster_rows.h"
#include "data/teachers/teacher_tables.h"
#include "scores/imports/department_mapping_dialog.h"
#include "scores/imports/import_frame.h"
#include "scores/imports/register_import_window.h"
#include "setup/roster/roster_window.h"
#include "tools/modal_dialog.h"
#include "tools/program_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::k;
using testsupport::settle;
using testsupport::u;
using testsupport::whenShown;

class TestRegisterIntoRoster : public QObject {
    Q_OBJECT

private slots:
    void theRostersLoadButtonOpensTheRegisterImport()
    {
        importtest::ImportFrame f;
        testsupport::writeParts(data::yearContext(), {{1, "인문계열", {{1, 4}, {1, 3}, {1, 3}}}});
        auto* roster = f.open<TstdForm1>();
        settle();
        QTest::mouseClick(roster->Button_LoadExcel, Qt::LeftButton);
        settle();
        auto* import = qobject_cast<Tneisallcopyform1*>(frame::findChild("Tneisallcopyform1"));
        QVERIFY(import);
        QCOMPARE(f.area->activeSubWindow()->widget(), import);
    }

    void theRosterWindowShowsTheSavedStudents()
    {
        importtest::ImportFrame f;
        testsupport::writeParts(data::yearContext(), {{1, "인문계열", {{1, 4}, {1, 3}, {1, 3}}},
                                                      {2, "자연계열", {{0, 0}, {4, 6}, {4, 6}}},
                                                      {3, "7차일반", {{5, 6}, {0, 0}, {0, 0}}}});
        std::filesystem::create_directories(f.prog + "neistext");
        // 박지호 is already on the roster; the import finds and updates him.
        dbf::createTable(f.dataFile("student.dbf"), data::studentFields(),
                         {{"1", "1", "1", "3", k("박지호"), "6", "070101-3123456", "2", "3", "2", "5", "", "", "", "",
                           k("보호자"), k("비고"), "2024.03.02"}});

        auto* w = f.openWindow<Tneisallcopyform1>();
        f.load(w, f.neisReport("xls", registertest::registerJson(true), "register"));
        QVERIFY(w->sheetLoaded());
        // The unknown department 인문사회 goes to 인문계열, then the rows are saved.
        auto seen = whenShown<TneisallcopyForm2>([](TneisallcopyForm2* d) {
            d->StringGrid2->selectCell(0, 1);
            QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
            QTest::mouseClick(d->SpeedButton3, Qt::LeftButton);
        });
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QVERIFY(*seen);
        QCOMPARE(f.lastBox().flags, os::MB_OK);

        // The roster window shows them: part 1, grade 1, class 1.
        auto* rosterWindow = f.open<TstdForm1>();
        settle();
        QCOMPARE(rosterWindow->StringGrid1->cellText(data::kColName, 1), u("김민준"));
        QCOMPARE(rosterWindow->StringGrid1->cellText(data::kColName, 2), u("이서연"));
        QCOMPARE(rosterWindow->StringGrid1->cellText(data::kColName, 3), u("박지호"));
        QCOMPARE(rosterWindow->StringGrid1->cellText(data::kColJuso, 2), u("부산광역시 중구 중앙대로 2"));
    }
};

QTEST_MAIN(TestRegisterIntoRoster)
#include "tst_register_into_roster.moc"
