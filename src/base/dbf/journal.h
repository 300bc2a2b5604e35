// The rollback journal of the table layer (internal).
//
// Beside a table "x.dbf" its journal ".x.dbf-journal" holds, while a commit
// writes into the table, what the commit found and what it writes: for each
// range its bytes before and after, the table's length and record count
// before and after, the table's file name, identity and layout. It is
// complete and on disk before the first byte of the table changes; marking
// its removal (or, for a commit over several tables, the removal of their
// transaction journal) is the commit point.
//
// A journal found pending (its writer died) is rolled back by the rule that
// a crash or a recovery never undoes what another program wrote: a record
// is put back only where the file still holds the commit's before- or
// after-image (a write torn at a sector boundary counts as the commit's);
// a record another program wrote since is kept and reported. Records the
// commit appended are not kept in it: only where they go, the bytes they
// covered and a sum of each 512-byte sector of what the commit writes there,
// enough to tell its own sectors (or sectors never written, all zero) from
// another program's. They are cut off only when nothing follows them and the
// count is still the commit's; otherwise they are marked deleted and the
// count is made to agree with the records present. A journal that does not belong to
// its table (another name, another file, another layout, a transaction
// journal that is no name of ours) is set aside under another name, never
// applied, and reported. A journal that is not complete was being written
// while the table was still untouched, and is removed.
//
// A commit that only appends records to one table writes no journal (its
// records lie past the count until the count, written last, names them).
//
// A commit over several tables writes one transaction journal beside them
// that names every table journal, and every table journal names it by its
// file name: its removal is the commit point of them all. A table journal
// whose transaction journal is gone belongs to a transaction that committed.
#pragma once

#include "base/dbf/field.h"
#include "base/dbf/file_io.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf::io {

std::string journalPath(const std::string& table);
// The table file name a journal's file name belongs to (".x.dbf-journal"
// gives "x.dbf"); empty for any other name.
std::string tableOfJournal(std::string_view name);
// ".<table>-transaction-<16 hex digits>"
bool isTransactionJournalName(std::string_view name);
// A new, unused name of a transaction journal beside firstTable.
std::string newTransactionJournalPath(const std::string& firstTable);
// True for the names the layer gives its own files beside a table (journals,
// transaction journals, journals set aside).
bool isLayerFileName(std::string_view name);

struct Range {
    std::uint64_t offset = 0;
    std::string before;   // the bytes there before (shorter where the file ended)
    std::string after;    // the bytes the commit writes
};

// The records a commit appends after the records of the file.
struct Appended {
    std::uint64_t offset = 0;    // where they start: after the old records
    std::uint64_t length = 0;    // their bytes (and an end-of-file byte after them)
    std::string before;          // the bytes there before (shorter where the file ended)
    std::vector<std::uint64_t> sums;   // per 512-byte sector of the file they touch: the sum of their part of it
    // The bytes the commit writes there, while the process that commits
    // still holds them (never in the journal's file): its own rollback then
    // tells its records from another program's record by record, not only
    // sector by sector.
    std::string_view image;
};
// The sums of Appended for bytes written at offset.
std::vector<std::uint64_t> sectorSums(std::uint64_t offset, std::string_view bytes);

struct Journal {
    std::string table;   // file name of the table
    Identity identity;
    std::uint64_t headerLength = 0, recordLength = 0, layoutHash = 0;
    std::uint64_t oldLength = 0, newLength = 0, oldCount = 0, newCount = 0;
    std::string transaction;   // file name of the transaction journal, or empty
    std::vector<Range> ranges;         // records changed in place, and the count
    std::optional<Appended> appended;  // records appended
};

// Hash of the bytes that describe a table's layout: header and record
// length and the field descriptors.
std::uint64_t layoutHash(std::string_view header, std::size_t headerLength);

// Writes the journal of a commit beside the table, made new (with the
// table's permission bits), and puts it and its name on disk (steps
// "journal", "journaled"). Throws Error, leaving no journal behind.
void writeJournal(const std::string& table, unsigned mode, const Journal& j);

// Writes and syncs a transaction journal naming the table journals (file
// names). Step "transaction".
void writeTransactionJournal(const std::string& path, const std::vector<std::string>& tableJournals);

// A journal that must stay where it is (it cannot be removed afterwards):
// the table is left as it is.
class JournalStuck : public Error {
public:
    using Error::Error;
};

enum class JournalState { None, Pending };
// What lies beside the table, changing nothing. Throws Error when it cannot
// tell (a look-up that fails other than by "no such file").
JournalState peekJournal(const std::string& table);

// With the table open for writing at fd and locked exclusively: resolves
// the journal beside it (rolls a pending one back, removes a torn one, sets
// a foreign one aside). Notices report what could not be put back
// and what was set aside. Throws JournalStuck when the journal could not be
// removed afterwards (the folder's permission), Error when it cannot be read.
void recoverLocked(const std::string& table, int fd);
// The rollback of this process's own commit that failed, from its journal.
void rollBack(const std::string& table, int fd, const Journal& j);
// Opens and locks the table itself and resolves its journal. False when this
// process may not: the table or its folder cannot be written.
bool recoverJournal(const std::string& table);
// For a table this process cannot recover: the image as it was before the
// commit that a pending journal describes (nothing changes on disk).
void viewBefore(const std::string& table, int fd, std::string& image);

// Resolves every journal and temporary file of the layer left in a folder.
void resolveLeftoversIn(const std::string& folder);

}  // namespace dbf::io
