// Fixtures shared by the window tests: a program folder of the test's own
// with the scripted platform in use, the same with an MDI frame around it,
// and the lookup of a window's components by name.
//
// Header only: the windows a frame registers and the run state it puts back
// belong to the library under test, which the window test executable links
// and kv_testsupport does not; each area's fixture_hooks.cpp names them.
#pragma once

#include "base/settings/kvwin.h"
#include "base/settings/profile.h"
#include "common/frame.h"
#include "common/globals.h"
#include "common/system/file_dialog.h"
#include "common/system/input_box.h"
#include "common/system/scripted_platform.h"
#include "data/layouts/templates.h"
#include "data/parts/part_table.h"
#include "data/school/school_record.h"
#include "data/year_context.h"
#include "data/year_folder.h"
#include "tools/other_task_window.h"
#include "tools/table_edit.h"
#include "tools/test_support.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QString>
#include <QWidget>
#include <QtTest>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

namespace testsupport {

// Defined once per window test executable, by the area it tests
// (tests/<area>/fixture_hooks.cpp): the windows of the library under test,
// registered with the frame as its menu items find them, and what that library
// keeps for the run beyond the year context and the frame, put back as at
// program load.
void registerWindowsUnderTest();
void resetStateUnderTest();

// The run state as at program load: the year context and the reset hooks, no
// MDI area or start page, no registered window, and the library under test's
// own state.
inline void resetRunState()
{
    globals::resetToProgramLoad();
    frame::setMdiArea(nullptr);
    frame::setWebPanel(nullptr);
    frame::clearRegistrations();
    resetStateUnderTest();
}

// A UTF-8 literal (Korean captions and texts) as a QString.
inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The child component `name` of a window; a missing one ends the run, since
// every later check on it would be meaningless.
template <typename T>
T* part(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no component %s", name);
    return w;
}

// The fields of a form that assistive tools do not name by the expected
// label (the label whose buddy the field is: its "labelled by" relation; a
// line edit also takes the label's caption as its own name), each as
// "field: what they read". Empty when every field is named as expected.
inline QStringList misnamedFields(QWidget* form, std::initializer_list<std::pair<const char*, const char*>> expected)
{
    QStringList wrong;
    for (const auto& [field, name] : expected) {
        QWidget* w = part<QWidget>(form, field);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QString label = QStringLiteral("(no label)");
        for (const auto& [other, relation] : a->relations(QAccessible::Label)) {
            if (!qobject_cast<QLabel*>(other->object())) continue;
            label = other->text(QAccessible::Name);
            break;
        }
        const QString wanted = QString::fromUtf8(name);
        if (label != wanted) wrong << QString::fromLatin1(field) + QStringLiteral(" labelled by: ") + label;
        if (qobject_cast<QLineEdit*>(w) && a->text(QAccessible::Name) != wanted)
            wrong << QString::fromLatin1(field) + QStringLiteral(" named: ") + a->text(QAccessible::Name);
    }
    return wrong;
}

// What a fresh program folder holds.
enum class ProgramFiles {
    Templates,   // the shipped templates, as setup leaves them
    EmptyIni,    // an empty ini folder only
};

// A program folder of the test's own, the scripted platform, file dialog
// and input box in use (the clock at 2024-03-15 09:30 unless the test sets
// it) and the run state as at program load, pointed at the folder. On the
// way out the run state is reset again and the working folder, which a
// login or a year change moves, is restored.
struct ProgramFolder {
    explicit ProgramFolder(ProgramFiles files = ProgramFiles::Templates)
    {
        resetRunState();
        if (files == ProgramFiles::Templates)
            data::writeProgramFolderTemplates(prog);
        else
            std::filesystem::create_directories(prog + "ini");
        data::yearContext().setProgramFolder(prog);
    }
    ~ProgramFolder()
    {
        std::filesystem::current_path(cwd);
        resetRunState();
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string file(const std::string& name) const { return dir.file(name); }
    ini::KvWin settings() const { return ini::KvWin::inFolder(data::yearContext().iniDir()); }
    // The stored processing year, empty when none is stored.
    std::string yearkind() const { return ini::Profile(data::yearContext().iniDir() + "KvWin.ini").readString("year", "yearkind"); }

    // What a login into `year` leaves: the processing year set, the year
    // folder prepared from the templates (dataDir points at it), and the
    // school and part values of the year context read from it (the
    // templates' tables are empty, so a test fills school.dbf and
    // partname.dbf first and calls readSchoolAndParts() again).
    void logIn(int year = 2024)
    {
        data::yearContext().setYear(year);
        data::PrepareYearDataFolder(year, false);
        data::setDataDirFromYear();
        readSchoolAndParts();
    }
    void readSchoolAndParts()
    {
        data::loadSchool(data::yearContext());
        data::loadParts(data::yearContext());
    }
    // A file of the year folder.
    std::string dataFile(const std::string& name) const { return data::yearContext().dataDir() + name; }

    std::filesystem::path cwd = std::filesystem::current_path();
    TempDir dir;
    std::string prog = dir.path();   // with a trailing '/'
    os::ScriptedPlatform sys;
    os::ScopedPlatform use{sys};
    os::ScriptedFileDialog files;
    os::ScopedFileDialog useFiles{files};
    os::ScriptedInputBox input;
    os::ScopedInputBox useInput{input};
};

// A program folder logged into a year (2024 unless given).
struct LoggedInFolder : ProgramFolder {
    explicit LoggedInFolder(int year = 2024) { logIn(year); }
};

// A program folder and a main window with an MDI area and a start-page
// widget, registered as the frame the task windows open in (the windows of
// the library under test and TOtherTaskForm registered), shown and active.
struct MdiFrame : ProgramFolder {
    explicit MdiFrame(ProgramFiles files = ProgramFiles::Templates) : ProgramFolder(files)
    {
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
        webPanel = new QWidget(&main);
        frame::setMdiArea(area);
        frame::setWebPanel(webPanel);
        registerWindowsUnderTest();
        frame::registerWindow<TOtherTaskForm>();
        main.resize(800, 600);
        main.show();
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main)) qWarning("main window not active");
    }
    ~MdiFrame()
    {
        frame::setMdiArea(nullptr);
        frame::setWebPanel(nullptr);
    }

    // Opens a registered window by type as its menu item does.
    template <class T>
    T* open()
    {
        return frame::showOrCreate<T>();
    }

    QMainWindow main;
    QMdiArea* area = nullptr;
    QWidget* webPanel = nullptr;
};

// The MDI frame logged into a year (2024 unless given).
struct LoggedInFrame : MdiFrame {
    explicit LoggedInFrame(int year = 2024) { logIn(year); }
};

}  // namespace testsupport
