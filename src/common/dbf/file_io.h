// Binary file access of the table layer (internal): whole-file reads,
// positioned reads and writes, locks and the rollback journal beside a table.
// Every failure is a dbf::Error with a Korean message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbf::io {

// Calls the fault hook of the tests, when one is set, with the step name.
void fault(std::string_view step);

// Reads the whole file that fd refers to.
std::string readAll(int fd, const std::string& path);
void preadExact(int fd, char* buf, std::size_t size, std::uint64_t offset, const std::string& path);
std::string preadString(int fd, std::size_t size, std::uint64_t offset, const std::string& path);
void pwriteAll(int fd, std::string_view bytes, std::uint64_t offset, const std::string& path);
void syncFile(int fd, const std::string& path);
std::uint64_t fileLength(int fd, const std::string& path);

// Whole file through the careful writer of fileops (fault steps "write",
// "written", "rename", "renamed").
void writeAtomically(const std::string& path, std::string_view bytes);
// Removes a file, ignoring errors.
void removeQuietly(const std::string& path);

std::string folderOf(const std::string& path);
std::string baseName(const std::string& path);
std::string systemMessage(int err);

// Locks of the table layer: off only for measurements.
bool lockingEnabled();
void lockExclusive(int fd, const std::string& path);
void lockShared(int fd, const std::string& path);
void unlock(int fd);

// Unlocks on leaving a scope.
class Locked {
public:
    Locked(int fd, const std::string& path, bool exclusive) : fd_(fd)
    {
        exclusive ? lockExclusive(fd, path) : lockShared(fd, path);
    }
    ~Locked() { unlock(fd_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    int fd_;
};

// ---- rollback journal ------------------------------------------------------------
//
// Beside a table "x.dbf" its journal ".x.dbf-journal" holds, while a commit
// writes into the table, the original length of the table and the original
// bytes of every range the commit overwrites. It is complete and on disk
// before the first byte of the table changes; its removal is the commit
// point. A journal found later (its writer died) is rolled back: the ranges
// are put back and the table cut to its original length. A journal that is
// not complete was being written while the table was still untouched, and
// is only removed.
//
// A commit over several tables writes one transaction journal that names
// every table journal, and every table journal names it: the removal of the
// transaction journal is the commit point of them all. A table journal that
// names a transaction journal that no longer exists belongs to a transaction
// that committed, and is only removed.

std::string journalPath(const std::string& table);
std::string transactionJournalPath(const std::string& firstTable);

struct Range {
    std::uint64_t offset = 0;
    std::string bytes;
};

// Writes and syncs the journal of the table open (and locked) at fd for
// the writes about to be done. Steps "journal" and "journaled".
void writeJournal(const std::string& table, int fd, const std::vector<Range>& writes,
                  const std::string& transactionJournal = {});
// Writes and syncs a transaction journal naming the table journals. Step
// "transaction".
void writeTransactionJournal(const std::string& path, const std::vector<std::string>& tableJournals);

// With the table open for writing at fd and locked exclusively: rolls back
// or removes a journal left beside it. Returns true when one was there.
bool recoverJournal(const std::string& table, int fd);
// Same, opening and locking the table itself; throws when the table cannot
// be opened for writing while a journal must be rolled back.
void recoverJournal(const std::string& table);
bool journalExists(const std::string& table);

}  // namespace dbf::io
