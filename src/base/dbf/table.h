// The dBASE III table layer: one owner for the table files of the program
// folder, the ini folder and the year folder.
//
// A Table is opened by folder and file name (resolved without regard to
// case). open() reads the whole file into memory and checks that the header,
// the field descriptors and the record count describe the file; reads are
// then served from memory. The cursor walks the live records (deleted ones,
// flag '*', are skipped by first/next). Field values are read and written as
// CP949 text; numeric fields are written right-aligned to the field's width
// and decimals, and a value that does not fit is refused (never cut).
//
// The files are shared with other programs, which keep them open and patch
// them in place, so a write never replaces the file: it writes into it.
// Every write holds an exclusive advisory lock on the file (an open file
// description lock: it excludes other Table objects of this process too, and
// every program that honours POSIX locks) from its checks to its last byte;
// reading the file's image takes a shared lock.
//
// Writes: without cached updates post() writes the one record in place,
// inside a write batch (WriteBatch): its own, or the one the caller holds
// over a run of posts. A batch holds the lock once, checks the file once,
// writes at its end (appended records after the records the file holds,
// their count after them) and syncs once there (twice when it appended: the
// records are on disk before the count), so what a save reports saved is on
// disk. With cached updates, post() and remove() change only the memory
// image (keeping the bytes of each changed record before its first change),
// and applyUpdates() (or a Transaction's commit) writes the changed records
// in place, after saving in a rollback journal beside the table what they
// overwrite and what they write (of appended records only where they go and
// the sums of their sectors; see journal.h): the file is either the old
// one or the new one, byte for byte, even when the process dies in between
// (the next open rolls the journal back), and a rollback never undoes what
// another program wrote since. A commit that only appends records to one
// table needs no journal: the records go past the records the table counts
// and are synced, then the count (one sector: the commit point) is written
// and synced; a death before the count leaves the old count over a longer
// file, which reads as before.
//
// Before writing, under the lock, every record to be overwritten must still
// hold the bytes this table read, and the file the layout it read; otherwise
// nothing is written and Error(kChangedByAnotherProgram) is thrown (refresh()
// and do it again). A commit checks the file and its count again right
// before its first write and each run of records right before its write,
// and after its last write that the file at the path is still the one it
// wrote, holds what it wrote and counts no fewer records; otherwise it rolls
// back and throws.
// Another writer's changes to other records stay. Appended records go after
// the records the file holds at that moment, and the cursor stays on its own
// record. A lock another holder keeps beyond a few seconds ends in
// Error("다른 프로그램이 사용 중입니다 ...", naming the file).
//
// A symbolic link is followed: locks, journals and checks are those of the
// file it names, whichever name opened it.
//
// Bytes the program did not ask to change stay as they were: the header's
// date of last update and fields that a post did not assign (NUL-filled
// numerics stay NUL). An end-of-file byte 0x1A right after the last record
// stays after the last record when records are appended; a file without one
// does not get one. (Appending writes over whatever else followed the
// records, as far as the new record reaches.)
//
// Each Table works on its own image of the file: it sees its own changes
// only (and, after an append that found other writers' records, theirs).
//
// A file whose header promises more records than the file holds is refused
// at open (dbf::Error); a file longer than its records (end-of-file byte,
// trailing bytes) is fine. Anything that is not a regular file is refused at
// open without waiting on it. A file without write permission is opened for
// reading: it is never written, whoever runs the program.
#pragma once

#include "base/dbf/field.h"
#include "base/dbf/match.h"
#include "base/dbf/record_layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

struct Header {
    std::uint8_t version = 0x03;
    std::uint8_t year = 99, month = 3, day = 3;   // date of last update (year - 1900)
    std::uint32_t recordCount = 0;                // physical records, live and deleted
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
};

// The one text of a write refused because the records or the layout on disk
// are no longer what the table read.
inline constexpr const char* kChangedByAnotherProgram =
    "다른 프로그램이 같은 자료를 바꾸었습니다. 다시 불러온 뒤 저장하세요.";

// Resolves fileName inside folder without regard to case (ASCII letters);
// returns the existing path, or folder + fileName (as given) when none
// exists. folder may end in '/' or not; an empty folder is the current one.
std::string resolvePath(const std::string& folder, const std::string& fileName);

// Creates (or replaces) a table file with the given fields and records. Each
// record is a list of field values as text, in field order (missing values
// are left blank; numbers are written as by Table::setString). The header is
// a dBASE III header (version 0x03, date 99-03-03, so a build is
// reproducible), no end-of-file byte follows the last record. Written to a
// temporary file beside the target and renamed over it; an existing file
// whose name differs only in case is the one replaced, one without write
// permission is not. Throws Error.
void createTable(const std::string& path, const FieldList& fields,
                 const std::vector<std::vector<std::string>>& records = {});
// The same with each record given as the bytes of its fields, in field order,
// each exactly as wide as its field (as the encode functions of field.h give
// them): for values that are not written as setString would write them.
void createTableFromFieldBytes(const std::string& path, const FieldList& fields,
                               const std::vector<std::vector<std::string>>& records);

// Receives the notices of the table layer (Korean, UTF-8): what a recovery
// could not put back, a journal set aside, a table opened read-only because
// a save that died half done cannot be undone here. The program shows them;
// without a handler they are dropped. Returns the previous handler.
std::function<void(const std::string&)> setNoticeHandler(std::function<void(const std::string&)> handler);

// Resolves, in a folder, every journal left by a save that died and every
// temporary file the careful writer left (by the rules of the journal: what
// another program wrote since is kept and reported). Run before anything
// reads the folder. Reports through the notice handler.
void resolveLeftovers(const std::string& folder);

// True for the names of the files the table layer keeps beside tables
// (journals, journals set aside, temporary files).
bool isOwnFileName(std::string_view name);

// The bytes of a table file as a reader may use them: under the shared lock,
// after a journal a save left half done is resolved (or, where this process
// may not resolve it, as they were before that save). False, with *why,
// when the file cannot be read.
bool readTableFile(const std::string& path, std::string& bytes, std::string* why = nullptr);

class Transaction;
class WriteBatch;

class Table {
public:
    enum class Mode { ReadOnly, ReadWrite };

    Table();
    ~Table();
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens folder/fileName (case-insensitive) and moves to the first live
    // record. Throws Error when the file is missing, truncated, or its header
    // does not describe the file. In ReadWrite mode a file that cannot be
    // opened for writing is still opened; writing to it then throws.
    void open(const std::string& folder, const std::string& fileName, Mode mode = Mode::ReadWrite);
    // Closes the file; an edit in progress and pending cached changes are dropped.
    void close();
    bool isOpen() const;
    const std::string& path() const;

    const Header& header() const;
    const FieldList& fields() const;
    std::shared_ptr<const RecordLayout> layout() const;
    int fieldIndex(std::string_view name) const;   // case-insensitive; -1 when absent
    bool hasField(std::string_view name) const;

    // Physical records (live and deleted) and live records.
    std::uint32_t physicalCount() const;
    std::uint32_t recordCount() const;   // live records

    // The stored bytes of a physical record (flag byte first), including
    // changes pending in the cache. The view lives until the next change.
    std::string_view record(std::uint32_t physicalIndex) const;
    bool isDeletedAt(std::uint32_t physicalIndex) const;

    // Cursor over live records. Moving while an edit is in progress posts
    // it when a field was set, else cancels it. Past the last record eof()
    // turns true and the fields still read the last record.
    void first();
    void next();
    bool eof() const;
    bool hasRecord() const;              // a current record exists (false in an empty table)
    std::uint32_t recNo() const;         // 0-based physical record index of the cursor
    void go(std::uint32_t physicalIndex);   // moves to a physical record (live or deleted)
    bool isDeleted() const;

    // Field access on the current record (the edit buffer while editing).
    // An unknown field name throws Error; with no current record every field
    // reads as empty.
    std::string asString(std::string_view field) const;   // character: trailing blanks/NULs removed; numeric: trimmed
    std::string asTrimmed(std::string_view field) const;  // blanks and NULs removed at both ends
    int asInteger(std::string_view field) const;           // leading-digit conversion; empty gives 0
    double asNumber(std::string_view field) const;         // locale-free leading number; empty gives 0
    bool isEmpty(std::string_view field) const;            // all blanks and/or NULs
    std::string raw(std::string_view field) const;         // the stored bytes
    // The same through fields resolved once.
    FieldRef fieldRef(std::string_view name) const;        // unknown names throw Error
    std::string asString(FieldRef field) const;
    std::string asTrimmed(FieldRef field) const;
    int asInteger(FieldRef field) const;
    double asNumber(FieldRef field) const;
    bool isEmpty(FieldRef field) const;
    std::string raw(FieldRef field) const;

    // Editing. edit() starts editing the current record, append() a new
    // blank record; setters change the record buffer; post() writes it (or
    // caches it), cancel() drops the changes. Bytes of fields that were not
    // set are kept as they were. A setter outside edit() / append() throws.
    void edit();
    void append();
    void setString(std::string_view field, std::string_view value);   // C: cut at a character boundary; N: must be a number that fits
    void setInteger(std::string_view field, long long value);
    void setNumber(std::string_view field, double value);
    void setRaw(std::string_view field, std::string_view bytes);       // exactly the field's width
    void setValue(std::string_view field, const Value& value);         // text or number
    void clearField(std::string_view field);                           // all blanks
    // The same through fields resolved once.
    void setString(FieldRef field, std::string_view value);
    void setInteger(FieldRef field, long long value);
    void clearField(FieldRef field);
    void post();
    void cancel();
    bool isEditing() const;
    // Marks the current record deleted (written at once, or cached) and
    // moves to the next live record (eof when there is none). During an
    // append it only cancels the new record.
    void remove();

    // Makes room in the image for this many records in all, so that the
    // records appended next go into it in one step rather than moving it as
    // it grows. Changes nothing that is read or written.
    void reserve(std::uint32_t records);

    // Moves to the first live record whose fields equal the values; the
    // cursor stays where it was when none does. fields are names joined with
    // ';'. The rules are those of the typed queries (query.h): numeric fields
    // compare as numbers (a blank numeric is empty and equals no number),
    // character fields compare trimmed. partialKey lets the last value match
    // a prefix of its field. Equality on the same fields again and again (a
    // loop saving a class) is served by an index of those fields.
    bool locate(std::string_view fields, const std::vector<Value>& values, bool partialKey = false);

    // Cached updates: while on, post() and remove() only collect changes,
    // readers of this Table see them; applyUpdates() writes them all at once.
    // Turning caching off with changes pending throws.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const;
    bool hasPendingUpdates() const;
    // Writes the cache to disk atomically (an edit in progress is posted
    // first). On failure throws Error, the file is unchanged and the changes
    // stay pending.
    void applyUpdates();
    void cancelUpdates();     // drops the cache (and an edit in progress)

    // Re-reads the file from disk, keeping the cursor position when it is
    // still valid. Throws when cached changes are pending.
    void refresh();

    // A write batch (see WriteBatch): straight posts, appends and removes
    // between beginBatch() and endBatch() share one lock, one check of the
    // file's identity, journal and layout, and one sync at the end. Batches
    // nest (the outermost one counts). Not with cached updates.
    void beginBatch();
    void endBatch();
    bool inBatch() const;

    // Test hook: called with a step name at each step of a write; a throw
    // from the hook simulates a failure at that step. Steps: "post" (before
    // the record of a post or remove is queued), "patch" and "patched"
    // (right before and after each positioned write of a run of records by a
    // write batch, a commit or a slot-file batch; "patch" comes after the
    // run's last check), "count" (before the header count of a batch's
    // append, or of a commit that only appends); createTable: "write" (before its temporary file is written),
    // "written", "rename" (before it replaces its target), "renamed". An
    // empty function removes the hook.
    // Steps of a commit: "journal" and "journaled" around writing a table's
    // journal, "transaction" before the journal of a commit over several
    // tables, "write" and "written" around writing a table, "commit" before
    // the commit point, "committed" after it; of a rollback of a journal
    // found on disk: "rollback" and "rolledback"; "sync" before each flush
    // of a file's data to disk.
    static void setFaultHook(std::function<void(std::string_view step)> hook);
    // Measurements only: turns the advisory locks off (on by default).
    static void setLocking(bool on);

private:
    friend class Transaction;
    friend class WriteBatch;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A run of straight writes (a class save, a pass of an import) under one
// lock: begun by the constructor (the exclusive lock, the file's identity
// and journal checked, the header read once). Each post then checks its
// record in the file (it must still hold what the table read, or the post
// is refused; records are read some thirty kilobytes at a time) and keeps
// the write; finish() writes the records, neighbours in one go, each run
// read right before its write and written only when it still holds what
// the table read; appends the new records after the count as read right
// before they are written (a file that holds fewer records than the batch
// began with fails it), puts them on disk, reads the count again (another
// program's append or cut meanwhile fails it), writes the new count and
// puts it on disk too; reads the count once more and checks that the file
// at the path is still the one written. It throws when it cannot say all
// of that, naming the records already written. Without finish() (an
// exception) the destructor ends the batch the same way, quietly. After a
// failed batch, refresh() the table.
class WriteBatch {
public:
    explicit WriteBatch(Table& table);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    void finish();

private:
    Table& table_;
    bool finished_ = false;
};

// A transaction over one or more tables with cached updates.
//   begin()    turns caching on for every table and remembers each table's
//              state (its pending changes included);
//   commit()   writes the pending changes of every table, all or nothing:
//              each table's journal and one transaction journal naming them
//              are on disk before the first table is written, and the
//              removal of the transaction journal commits them all. A
//              failure rolls back what was written (so every file is
//              byte-identical to before) and rethrows Error; the
//              transaction then stays active and the changes stay pending.
//              A process that dies in between leaves journals that the next
//              open of each table rolls back. On success each table gets
//              back the caching mode it had before begin();
//   rollback() writes nothing and puts every table back as it was at
//              begin(): changes made since are dropped, changes that were
//              already pending before begin() stay pending.
// The destructor rolls back a transaction that is still active.
class Transaction {
public:
    explicit Transaction(std::vector<Table*> tables);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void begin();
    void commit();
    void rollback();
    bool active() const { return active_; }

private:
    struct Saved;
    std::vector<Table*> tables_;
    std::vector<std::unique_ptr<Saved>> saved_;
    bool active_ = false;
};

}  // namespace dbf
