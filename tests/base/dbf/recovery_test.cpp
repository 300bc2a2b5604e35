// Tables shared with programs that take no lock: a save that died, or one
// that another program writes into while it commits, never undoes what that
// program wrote, and never reports a save done that is not on disk. Journals
// that are not the table's own are set aside, never applied.
#include "base/dbf/journal.h"
#include "base/dbf/table.h"
#include "base/fileops.h"

#include "tools/child_process.h"
#include "tools/dbf_test_helpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbftest;
using dbf::Table;

namespace {

std::uint32_t countIn(const std::string& bytes)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[4 + i]);
    return v;
}

std::uint64_t recordAt(int r) { return kRosterHeader + std::uint64_t(r) * kRosterRecord; }

std::string siblingRecord()
{
    std::string rec(kRosterRecord, ' ');
    rec.replace(oSCODE, 2, " 9");
    rec.replace(oNAME, 3, "Sib");
    return rec;
}

// The same file rewritten in place (its identity kept), as a pack does.
void rewriteInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    ::close(fd);
}

bool anyLiveNamed(const dbfcheck::File& f, const std::string& name)
{
    for (unsigned long r = 0; r < f.count(); ++r)
        if (!f.deleted(r) && txt::trim(f.field(r, "NAME")) == name) return true;
    return false;
}

// What another program does to a.dbf, and how to see that it is still there.
struct Sibling {
    const char* name;
    std::function<void(const std::string& path, const std::string& original)> write;   // original: the file before the save
    std::function<bool(const dbfcheck::File& f, std::uint32_t countAfterWrite)> kept;   // count as the write left it
};

std::vector<Sibling> siblings()
{
    return {
        {"appends a record",
         [](const std::string& path, const std::string&) {
             const std::uint32_t n = countIn(testsupport::readBytes(path));
             writeWithoutLock(path, recordAt(static_cast<int>(n)), siblingRecord());
             writeWithoutLock(path, 4, le32(n + 1));
         },
         [](const dbfcheck::File& f, std::uint32_t) { return anyLiveNamed(f, "Sib"); }},
        {"edits a record the save changes",
         [](const std::string& path, const std::string&) { writeWithoutLock(path, recordAt(1) + oZIP, "SIB1   "); },
         [](const dbfcheck::File& f, std::uint32_t) { return f.count() > 1 && f.field(1, "ZIP") == "SIB1   "; }},
        {"edits another record",
         [](const std::string& path, const std::string&) { writeWithoutLock(path, recordAt(2) + oZIP, "SIB2   "); },
         [](const dbfcheck::File& f, std::uint32_t) { return f.count() > 2 && f.field(2, "ZIP") == "SIB2   "; }},
        {"rewrites the file and renames it over",
         [](const std::string& path, const std::string& original) {
             // From what it read before the save.
             std::string bytes = original;
             bytes.replace(recordAt(2) + oZIP, 7, "SIB2   ");
             testsupport::writeBytes(path + ".new", bytes);
             std::filesystem::rename(path + ".new", path);
         },
         [](const dbfcheck::File& f, std::uint32_t) { return f.count() > 2 && f.field(2, "ZIP") == "SIB2   "; }},
        {"packs (record 3 and deleted records go)",
         [](const std::string& path, const std::string&) {
             const std::string bytes = testsupport::readBytes(path);
             const std::uint32_t n = countIn(bytes);
             std::string packed = bytes.substr(0, kRosterHeader);
             std::uint32_t kept = 0;
             for (std::uint32_t r = 0; r < n; ++r) {
                 const std::string rec = bytes.substr(recordAt(static_cast<int>(r)), kRosterRecord);
                 if (r == 2 || rec[0] == '*') continue;
                 packed += rec;
                 ++kept;
             }
             packed.replace(4, 4, le32(kept));
             rewriteInPlace(path, packed);
         },
         [](const dbfcheck::File& f, std::uint32_t) { return !anyLiveNamed(f, txt::fromUtf8("박")); }},
        {"zaps",
         [](const std::string& path, const std::string&) {
             std::string header = testsupport::readBytes(path).substr(0, kRosterHeader);
             header.replace(4, 4, le32(0));
             rewriteInPlace(path, header);
         },
         [](const dbfcheck::File& f, std::uint32_t) { return f.count() == 0; }},
    };
}

class SiblingWrites : public ::testing::Test, protected TwoRosterFiles {
protected:
    void SetUp() override
    {
        previous = dbf::setNoticeHandler([this](const std::string& text) { notices.push_back(text); });
    }
    void TearDown() override { dbf::setNoticeHandler(previous); }

    // The save of the fixture (record 2 renamed "X", "추가" appended, record
    // 1 deleted), committed in a child process that dies at the step.
    int crashedCommit(const char* step)
    {
        return inChild([&] {
            Table a;
            a.open(dir.path(), "a.dbf");
            a.setCachedUpdates(true);
            changeLikeASave(a, "X");
            Table::setFaultHook(dieAt(step));
            a.applyUpdates();
            return 0;
        });
    }

    // The same save of both files in one transaction, committed in a child
    // process that dies at the nth "written" step (1: a written, b not yet).
    int crashedTransaction(int nthWritten = 1)
    {
        return inChild([&] {
            Table a, b;
            a.open(dir.path(), "a.dbf");
            b.open(dir.path(), "b.dbf");
            dbf::Transaction tx({&a, &b});
            tx.begin();
            changeLikeASave(a, "X");
            changeLikeASave(b, "X");
            Table::setFaultHook(dieAt("written", nthWritten));
            tx.commit();
            return 0;
        });
    }

    // Empties the folder (but for the files a case keeps).
    void clear(const std::string& keep = "")
    {
        for (const std::string& name : folderEntries(dir.path()))
            if (name != keep) std::filesystem::remove(dir.file(name));
    }

    bool noticeAbout(const std::string& file) const
    {
        for (const std::string& n : notices)
            if (n.find(file) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> notices;
    std::function<void(const std::string&)> previous;
};

TEST_F(SiblingWrites, AreKeptOrReportedAfterACrashAndDuringACommit)
{
    const std::string path = dir.file("a.dbf");
    for (const Sibling& sibling : siblings()) {
        for (const char* step : {"journaled", "written"}) {
            for (const bool crash : {true, false}) {
                SCOPED_TRACE(std::string(sibling.name) + (crash ? ", after a save died at " : ", during a save, at ")
                             + step);
                clear();
                testsupport::writeBytes(path, beforeA);
                testsupport::writeBytes(dir.file("b.dbf"), beforeB);
                notices.clear();
                bool saved = false;
                std::string failure;
                std::uint32_t countAfterWrite = 0;
                if (crash) {
                    ASSERT_EQ(crashedCommit(step), 42);
                    sibling.write(path, beforeA);
                    countAfterWrite = countIn(testsupport::readBytes(path));
                    Table a;
                    a.open(dir.path(), "a.dbf");   // rolls the save back
                } else {
                    Table a;
                    a.open(dir.path(), "a.dbf");
                    a.setCachedUpdates(true);
                    changeLikeASave(a, "X");
                    bool done = false;
                    FaultHook hook([&](std::string_view s) {
                        if (s != step || done) return;
                        done = true;
                        sibling.write(path, beforeA);
                        countAfterWrite = countIn(testsupport::readBytes(path));
                    });
                    try {
                        a.applyUpdates();
                        saved = true;
                    } catch (const dbf::Error& e) {
                        failure = e.what();
                    }
                }
                const dbfcheck::File f(path);   // a whole table: the count agrees with the records
                EXPECT_TRUE(sibling.kept(f, countAfterWrite)) << "the other program's write was undone";
                const bool ours = anyLiveNamed(f, "X") || anyLiveNamed(f, k("추가"));
                if (saved) {
                    EXPECT_TRUE(anyLiveNamed(f, "X") && anyLiveNamed(f, k("추가"))) << "a save reported done is not there";
                } else if (crash) {
                    EXPECT_TRUE(!ours || noticeAbout("a.dbf")) << "records of a dead save left without a word";
                } else {
                    EXPECT_FALSE(failure.empty()) << "a failed save must say so";
                }
                for (const std::string& name : folderEntries(dir.path()))
                    EXPECT_TRUE(name == "a.dbf" || name == "b.dbf" || name.find(".aside-") != std::string::npos)
                        << name << " left behind";
            }
        }
    }
}

TEST_F(SiblingWrites, ARollbackOfACleanSaveIsByteExactAndOneOverAForeignRecordSaysWhich)
{
    // Nobody wrote: the file comes back byte for byte, without a notice.
    ASSERT_EQ(crashedCommit("written"), 42);
    {
        Table a;
        a.open(dir.path(), "a.dbf");
    }
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    EXPECT_TRUE(notices.empty());

    // Another program changed the second record after the save died: that
    // record stays as it wrote it, the first goes back, and the message
    // names the file and record 2.
    ASSERT_EQ(crashedCommit("written"), 42);
    writeWithoutLock(dir.file("a.dbf"), recordAt(1) + oZIP, "SIB1   ");
    const std::string theirs = testsupport::readBytes(dir.file("a.dbf")).substr(recordAt(1), kRosterRecord);
    {
        Table a;
        a.open(dir.path(), "a.dbf");
    }
    const std::string now = testsupport::readBytes(dir.file("a.dbf"));
    EXPECT_EQ(now.substr(recordAt(0), kRosterRecord), beforeA.substr(recordAt(0), kRosterRecord));
    EXPECT_EQ(now.substr(recordAt(1), kRosterRecord), theirs);
    EXPECT_EQ(now.size(), beforeA.size()) << "the appended record is cut off: nothing followed it";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("다른 프로그램이"), std::string::npos);
    EXPECT_NE(notices[0].find("a.dbf"), std::string::npos);
    EXPECT_NE(notices[0].find("레코드 2"), std::string::npos);
}

TEST_F(SiblingWrites, AJournalSealedByTheEarlierByteWiseSumIsStillRolledBack)
{
    // The journal as an earlier version sealed it: magic, body length,
    // body, FNV-1a of the body, end mark.
    const auto resealed = [](std::string file, bool damage) {
        std::uint64_t n = 0;
        for (int i = 0; i < 8; ++i) n |= std::uint64_t(static_cast<unsigned char>(file[8 + i])) << (8 * i);
        if (damage) file[16 + n / 2] ^= 0x01;
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t i = 16; i < 16 + n; ++i) {
            h ^= static_cast<unsigned char>(file[i]);
            h *= 1099511628211ull;
        }
        if (damage) file[16 + n / 2] ^= 0x01;
        for (int i = 0; i < 8; ++i) file[16 + n + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
        return file;
    };
    const std::string journal = dir.file(".a.dbf-journal");
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "its sum does not match" : "its sum matches");
        testsupport::writeBytes(dir.file("a.dbf"), beforeA);
        ASSERT_EQ(crashedCommit("written"), 42);
        const std::string crashed = testsupport::readBytes(dir.file("a.dbf"));
        ASSERT_NE(crashed, beforeA);
        testsupport::writeBytes(journal, resealed(testsupport::readBytes(journal), damaged));
        {
            Table a;
            a.open(dir.path(), "a.dbf");
        }
        // A sum that matches neither seal is a journal whose writer died
        // before it was complete: removed, and the table left alone.
        EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), damaged ? crashed : beforeA);
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
}

TEST_F(SiblingWrites, AppendedRecordsOfADeadSaveAreMarkedDeletedWhenAnotherProgramAppendedAfterThem)
{
    ASSERT_EQ(crashedCommit("written"), 42);
    const std::string path = dir.file("a.dbf");
    const std::uint32_t n = countIn(testsupport::readBytes(path));   // the save's count: 4
    writeWithoutLock(path, recordAt(static_cast<int>(n)), siblingRecord());
    writeWithoutLock(path, 4, le32(n + 1));
    {
        Table a;
        a.open(dir.path(), "a.dbf");
    }
    const dbfcheck::File f(path);
    ASSERT_EQ(f.count(), 5u);
    EXPECT_TRUE(f.deleted(3)) << "the dead save's record";
    EXPECT_EQ(txt::trim(f.field(4, "NAME")), "Sib");
    EXPECT_FALSE(f.deleted(4));
    EXPECT_EQ(txt::trim(f.field(1, "NAME")), k("이")) << "its edit is undone";
}

TEST_F(SiblingWrites, ARecordTornAtASectorBoundaryIsTheSavesOwn)
{
    // A record that straddles a 512-byte boundary, half new and half old
    // (a power loss in the middle of the write), is put back.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 20; ++i) rows.push_back({"1", "1", "1", std::to_string(i + 1), "Name" + std::to_string(i)});
    dbf::createTable(dir.file("c.dbf"), rosterFields(), rows);
    const std::string before = testsupport::readBytes(dir.file("c.dbf"));
    const int r = (512 - kRosterHeader) / kRosterRecord;   // record 6 spans offset 512
    ASSERT_LT(recordAt(r), 512u);
    ASSERT_GT(recordAt(r) + kRosterRecord, 512u);
    ASSERT_EQ(inChild([&] {
                  Table c;
                  c.open(dir.path(), "c.dbf");
                  c.setCachedUpdates(true);
                  c.go(static_cast<std::uint32_t>(r));
                  c.edit();
                  c.setString("NAME", "NewNameXYZ");
                  c.setString("ZIP", "9999999");
                  c.post();
                  Table::setFaultHook(dieAt("written"));
                  c.applyUpdates();
                  return 0;
              }),
              42);
    // Only the part before the boundary reached the disk.
    std::string torn = testsupport::readBytes(dir.file("c.dbf"));
    torn.replace(512, torn.size() - 512, before.substr(512));
    rewriteInPlace(dir.file("c.dbf"), torn);
    {
        Table c;
        c.open(dir.path(), "c.dbf");
    }
    EXPECT_EQ(testsupport::readBytes(dir.file("c.dbf")), before);
    EXPECT_TRUE(notices.empty());
}

// ---- journals that are not the table's own ---------------------------------------

class ForeignJournals : public SiblingWrites {
protected:
    // A journal of a.dbf as a commit would write it, with the fields the
    // case changes.
    dbf::io::Journal journalOfA(const std::function<void(dbf::io::Journal&)>& change)
    {
        const int fd = ::open(dir.file("a.dbf").c_str(), O_RDONLY);
        dbf::io::Journal j;
        j.table = "a.dbf";
        j.identity = dbf::io::identityOf(fd, dir.file("a.dbf"));
        ::close(fd);
        j.headerLength = kRosterHeader;
        j.recordLength = kRosterRecord;
        j.layoutHash = dbf::io::layoutHash(beforeA, kRosterHeader);
        j.oldLength = j.newLength = beforeA.size();
        j.oldCount = j.newCount = 3;
        std::string other = beforeA.substr(recordAt(0), kRosterRecord);
        other.replace(oNAME, 5, "Other");
        // The file holds the "after" bytes: a real rollback would write "before".
        j.ranges.push_back({recordAt(0), other, beforeA.substr(recordAt(0), kRosterRecord)});
        change(j);
        return j;
    }
};

TEST_F(ForeignJournals, AreSetAsideNeverAppliedAndDeleteNothing)
{
    testsupport::writeBytes(dir.file("victim.txt"), "keep me");
    const std::string journal = dir.file(".a.dbf-journal");
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a transaction named by a path",
         [&] {
             dbf::io::writeJournal(dir.file("a.dbf"), 0644,
                                   journalOfA([&](dbf::io::Journal& j) { j.transaction = "../victim.txt"; }));
         }},
        {"a transaction named by an unrelated file",
         [&] { dbf::io::writeJournal(dir.file("a.dbf"), 0644, journalOfA([&](dbf::io::Journal& j) { j.transaction = "victim.txt"; })); }},
        {"another table's journal",
         [&] {
             dbf::io::writeJournal(dir.file("b.dbf"), 0644, journalOfA([&](dbf::io::Journal& j) { j.table = "b.dbf"; }));
             std::filesystem::rename(dir.file(".b.dbf-journal"), journal);
         }},
        {"a journal of a file that was replaced",
         [&] { dbf::io::writeJournal(dir.file("a.dbf"), 0644, journalOfA([&](dbf::io::Journal& j) { j.identity.inode += 1; })); }},
        {"a journal of another layout",
         [&] { dbf::io::writeJournal(dir.file("a.dbf"), 0644, journalOfA([&](dbf::io::Journal& j) { j.layoutHash ^= 1; })); }},
        {"bytes of another format", [&] { testsupport::writeBytes(journal, "KVJRNL\x01\nnot a journal of this version"); }},
        {"a link to another file", [&] { std::filesystem::create_symlink(dir.file("victim.txt"), journal); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear("victim.txt");
        testsupport::writeBytes(dir.file("a.dbf"), beforeA);
        testsupport::writeBytes(dir.file("b.dbf"), beforeB);
        notices.clear();
        c.make();
        Table a;
        a.open(dir.path(), "a.dbf");
        EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA) << "applied";
        EXPECT_EQ(testsupport::readBytes(dir.file("victim.txt")), "keep me");
        EXPECT_EQ(testsupport::readBytes(dir.file("b.dbf")), beforeB);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(journal)));
        int aside = 0;
        for (const std::string& name : folderEntries(dir.path())) aside += name.find(".a.dbf-journal.aside-") == 0;
        EXPECT_EQ(aside, 1) << "set aside under another name";
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("a.dbf"), std::string::npos);
        EXPECT_NE(notices[0].find("적용하지 않고"), std::string::npos);
        EXPECT_EQ(a.recordCount(), 3u);
    }
}

TEST_F(ForeignJournals, ATransactionJournalStaysWhileAJournalNamingItCannotBeRead)
{
    // A transaction died with both tables written; b's journal then cannot be
    // read (a folder in its place): a's rollback must not take the
    // transaction journal away from b.
    ASSERT_EQ(crashedTransaction(2), 42);
    const std::string bJournal = dir.file(".b.dbf-journal");
    std::filesystem::rename(bJournal, dir.file("b-journal.kept"));
    std::filesystem::create_directory(bJournal);
    {
        Table a;
        a.open(dir.path(), "a.dbf");
    }
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    int transactions = 0;
    for (const std::string& name : folderEntries(dir.path())) transactions += name.find("-transaction-") != std::string::npos;
    EXPECT_EQ(transactions, 1);

    // With b's journal back, b is rolled back too and nothing is left.
    std::filesystem::remove(bJournal);
    std::filesystem::rename(dir.file("b-journal.kept"), bJournal);
    {
        Table b;
        b.open(dir.path(), "b.dbf");
    }
    EXPECT_EQ(testsupport::readBytes(dir.file("b.dbf")), beforeB);
    EXPECT_EQ(folderEntries(dir.path()), files);
}

TEST_F(SiblingWrites, ATransactionThatDiedIsUndoneWholeInAFolderMovedSince)
{
    ASSERT_EQ(crashedTransaction(), 42);   // a written, b not yet
    const std::string here = dir.path().substr(0, dir.path().size() - 1), moved = here + "-moved";
    std::filesystem::rename(here, moved);
    std::string a, b;
    std::vector<std::string> left;
    {
        Table ta, tb;
        ta.open(moved, "a.dbf");
        tb.open(moved, "b.dbf");
        a = testsupport::readBytes(moved + "/a.dbf");
        b = testsupport::readBytes(moved + "/b.dbf");
        left = folderEntries(moved);
    }
    std::filesystem::rename(moved, here);
    EXPECT_EQ(a, beforeA);
    EXPECT_EQ(b, beforeB);
    EXPECT_EQ(left, files);
}

TEST_F(ForeignJournals, AJournalThatCannotBeReadLeavesTheTableAsItIsAndSaysSo)
{
    ASSERT_EQ(crashedCommit("written"), 42);
    const std::string halfSaved = testsupport::readBytes(dir.file("a.dbf"));
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file(".a.dbf-journal").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(dir.file("a.dbf").c_str(), 0666), 0);
    // Another account: may write the table, may not read the journal.
    EXPECT_EQ(inChild([&] {
                  if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
                  try {
                      Table a;
                      a.open(dir.path(), "a.dbf");
                      return 3;
                  } catch (const dbf::Error& e) {
                      return std::string(e.what()).find(".a.dbf-journal") != std::string::npos ? 0 : 4;
                  }
              }),
              0);
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), halfSaved);
    EXPECT_TRUE(testsupport::exists(dir.file(".a.dbf-journal")));
}

TEST_F(ForeignJournals, AJournalThatCannotBeRemovedIsNotAppliedAndTheTableOpensAsBeforeTheSave)
{
    ASSERT_EQ(crashedCommit("written"), 42);
    const std::string halfSaved = testsupport::readBytes(dir.file("a.dbf"));
    ASSERT_EQ(::chmod(dir.file("a.dbf").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.file(".a.dbf-journal").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);   // others may not remove names here
    EXPECT_EQ(inChild([&] {
                  if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
                  std::vector<std::string> seen;
                  dbf::setNoticeHandler([&](const std::string& text) { seen.push_back(text); });
                  for (int round = 0; round < 2; ++round) {
                      Table a;
                      a.open(dir.path(), "a.dbf");
                      a.go(1);
                      if (a.asTrimmed("NAME") != k("이") || a.physicalCount() != 3 || a.isDeletedAt(0)) return 3;
                      try {
                          a.edit();
                          return 4;
                      } catch (const dbf::Error& e) {
                          if (std::string(e.what()).find("쓰기 권한") == std::string::npos) return 5;
                      }
                  }
                  return seen.size() == 2 && seen[0].find("쓰기 권한") != std::string::npos ? 0 : 6;
              }),
              0);
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), halfSaved) << "nothing was rolled back half";
    EXPECT_TRUE(testsupport::exists(dir.file(".a.dbf-journal")));
    {
        Table a;   // one who may: rolled back
        a.open(dir.path(), "a.dbf");
    }
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
}

// ---- symbolic links and the start-up sweep ---------------------------------------

TEST_F(SiblingWrites, ATableOpenedThroughALinkKeepsItsJournalAndLockOnTheRealFile)
{
    testsupport::TempDir elsewhere;
    std::filesystem::create_symlink(dir.file("a.dbf"), elsewhere.file("a.dbf"));
    ASSERT_EQ(inChild([&] {
                  Table a;
                  a.open(elsewhere.path(), "a.dbf");
                  a.setCachedUpdates(true);
                  changeLikeASave(a, "X");
                  Table::setFaultHook(dieAt("written"));
                  a.applyUpdates();
                  return 0;
              }),
              42);
    EXPECT_TRUE(testsupport::exists(dir.file(".a.dbf-journal")));
    EXPECT_FALSE(testsupport::exists(elsewhere.file(".a.dbf-journal")));
    // A reader of the real name never sees the half save.
    Table real;
    real.open(dir.path(), "a.dbf", Table::Mode::ReadOnly);
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    // And a lock taken through the link excludes one through the real name.
    Table linked;
    linked.open(elsewhere.path(), "a.dbf");
    linked.beginBatch();
    EXPECT_EQ(inChild([&] {
                  const int fd = ::open(dir.file("a.dbf").c_str(), O_RDWR);
                  return fileops::tryLockFile(fd, true) ? 1 : 0;
              }),
              0);
    linked.endBatch();
}

TEST_F(SiblingWrites, StartUpResolvesEveryLeftoverOfTheFolderButAFileStillBeingWritten)
{
    ASSERT_EQ(crashedTransaction(), 42);
    testsupport::writeBytes(dir.file(".KvWin.ini.tmp-Ab12Cd"), "a settings file half written");
    testsupport::writeBytes(dir.file(".c.dbf-transaction-0123456789abcdef"), "a transaction nobody names");
    const int writing = ::open(dir.file(".x.ini.tmp-ZZ99zz").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_TRUE(fileops::lockFile(writing, true));
    dbf::resolveLeftovers(dir.path());
    EXPECT_EQ(testsupport::readBytes(dir.file("a.dbf")), beforeA);
    EXPECT_EQ(testsupport::readBytes(dir.file("b.dbf")), beforeB);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{".x.ini.tmp-ZZ99zz", "a.dbf", "b.dbf"}));
    EXPECT_TRUE(notices.empty());
    ::close(writing);
}

}  // namespace

namespace {

// The sums a journal keeps of appended records, over pieces of any length
// and any place in their sectors: one byte changed anywhere, in the words
// summed four at a time or in the odd bytes after them, changes them.
TEST(SectorSums, OneByteChangedAnywhereChangesThem)
{
    for (const std::uint64_t offset : {0ull, 3ull, 289ull, 505ull, 511ull, 512ull}) {
        for (const std::size_t length : {1u, 3u, 5u, 7u, 8u, 9u, 31u, 33u, 37u, 63u, 65u, 223u, 513u, 1029u}) {
            std::string bytes(length, ' ');
            for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('A' + (i * 7) % 26);
            const std::vector<std::uint64_t> sums = dbf::io::sectorSums(offset, bytes);
            // One sum per sector the bytes touch.
            ASSERT_EQ(sums.size(), (offset + length - 1) / 512 - offset / 512 + 1) << offset << "+" << length;
            for (std::size_t i = 0; i < length; ++i) {
                std::string changed = bytes;
                changed[i] ^= 0x01;
                EXPECT_NE(dbf::io::sectorSums(offset, changed), sums) << "byte " << i << " of " << offset << "+" << length;
            }
        }
    }
}

}  // namespace

// A dead save of records of an odd length (37 bytes) appended across
// sector boundaries; another program then changed one byte of one of them
// (its last byte, a byte in the middle, the deletion flag): that record is
// kept as it is and reported, never cut off with the save's own.
TEST_F(SiblingWrites, AByteAnotherProgramChangedInTheRecordsOfADeadSaveKeepsItsRecord)
{
    const dbf::FieldList fields{dbf::N("BAN", 2), dbf::C("NAME", 34)};
    const std::string path = dir.file("odd.dbf");
    dbf::createTable(path, fields, {{"1", "A"}, {"2", "B"}, {"3", "C"}});
    const std::string before = testsupport::readBytes(path);
    const std::size_t hl = 32 + 2 * 32 + 1, rl = 37;
    ASSERT_EQ(before.size(), hl + 3 * rl);
    struct Case {
        int record;       // the appended record the other program wrote into (0-based among the appended)
        std::size_t at;   // the byte of it
    };
    for (const Case c : {Case{29, rl - 1}, Case{12, 20}, Case{0, 0}, Case{5, 36}}) {
        SCOPED_TRACE("appended record " + std::to_string(c.record) + ", byte " + std::to_string(c.at));
        testsupport::writeBytes(path, before);
        notices.clear();
        ASSERT_EQ(inChild([&] {
                      Table t;
                      t.open(dir.path(), "odd.dbf");
                      t.setCachedUpdates(true);
                      t.go(0);
                      t.edit();
                      t.setString("NAME", "Changed by the save that dies");
                      t.post();
                      for (int i = 0; i < 30; ++i) {
                          t.append();
                          t.setInteger("BAN", 10 + i);
                          t.setString("NAME", "Appended by the save that dies " + std::to_string(i));
                          t.post();
                      }
                      Table::setFaultHook(dieAt("written"));
                      t.applyUpdates();
                      return 0;
                  }),
                  42);
        const std::uint64_t at = hl + (3 + c.record) * rl + c.at;
        std::string theirs = testsupport::readBytes(path).substr(at, 1);
        theirs[0] = theirs[0] == 'x' ? 'y' : 'x';
        writeWithoutLock(path, at, theirs);
        const std::string record = testsupport::readBytes(path).substr(hl + (3 + c.record) * rl, rl);
        {
            Table t;
            t.open(dir.path(), "odd.dbf");   // rolls the dead save back
        }
        const std::string now = testsupport::readBytes(path);
        ASSERT_GE(now.size(), hl + (4 + c.record) * rl) << "the record the other program wrote into was cut off";
        EXPECT_EQ(now.substr(hl + (3 + c.record) * rl, rl), record);
        EXPECT_EQ(now.substr(0, 4), before.substr(0, 4));
        EXPECT_EQ(now.substr(hl, 3 * rl), before.substr(hl, 3 * rl));
        EXPECT_TRUE(noticeAbout("odd.dbf"));
        const dbfcheck::File f(path);
        EXPECT_GE(f.count(), 4u + c.record) << "the kept record is counted";
    }
}
