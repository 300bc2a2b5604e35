// Cached updates and transactions: changes stay in memory until applied,
// and a failure at any step of a write leaves every file byte-identical.
#include "base/dbf/query.h"
#include "base/dbf/table.h"

#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

using namespace dbftest;
using dbf::Op;
using dbf::Table;

namespace {

// The same changes, whichever way they reach the file.
void change(Table& t, const std::string& name) { changeLikeASave(t, name); }

// Fixture for every test below, using these members of TwoRosterFiles: dir is the temporary
// folder, beforeA and beforeB are the starting bytes of a.dbf and b.dbf, expected is the bytes a
// file holds once change() has been applied, and files is the folder listing that must come back
// unchanged after every test.
class Cached : public ::testing::Test, protected TwoRosterFiles {
protected:
    // Opens both files before each test body; tests that need handles of their own open extra
    // Tables on the same files.
    void SetUp() override
    {
        a.open(dir.path(), "a.dbf");
        b.open(dir.path(), "b.dbf");
    }

    // These are the tables under test; a is opened again in ApplyKeepsTheEndMarkerAndTheDate after
    // its file is rewritten.
    Table a, b;
};

TEST_F(Cached, ChangesAreSeenAtOnceAndWrittenOnlyByApply)
{
    // With caching on, change() stays in memory: the file keeps beforeA while the table and select
    // already see the new state.
    a.setCachedUpdates(true);
    change(a, "X");
    EXPECT_TRUE(a.hasPendingUpdates());
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    // change() edits record 1, appends record 3 and deletes record 0, so 3 + 1 - 1 gives 3 visible
    // records.
    EXPECT_EQ(a.recordCount(), 3u);
    EXPECT_EQ(dbf::select(a, {{"NAME", Op::Equal, "X"}}).size(), 1u);
    // The appended row (SCODE 4) takes index 3, after the three records already in the file.
    EXPECT_EQ(dbf::select(a, {{"SCODE", Op::Equal, 4}}).at(0).recordIndex(), 3u);

    a.applyUpdates();
    EXPECT_FALSE(a.hasPendingUpdates());
    // The folder check below proves that apply leaves no extra file next to a.dbf.
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), expected);   // as if written straight through
    EXPECT_EQ(folderEntries(dir.path()), files);
}

TEST_F(Cached, ApplyKeepsTheEndMarkerAndTheDate)
{
    // This overwrites three bytes at offset 1 and adds a trailing 0x1A byte. a is opened again so
    // that it reads this file and not the one opened in SetUp.
    std::string other = replaced(beforeA, 1, "\x7D\x01\x02") + "\x1A";
    testsupport::writeBytes(dir.file("a.dbf"), other);
    a.open(dir.path(), "a.dbf");
    a.setCachedUpdates(true);
    change(a, "X");
    a.applyUpdates();
    const std::string after = testsupport::readBytes(dir.file("a.dbf"));
    // Apply must rewrite the records but carry over the three header bytes and the trailing byte
    // as it found them.
    EXPECT_EQ(after, replaced(expected, 1, "\x7D\x01\x02") + "\x1A");
}

TEST_F(Cached, CancelUpdatesGoesBackToTheFile)
{
    a.setCachedUpdates(true);
    change(a, "X");
    // This drops the edit, the append and the delete together, so physicalCount and record 1's
    // NAME come back from the file.
    a.cancelUpdates();
    EXPECT_FALSE(a.hasPendingUpdates());
    EXPECT_EQ(a.physicalCount(), 3u);
    EXPECT_EQ(a.recordCount(), 3u);
    a.go(1);
    EXPECT_EQ(a.asTrimmed("NAME"), k("이"));
    // With nothing pending, apply must leave the file untouched.
    a.applyUpdates();   // nothing to write
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
}

TEST_F(Cached, CachingCannotBeTurnedOffWithChangesPendingAndCloseDropsThem)
{
    a.setCachedUpdates(true);
    change(a, "X");
    // Turning caching off or refreshing while changes are pending throws rather than losing them.
    // close, by contrast, drops them and writes nothing.
    EXPECT_THROW(a.setCachedUpdates(false), dbf::Error);
    EXPECT_THROW(a.refresh(), dbf::Error);
    a.close();
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
}

TEST_F(Cached, ApplyThatFailsAtAnyStepLeavesTheFileAsItWas)
{
    // Each named step of apply fails in turn. A fresh Table t is used for each round, and
    // cancelUpdates clears its pending changes before the next one.
    for (const char* step : {"journal", "journaled", "write", "written", "commit"}) {
        SCOPED_TRACE(step);
        Table t;
        t.open(dir.path(), "a.dbf");
        t.setCachedUpdates(true);
        change(t, "X");
        {
            // The hook is scoped so that the checks and cancelUpdates after it run without the
            // fault.
            FaultHook hook(failAt(step));
            EXPECT_THROW(t.applyUpdates(), dbf::Error);
        }
        EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
        EXPECT_EQ(folderEntries(dir.path()), files);   // no temporary or backup file left
        EXPECT_TRUE(t.hasPendingUpdates());
        t.cancelUpdates();
    }
    // And once it works, the bytes are the expected ones.
    a.setCachedUpdates(true);
    // After all the failed rounds, a normal apply on a still produces expected, so the failures
    // left nothing behind that changes the result.
    change(a, "X");
    a.applyUpdates();
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), expected);
}

TEST_F(Cached, AfterApplyStraightWritesGoToTheNewFile)
{
    a.setCachedUpdates(true);
    change(a, "X");
    a.applyUpdates();
    // With caching off again, the straight post must go into the file that apply wrote. ZIP is
    // padded to 7 characters, giving "1      ".
    a.setCachedUpdates(false);
    a.go(2);
    a.edit();
    a.setString("ZIP", "1");
    a.post();
    EXPECT_EQ(dbfcheck::File(dir.file("a.dbf")).field(2, "ZIP"), "1      ");
}

TEST_F(Cached, AFailedStraightPostWritesNothingAndAFailedCountLeavesAReadableFile)
{
    a.go(1);
    a.edit();
    a.setString("NAME", "X");
    {
        FaultHook hook(failAt("post"));
        EXPECT_THROW(a.post(), dbf::Error);
    }
    // A failed straight post keeps the record in edit state, so the caller can retry or cancel.
    EXPECT_TRUE(a.isEditing());
    a.cancel();
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);

    // The record is written before the count: a failure between leaves the
    // old count over a longer file, which opens as before.
    a.append();
    // The fault at "count" comes after the new record's bytes reach the file but before the header
    // count changes. a still counts 3, and a fresh Table reads 3 over a file that only grew at its
    // tail.
    a.setInteger("SCODE", 4);
    {
        FaultHook hook(failAt("count"));
        EXPECT_THROW(a.post(), dbf::Error);
    }
    a.cancel();
    EXPECT_EQ(a.physicalCount(), 3u);
    Table again;
    again.open(dir.path(), "a.dbf");
    EXPECT_EQ(again.recordCount(), 3u);
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")).substr(0, beforeA.size()), beforeA);
    // A straight change() on the reopened table overwrites that stray tail, and the file ends
    // equal to expected.
    change(again, "X");
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), expected);
}

TEST_F(Cached, TransactionCommitWritesBothTablesAndEndsCaching)
{
    // begin puts both tables into caching, so nothing reaches disk until commit. commit writes
    // both files, ends the transaction and turns caching off again.
    dbf::Transaction tx({&a, &b});
    tx.begin();
    change(a, "X");
    change(b, "X");
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    tx.commit();
    EXPECT_FALSE(tx.active());
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), expected);
    EXPECT_EQ(testsupport::readBytes(dir.file("b.dbf")), expected);
    EXPECT_FALSE(a.cachedUpdates());
    EXPECT_FALSE(b.hasPendingUpdates());
    EXPECT_EQ(folderEntries(dir.path()), files);
}

TEST_F(Cached, TransactionThatFailsAnywhereLeavesBothFilesAsTheyWere)
{
    // nth picks which occurrence of the step fails, so failures on a later pass of the same step
    // are covered too.
    struct {
        const char* step;
        int nth;
    } faults[] = {{"journal", 1}, {"journal", 2}, {"journaled", 2}, {"transaction", 1}, {"write", 1},
                  {"write", 2},   {"written", 1}, {"written", 2},   {"commit", 1}};
    for (const auto& f : faults) {
        SCOPED_TRACE(std::string(f.step) + " #" + std::to_string(f.nth));
        Table ta, tb;
        ta.open(dir.path(), "a.dbf");
        tb.open(dir.path(), "b.dbf");
        dbf::Transaction tx({&ta, &tb});
        tx.begin();
        change(ta, "X");
        change(tb, "Y");
        {
            FaultHook hook(failAt(f.step, f.nth));
            EXPECT_THROW(tx.commit(), dbf::Error);
        }
        EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
        EXPECT_EQ(testsupport::readBytes(dir.file("b.dbf")), beforeB);
        EXPECT_EQ(folderEntries(dir.path()), files);
        // A failed commit leaves the transaction active and the changes pending. rollback then
        // drops them and turns caching off on both tables.
        EXPECT_TRUE(tx.active());
        EXPECT_TRUE(ta.hasPendingUpdates());
        tx.rollback();
        EXPECT_FALSE(ta.hasPendingUpdates());
        EXPECT_FALSE(tb.cachedUpdates());
        ta.go(1);
        EXPECT_EQ(ta.asTrimmed("NAME"), k("이"));
        EXPECT_EQ(tb.physicalCount(), 3u);
    }
}

TEST_F(Cached, AFailedCommitCanBeRetried)
{
    dbf::Transaction tx({&a, &b});
    tx.begin();
    change(a, "X");
    change(b, "X");
    {
        // This fails the second occurrence of "written". The transaction stays active, so the
        // plain commit that follows writes both files in full.
        FaultHook hook(failAt("written", 2));
        EXPECT_THROW(tx.commit(), dbf::Error);
    }
    tx.commit();
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), expected);
    EXPECT_EQ(testsupport::readBytes(dir.file("b.dbf")), expected);
}

TEST_F(Cached, RollbackKeepsWhatWasPendingBeforeBegin)
{
    // A list that holds unsaved rows (cached) and a save that fails: the
    // rows stay unsaved in the list, the file is unchanged.
    a.setCachedUpdates(true);
    a.go(1);
    a.edit();
    a.setString("NAME", "Pending");
    // This change is pending before the transaction begins, so rollback must keep it while
    // dropping "During".
    a.post();
    {
        dbf::Transaction tx({&a});
        tx.begin();
        a.go(2);
        a.edit();
        a.setString("NAME", "During");
        a.post();
        tx.rollback();
    }
    EXPECT_TRUE(a.cachedUpdates());
    EXPECT_TRUE(a.hasPendingUpdates());
    a.go(1);
    EXPECT_EQ(a.asTrimmed("NAME"), "Pending");
    a.go(2);
    // Record 2 is back to its name on file, and caching stays on as it was before begin.
    EXPECT_EQ(a.asTrimmed("NAME"), k("박"));
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);

    {
        // Leaving this scope with the transaction still active rolls it back: "Dropped" goes, and
        // the earlier pending change stays.
        dbf::Transaction tx({&a});
        tx.begin();
        a.go(0);
        a.edit();
        a.setString("NAME", "Dropped");
        a.post();
    }   // destroyed while active: rolled back
    a.go(0);
    EXPECT_EQ(a.asTrimmed("NAME"), k("김"));
    EXPECT_TRUE(a.hasPendingUpdates());
}

TEST_F(Cached, CommitPostsARecordStillBeingEdited)
{
    dbf::Transaction tx({&a});
    tx.begin();
    a.go(1);
    a.edit();
    a.setString("NAME", "Edited");
    // commit first posts the record still in edit state. NAME is padded to 10 characters.
    tx.commit();
    EXPECT_EQ(dbfcheck::File(dir.file("a.dbf")).field(1, "NAME"), "Edited    ");
    EXPECT_THROW(tx.commit(), dbf::Error);   // not active any more
}

TEST_F(Cached, UpdateAndDeleteWhereGoIntoTheCache)
{
    a.setCachedUpdates(true);
    // updateWhere returns the number of records changed (BUN > 1 matches 2) and deleteWhere the
    // number deleted. That leaves 2 of 3 visible, and only in memory until apply.
    EXPECT_EQ(dbf::updateWhere(a, {{"BUN", Op::Greater, 1}}, {{"ZIP", "9"}}), 2u);
    EXPECT_EQ(dbf::deleteWhere(a, {{"BUN", Op::Equal, 3}}), 1u);
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    EXPECT_EQ(a.recordCount(), 2u);
    a.applyUpdates();
    dbfcheck::File f(dir.file("a.dbf"));
    EXPECT_EQ(f.field(1, "ZIP"), "9      ");
    // The deleted record stays in the file with its deletion mark.
    EXPECT_TRUE(f.deleted(2));
}


TEST_F(Cached, AStaleTableWritesOnlyOverWhatItReadAndAppendsAfterAnotherAppend)
{
    // stale reads a.dbf before a's commit changes records 0 and 1 in place.
    Table stale;
    // stale reads a.dbf before a's apply rewrites records 0 and 1.
    stale.open(dir.path(), "a.dbf");
    a.setCachedUpdates(true);
    change(a, "X");
    a.applyUpdates();

    stale.go(1);
    stale.edit();
    stale.setString("NAME", "Lost?");
    try {
        stale.post();
        ADD_FAILURE() << "a record changed by another writer was overwritten";
    } catch (const dbf::Error& e) {
        // The post throws the shared message text, and the file keeps a's bytes.
        EXPECT_STREQ(e.what(), dbf::kChangedByAnotherProgram);
    }
    stale.cancel();
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), expected);
    // A record nobody else changed is written at once.
    stale.go(2);
    stale.edit();
    stale.setString("NAME", "Kept");
    // Record 2 was untouched by a, so stale's post goes through without disturbing record 1.
    stale.post();
    EXPECT_EQ(dbfcheck::File(dir.file("a.dbf")).field(2, "NAME"), "Kept      ");
    EXPECT_EQ(dbfcheck::File(dir.file("a.dbf")).field(1, "NAME"), "X         ");

    // Two tables appending to one file: each record goes after the records
    // the file holds at that moment.
    Table first, second;
    first.open(dir.path(), "b.dbf");
    second.open(dir.path(), "b.dbf");
    first.append();
    first.setString("NAME", "One");
    first.post();
    second.append();
    second.setString("NAME", "Two");
    second.post();
    // second's record must land after the one first appended, even though second opened the file
    // before that append.
    expectOwnAppendAfterTheirs(second, dir.file("b.dbf"), "One", "Two");
}

TEST_F(Cached, ACommitKeepsWhatAnotherWriterChangedMeanwhile)
{
    // The list holds cached changes; meanwhile names are fixed straight in
    // the file by another table, which also appends a row.
    a.setCachedUpdates(true);
    change(a, "X");   // edits record 1, appends record 3, deletes record 0
    Table other;
    other.open(dir.path(), "a.dbf");
    other.go(2);
    other.edit();
    other.setString("NAME", "Renamed");
    other.post();
    other.append();
    other.setString("NAME", "Theirs");
    other.post();

    // Apply merges with the file as it now stands: 3 original + 1 theirs + 1 ours = 5. Record 2
    // keeps the other writer's name, and our append moves to index 4.
    a.applyUpdates();
    dbfcheck::File f(dir.file("a.dbf"));
    ASSERT_EQ(f.count(), 5u);
    EXPECT_TRUE(f.deleted(0));
    EXPECT_EQ(f.field(1, "NAME"), "X         ");
    EXPECT_EQ(f.field(2, "NAME"), "Renamed   ");   // the other writer's change stays
    EXPECT_EQ(f.field(3, "NAME"), "Theirs    ");
    EXPECT_EQ(f.field(4, "NAME"), k("추가") + "      ");   // ours goes after theirs
    // SCODE is right-aligned in two characters.
    EXPECT_EQ(f.field(4, "SCODE"), " 4");
    EXPECT_EQ(a.physicalCount(), 5u);   // the table now holds what the file holds
    EXPECT_EQ(folderEntries(dir.path()), files);
}

TEST_F(Cached, ACommitOverAFileOfAnotherLayoutIsRefused)
{
    a.setCachedUpdates(true);
    change(a, "X");
    // This overwrites a.dbf with a file of one different field. Apply must throw, leave those new
    // bytes as they are, and keep the changes pending.
    dbf::createTable(dir.file("a.dbf"), {dbf::C("OTHER", 5)}, {{"x"}});
    const std::string now = testsupport::readBytes(dir.file("a.dbf"));
    EXPECT_THROW(a.applyUpdates(), dbf::Error);
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), now);
    EXPECT_TRUE(a.hasPendingUpdates());
}

}  // namespace
