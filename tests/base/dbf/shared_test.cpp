// Table files shared with other processes: locks, in-place commits with a
// rollback journal, recovery after a process died at any step, the checks
// before writing, and files that are not regular or not writable.
#include "base/dbf/query.h"
#include "base/dbf/slot_file.h"
#include "base/dbf/table.h"
#include "base/fileops.h"

#include "tools/child_process.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace dbftest;
using dbf::Table;

namespace {

using testsupport::startChild;
using testsupport::waitChild;

// Thin wrapper so the tests read as one verb; the change made to the table for a given name is
// whatever changeLikeASave does with it.
void change(Table& t, const std::string& name) { changeLikeASave(t, name); }

// A cached edit of one field of one record.
void cacheEdit(Table& t, std::uint32_t record, const char* field, const std::string& value)
{
    // Cached mode keeps the posted edit in the table until applyUpdates or cancelUpdates, so
    // another process can act between the edit and the write, which the refusal tests depend on.
    t.setCachedUpdates(true);
    t.go(record);
    t.edit();
    t.setString(field, value);
    t.post();
}

// Gives the file's inode so a test can tell an in-place write from one that puts a new file at the
// path.
ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    // A failed stat yields 0, so a path that vanished compares unequal to the inode taken before.
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The fixture's dir, beforeA, beforeB, expected and files come from TwoRosterFiles; each test
// writes beforeA (and beforeB) back itself before every case, because one fixture instance serves
// all the cases of a loop.
class SharedTable : public ::testing::Test, protected TwoRosterFiles {
protected:
    // Commits the changes of both tables (or of a only) in a child process
    // that the hook may end.
    int commitInChild(std::function<void(std::string_view)> hook, bool both)
    {
        // The callers treat the child's status 42 as the hook having ended it at its step, and 0
        // as a commit that ran to its end.
        return inChild([&] {
            Table a, b;
            a.open(dir.path(), "a.dbf");
            b.open(dir.path(), "b.dbf");
            // With both false only a.dbf is in the transaction, so b.dbf must come out of every
            // case byte for byte as it went in.
            dbf::Transaction tx(both ? std::vector<Table*>{&a, &b} : std::vector<Table*>{&a});
            tx.begin();
            change(a, "X");
            if (both) change(b, "X");
            // The hook is installed after both changes, so a fault it raises can fire only inside
            // commit, never during the edits.
            Table::setFaultHook(std::move(hook));
            tx.commit();
            return 0;
        });
    }

    // What a later open sees: opening rolls back what a dead writer left.
    std::pair<std::string, std::string> openAndRead()
    {
        // Both tables stay open while the files are read, so the bytes compared are what the opens
        // left after any rollback.
        Table a, b;
        a.open(dir.path(), "a.dbf");
        b.open(dir.path(), "b.dbf");
        return {testsupport::readBytes(dir.file("a.dbf")), testsupport::readBytes(dir.file("b.dbf"))};
    }
};

// Each case names a step of the commit and which occurrence of it ends the child; only a death at
// committed counts as done, every earlier one must leave beforeA after the next open.
TEST_F(SharedTable, ACommitKilledAtAnyStepIsOldOrNewAfterTheNextOpen)
{
    struct {
        const char* step;
        int nth;
        bool committed;
    } cases[] = {{"journal", 1, false}, {"journaled", 1, false}, {"write", 1, false},
                 {"written", 1, false}, {"commit", 1, false},    {"committed", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Only a.dbf is reset here because the single-table commit never touches b.dbf.
        testsupport::writeBytes(dir.file("a.dbf"), beforeA);
        EXPECT_EQ(commitInChild(dieAt(c.step, c.nth), false), 42);
        const auto [a, b] = openAndRead();
        EXPECT_EQ(a, c.committed ? expected : beforeA);
        EXPECT_EQ(b, beforeB);
        // The recovering open must also remove the journal and any temporary file the dead child
        // left.
        EXPECT_EQ(folderEntries(dir.path()), files) << "no journal or temporary file is left";
    }
}

// A step with nth 2 is its second occurrence in the same commit, such as the second table's
// journal or write, so a death can fall between the two tables' writes.
TEST_F(SharedTable, ATransactionKilledAtAnyStepIsBothOldOrBothNewAfterTheNextOpen)
{
    struct {
        const char* step;
        int nth;
        bool committed;
    } cases[] = {{"journal", 1, false},   {"journal", 2, false},   {"journaled", 2, false},
                 {"transaction", 1, false}, {"write", 1, false},   {"written", 1, false},
                 {"write", 2, false},     {"written", 2, false},   {"commit", 1, false},
                 {"committed", 1, true}};
    for (const auto& c : cases) {
        // Recovery must roll back both tables whichever one is opened first, so each case is run
        // once from each side.
        for (const char* openedFirst : {"a.dbf", "b.dbf"}) {
            SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.nth) + ", opened first: " + openedFirst);
            testsupport::writeBytes(dir.file("a.dbf"), beforeA);
            testsupport::writeBytes(dir.file("b.dbf"), beforeB);
            EXPECT_EQ(commitInChild(dieAt(c.step, c.nth), true), 42);
            // The first table stays open while openAndRead opens both again, so an open of an
            // already held, already recovered file is covered too.
            Table first;
            first.open(dir.path(), openedFirst);
            const auto [a, b] = openAndRead();
            EXPECT_EQ(a, c.committed ? expected : beforeA);
            EXPECT_EQ(b, c.committed ? expected : beforeB);
            EXPECT_EQ(folderEntries(dir.path()), files) << "no journal or temporary file is left";
        }
    }
}

TEST_F(SharedTable, ARollbackKilledOnTheWayIsFinishedByTheNextOpen)
{
    for (bool both : {false, true}) {
        for (const char* step : {"rollback", "rolledback"}) {
            SCOPED_TRACE(std::string(step) + (both ? ", transaction" : ", one table"));
            testsupport::writeBytes(dir.file("a.dbf"), beforeA);
            testsupport::writeBytes(dir.file("b.dbf"), beforeB);
            // Dying after the first write leaves a half-done commit for the next open to roll
            // back; the check below confirms one file differs from its before bytes.
            ASSERT_EQ(commitInChild(dieAt("written", 1), both), 42);   // one table written, the other not
            EXPECT_TRUE(testsupport::readBytes(dir.file("a.dbf")) != beforeA
                        || testsupport::readBytes(dir.file("b.dbf")) != beforeB);
            EXPECT_EQ(inChild([&] {
                          // The hook is set before the open, so the step it ends on lies inside
                          // the rollback the open performs.
                          Table::setFaultHook(dieAt(step));
                          Table a;
                          a.open(dir.path(), "a.dbf");
                          return 0;
                      }),
                      42);
            // A third open must finish the interrupted rollback: both files back to their before
            // bytes, no leftovers.
            const auto [a, b] = openAndRead();
            EXPECT_EQ(a, beforeA);
            EXPECT_EQ(b, beforeB);
            EXPECT_EQ(folderEntries(dir.path()), files);
        }
    }
}

// Checks that a commit writes into the same file rather than replacing it, so a slot file holding
// the old descriptor still writes where the table reads.
TEST_F(SharedTable, ACommitKeepsTheFilesIdentityAndAHeldSlotFileWritesIntoIt)
{
    const std::string path = dir.file("1-1-3-12.dbf");
    dbf::CreateSlotFile(path, 3, 4, examScoreFields(), ' ');
    const ino_t inode = inodeOf(path);
    dbf::SlotFile held;
    // The slot file is opened before the child commits, so its patch below goes through a
    // descriptor taken before the commit.
    ASSERT_TRUE(held.open(path, 3, examScoreFields())) << held.lastError();

    // Another process commits an import into the file the slot file holds open.
    EXPECT_EQ(inChild([&] {
                  Table t;
                  t.open(dir.path(), "1-1-3-12.dbf");
                  cacheEdit(t, 0, "GEK", "70");
                  t.applyUpdates();
                  return 0;
              }),
              0);
    // Class 3, number 2 is slot 1 in a file that starts at class 3 ((3-3)*80 + 2 - 1), which is
    // why record 1 is read back.
    ASSERT_TRUE(held.patchField(3, 2, 5, " 85.0000")) << held.lastError();
    // The same inode after the commit shows the table wrote in place.
    EXPECT_EQ(inodeOf(path), inode);
    dbfcheck::File f(path);
    EXPECT_EQ(f.field(0, "GEK"), " 70.0000");
    EXPECT_EQ(f.field(1, "GEK"), " 85.0000");

    // And a patch by another process through its held slot file, then our commit.
    Table t;
    t.open(dir.path(), "1-1-3-12.dbf");
    // The edit of record 2 is cached before the child patches record 3 (class 3, number 4), so our
    // later commit must not carry stale bytes over either patch.
    cacheEdit(t, 2, "JU", "10");
    EXPECT_EQ(inChild([&] {
                  dbf::SlotFile s;
                  return s.open(path, 3, examScoreFields()) && s.patchField(3, 4, 5, " 60.0000") ? 0 : 1;
              }),
              0);
    t.applyUpdates();
    dbfcheck::File g(path);
    EXPECT_EQ(g.field(2, "JU"), " 10.0000");
    EXPECT_EQ(g.field(3, "GEK"), " 60.0000");
    EXPECT_EQ(g.field(1, "GEK"), " 85.0000");
}

// Each process owns every other record, so no two commits touch the same record and none may be
// refused.
TEST_F(SharedTable, TwoProcessesCommittingDifferentRecordsLoseNothing)
{
    constexpr int kRecords = 40, kCommits = 500;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < kRecords; ++i) rows.push_back({"1", "1", "1", std::to_string(i + 1)});
    dbf::createTable(dir.file("c.dbf"), rosterFields(), rows);
    const auto writer = [&](int side) {
        return [&, side] {
            Table t;
            t.open(dir.path(), "c.dbf");
            t.setCachedUpdates(true);
            int failures = 0;
            for (int i = 0; i < kCommits; ++i) {
                // Side 0 writes even records and side 1 odd ones: for i = 7 and side 1 the record
                // is 2*(7 % 20) + 1 = 15.
                t.go(static_cast<std::uint32_t>(2 * (i % (kRecords / 2)) + side));
                t.edit();
                t.setString("NAME", (side ? "B" : "A") + std::to_string(i));
                t.post();
                try {
                    t.applyUpdates();
                } catch (const dbf::Error&) {
                    ++failures;
                    t.cancelUpdates();
                }
            }
            return failures;
        };
    };
    const pid_t a = startChild(writer(0)), b = startChild(writer(1));
    EXPECT_EQ(waitChild(a), 0);
    EXPECT_EQ(waitChild(b), 0);
    dbfcheck::File f(dir.file("c.dbf"));
    ASSERT_EQ(f.count(), static_cast<unsigned>(kRecords));
    for (int r = 0; r < kRecords; ++r) {
        // Record r is written when i % 20 equals r / 2, last at 480 + r / 2: for r = 5 that is
        // 482, so the name must read B482.
        const int last = kCommits - kRecords / 2 + r / 2;   // the last commit that wrote record r
        std::string name = (r % 2 ? "B" : "A") + std::to_string(last);
        // Padded with blanks to 10, the width the NAME field reads back at, as the Late check
        // further on also shows.
        name.resize(10, ' ');
        EXPECT_EQ(f.field(r, "NAME"), name) << "record " << r;
    }
}

TEST_F(SharedTable, TwoProcessesAppendingLoseNothing)
{
    constexpr int kEach = 300;
    const auto appender = [&](char side) {
        return [&, side] {
            Table t;
            t.open(dir.path(), "a.dbf");
            for (int i = 0; i < kEach; ++i) {
                t.append();
                t.setString("NAME", side + std::to_string(i));
                t.post();
                // After post the cursor must still be on the record just appended, even if the
                // other process appended in between.
                if (t.asTrimmed("NAME") != side + std::to_string(i)) return 1;   // the cursor is on its own record
            }
            return 0;
        };
    };
    const pid_t a = startChild(appender('A')), b = startChild(appender('B'));
    // Meanwhile the file opens whole every time, never half appended.
    int opened = 0, refused = 0;
    // Opens read-only in a loop while both children append; not one open may be refused, so no
    // open sees a half-appended file.
    while (opened + refused < 300) {
        try {
            Table t;
            t.open(dir.path(), "a.dbf", Table::Mode::ReadOnly);
            ++opened;
        } catch (const dbf::Error&) {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(waitChild(a), 0);
    EXPECT_EQ(waitChild(b), 0);
    dbfcheck::File f(dir.file("a.dbf"));
    // Three records were there before the appends, and each child adds kEach.
    ASSERT_EQ(f.count(), 3u + 2 * kEach);
    std::set<std::string> names;
    // Starting at 3 skips the records there before; 600 distinct names mean no append overwrote
    // another.
    for (unsigned i = 3; i < f.count(); ++i) names.insert(txt::trim(f.field(i, "NAME")));
    EXPECT_EQ(names.size(), 2u * kEach);
}

TEST_F(SharedTable, AfterACommitBehindAnotherProcesssAppendTheCursorStaysOnItsOwnRecord)
{
    Table a;
    a.open(dir.path(), "a.dbf");
    a.setCachedUpdates(true);
    a.append();
    a.setString("NAME", "Ours");
    a.post();
    EXPECT_EQ(inChild([&] {
                  Table t;
                  t.open(dir.path(), "a.dbf");
                  t.append();
                  t.setString("NAME", "Theirs");
                  t.post();
                  return 0;
              }),
              0);
    a.applyUpdates();
    // The helper checks that the other process's record comes first and our append, with the
    // cursor on it, after it.
    expectOwnAppendAfterTheirs(a, dir.file("a.dbf"), "Theirs", "Ours");
}

TEST_F(SharedTable, TheSameRecordCommittedByTwoProcessesIsRefusedNotOverwritten)
{
    Table a;
    a.open(dir.path(), "a.dbf");
    // We change NAME while the child changes ZIP of the same record, so the refusal is per record,
    // not per field.
    cacheEdit(a, 1, "NAME", "Ours");
    EXPECT_EQ(inChild([&] {
                  Table t;
                  t.open(dir.path(), "a.dbf");
                  t.go(1);
                  t.edit();
                  t.setString("ZIP", "Theirs");
                  t.post();
                  return 0;
              }),
              0);
    // The file as the child left it; the refused commit must leave these bytes alone.
    const std::string theirs = testsupport::readBytes(dir.file("a.dbf"));
    try {
        a.applyUpdates();
        ADD_FAILURE() << "the other process's change was overwritten";
    } catch (const dbf::Error& e) {
        EXPECT_STREQ(e.what(), dbf::kChangedByAnotherProgram);
    }
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), theirs);
    // The refused edit stays pending, so the table can still apply or cancel it.
    EXPECT_TRUE(a.hasPendingUpdates());
    EXPECT_EQ(folderEntries(dir.path()), files);
}

TEST_F(SharedTable, NothingIsWrittenWhenTheFileIsNoLongerWhatTheTableRead)
{
    // Each case changes the file behind the table's back after it cached
    // its edit of record 1.
    const struct {
        const char* what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"the record changed", [&] { testsupport::writeBytes(dir.file("a.dbf"), replaced(beforeA, kRosterHeader + kRosterRecord + oZIP, "9")); }},
        {"records removed (a pack)",
         [&] {
             // The file now holds two records, so record 1 is no longer the record the table read.
             dbf::createTable(dir.file("a.dbf"), rosterFields(), {{"1", "1", "1", "2", k("이")}, {"1", "1", "1", "3", k("박")}});
         }},
        {"another layout", [&] { dbf::createTable(dir.file("a.dbf"), {dbf::C("OTHER", 5)}, {{"x"}}); }},
        {"a field renamed", [&] { testsupport::writeBytes(dir.file("a.dbf"), replaced(beforeA, 32, "SKODE")); }},
    };
    for (const auto& c : cases) {
        for (bool cached : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (cached ? ", cached" : ", straight"));
            testsupport::writeBytes(dir.file("a.dbf"), beforeA);
            Table t;
            t.open(dir.path(), "a.dbf");
            t.setCachedUpdates(cached);
            t.go(1);
            t.edit();
            t.setString("NAME", "Mine");
            // In straight mode post itself writes, so it is held back until after the file was
            // changed behind the table.
            if (cached) t.post();
            c.meanwhile();
            const std::string now = testsupport::readBytes(dir.file("a.dbf"));
            try {
                // The check happens at the moment of writing in both modes: applyUpdates when
                // cached, post when not.
                cached ? t.applyUpdates() : t.post();
                ADD_FAILURE() << "written";
            } catch (const dbf::Error& e) {
                EXPECT_STREQ(e.what(), dbf::kChangedByAnotherProgram);
            }
            EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), now);
        }
    }
}

TEST_F(SharedTable, ACommitOfNeighbouringRecordsIsRefusedWhenAnyOfThemChanged)
{
    // Records 0-2 are changed in the cache and checked and written as one
    // run; another program changes the ZIP of one of them (or of none).
    for (int changed : {0, 1, 2, -1}) {
        SCOPED_TRACE("record changed by the other program: " + std::to_string(changed));
        testsupport::writeBytes(dir.file("a.dbf"), beforeA);
        Table t;
        t.open(dir.path(), "a.dbf");
        for (std::uint32_t r = 0; r < 3; ++r) cacheEdit(t, r, "NAME", "Mine" + std::to_string(r));
        if (changed >= 0)
            testsupport::writeBytes(dir.file("a.dbf"),
                                    replaced(beforeA, kRosterHeader + changed * kRosterRecord + oZIP, "9"));
        const std::string now = testsupport::readBytes(dir.file("a.dbf"));
        if (changed < 0) {
            t.applyUpdates();
            dbfcheck::File f(dir.file("a.dbf"));
            for (unsigned r = 0; r < 3; ++r) EXPECT_EQ(txt::trim(f.field(r, "NAME")), "Mine" + std::to_string(r));
            continue;
        }
        try {
            t.applyUpdates();
            ADD_FAILURE() << "written";
        } catch (const dbf::Error& e) {
            EXPECT_STREQ(e.what(), dbf::kChangedByAnotherProgram);
        }
        EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), now);
        // The whole run is refused, not just its changed record, and all three edits stay pending.
        EXPECT_TRUE(t.hasPendingUpdates());
    }
}

TEST_F(SharedTable, AWriteWaitsForTheLockAnotherProgramHolds)
{
    // An exclusive lock taken straight through fileops on a raw descriptor, outside any Table.
    const int fd = ::open(dir.file("a.dbf").c_str(), O_RDWR);
    ASSERT_TRUE(fileops::lockFile(fd, true));
    const pid_t child = startChild([&] {
        Table t;
        t.open(dir.path(), "a.dbf");   // reading waits too
        t.go(1);
        t.edit();
        t.setString("NAME", "Late");
        t.post();
        return 0;
    });
    // Gives the child 300 ms in which it would have written had it not waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child is still running, here blocked on the lock.
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the child did not wait for the lock";
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    fileops::unlockFile(fd);
    EXPECT_EQ(waitChild(child), 0);
    ::close(fd);
    // Once the lock is let go the child's post lands.
    EXPECT_EQ(dbfcheck::File(dir.file("a.dbf")).field(1, "NAME"), "Late      ");
}

TEST_F(SharedTable, AFifoIsRefusedAtOnce)
{
    // Opening a FIFO can block until a peer opens its other end, so the opens run in a child whose
    // wait is bounded by a second.
    ASSERT_EQ(::mkfifo(dir.file("fifo.dbf").c_str(), 0644), 0);
    const pid_t child = startChild([&] {
        int refused = 0;
        try {
            Table t;
            t.open(dir.path(), "fifo.dbf");
        } catch (const dbf::Error& e) {
            // The first open counts only if its message holds the text checked for, not just for
            // any error.
            refused += std::string(e.what()).find("일반 파일") != std::string::npos;
        }
        for (auto mode : {Table::Mode::ReadOnly}) {
            try {
                Table t;
                t.open(dir.path(), "fifo.dbf", mode);
            } catch (const dbf::Error&) {
                ++refused;
            }
        }
        dbf::SlotFile s;
        refused += !s.open(dir.file("fifo.dbf"), 1, examScoreFields());
        return refused;
    });
    // Three refusals: the read-write open, the read-only open and the slot file.
    EXPECT_EQ(testsupport::waitChildFor(child, std::chrono::seconds(1)), 3) << "refused, within a second";
}

TEST_F(SharedTable, AFileWithoutWritePermissionIsNeverWritten)
{
    ASSERT_EQ(::chmod(dir.file("a.dbf").c_str(), 0444), 0);
    Table t;
    t.open(dir.path(), "a.dbf");
    t.setCachedUpdates(true);
    change(t, "X");
    // Each way of writing must fail: a cached commit, a straight edit, creating the table anew and
    // opening it as a slot file.
    EXPECT_THROW(t.applyUpdates(), dbf::Error);
    t.cancelUpdates();
    t.setCachedUpdates(false);
    EXPECT_THROW(t.edit(), dbf::Error);
    EXPECT_THROW(dbf::createTable(dir.file("a.dbf"), rosterFields()), dbf::Error);
    dbf::SlotFile s;
    EXPECT_FALSE(s.open(dir.file("a.dbf"), 1, rosterFields()));
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    EXPECT_EQ(folderEntries(dir.path()), files);
}

TEST_F(SharedTable, LeftoverTemporaryFilesAreRemovedButNotOneBeingWritten)
{
    // A temporary file no one holds locked counts as left by a dead writer and is removed when
    // a.dbf is opened.
    testsupport::writeBytes(dir.file(".a.dbf.tmp-ABC123"), "left by a process that died");
    const int writing = ::open(dir.file(".a.dbf.tmp-XYZ789").c_str(), O_RDWR | O_CREAT, 0644);
    // The held lock marks this temporary file as being written, so the open must keep it.
    ASSERT_TRUE(fileops::lockFile(writing, true));
    Table t;
    t.open(dir.path(), "a.dbf");
    // The listing keeps the locked temporary file and the two tables; the unlocked leftover is
    // gone.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{".a.dbf.tmp-XYZ789", "a.dbf", "b.dbf"}));
    ::close(writing);
}

}  // namespace
