// dBASE files written byte by byte, and the record slots of the score files.
//
// The score files of a part, grade and subject (and the tie-break table)
// are made here: WriteDbaseHeader gives the exact header bytes, and
// CreateSlotFile makes a file with one pre-filled record per student place
// of a part and grade, 80 per class, classes in ascending order. A student's
// slot is (class - first class) * 80 + (number - 1); the first two fields of
// every slot file are BAN (class) and BUN (number), numeric of width 2.
//
// SlotFile reads and patches the records of students in place, in the file
// that is at its path at that moment (a file put there in place of the one
// opened is the one used), under the table layer's lock on the file: shared
// to read, exclusive to patch, so a patch never falls between the checks and
// the writes of a commit, and a commit's journal left by a process that died
// is rolled back first. Before touching a record it checks, under the lock,
// that the file is the kind the caller expects (header length and record
// length), that the slot lies inside the file's records, and that the
// record's BAN and BUN are the class and number addressed; otherwise it
// refuses and writes nothing. A file without write permission is not opened
// for patching. (A slot file keeps the class range it was created with; a
// part whose range changed later would otherwise address the wrong students
// or bytes past the end.)
//
// A save runs its patches in a SlotBatch: one lock and one check of the file
// for the run. The records it touches are read and checked once (a list of
// students with one read), patched in memory, and written at its end: each
// record once, neighbouring records with one write, so a failure or a crash
// leaves every record either as it was or as the save made it. Right before
// each write the records are read again and must still hold what the run
// read (another program's edit in between fails the save instead of being
// written over); after the last write one sync, and the record count is read
// again: a count another program changed meanwhile (a zap, a pack) fails the
// save, and the failure names the students already written.
#pragma once

#include "base/dbf/field.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

inline constexpr int kSlotsPerClass = 80;

// Appends the header of a dBASE III file to out: version 0x03, date 99-03-03,
// the record count (4 bytes little-endian), header length 32 + 32 * fields +
// 1, record length 1 + the sum of the widths, 20 zero bytes, one 32-byte
// descriptor per field (name in upper case padded with NUL to 11 bytes,
// type, reserved12 and three zero bytes, width, decimals, 14 zero bytes),
// then 0x0D. Throws Error for a field list that cannot be written.
void WriteDbaseHeader(std::string& out, std::uint32_t recordCount, const FieldList& fields);

std::uint16_t headerLengthOf(const FieldList& fields);   // 32 + 32 * fields + 1
std::uint16_t recordLengthOf(const FieldList& fields);   // 1 + sum of the widths
// Offset of a field inside the record (1 for the first field); -1 when absent.
int fieldOffsetOf(const FieldList& fields, std::string_view name);

// Makes sure the slot file exists. When a file of that name exists (found
// without regard to case) it is used unchanged, whatever it holds, and the
// result is false. Otherwise the file is made with (lastClass - firstClass +
// 1) * 80 records, each a blank flag, the class as "%2d", the number as
// "%2d" and the filler byte (blank or NUL) for every further byte, and no
// end-of-file byte; it is written through a temporary file and renamed, and
// the result is true. Throws Error when the arguments are not a valid slot
// layout (classes 0..99 with first <= last, BAN N2 and BUN N2 first, filler
// blank or NUL) or when the file cannot be written.
bool CreateSlotFile(const std::string& path, int firstClass, int lastClass, const FieldList& fields, char filler);

// slot = (class - first class) * 80 + number - 1
long long slotIndex(int firstClass, int cls, int number);
// header length + slot * record length + field offset
long long slotOffset(int headerLength, int recordLength, int firstClass, int cls, int number, int fieldOffset);

// A numeric field of a slot file counts as present when its first or its
// last byte is a printable character above the blank (0x21..0x7F).
bool isFieldPresent(std::string_view fieldBytes);

// A student's place in a slot file: class and number.
struct SlotStudent {
    int cls = 0;
    int number = 0;
};

class SlotFile {
public:
    enum class Mode { Read, Update };
    // The first class of open(): the class of the file's first record.
    static constexpr int kFirstClassOfFile = -1;

    SlotFile();
    ~SlotFile();
    SlotFile(SlotFile&&) noexcept;
    SlotFile& operator=(SlotFile&&) noexcept;
    SlotFile(const SlotFile&) = delete;
    SlotFile& operator=(const SlotFile&) = delete;

    // Opens an existing slot file (name found without regard to case) whose
    // records start at firstClass (kFirstClassOfFile: the BAN of its first
    // record). The header must hold the expected header and record lengths,
    // and the file must hold all the records its header counts. Returns
    // false (see lastError()) when it cannot be opened or is not such a file.
    bool open(const std::string& path, int firstClass, int expectedHeaderLength, int expectedRecordLength,
              Mode mode = Mode::Update);
    // Same, with the lengths that the field list gives.
    bool open(const std::string& path, int firstClass, const FieldList& fields, Mode mode = Mode::Update);
    void close();
    bool isOpen() const;

    std::uint32_t recordCount() const;
    int headerLength() const;
    int recordLength() const;
    int firstClass() const;

    // Reads width bytes at fieldOffset of the record of (class, number); in
    // a run, as the run will write the record.
    [[nodiscard]] bool readField(int cls, int number, int fieldOffset, int width, std::string& out) const;
    // Writes the bytes (one field, or several adjacent ones) at fieldOffset
    // of the record of (class, number). In a run the record is patched in
    // memory and written at the run's end; outside one the whole record is
    // written at once (put on disk by flush()). The class and number of a
    // record (its first five bytes) are never patched.
    [[nodiscard]] bool patchField(int cls, int number, int fieldOffset, std::string_view bytes);
    // Puts what patches outside a run wrote on disk (one sync for a run of
    // them). close() and the destructor do the same, without a word when it
    // fails.
    [[nodiscard]] bool flush();

    // In a run: reads the records of the students with one read (of them
    // and the records between them, when those are not many more; else one
    // read per group of neighbours) and checks that each holds its student.
    // False, naming the first student whose place is missing or holds
    // another student, when any does not.
    [[nodiscard]] bool readRecords(const std::vector<SlotStudent>& students);
    // The same, refusing nobody: found[i] tells whether student i's place
    // holds a live record of that student (not marked deleted). False only
    // when the file cannot be read.
    [[nodiscard]] bool findRecords(const std::vector<SlotStudent>& students, std::vector<bool>& found);

    // A run of reads and patches under one exclusive lock (see SlotBatch,
    // which calls these). endBatch(false) lets the run go writing nothing.
    // Batches do not nest.
    [[nodiscard]] bool beginBatch();
    [[nodiscard]] bool endBatch(bool write = true);
    bool inBatch() const;

    // Why the last open, read or patch was refused (Korean, UTF-8).
    const std::string& lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A run of patches (a report's students, one student's subjects) under one
// exclusive lock. The constructor locks the file that is at the path now
// (waiting no longer than the lock limit: a lock another program keeps
// beyond it ends in "다른 프로그램이 사용 중입니다 ...", naming the file),
// rolls back what a writer that died left half done, and checks once for
// the run that the header is the kind expected and the file holds all the
// records it counts; started() says whether it could (the file's lastError()
// says why not). Inside the run readField, patchField and readRecords use
// that lock and that check and read each record once, checking its BAN and
// BUN: a record that holds another student, or that is no longer in the
// file, is refused. finish() writes every record the run patched, each with
// one write (neighbours together), each checked right before its write; puts
// them on disk with one sync; reads the record count again and checks that
// the path still names the file written; and lets the lock go. False
// (lastError(), naming what was written) when it cannot say the writes are
// all there. Without finish() (a refusal, an exception) the destructor lets
// the run go and nothing is written.
class SlotBatch {
public:
    explicit SlotBatch(SlotFile& file);
    ~SlotBatch();
    SlotBatch(const SlotBatch&) = delete;
    SlotBatch& operator=(const SlotBatch&) = delete;

    bool started() const { return started_; }
    [[nodiscard]] bool finish();

private:
    SlotFile& file_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace dbf
