// Runs of patches into a slot file under one lock (SlotBatch): the lock held
// from the start of the run to its end, one sync, every record's BAN and BUN
// checked, and what happens when another program changes the file during
// the run or keeps it locked.
#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/fileops.h"

#include "tools/child_process.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>

using namespace dbftest;
using dbf::SlotBatch;
using dbf::SlotFile;

namespace {

using testsupport::startChild;
using testsupport::waitChild;

constexpr std::size_t kHeader = 481, kRecord = 129;
constexpr int kSIL = 21, kTSUM = 37, kDAB = 79;

// Where the record of (class, number) starts in a file of classes 3..6.
std::size_t recordAt(int cls, int number) { return kHeader + ((cls - 3) * 80 + number - 1) * kRecord; }

// 1 when another process can take the exclusive lock on the file now.
int anotherProcessCanLock(const std::string& path)
{
    return waitChild(startChild([&] {
        const int fd = ::open(path.c_str(), O_RDWR);
        return fileops::tryLockFile(fd, true) ? 1 : 0;
    }));
}

class SlotBatches : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("1-1-3-12.dbf");
        dbf::CreateSlotFile(path, 3, 6, examScoreFields(), ' ');
        before = testsupport::readBytes(path);
        ASSERT_TRUE(file.open(path, 3, examScoreFields())) << file.lastError();
    }
    testsupport::TempDir dir;
    std::string path;
    std::string before;
    SlotFile file;
};

TEST_F(SlotBatches, ARunWritesEachRecordOnceAtItsEndUnderOneLockAndOneSync)
{
    std::map<std::string, int, std::less<>> steps;
    FaultHook hook([&](std::string_view step) { ++steps[std::string(step)]; });
    std::string expected = before;
    {
        SlotBatch batch(file);
        ASSERT_TRUE(batch.started()) << file.lastError();
        EXPECT_TRUE(file.inBatch());
        for (int cls = 3; cls <= 6; ++cls) {
            for (int number = 1; number <= 35; ++number) {
                ASSERT_TRUE(file.patchField(cls, number, 5, "  0.0000 85.5000")) << file.lastError();
                ASSERT_TRUE(file.patchField(cls, number, kTSUM, " 85.5000"));
                ASSERT_TRUE(file.patchField(cls, number, kDAB, "1"));
                expected = replaced(expected, recordAt(cls, number) + 5, "  0.0000 85.5000");
                expected = replaced(expected, recordAt(cls, number) + kTSUM, " 85.5000");
                expected = replaced(expected, recordAt(cls, number) + kDAB, "1");
            }
        }
        // A read inside the run sees the run's patches; nothing is on the file yet.
        std::string out;
        ASSERT_TRUE(file.readField(4, 9, 13, 8, out)) << file.lastError();
        EXPECT_EQ(out, " 85.5000");
        EXPECT_EQ(testsupport::readBytes(path), before);
        EXPECT_EQ(anotherProcessCanLock(path), 0) << "the lock was let go inside the run";

        ASSERT_TRUE(batch.finish()) << file.lastError();
        EXPECT_EQ(steps["sync"], 1);
        // Each class's 35 records are neighbours: one write for each class,
        // every field of a record in it.
        EXPECT_EQ(steps["patched"], 4);
        EXPECT_FALSE(file.inBatch());
        EXPECT_EQ(anotherProcessCanLock(path), 1) << "the lock outlived the run";
    }
    EXPECT_EQ(steps["sync"], 1) << "the end of the scope syncs nothing more";
    EXPECT_EQ(testsupport::readBytes(path), expected);
    dbfcheck::File f(path);
    EXPECT_EQ(f.field(80 + 8, "JU"), " 85.5000");
    EXPECT_EQ(f.field(80 + 8, "SIL"), "        ");

    // A run left without finish() (a refusal, an exception) writes nothing.
    {
        SlotBatch batch(file);
        ASSERT_TRUE(file.patchField(6, 80, kTSUM, " 12.0000"));
    }
    EXPECT_EQ(steps["patched"], 4);
    EXPECT_EQ(anotherProcessCanLock(path), 1);
    EXPECT_EQ(testsupport::readBytes(path), expected);
}

TEST_F(SlotBatches, EveryRecordIsCheckedBeforeAnythingIsWritten)
{
    // A part whose range changed: the file holds class 5 where class 3,
    // number 10 is addressed, in the middle of the students of a save.
    writeWithoutLock(path, recordAt(3, 10) + 1, " 5 9");
    const std::string spoiled = testsupport::readBytes(path);
    {
        SlotBatch batch(file);
        ASSERT_TRUE(batch.started()) << file.lastError();
        EXPECT_FALSE(file.readRecords({{3, 9}, {3, 10}, {3, 11}, {4, 1}}));
        EXPECT_NE(file.lastError().find("3반 10번"), std::string::npos) << file.lastError();
        EXPECT_NE(file.lastError().find("다른 학생( 5반  9번)"), std::string::npos) << file.lastError();
        // A save refused there lets the run go.
    }
    EXPECT_EQ(testsupport::readBytes(path), spoiled);

    SlotBatch batch(file);
    ASSERT_TRUE(batch.started()) << file.lastError();
    EXPECT_FALSE(file.readRecords({{3, 1}, {7, 1}})) << "a place the file does not have";
    EXPECT_NE(file.lastError().find("7반 1번"), std::string::npos) << file.lastError();
    ASSERT_TRUE(file.readRecords({{3, 1}, {6, 80}})) << file.lastError();
    // The class and number of a record are not patched.
    EXPECT_FALSE(file.patchField(3, 1, 1, " 411"));
    EXPECT_NE(file.lastError().find("반과 번호"), std::string::npos) << file.lastError();
    EXPECT_FALSE(file.patchField(3, 10, kTSUM, " 50.0000"));
    ASSERT_TRUE(file.patchField(3, 1, kTSUM, " 50.0000"));
    ASSERT_TRUE(batch.finish()) << file.lastError();
    EXPECT_EQ(testsupport::readBytes(path), replaced(spoiled, recordAt(3, 1) + kTSUM, " 50.0000"));
}

TEST_F(SlotBatches, AnotherProgramsWriteDuringTheRunFailsTheSaveInsteadOfBeingWrittenOver)
{
    // The run reads classes 3 and 4, numbers 1 to 3, and writes TSUM into
    // each: two writes, class 3 first. A sibling program that takes no lock
    // acts before the end of the run (or, with atStep, right before the
    // run's nth write, after its check).
    struct Case {
        const char* what;
        std::function<std::string(const std::string& file)> sibling;   // gives the file it leaves
        std::string atStep;
        int nth;
        bool saved;
        std::vector<int> classesOnFile;   // whose records hold the run's writes in the end
        std::vector<const char*> message;
    };
    const Case cases[] = {
        {"edits a record the run read",
         [](const std::string& bytes) { return replaced(bytes, recordAt(4, 2) + kSIL, " 99.0000"); }, "", 0, false, {3},
         {"4반 2번의 레코드를 바꾸어", "이미 쓴 학생: 3반 1번~3번"}},
        {"edits a field of a record the run did not write",
         [](const std::string& bytes) { return replaced(bytes, recordAt(5, 1) + kSIL, " 99.0000"); }, "", 0, true, {3, 4},
         {}},
        {"zaps the file before the run writes",
         [](const std::string& bytes) { return replaced(bytes.substr(0, kHeader), 4, le32(0)); }, "", 0, false, {},
         {"레코드 수를 바꾸었습니다 (320개에서 0개로)", "아무것도 쓰지 않았습니다"}},
        {"zaps the file between the last check and the second write",
         [](const std::string& bytes) { return replaced(bytes.substr(0, kHeader), 4, le32(0)); }, "patch", 2, false,
         {4}, {"레코드 수를 바꾸었습니다 (320개에서 0개로)", "이미 쓴 학생: 3반 1번~3번, 4반 1번~3번"}},
        {"packs the file between the last check and the second write (class 3, number 1 gone)",
         [](const std::string& bytes) {
             return replaced(bytes.substr(0, recordAt(3, 1)) + bytes.substr(recordAt(3, 2)), 4, le32(319));
         },
         "patch", 2, false, {4}, {"레코드 수를 바꾸었습니다 (320개에서 319개로)", "이미 쓴 학생: 3반 1번~3번, 4반 1번~3번"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeBytes(path, before);
        std::string theirs;
        // In place, as such programs write: the same file, its length set anew.
        const auto act = [&] {
            theirs = c.sibling(testsupport::readBytes(path));
            const int fd = ::open(path.c_str(), O_RDWR);
            ASSERT_EQ(::pwrite(fd, theirs.data(), theirs.size(), 0), static_cast<ssize_t>(theirs.size()));
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(theirs.size())), 0);
            ::close(fd);
        };
        int seen = 0;
        FaultHook hook([&](std::string_view step) {
            if (step == c.atStep && ++seen == c.nth) act();
        });
        SlotBatch batch(file);
        ASSERT_TRUE(batch.started()) << file.lastError();
        ASSERT_TRUE(file.readRecords({{3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}})) << file.lastError();
        for (int cls : {3, 4})
            for (int number = 1; number <= 3; ++number) ASSERT_TRUE(file.patchField(cls, number, kTSUM, " 70.0000"));
        if (c.atStep.empty()) act();
        EXPECT_EQ(batch.finish(), c.saved) << file.lastError();
        for (const char* part : c.message) EXPECT_NE(file.lastError().find(part), std::string::npos) << file.lastError();

        // What the sibling left, with the run's records where it wrote them
        // after the sibling (past the end of a zapped file: a gap of zeros).
        std::string expected = theirs;
        for (int cls : c.classesOnFile)
            for (int number = 1; number <= 3; ++number) {
                const std::size_t at = recordAt(cls, number);
                if (expected.size() < at + kRecord) expected.resize(at + kRecord, '\0');
                expected.replace(at, kRecord, replaced(before.substr(at, kRecord), kTSUM, " 70.0000"));
            }
        EXPECT_EQ(testsupport::readBytes(path), expected);
    }
}

TEST_F(SlotBatches, AFileReplacedDuringTheRunIsAFailureAndTheNewFileIsLeftAlone)
{
    SlotBatch batch(file);
    ASSERT_TRUE(batch.started()) << file.lastError();
    ASSERT_TRUE(file.patchField(3, 1, kTSUM, " 70.0000"));

    // Another program rewrites the file by rename.
    const std::string theirs = replaced(before, recordAt(4, 1) + kSIL, " 33.0000");
    testsupport::writeBytes(dir.file("new.tmp"), theirs);
    ASSERT_EQ(std::rename(dir.file("new.tmp").c_str(), path.c_str()), 0);

    ASSERT_TRUE(file.patchField(3, 2, kTSUM, " 71.0000"));   // into the file the run locked
    EXPECT_FALSE(batch.finish()) << "a save into a file no longer at its path was reported done";
    EXPECT_NE(file.lastError().find("1-1-3-12.dbf"), std::string::npos) << file.lastError();
    EXPECT_NE(file.lastError().find("새 파일로 바꾸어"), std::string::npos) << file.lastError();
    EXPECT_EQ(testsupport::readBytes(path), theirs);

    // The next run writes into the file now at the path.
    SlotBatch again(file);
    ASSERT_TRUE(again.started()) << file.lastError();
    ASSERT_TRUE(file.patchField(3, 1, kTSUM, " 70.0000"));
    ASSERT_TRUE(again.finish()) << file.lastError();
    EXPECT_EQ(testsupport::readBytes(path), replaced(theirs, recordAt(3, 1) + kTSUM, " 70.0000"));
}

TEST_F(SlotBatches, ALockAnotherProgramKeepsEndsInAMessageWithinTheBound)
{
    const auto previous = fileops::setLockWaitLimit(std::chrono::milliseconds(300));
    // A program that locks one record (a classic POSIX lock on its bytes) and keeps it.
    ForeignLock holder;
    ASSERT_NO_FATAL_FAILURE(holder.take(path, recordAt(3, 2), kRecord));

    const auto start = std::chrono::steady_clock::now();
    {
        SlotBatch batch(file);
        EXPECT_FALSE(batch.started());
        EXPECT_FALSE(file.inBatch());
        EXPECT_NE(file.lastError().find("다른 프로그램이 사용 중"), std::string::npos) << file.lastError();
        EXPECT_NE(file.lastError().find("1-1-3-12.dbf"), std::string::npos) << file.lastError();
        EXPECT_FALSE(batch.finish());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    holder.release();
    fileops::setLockWaitLimit(previous);
    EXPECT_EQ(testsupport::readBytes(path), before);

    SlotBatch batch(file);   // and runs once it is let go
    ASSERT_TRUE(batch.started()) << file.lastError();
    ASSERT_TRUE(file.patchField(3, 2, kTSUM, " 60.0000"));
    ASSERT_TRUE(batch.finish()) << file.lastError();
}

TEST_F(SlotBatches, MisusesAreRefusedWithAReason)
{
    {
        SlotFile reader;
        ASSERT_TRUE(reader.open(path, 3, examScoreFields(), SlotFile::Mode::Read));
        SlotBatch batch(reader);
        EXPECT_FALSE(batch.started());
        EXPECT_NE(reader.lastError().find("읽기 전용"), std::string::npos) << reader.lastError();
    }
    {
        SlotBatch batch(file);
        ASSERT_TRUE(batch.started());
        EXPECT_FALSE(file.beginBatch());   // no nesting
        EXPECT_TRUE(file.inBatch()) << "a refused nested run ended the outer one";
        // Closing the file inside a run lets the lock go; the run ends refused.
        file.close();
        EXPECT_FALSE(file.inBatch());
        EXPECT_FALSE(batch.finish());
    }
    EXPECT_EQ(anotherProcessCanLock(path), 1);
    SlotFile closed;
    SlotBatch batch(closed);
    EXPECT_FALSE(batch.started());
    EXPECT_FALSE(closed.lastError().empty());
}

}  // namespace
