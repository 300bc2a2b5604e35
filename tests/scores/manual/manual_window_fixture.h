// The frame the manual score window tests run in: a program folder logged
// into 2024 inside an MDI frame, with the parts, student.dbf and subname.dbf
// the test gives and exam score files made by the written-exam writer; a
// window opened as its menu item opens it; the year folder's files read back
// byte by byte and compared with their copy from before a save.
#pragma once

#include "data/manual/manual_records.h"

#include "base/text/cp949.h"
#include "common/kit/list_grid.h"
#include "common/kit/string_grid.h"
#include "data/scorefiles/exam_score_file.h"
#include "data/scorefiles/score_layouts.h"
#include "data/teachers/teacher_tables.h"
#include "data/year_context.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"
#include "tools/test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include <map>
#include <string>
#include <vector>

namespace manualtest {

using testsupport::choose;
using testsupport::settle;
using testsupport::u;
namespace ex = scorefiles::exam;

using testsupport::k;

// Parts 인문 (grade 1 classes 1-3, grade 2 classes 1-2, grade 3 classes 1-4),
// 자연 (grades 2 and 3 only) and 예체 (grade 1 only) unless the test gives its own.
inline std::vector<testsupport::PartSetup> threeParts()
{
    return {{1, "인문", {{1, 3}, {1, 2}, {1, 4}}}, {2, "자연", {{0, 0}, {1, 2}, {1, 2}}}, {3, "예체", {{1, 1}, {0, 0}, {0, 0}}}};
}

struct ManualFrame : testsupport::LoggedInFrame {
    explicit ManualFrame(const std::vector<testsupport::PartSetup>& parts = threeParts())
    {
        testsupport::writeParts(data::yearContext(), parts);
    }

    template <class W>
    W* open()
    {
        W* w = MdiFrame::open<W>();
        settle();
        return w;
    }

    void students(const std::vector<StudentRec>& recs) { writeStudents(dataFile(""), recs); }
    void subjects(const std::vector<SubjectRec>& recs) { writeSubjects(dataFile(""), recs); }

    static std::string fileName(int exam, int part, int grade, int subject)
    {
        return scorefiles::examScoreFileName({exam, part, grade, subject});
    }

    // An exam score file made by the written-exam writer for the part's current
    // range, with these students' scores (class, number, score).
    struct Scored {
        int cls, number;
        double score;
    };
    void examFile(int exam, int part, int grade, int subject, const std::vector<Scored>& scores)
    {
        const auto& r = data::yearContext().partClassRanges()[part][grade];
        std::vector<scorefiles::ExamScoreEntry> entries;
        for (const Scored& s : scores)
            entries.push_back({s.cls, s.number, scorefiles::ExamScoreEntry::Kind::Score, s.score, 0});
        const auto out = scorefiles::SaveExamScores(data::yearContext().dataDir(), {exam, part, grade, subject},
                                                    {r.first, r.last}, entries);
        QVERIFY2(out.saved(), txt::toUtf8(out.notice.text).c_str());
    }

    // Where a student's field lies in a file whose records start at firstClass.
    std::size_t at(const std::string& name, int firstClass, int cls, int number, int offset) const
    {
        return fieldOffset(dataFile(name), firstClass, cls, number, offset);
    }
    // Writes bytes into a student's record, as another program would.
    void poke(const std::string& name, int cls, int number, int offset, const std::string& bytes, int firstClass = 1)
    {
        std::string all = testsupport::readBytes(dataFile(name));
        all.replace(at(name, firstClass, cls, number, offset), bytes.size(), bytes);
        testsupport::writeBytes(dataFile(name), all);
    }
    std::string field(const std::string& name, int cls, int number, int offset, int width = ex::kScoreWidth,
                      int firstClass = 1) const
    {
        return testsupport::readBytes(dataFile(name)).substr(at(name, firstClass, cls, number, offset),
                                                              static_cast<std::size_t>(width));
    }

    // Every file of the year folder with its bytes.
    Files snapshot() const { return manualtest::snapshot(data::yearContext().dataDir()); }
    // Every file as before except for the changes named (records from class
    // 1): "" when so, else what differs first.
    QString differencesFrom(const Files& before, const std::map<std::string, std::vector<Change>>& changes) const
    {
        const Files now = snapshot();
        if (now.size() != before.size()) return QStringLiteral("files added or gone");
        for (const auto& [name, bytes] : before) {
            std::string expected = bytes;
            if (auto it = changes.find(name); it != changes.end()) expected = withChanges(bytes, dataFile(name), 1, it->second);
            if (!now.count(name)) return QString::fromStdString(name + " is gone");
            const std::string& got = now.at(name);
            if (got == expected) continue;
            std::size_t i = 0;
            while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
            return QString::fromStdString(name) + QStringLiteral(" differs at byte %1").arg(i);
        }
        return {};
    }

    // The texts of the message boxes shown so far, and forgets them.
    std::vector<os::ScriptedPlatform::Box> takeBoxes()
    {
        std::vector<os::ScriptedPlatform::Box> out;
        out.swap(sys.boxes);
        return out;
    }
};

// The texts of a combo box's items.
inline QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// A grid row's cells from column `from` on, as shown.
inline QStringList rowTexts(const kit::StringGrid* g, int row, int from = 0)
{
    QStringList out;
    for (int c = from; c < g->colCount(); ++c) out << g->cellText(c, row);
    return out;
}

// The user types into a cell of the grid and presses Enter.
inline void typeScore(kit::StringGrid* g, int col, int row, const QString& keys) { testsupport::typeInto(g, col, row, keys); }

// The user moves the student list to line `line`.
// A click on the student's line, as the user picks a student.
inline void pickStudent(QTableWidget* list, int line)
{
    const QModelIndex index = list->model()->index(line, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

inline void press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

}  // namespace manualtest
