// A logged-in MDI frame with parts and subjects for the subject window
// tests, and a helper that works a modal dialog once it is shown.
#pragma once

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "data/subjects/subject_fixture.h"
#include "data/year_context.h"
#include "setup/launch_hook.h"
#include "setup/subjects/subject_window.h"
#include "tools/grid_typing.h"
#include "tools/modal_dialog.h"
#include "tools/program_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

namespace subjecttest {

using testsupport::choose;
using testsupport::part;
using testsupport::u;

// Parts 1 (인문계), 2 (자연계), 3 (예체능) with classes in every grade; part 4
// named but without classes; part 5 with a two-byte name and classes.
struct SubjectFrame : testsupport::LoggedInFrame {
    SubjectFrame()
    {
        nameParts({{1, "인문계", 1}, {2, "자연계", 1}, {3, "예체능", 1}, {4, "미정", 0}, {5, "가", 1}});
        data::yearContext().setMaxPartCount(5);
        setup::setLaunchItemStarter([this](std::string_view item) {
            launched.emplace_back(item);
            return true;
        });
    }
    ~SubjectFrame() { setup::setLaunchItemStarter({}); }

    // The launch items the set-up windows asked the main window's launcher
    // to start.
    std::vector<std::string> launched;

    struct PartRow {
        int part;
        const char* name;
        int firstClass;
    };
    void nameParts(const std::vector<PartRow>& rows)
    {
        dbf::Table t;
        t.open(data::yearContext().dataDir(), "partname.dbf");
        for (const PartRow& r : rows)
            (void)dbf::updateWhere(t, {{"SCODE", dbf::Op::Equal, r.part}},
                                   {{"PARTNAME", dbf::Value(k(r.name))},
                                    {"ONESTD", dbf::Value(r.firstClass)},
                                    {"ONEEND", dbf::Value(r.firstClass ? 3 : 0)}});
    }
    // subname.dbf of the year folder with these rows.
    void subjects(const std::vector<Row>& rows) { writeSubjects(data::yearContext().dataDir(), rows); }
    std::vector<FileRow> fileRows() const { return readSubjects(data::yearContext().dataDir()); }
    std::string fileBytes() const { return testsupport::readBytes(data::yearContext().dataDir() + "subname.dbf"); }

    Tsubnameform* openWindow()
    {
        auto* w = open<Tsubnameform>();
        if (!w) qFatal("Tsubnameform not opened");
        return w;
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : sys.boxes) out.push_back(txt::toUtf8(b.text));
        return out;
    }
    const os::ScriptedPlatform::Box& lastBox() const { return sys.boxes.back(); }
};

// The texts of a grid line, UTF-8.
inline QStringList line(const QTableWidget* grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* it = grid->item(row, c);
        out << (it ? it->text() : QString());
    }
    return out;
}

using testsupport::whenShown;

// Types Hangul into an edit as an input method commits it, one character
// at a time.
inline void typeText(QWidget* edit, const QString& text)
{
    for (const QChar c : text) {
        QInputMethodEvent e;
        e.setCommitString(QString(c));
        QApplication::sendEvent(edit, &e);
    }
}

}  // namespace subjecttest
