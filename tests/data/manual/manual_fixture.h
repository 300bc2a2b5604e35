// A year folder for the manual score windows' logic: parts with their class
// ranges in the year context, student.dbf, subname.dbf and spctype.dbf from
// rows given here, and exam score files made by the written-exam writer.
// Files are compared byte by byte with their copy from before a save.
#pragma once

#include "data/score_file_fixture.h"
#include "manual_records.h"
#include "tools/year_folder_fixture.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/manual/score_entry.h"
#include "data/scorefiles/exam_score_file.h"
#include "data/scorefiles/score_layouts.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace manualtest {

using datatest::k;
namespace ex = scorefiles::exam;

class ManualFolder : public ::testing::Test {
protected:
    // Part 1 "인문": grade 1 classes 1..4, grade 2 classes 3..5; part 2 "자연": grade 1 class 1;
    // part 3 has no name.
    void SetUp() override
    {
        year.setMaxPartCount(3);
        year.setPart({1, k("인문"), "", {{{1, 4}, {3, 5}, {0, 0}}}});
        year.setPart({2, k("자연"), "", {{{1, 1}, {0, 0}, {0, 0}}}});
        year.setPart({3, "", "", {{{1, 2}, {0, 0}, {0, 0}}}});
        dbf::createTable(year.dataDir() + "spctype.dbf", data::spctypeFields(), data::spctypeTemplateRows());
    }

    void students(const std::vector<StudentRec>& recs) { writeStudents(year.dataDir(), recs); }
    void subjects(const std::vector<SubjectRec>& recs) { writeSubjects(year.dataDir(), recs); }

    // An exam score file made by the written-exam writer for the part's current range.
    void examFile(int exam, int part, int grade, int subject, const std::vector<scorefiles::ExamScoreEntry>& entries)
    {
        const auto& r = year.partClassRanges()[part][grade];
        const auto out = scorefiles::SaveExamScores(year.dataDir(), {exam, part, grade, subject}, {r.first, r.last},
                                                    entries);
        ASSERT_TRUE(out.saved()) << txt::toUtf8(out.notice.text);
    }
    static scorefiles::ExamScoreEntry scored(int cls, int number, double score)
    {
        return {cls, number, scorefiles::ExamScoreEntry::Kind::Score, score, 0};
    }

    std::string path(const std::string& name) const { return year.dataDir() + name; }
    std::string fileName(int exam, int part, int grade, int subject) const
    {
        return scorefiles::examScoreFileName({exam, part, grade, subject});
    }

    // Writes bytes into a student's record of a file, as another program would.
    void poke(const std::string& name, int firstClass, int cls, int number, int offset, const std::string& bytes)
    {
        std::string all = testsupport::readBytes(path(name));
        all.replace(fieldOffset(path(name), firstClass, cls, number, offset), bytes.size(), bytes);
        testsupport::writeBytes(path(name), all);
    }
    std::string field(const std::string& name, int firstClass, int cls, int number, int offset, int width) const
    {
        return scoretest::recordOf(path(name), firstClass, cls, number).substr(static_cast<std::size_t>(offset),
                                                                               static_cast<std::size_t>(width));
    }

    // Every file of the year folder with its bytes.
    Files snapshot() const { return manualtest::snapshot(year.dataDir()); }

    // Every file is as before except for the changes named, which are
    // applied to the copy from before (records of classes from firstClass).
    void expectOnly(const std::map<std::string, std::string>& before, int firstClass,
                    const std::map<std::string, std::vector<Change>>& changes) const
    {
        const auto now = snapshot();
        for (const auto& [name, bytes] : before) {
            SCOPED_TRACE(name);
            std::string expected = bytes;
            if (auto it = changes.find(name); it != changes.end())
                expected = withChanges(bytes, path(name), firstClass, it->second);
            ASSERT_TRUE(now.count(name));
            EXPECT_EQ(now.at(name), expected);
        }
        EXPECT_EQ(now.size(), before.size());
    }

    testsupport::TempDir dir;
    data::YearContext year = datatest::yearIn(dir.path());
};

inline manual::ShownStudent shown(int exam, int part, int grade, int cls, int number)
{
    return {exam, part, grade, cls, number};
}

}  // namespace manualtest
