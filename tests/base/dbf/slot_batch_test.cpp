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

TEST_F(SlotBatches, ARunHoldsTheLockFromStartToEndAndSyncsOnceAtTheEnd)
{
    int syncs = 0;
    FaultHook hook([&](std::string_view step) { syncs += step == "sync"; });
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
        // A read inside the run sees the run's writes and keeps the lock.
        std::string out;
        ASSERT_TRUE(file.readField(4, 9, 13, 8, out)) << file.lastError();
        EXPECT_EQ(out, " 85.5000");
        EXPECT_EQ(anotherProcessCanLock(path), 0) << "the lock was let go inside the run";
        EXPECT_EQ(syncs, 0) << "nothing is synced before the end of the run";

        ASSERT_TRUE(batch.finish()) << file.lastError();
        EXPECT_EQ(syncs, 1);
        EXPECT_FALSE(file.inBatch());
        EXPECT_EQ(anotherProcessCanLock(path), 1) << "the lock outlived the run";
    }
    EXPECT_EQ(syncs, 1) << "the end of the scope syncs nothing more";
    EXPECT_EQ(testsupport::readBytes(path), expected);
    dbfcheck::File f(path);
    EXPECT_EQ(f.field(80 + 8, "JU"), " 85.5000");
    EXPECT_EQ(f.field(80 + 8, "SIL"), "        ");

    // A run without finish() ends in its destructor the same way.
    {
        SlotBatch batch(file);
        ASSERT_TRUE(file.patchField(6, 80, kTSUM, " 12.0000"));
    }
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(anotherProcessCanLock(path), 1);
    EXPECT_EQ(dbfcheck::File(path).field(319, "TSUM"), " 12.0000");
}

TEST_F(SlotBatches, EveryRecordIsCheckedAndOneWhoseKeyWasOverwrittenIsCheckedAgain)
{
    // A part whose range changed: the file holds class 3 where class 5 is addressed.
    writeWithoutLock(path, recordAt(3, 10) + 1, " 5 9");
    SlotBatch batch(file);
    ASSERT_TRUE(batch.started()) << file.lastError();
    ASSERT_TRUE(file.patchField(3, 9, kTSUM, " 50.0000"));
    EXPECT_FALSE(file.patchField(3, 10, kTSUM, " 50.0000"));
    EXPECT_NE(file.lastError().find("다른 학생( 5반  9번)"), std::string::npos) << file.lastError();

    // Patches that follow each other on one record are checked once, but
    // a patch over BAN and BUN makes the next one look again.
    ASSERT_TRUE(file.patchField(3, 11, kSIL, " 10.0000"));
    ASSERT_TRUE(file.patchField(3, 11, 1, " 411"));
    EXPECT_FALSE(file.patchField(3, 11, kTSUM, " 10.0000"));
    std::string out;
    EXPECT_FALSE(file.readField(3, 11, kSIL, 8, out));
    ASSERT_TRUE(batch.finish()) << file.lastError();

    dbfcheck::File f(path);
    EXPECT_EQ(f.field(8, "TSUM"), " 50.0000");
    EXPECT_EQ(f.field(9, "TSUM"), "        ");
    EXPECT_EQ(f.field(10, "SIL"), " 10.0000");
    EXPECT_EQ(f.field(10, "TSUM"), "        ");
}

TEST_F(SlotBatches, AnotherProgramChangingTheFileDuringTheRunKeepsWhatItWrote)
{
    // A sibling program that takes no lock acts between two patches of the
    // run; its bytes stay, and a record it moved or cut off is not written.
    struct Case {
        const char* what;
        std::function<std::string(const std::string& file)> sibling;   // gives the file it leaves
        bool secondPatchWritten;
        const char* refusal;
    };
    const Case cases[] = {
        {"edits another field of the record the run writes",
         [](const std::string& bytes) { return replaced(bytes, recordAt(3, 5) + kSIL, " 99.0000"); }, true, ""},
        {"packs the file (number 2 removed, the records after it moved up)",
         [](const std::string& bytes) {
             std::string packed = bytes.substr(0, recordAt(3, 2)) + bytes.substr(recordAt(3, 3));
             return replaced(packed, 4, le32(319));
         },
         false, "다른 학생( 3반  6번)"},
        {"zaps the file (every record cut off)",
         [](const std::string& bytes) { return replaced(bytes.substr(0, kHeader), 4, le32(0)); }, false,
         "더 이상 없습니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeBytes(path, before);
        SlotBatch batch(file);
        ASSERT_TRUE(batch.started()) << file.lastError();
        ASSERT_TRUE(file.patchField(3, 1, kTSUM, " 70.0000"));

        const std::string theirs = c.sibling(testsupport::readBytes(path));
        {
            // In place, as such programs write: the same file, its length set anew.
            const int fd = ::open(path.c_str(), O_RDWR);
            ASSERT_EQ(::pwrite(fd, theirs.data(), theirs.size(), 0), static_cast<ssize_t>(theirs.size()));
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(theirs.size())), 0);
            ::close(fd);
        }

        EXPECT_EQ(file.patchField(3, 5, kTSUM, " 80.0000"), c.secondPatchWritten) << file.lastError();
        if (!c.secondPatchWritten) {
            EXPECT_NE(file.lastError().find(c.refusal), std::string::npos) << file.lastError();
        }
        ASSERT_TRUE(batch.finish()) << file.lastError();

        const std::string expected =
            c.secondPatchWritten ? replaced(theirs, recordAt(3, 5) + kTSUM, " 80.0000") : theirs;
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
