// Write batches (one lock, one check, one sync for a run of posts), locks
// that another program holds too long, score files two programs create at
// once, and the misuses of a commit that end in a clear error.
#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/fileops.h"

#include "tools/child_process.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbftest;
using dbf::Table;

namespace {

using testsupport::startChild;
using testsupport::waitChild;

// Counts the steps of the table layer while it lives.
struct StepCounter {
    // The transparent std::less<> lets operator[] look up a const char* without building a
    // std::string for it.
    std::map<std::string, int, std::less<>> seen;
    // The hook is installed when the counter is built, so only steps taken after its declaration
    // are counted; this is why the second StepCounter in the first test sees the lone post alone.
    FaultHook hook{[this](std::string_view s) { ++seen[std::string(s)]; }};
    int operator[](const char* step) const
    {
        // A step that never happened reads as 0 and is not inserted into the map.
        const auto it = seen.find(step);
        return it == seen.end() ? 0 : it->second;
    }
};

// Besides the a.dbf and b.dbf of TwoRosterFiles, every test here also has class.dbf in dir, as the
// folder listing at the end of the transaction test expects.
class Batches : public ::testing::Test, protected TwoRosterFiles {
protected:
    void SetUp() override
    {
        std::vector<std::vector<std::string>> rows;
        // Seventy records of part, grade and class 1. BUN runs 1..70, and NAME is one behind it
        // (BUN 6 holds "N5"), which the later checks rely on.
        for (int i = 0; i < 70; ++i) rows.push_back({"1", "1", "1", std::to_string(i + 1), "N" + std::to_string(i)});
        dbf::createTable(dir.file("class.dbf"), rosterFields(), rows);
        t.open(dir.path(), "class.dbf");
    }

    // The save of a class: every place located, three fields set, posted.
    void saveClass(const std::string& name)
    {
        // Each place is found by the four-field key, so one saveClass makes exactly 70 posts, the
        // count the first test expects.
        for (int bun = 1; bun <= 70; ++bun) {
            ASSERT_TRUE(t.locate("SCODE;HAK;BAN;BUN", {1, 1, 1, bun}));
            t.edit();
            t.setString("NAME", name + std::to_string(bun));
            t.setInteger("JAEHAK", 2);
            t.setString("ZIP", "12345");
            t.post();
        }
    }

    Table t;
};

TEST_F(Batches, ARunOfPostsLocksChecksAndSyncsOnce)
{
    {
        StepCounter steps;
        dbf::WriteBatch batch(t);
        saveClass("B");
        EXPECT_EQ(steps["sync"], 0) << "nothing synced before the end";
        // The lock is held for the whole run.
        EXPECT_EQ(inChild([&] {
                      const int fd = ::open(dir.file("class.dbf").c_str(), O_RDWR);
                      return fileops::tryLockFile(fd, false) ? 1 : 0;
                  }),
                  0);
        batch.finish();
        // finish() is where the single sync of the whole run happens.
        EXPECT_EQ(steps["sync"], 1);
        EXPECT_EQ(steps["post"], 70);
    }
    dbfcheck::File f(dir.file("class.dbf"));
    // Record r has BUN r+1, so its name is "B" followed by r+1.
    for (unsigned r = 0; r < 70; ++r) EXPECT_EQ(txt::trim(f.field(r, "NAME")), "B" + std::to_string(r + 1));

    // Without a batch each post is its own, and synced before it returns.
    StepCounter steps;
    t.go(3);
    t.edit();
    t.setString("NAME", "Alone");
    t.post();
    EXPECT_EQ(steps["sync"], 1);
}

TEST_F(Batches, AppendedRecordsGoOnDiskBeforeTheirCount)
{
    std::vector<std::string> order;
    {
        FaultHook hook([&](std::string_view s) {
            // Only sync and count are recorded, so the expected order shows that the appended
            // records are synced before the header count is written, and the count is then synced
            // on its own.
            if (s == "sync" || s == "count") order.emplace_back(s);
        });
        dbf::WriteBatch batch(t);
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.setInteger("BUN", 71 + i);
            t.post();
        }
        batch.finish();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"sync", "count", "sync"}));
    EXPECT_EQ(dbfcheck::File(dir.file("class.dbf")).count(), 73u);

    // A batch that fails before its count leaves the old count over the
    // records it wrote: the file reads as before.
    {
        // failAt makes the count step throw. The three records are already written past the old
        // count, so a reader still sees 73.
        FaultHook hook(failAt("count"));
        dbf::WriteBatch batch(t);
        t.append();
        t.setInteger("BUN", 80);
        t.post();
        EXPECT_THROW(batch.finish(), dbf::Error);
    }
    EXPECT_EQ(dbfcheck::File(dir.file("class.dbf")).count(), 73u);
}

TEST_F(Batches, ARecordAnotherProgramChangedIsRefusedInsideTheBatchAndTheOthersAreWritten)
{
    dbf::WriteBatch batch(t);
    // Another program that takes no lock changes record 6 meanwhile.
    const std::size_t at = kRosterHeader + 5 * kRosterRecord + oZIP;
    writeWithoutLock(dir.file("class.dbf"), at, "THEIRS ");
    int refused = 0;
    for (int bun = 1; bun <= 10; ++bun) {
        ASSERT_TRUE(t.locate("SCODE;HAK;BAN;BUN", {1, 1, 1, bun}));
        t.edit();
        t.setString("NAME", "Mine");
        try {
            // Only the post of BUN 6 sees the foreign change. cancel() drops that edit so the loop
            // can go on with the other nine.
            t.post();
        } catch (const dbf::Error& e) {
            EXPECT_STREQ(e.what(), dbf::kChangedByAnotherProgram);
            ++refused;
            t.cancel();
        }
    }
    batch.finish();
    EXPECT_EQ(refused, 1);
    dbfcheck::File f(dir.file("class.dbf"));
    // Record 5 keeps the other program's ZIP and its own old name. Record 6 shows that posts after
    // the refused one were still written.
    EXPECT_EQ(f.field(5, "ZIP"), "THEIRS ");
    EXPECT_EQ(txt::trim(f.field(5, "NAME")), "N5");
    EXPECT_EQ(txt::trim(f.field(6, "NAME")), "Mine");
}

TEST_F(Batches, ABatchWhoseFileWasReplacedSaysSoAndLeavesTheNewFileAlone)
{
    dbf::WriteBatch batch(t);
    saveClass("Lost");
    const std::string theirs = testsupport::readBytes(dir.file("a.dbf"));
    // After the rename, class.dbf is a different file (a.dbf's bytes) under the old name. The
    // batch must notice this and must not write its 70 changes into it.
    std::filesystem::rename(dir.file("a.dbf"), dir.file("class.dbf"));   // another program's rewrite
    try {
        batch.finish();
        ADD_FAILURE() << "a save into a file no longer there was reported done";
    } catch (const dbf::Error& e) {
        EXPECT_NE(std::string(e.what()).find("class.dbf"), std::string::npos);
    }
    // Byte-for-byte equality with a.dbf's old content proves that nothing of the batch reached the
    // replacing file.
    EXPECT_EQ(testsupport::readBytes(dir.file("class.dbf")), theirs);
}

// ---- locks held by other programs ------------------------------------------------

TEST_F(Batches, ARecordLockHeldByAnotherProgramEndsInAMessageWithinTheBound)
{
    // The previous limit is kept so it can be restored at the end. With 300 ms, a bound of 2 s
    // leaves room for slow machines while still proving that the open gives up.
    const auto previous = fileops::setLockWaitLimit(std::chrono::milliseconds(300));
    // A program that locks one record (a classic POSIX lock on its bytes) and keeps it.
    ForeignLock holder;
    // The locked range is the second record (index 1), one record long. Both a read-only and a
    // read-write open are expected to hit it.
    ASSERT_NO_FATAL_FAILURE(holder.take(dir.file("a.dbf"), kRosterHeader + kRosterRecord, kRosterRecord));
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "reading" : "writing");
        const auto start = std::chrono::steady_clock::now();
        try {
            Table a;
            a.open(dir.path(), "a.dbf", reading ? Table::Mode::ReadOnly : Table::Mode::ReadWrite);
            ADD_FAILURE() << "opened under another program's lock";
        } catch (const dbf::Error& e) {
            EXPECT_NE(std::string(e.what()).find("다른 프로그램이 사용 중"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("a.dbf"), std::string::npos) << e.what();
        }
        // The timing check is measured per mode, so each open must give up within the bound on its
        // own.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    holder.release();
    fileops::setLockWaitLimit(previous);
    Table a;   // and opens once it is let go
    a.open(dir.path(), "a.dbf");
    // a.dbf holds three records, so a successful open after release reads them all.
    EXPECT_EQ(a.recordCount(), 3u);
}

// ---- score files created by two programs at once -----------------------------------

TEST(ScoreFileCreation, OfTwoCreatorsOneMakesTheFileAndTheOtherUsesIt)
{
    testsupport::TempDir dir;
    for (int round = 0; round < 20; ++round) {
        const std::string path = dir.file("1-1-3-" + std::to_string(round) + ".dbf");
        int go[2];
        // The pipe starts both children at once. Each blocks reading one byte until the parent
        // writes two, which makes the creations race.
        ASSERT_EQ(::pipe(go), 0);
        const auto creator = [&](char filler) {
            return [&, filler] {
                char c;
                // A failed read exits with 9, which makes the sum of results differ from 1 and
                // fails the round.
                if (::read(go[0], &c, 1) != 1) return 9;
                // The two creators use different fillers (' ' and '\0'), so whichever made the
                // file, the other must only use it and not make a second one.
                return dbf::CreateSlotFile(path, 1, 10, examScoreFields(), filler) ? 1 : 0;
            };
        };
        const pid_t a = startChild(creator(' ')), b = startChild(creator('\0'));
        ASSERT_EQ(::write(go[1], "xx", 2), 2);
        const int made = waitChild(a) + waitChild(b);
        ::close(go[0]);
        ::close(go[1]);
        // The sum of exit values counts the creators that reported making the file, and exactly
        // one must.
        EXPECT_EQ(made, 1) << "round " << round;
        dbfcheck::File f(path);
        // The count must be the same whichever creator won.
        EXPECT_EQ(f.count(), 800u);
        // One file per round and nothing else means no temporary file of either creator is left
        // behind.
        EXPECT_EQ(folderEntries(dir.path()).size(), static_cast<std::size_t>(round + 1)) << "no temporary file left";
    }
}

// ---- commits that cannot be made --------------------------------------------------

TEST_F(Batches, ATransactionOverOneFileTwiceOrOverTwoFoldersIsRefusedAtOnce)
{
    Table a1, a2;
    a1.open(dir.path(), "a.dbf");
    // The two names differ only in case, and the open finds the same file. The folder listing
    // below still shows a.dbf alone, so both tables cover one file.
    a2.open(dir.path(), "A.DBF");
    dbf::Transaction twice({&a1, &a2});
    twice.begin();
    changeLikeASave(a1, "X");
    changeLikeASave(a2, "Y");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(twice.commit(), dbf::Error);
    // The commit must fail at once instead of waiting on the lock its own other table holds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "refused, not waited for";
    twice.rollback();

    testsupport::TempDir other;
    std::filesystem::copy_file(dir.file("b.dbf"), other.file("b.dbf"));
    Table b;
    b.open(other.path(), "b.dbf");
    // A transaction whose tables lie in two folders is refused at commit time as well.
    dbf::Transaction apart({&a1, &b});
    apart.begin();
    changeLikeASave(a1, "X");
    changeLikeASave(b, "X");
    EXPECT_THROW(apart.commit(), dbf::Error);
    apart.rollback();
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    // After rollback, a.dbf is unchanged and dir holds no journal or other leftover file.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"a.dbf", "b.dbf", "class.dbf"}));
}

TEST_F(Batches, AJournalHasThePermissionsOfItsTable)
{
    ASSERT_EQ(::chmod(dir.file("a.dbf").c_str(), 0664), 0);
    // A umask of 077 would give a new file mode 0600. Expecting 0664 shows the journal takes its
    // table's permissions and not the process umask.
    const mode_t mask = ::umask(077);
    mode_t seen = 0;
    {
        FaultHook hook([&](std::string_view s) {
            struct stat st {};
            // The journal is looked at during the "journaled" step, while it still exists.
            if (s == "journaled" && ::stat(dir.file(".a.dbf-journal").c_str(), &st) == 0) seen = st.st_mode & 0777;
        });
        Table a;
        a.open(dir.path(), "a.dbf");
        a.setCachedUpdates(true);
        changeLikeASave(a, "X");
        a.applyUpdates();
    }
    ::umask(mask);
    EXPECT_EQ(seen, 0664u);
}

TEST(HugeTable, IsAClearErrorNotACrash)
{
    testsupport::TempDir dir;
    dbf::FieldList wide;
    // Each record is eight 250-byte fields plus the one-byte deletion flag, 2001 bytes in all.
    for (int i = 0; i < 8; ++i) wide.push_back(dbf::C("F" + std::to_string(i), 250));   // records of 2001 bytes
    dbf::createTable(dir.file("huge.dbf"), wide, {{"1"}});
    // A header that counts records of some terabytes, over a file as long
    // (sparse: nothing is written).
    std::string bytes = testsupport::readBytes(dir.file("huge.dbf"));
    const std::uint32_t count = 0xFFFFFFFF;
    // The record count is stored little-endian in header bytes 4..7.
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    testsupport::writeBytes(dir.file("huge.dbf"), bytes);
    // This is a 32-byte header plus eight 32-byte field descriptors plus the terminator byte,
    // followed by count records. The file length therefore agrees with the header, so only the
    // size can be refused.
    const std::uint64_t length = 32 + 8 * 32 + 1 + std::uint64_t(count) * 2001;
    if (::truncate(dir.file("huge.dbf").c_str(), static_cast<off_t>(length)) != 0)
        GTEST_SKIP() << "this file system holds no file that long";
    try {
        Table t;
        t.open(dir.path(), "huge.dbf", Table::Mode::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const dbf::Error& e) {
        EXPECT_NE(std::string(e.what()).find("huge.dbf"), std::string::npos);
        // The error must name the file and say it is too large, not fail in some other way.
        EXPECT_NE(std::string(e.what()).find("너무 커서"), std::string::npos) << e.what();
    }
}

// ---- field names -------------------------------------------------------------------

TEST(FieldLookUp, EveryNameOfAWideLayoutIsFoundInAnyCaseAndAnUnknownOneIsNot)
{
    const dbf::RecordLayout layout(tieRuleFields());
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        std::string lower = layout.fields[i].name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Each field is found at its own position, both by its stored name and by its lower-case
        // form.
        EXPECT_EQ(layout.indexOf(layout.fields[i].name), static_cast<int>(i));
        EXPECT_EQ(layout.indexOf(lower), static_cast<int>(i));
    }
    // The empty string and names that only resemble fields (a number past the last, a trailing
    // space, an extra prefix) match nothing.
    for (const char* unknown : {"", "STEP6", "SU17", "MALP4", "HAKGI ", "XHAKGI"}) EXPECT_EQ(layout.indexOf(unknown), -1) << unknown;
    // A name that repeats (a damaged file) finds its first field.
    const dbf::RecordLayout twice({dbf::N("BAN", 2), dbf::C("NAME", 4), dbf::N("ban", 3)});
    // "Ban" matches both BAN and ban regardless of case, and the lookup returns the earlier one,
    // index 0.
    EXPECT_EQ(twice.indexOf("Ban"), 0);
}

}  // namespace
