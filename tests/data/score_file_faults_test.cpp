// Score-file saves that die part way or meet another program's zap: a kill
// after any write of a written-exam, performance, manual or semester save leaves every
// record of every file either as it was or as the save makes it; a record of
// another student among those a save patches refuses the whole save before
// anything is written; a zap between a save's last check and its write ends
// in a failure that names what was written, never in "saved".
#include "data/manual/score_entry.h"
#include "data/scorefiles/exam_score_file.h"
#include "data/scorefiles/performance_file.h"
#include "data/scorefiles/semester_files.h"
#include "data/year_context.h"
#include "year_folder_fixture.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "tools/child_process.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>

using namespace scorefiles;

namespace {

using Kind = ExamScoreEntry::Kind;
using Files = std::map<std::string, std::string>;

// What a save said, read as UTF-8.
std::string told(const data::SaveResult& r) { return txt::toUtf8(r.notice.text); }

ExamScoreEntry score(int cls, int number, double value) { return {cls, number, Kind::Score, value, 0}; }

class ScoreFileFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        year.setMaxPartCount(1);
        year.setPart({1, datatest::k("인문"), "", {{{1, 3}, {1, 3}, {1, 3}}}});
    }

    Files read(const std::vector<std::string>& names) const
    {
        Files out;
        for (const std::string& n : names) out[n] = testsupport::readBytes(year.dataDir() + n);
        return out;
    }
    void write(const Files& files) const
    {
        for (const auto& [n, bytes] : files) testsupport::writeBytes(year.dataDir() + n, bytes);
    }

    testsupport::TempDir dir;
    data::YearContext year = datatest::yearIn(dir.path());
};

// A save, the files it writes, and what they hold before it.
struct SaveCase {
    const char* what;
    std::vector<std::string> files;
    std::function<void(const data::YearContext&)> before;   // makes the files as they are before the save
    std::function<bool(const data::YearContext&)> save;     // true: reported saved
};

// A semester save of class 2's students 1..5; a save of another score
// changes every value of the three files (ranks and bands included).
data::SaveResult semesterSave(const data::YearContext& y, double score)
{
    const int shift = static_cast<int>(score) % 7;
    SemesterSave s;
    s.part = 1, s.grade = 1, s.subject = 5, s.cls = 2, s.semester = 1, s.range = {1, 3};
    for (int n = 1; n <= 5; ++n) {
        SemesterStudent st;
        st.number = n, st.score = score + n, st.band = 1 + shift % 5, st.rank = n + shift, st.ties = 1 + shift,
        st.takers = 5 + shift, st.rawScore = static_cast<int>(score) + n, st.standardScore = 40 + shift + n,
        st.average = score, st.deviation = 1 + shift, st.rankGrade = 1 + shift % 9, st.roundedScore = st.rawScore;
        s.students.push_back(st);
    }
    return SaveSemesterResults(y.dataDir(), s);
}

std::vector<SaveCase> saves()
{
    return {
        {"a written-exam save of three classes",
         {"1-1-1-05.dbf"},
         [](const data::YearContext& y) {
             std::vector<ExamScoreEntry> old;
             for (int cls = 1; cls <= 3; ++cls)
                 for (int n = 1; n <= 6; ++n) old.push_back(score(cls, n, 50));
             ASSERT_TRUE(SaveExamScores(y.dataDir(), {1, 1, 1, 5}, {1, 3}, old).saved());
         },
         [](const data::YearContext& y) {
             std::vector<ExamScoreEntry> now;
             for (int cls = 1; cls <= 3; ++cls)
                 for (int n = 1; n <= 6; ++n) now.push_back(score(cls, n, 80 + n));
             now.push_back({2, 7, Kind::Absence, 0, 2});
             return SaveExamScores(y.dataDir(), {1, 1, 1, 5}, {1, 3}, now).saved();
         }},
        {"a performance save of two classes",
         {"c11-105.dbf"},
         [](const data::YearContext& y) {
             std::vector<PerformanceEntry> old;
             for (int cls = 1; cls <= 2; ++cls)
                 for (int n = 1; n <= 4; ++n) old.push_back({cls, n, 10.0});
             ASSERT_TRUE(SavePerformanceItem(y.dataDir(), {1, 1, 1, 5}, {1, 3}, 1, "a", old).saved());
         },
         [](const data::YearContext& y) {
             std::vector<PerformanceEntry> now;
             for (int cls = 1; cls <= 2; ++cls)
                 for (int n = 1; n <= 4; ++n) now.push_back({cls, n, 20.0 + n});
             return SavePerformanceItem(y.dataDir(), {1, 1, 1, 5}, {1, 3}, 2, "b", now).saved();
         }},
        {"a manual save of one student into two exams' files",
         {"1-1-1-05.dbf", "2-1-1-05.dbf"},
         [](const data::YearContext& y) {
             for (int exam : {1, 2})
                 ASSERT_TRUE(SaveExamScores(y.dataDir(), {exam, 1, 1, 5}, {1, 3}, {score(2, 5, 45)}).saved());
         },
         [](const data::YearContext& y) {
             manual::EntrySubject subject{" 5", datatest::k("국어"), 5};
             std::vector<manual::FilePatches> files;
             for (int exam : {1, 2})
                 files.push_back({exam, subject, "", {{exam::kGEK, std::string(40, ' ')}, {exam::kJERNIP, " 77.0000"}}});
             return manual::WritePatches(y, {1, 1, 1, 2, 5}, files).saved();
         }},
        {"a semester save of one class into its three files",
         {"g-1-1-05.dbf", "q-1-1-05.dbf", "h-1-1-05.dbf"},
         [](const data::YearContext& y) { ASSERT_TRUE(semesterSave(y, 60).saved()); },
         [](const data::YearContext& y) { return semesterSave(y, 70).saved(); }},
    };
}

// Runs the save in a child process that is killed right after its nth
// positioned write; its exit code (0: the save ended before that write).
int killedAfterWrite(const SaveCase& c, const data::YearContext& year, int nth)
{
    return testsupport::waitChild(testsupport::startChild([&] {
        int seen = 0;
        dbf::Table::setFaultHook([&](std::string_view step) {
            if (step == "patched" && ++seen == nth) ::_exit(42);
        });
        return c.save(year) ? 0 : 1;
    }));
}

TEST_F(ScoreFileFaults, AKillAfterAnyWriteOfASaveLeavesEveryRecordOldOrNew)
{
    for (const SaveCase& c : saves()) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.before(year));
        const Files old = read(c.files);
        ASSERT_TRUE(c.save(year));
        const Files now = read(c.files);
        int kills = 0;
        for (int nth = 1;; ++nth) {
            write(old);
            const int status = killedAfterWrite(c, year, nth);
            if (status == 0) break;   // the save had fewer writes: done
            ASSERT_EQ(status, 42);
            ++kills;
            for (const auto& [name, bytes] : read(c.files)) {
                SCOPED_TRACE(name + ", killed after write " + std::to_string(nth));
                const dbfcheck::File f(year.dataDir() + name);
                ASSERT_EQ(bytes.size(), old.at(name).size());
                ASSERT_EQ(bytes.substr(0, f.headerLength()), old.at(name).substr(0, f.headerLength()));
                const std::size_t hl = f.headerLength(), rl = f.recordLength();
                for (std::size_t at = hl; at < bytes.size(); at += rl) {
                    const std::string record = bytes.substr(at, rl);
                    EXPECT_TRUE(record == old.at(name).substr(at, rl) || record == now.at(name).substr(at, rl))
                        << "record " << (at - hl) / rl << " is half written";
                }
            }
        }
        EXPECT_GE(kills, 2) << "each file's records are written in runs, one write for each";
        write(old);
    }
}

// A record of another student among those a save patches.
TEST_F(ScoreFileFaults, ARecordOfAnotherStudentRefusesTheWholeSaveBeforeAnyWrite)
{
    for (const SaveCase& c : saves()) {
        if (c.files.size() != 1) continue;   // the written-exam and performance saves
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.before(year));
        // In the middle of the students: class 2, number 3 holds class 5, number 3.
        std::string spoiled = testsupport::readBytes(year.dataDir() + c.files[0]);
        const dbfcheck::File f(year.dataDir() + c.files[0]);
        spoiled.replace(f.headerLength() + (80 + 2) * f.recordLength() + 1, 2, " 5");
        testsupport::writeBytes(year.dataDir() + c.files[0], spoiled);
        int writes = 0;
        dbf::Table::setFaultHook([&](std::string_view step) { writes += step == "patched"; });
        EXPECT_FALSE(c.save(year));
        dbf::Table::setFaultHook({});
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(testsupport::readBytes(year.dataDir() + c.files[0]), spoiled);
    }
    const data::SaveResult out = SaveExamScores(year.dataDir(), {1, 1, 1, 5}, {1, 3}, {score(1, 1, 90), score(2, 3, 90)});
    EXPECT_FALSE(out.saved());
    EXPECT_EQ(out.written, 0);
    EXPECT_NE(told(out).find("2반 3번의 레코드에 다른 학생( 5반  3번)"), std::string::npos) << told(out);
    EXPECT_NE(told(out).find("아무것도 저장하지 않았습니다"), std::string::npos) << told(out);
}

// Another program zaps the file right after the save's last check, before its write.
TEST_F(ScoreFileFaults, AZapBetweenTheLastCheckAndTheWriteEndsInAFailureMessage)
{
    struct Case {
        const char* what;
        std::string file;
        std::function<data::SaveResult(const data::YearContext&, double score)> save;
    };
    const auto semester = [](const data::YearContext& y, double score) {
        SemesterSave s;
        s.subject = 5, s.cls = 2, s.range = {1, 3};
        for (int n = 1; n <= 4; ++n) {
            SemesterStudent st;
            st.number = n, st.score = score + n, st.band = 4, st.rank = n, st.ties = 1, st.takers = 4;
            s.students.push_back(st);
        }
        return SaveSemesterResults(y.dataDir(), s);
    };
    const Case cases[] = {
        {"the written-exam save", "1-1-1-05.dbf",
         [](const data::YearContext& y, double value) {
             return SaveExamScores(y.dataDir(), {1, 1, 1, 5}, {1, 3}, {score(1, 1, value), score(2, 3, value)});
         }},
        {"the semester save", "g-1-1-05.dbf", semester},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.save(year, 50).saved());   // makes the files
        const std::string path = year.dataDir() + c.file;
        const std::size_t headerLength = dbfcheck::File(path).headerLength();
        bool zapped = false;
        dbf::Table::setFaultHook([&](std::string_view step) {
            if (step != "patch" || zapped) return;
            zapped = true;
            std::string header = testsupport::readBytes(path).substr(0, headerLength);
            header.replace(4, 4, std::string(4, '\0'));
            const int fd = ::open(path.c_str(), O_RDWR);
            ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(header.size())), 0);
            ::close(fd);
        });
        const data::SaveResult out = c.save(year, 80);
        dbf::Table::setFaultHook({});
        ASSERT_TRUE(zapped);
        EXPECT_FALSE(out.saved());
        EXPECT_NE(told(out).find(c.file), std::string::npos) << told(out);
        EXPECT_NE(told(out).find("레코드 수를 바꾸었습니다"), std::string::npos) << told(out);
        EXPECT_NE(told(out).find("이미 쓴 학생"), std::string::npos) << told(out);
        EXPECT_EQ(dbfcheck::File(path).count(), 0u) << "the other program's zap stays";
    }
}

}  // namespace
