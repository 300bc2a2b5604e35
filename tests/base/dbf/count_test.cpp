// The record count while another program that takes no lock writes the same
// table: a zap or a pack landing between a save's last check and its write
// fails the save (naming what it wrote) instead of being reported done;
// appended records go after the count as read right before they are written;
// a count one ahead of the records is waited for, not taken for damage.
#include "base/dbf/journal.h"
#include "base/dbf/table.h"

#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace dbftest;
using dbf::Table;

namespace {

std::uint64_t recordAt(int r) { return kRosterHeader + std::uint64_t(r) * kRosterRecord; }

std::uint32_t countOf(const std::string& bytes)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[4 + i]);
    return v;
}

// The file rewritten in place (its identity kept), as a zap or a pack does.
void rewriteInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    ::close(fd);
}

std::string zapped(const std::string& bytes) { return replaced(bytes.substr(0, kRosterHeader), 4, le32(0)); }

// Another program's record appended at the end, with its count.
std::string appendedBySibling(const std::string& bytes)
{
    std::string rec(kRosterRecord, ' ');
    rec.replace(oSCODE, 2, " 9");
    rec.replace(oNAME, 3, "Sib");
    const std::uint32_t n = countOf(bytes);
    return replaced(bytes.substr(0, recordAt(static_cast<int>(n))) + rec, 4, le32(n + 1));
}

class RecordCount : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 10; ++i) rows.push_back({"1", "1", "1", std::to_string(i + 1), "N" + std::to_string(i)});
        dbf::createTable(path, rosterFields(), rows);
        before = testsupport::readBytes(path);
    }

    // The save of a class in one write batch: records 2..4 renamed, two
    // records appended.
    void saveInABatch(Table& t)
    {
        dbf::WriteBatch batch(t);
        for (std::uint32_t r = 2; r <= 4; ++r) {
            t.go(r);
            t.edit();
            t.setString("NAME", "Mine");
            t.post();
        }
        for (int bun = 11; bun <= 12; ++bun) {
            t.append();
            t.setInteger("BUN", bun);
            t.setString("NAME", "New");
            t.post();
        }
        batch.finish();
    }

    // The same save as a cached commit.
    void saveInACommit(Table& t)
    {
        t.setCachedUpdates(true);
        for (std::uint32_t r = 2; r <= 4; ++r) {
            t.go(r);
            t.edit();
            t.setString("NAME", "Mine");
            t.post();
        }
        for (int bun = 11; bun <= 12; ++bun) {
            t.append();
            t.setInteger("BUN", bun);
            t.setString("NAME", "New");
            t.post();
        }
        t.applyUpdates();
    }

    testsupport::TempDir dir;
    std::string path = dir.file("class.dbf");
    std::string before;
};

TEST_F(RecordCount, AZapOrAPackBetweenTheLastCheckAndAWriteFailsABatchNamingWhatItWrote)
{
    // The sibling acts at the nth "patch" step: after the check of a run of
    // records (or of the count the appended records follow), before the write.
    struct Case {
        const char* what;
        int nth;   // 1: the changed records, 2: the appended ones
        std::function<std::string(const std::string&)> sibling;
        std::vector<const char*> message;
    };
    const Case cases[] = {
        {"zaps before the changed records are written", 1, zapped,
         {"레코드 수를 바꾸었습니다 (10개에서 0개로)", "이미 쓴 레코드: 3~5"}},
        {"zaps before the appended records are written", 2, zapped,
         {"레코드 수를 바꾸었습니다 (10개에서 0개로)", "이미 쓴 레코드: 3~5, 11~12"}},
        {"packs (record 1 goes) before the appended records are written", 2,
         [](const std::string& bytes) {
             return replaced(bytes.substr(0, recordAt(0)) + bytes.substr(recordAt(1)), 4, le32(9));
         },
         {"레코드 수를 바꾸었습니다 (10개에서 9개로)", "이미 쓴 레코드: 3~5, 11~12"}},
        {"appends before the appended records are written", 2, appendedBySibling,
         {"레코드 수를 바꾸었습니다 (10개에서 11개로)", "이미 쓴 레코드: 3~5, 11~12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeBytes(path, before);
        Table t;
        t.open(dir.path(), "class.dbf");
        std::string theirs;
        int seen = 0;
        FaultHook hook([&](std::string_view step) {
            if (step == "patch" && ++seen == c.nth) {
                theirs = c.sibling(testsupport::readBytes(path));
                rewriteInPlace(path, theirs);
            }
        });
        try {
            saveInABatch(t);
            ADD_FAILURE() << "a save written over another program's zap, pack or append was reported done";
        } catch (const dbf::Error& e) {
            for (const char* part : c.message) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
        // The count is the other program's: the batch never wrote its own over it.
        EXPECT_EQ(countOf(testsupport::readBytes(path)), countOf(theirs));
    }
}

TEST_F(RecordCount, AppendedRecordsOfABatchGoAfterTheRecordsAnotherProgramAppendedDuringTheBatch)
{
    Table t;
    t.open(dir.path(), "class.dbf");
    {
        dbf::WriteBatch batch(t);
        t.go(2);
        t.edit();
        t.setString("NAME", "Mine");
        t.post();
        t.append();
        t.setInteger("BUN", 11);
        t.setString("NAME", "New");
        t.post();
        // Another program appends while the batch is open.
        rewriteInPlace(path, appendedBySibling(testsupport::readBytes(path)));
        batch.finish();
    }
    dbfcheck::File f(path);
    ASSERT_EQ(f.count(), 12u);
    EXPECT_EQ(txt::trim(f.field(2, "NAME")), "Mine");
    EXPECT_EQ(txt::trim(f.field(10, "NAME")), "Sib");
    EXPECT_EQ(txt::trim(f.field(11, "NAME")), "New");
    EXPECT_EQ(t.asTrimmed("NAME"), "New") << "the cursor stays on its own record";
    EXPECT_EQ(t.recNo(), 11u);
    EXPECT_EQ(t.physicalCount(), 12u);
}

TEST_F(RecordCount, AZapBetweenTheLastCheckAndAWriteFailsACommitAndLeavesTheZapAlone)
{
    for (const int nth : {1, 2}) {   // before the changed records, before the appended ones
        SCOPED_TRACE(nth);
        testsupport::writeBytes(path, before);
        Table t;
        t.open(dir.path(), "class.dbf");
        int seen = 0;
        FaultHook hook([&](std::string_view step) {
            if (step == "patch" && ++seen == nth) rewriteInPlace(path, zapped(testsupport::readBytes(path)));
        });
        try {
            saveInACommit(t);
            ADD_FAILURE() << "a commit written over another program's zap was reported done";
        } catch (const dbf::Error& e) {
            EXPECT_NE(std::string(e.what()).find("레코드 수를 바꾸었습니다 (10개에서 0개로)"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(t.hasPendingUpdates());
        EXPECT_FALSE(std::filesystem::exists(dir.file(".class.dbf-journal")));
        // Still a table of no records: the commit put nothing back in front
        // of the zap and wrote no count of its own.
        Table reader;
        reader.open(dir.path(), "class.dbf", Table::Mode::ReadOnly);
        EXPECT_EQ(reader.physicalCount(), 0u);
    }
}

TEST_F(RecordCount, AppendedRecordsAreJournaledWithoutACopyAndACrashBeforeTheCommitPointCutsThem)
{
    // A commit of one changed record and 300 new ones that dies after writing them.
    ASSERT_EQ(inChild([&] {
                  Table t;
                  t.open(dir.path(), "class.dbf");
                  t.setCachedUpdates(true);
                  t.go(0);
                  t.edit();
                  t.setString("NAME", "Changed");
                  t.post();
                  for (int i = 0; i < 300; ++i) {
                      t.append();
                      t.setInteger("BAN", 2 + i / 60);
                      t.setInteger("BUN", 1 + i % 60);
                      t.setString("NAME", "New" + std::to_string(i));
                      t.post();
                  }
                  Table::setFaultHook(dieAt("written"));
                  t.applyUpdates();
                  return 0;
              }),
              42);
    EXPECT_EQ(countOf(testsupport::readBytes(path)), 310u) << "the commit had written its records and count";
    // The journal holds where they went and a sum per sector, not the
    // 300 records.
    EXPECT_LT(std::filesystem::file_size(dir.file(".class.dbf-journal")), 300u * kRosterRecord / 4);
    Table t;
    t.open(dir.path(), "class.dbf");
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_EQ(t.physicalCount(), 10u);
}

// A commit that only appends writes no journal: its records go past the
// records every reader reads, and are on disk before the count that shows them.
TEST_F(RecordCount, RecordsOnlyAppendedAreOnDiskBeforeTheirCountAndACrashLeavesOldOrNew)
{
    const auto appendThree = [&](Table& t) {
        t.setCachedUpdates(true);
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.setInteger("BUN", 11 + i);
            t.setString("NAME", "New" + std::to_string(i));
            t.post();
        }
    };
    {
        std::vector<std::string> steps;
        FaultHook hook([&](std::string_view s) {
            if (s == "patched" || s == "sync" || s == "count" || s == "journal" || s == "journaled")
                steps.emplace_back(s);
        });
        Table t;
        t.open(dir.path(), "class.dbf");
        appendThree(t);
        t.applyUpdates();
        EXPECT_EQ(steps, (std::vector<std::string>{"patched", "sync", "count", "sync"}));
    }
    const std::string saved = testsupport::readBytes(path);
    ASSERT_EQ(countOf(saved), 13u);

    struct Case {
        const char* step;
        bool dies;         // a kill, or a failure the save sees
        bool newRecords;   // what the table shows afterwards
    };
    for (const Case c : {Case{"patched", true, false}, Case{"count", true, false}, Case{"written", true, true},
                         Case{"patched", false, false}, Case{"count", false, false}, Case{"commit", false, false}}) {
        SCOPED_TRACE(std::string(c.dies ? "died at " : "failed at ") + c.step);
        testsupport::writeBytes(path, before);
        if (c.dies) {
            ASSERT_EQ(inChild([&] {
                          Table t;
                          t.open(dir.path(), "class.dbf");
                          appendThree(t);
                          Table::setFaultHook(dieAt(c.step));
                          t.applyUpdates();
                          return 0;
                      }),
                      42);
        } else {
            Table t;
            t.open(dir.path(), "class.dbf");
            appendThree(t);
            FaultHook hook(failAt(c.step));
            EXPECT_THROW(t.applyUpdates(), dbf::Error);
        }
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"class.dbf"});
        const std::string now = testsupport::readBytes(path);
        if (c.newRecords) {
            EXPECT_EQ(now, saved);
        } else if (c.dies) {
            // The old count over the records it wrote: every reader reads the table as before.
            EXPECT_EQ(countOf(now), 10u);
            EXPECT_EQ(now.substr(0, before.size() - 1), before.substr(0, before.size() - 1));
        } else {
            EXPECT_EQ(now, before) << "a failed save is put back byte for byte";
        }
        Table t;
        t.open(dir.path(), "class.dbf");
        EXPECT_EQ(t.physicalCount(), c.newRecords ? 13u : 10u);
        // A save afterwards appends where the table's records end.
        t.append();
        t.setInteger("BUN", 20);
        t.post();
        const dbfcheck::File f(path);
        ASSERT_EQ(f.count(), c.newRecords ? 14u : 11u);
        EXPECT_EQ(txt::trim(f.field(f.count() - 1, "BUN")), "20");
    }
}

TEST_F(RecordCount, ACountOneAheadOfTheRecordsIsWaitedForBeforeTheTableIsCalledDamaged)
{
    // Another program that writes the count first, then (a little later) the record.
    const std::string complete = appendedBySibling(before);
    testsupport::writeBytes(path, replaced(before, 4, le32(11)));
    std::thread sibling([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        writeWithoutLock(path, recordAt(10), complete.substr(recordAt(10), kRosterRecord));
    });
    Table t;
    EXPECT_NO_THROW(t.open(dir.path(), "class.dbf"));
    sibling.join();
    EXPECT_EQ(t.physicalCount(), 11u);

    // A count that stays ahead is damage, said as before.
    testsupport::writeBytes(path, replaced(before, 4, le32(11)));
    const auto start = std::chrono::steady_clock::now();
    try {
        Table damaged;
        damaged.open(dir.path(), "class.dbf");
        ADD_FAILURE() << "a table short of a record was opened";
    } catch (const dbf::Error& e) {
        EXPECT_NE(std::string(e.what()).find("레코드 수 11만큼 자료가 없습니다"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A journal written by the version before, which kept the appended records
// whole: a crash it describes is still rolled back.
TEST_F(RecordCount, AJournalOfTheVersionBeforeIsStillRolledBack)
{
    std::string ours(kRosterRecord, ' ');
    ours.replace(oNAME, 4, "Ours");
    testsupport::writeBytes(path, replaced(before + ours, 4, le32(11)));   // the crash left the record and its count

    const auto put64 = [](std::string& out, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto putBytes = [&](std::string& out, std::string_view b) {
        put64(out, b.size());
        out += b;
    };
    const int fd = ::open(path.c_str(), O_RDONLY);
    const dbf::io::Identity id = dbf::io::identityOf(fd, path);
    ::close(fd);
    std::string body;
    putBytes(body, "class.dbf");
    for (std::uint64_t v : {id.inode, id.birthSec, id.birthNsec, std::uint64_t(kRosterHeader), std::uint64_t(kRosterRecord),
                            dbf::io::layoutHash(before, kRosterHeader), std::uint64_t(before.size()),
                            std::uint64_t(before.size() + kRosterRecord), std::uint64_t(10), std::uint64_t(11)})
        put64(body, v);
    putBytes(body, "");
    put64(body, 2);
    put64(body, recordAt(10));
    putBytes(body, "");
    putBytes(body, ours);
    put64(body, 4);
    putBytes(body, le32(10));
    putBytes(body, le32(11));
    std::uint64_t sum = 1469598103934665603ull;   // its seal: FNV-1a of the body
    for (char c : body) {
        sum ^= static_cast<unsigned char>(c);
        sum *= 1099511628211ull;
    }
    std::string journal("KVJRNL\x02\n", 8);
    put64(journal, body.size());
    journal += body;
    put64(journal, sum);
    journal += std::string("KVJEND\x02\n", 8);
    testsupport::writeBytes(dir.file(".class.dbf-journal"), journal);

    Table t;
    t.open(dir.path(), "class.dbf");
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file(".class.dbf-journal")));
}

}  // namespace

namespace {

// A commit of records 2..4 renamed and three records appended, whose
// appended record `over` (0..2) another program overwrites with its own
// after the commit wrote them and before the commit point: a program that
// read the count before this commit wrote its own and appends several
// records, or writes them as it pleases.
class AppendedOverwritten : public RecordCount, public ::testing::WithParamInterface<int> {};

TEST_P(AppendedOverwritten, FailsTheCommitAndKeepsTheOtherProgramsRecord)
{
    const int over = GetParam();
    Table t;
    t.open(dir.path(), "class.dbf");
    t.setCachedUpdates(true);
    for (std::uint32_t r = 2; r <= 4; ++r) {
        t.go(r);
        t.edit();
        t.setString("NAME", "Mine");
        t.post();
    }
    for (int bun = 11; bun <= 13; ++bun) {
        t.append();
        t.setInteger("BUN", bun);
        t.setString("NAME", "New");
        t.post();
    }
    std::string theirs(kRosterRecord, ' ');
    theirs.replace(oSCODE, 2, " 9");
    theirs.replace(oNAME, 3, "Sib");
    bool wrote = false;
    FaultHook hook([&](std::string_view step) {
        if (step != "written" || wrote) return;
        wrote = true;
        writeWithoutLock(path, recordAt(10 + over), theirs);
    });
    try {
        t.applyUpdates();
        ADD_FAILURE() << "a commit one of whose appended records another program holds was reported done";
    } catch (const dbf::Error& e) {
        EXPECT_NE(std::string(e.what()).find("다른 프로그램이"), std::string::npos) << e.what();
    }
    ASSERT_TRUE(wrote);
    EXPECT_TRUE(t.hasPendingUpdates()) << "the save stays to be done again";
    EXPECT_FALSE(std::filesystem::exists(dir.file(".class.dbf-journal")));
    const std::string now = testsupport::readBytes(path);
    EXPECT_EQ(now.substr(recordAt(10 + over), kRosterRecord), theirs) << "the other program's record was undone";
    const dbfcheck::File f(path);
    for (unsigned long r = 0; r < 10; ++r)
        EXPECT_EQ(f.bytes().substr(recordAt(static_cast<int>(r)), kRosterRecord),
                  before.substr(recordAt(static_cast<int>(r)), kRosterRecord))
            << "record " << r << " is put back";
    for (unsigned long r = 10; r < f.count(); ++r)
        EXPECT_TRUE(f.deleted(r) || txt::trim(f.field(r, "NAME")) != "New") << "record " << r << " of the failed save is live";
}

INSTANTIATE_TEST_SUITE_P(EachAppendedRecord, AppendedOverwritten, ::testing::Values(0, 1, 2));

}  // namespace
