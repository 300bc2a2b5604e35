// dBASE files written byte by byte, and the record slots of the score files.
//
// The score files of a part, grade and subject (and the tie-break table)
// are made here: WriteDbaseHeader gives the exact header bytes, and
// CreateSlotFile makes a file with one pre-filled record per student place
// of a part and grade, 80 per class, classes in ascending order. A student's
// slot is (class - first class) * 80 + (number - 1); the first two fields of
// every slot file are BAN (class) and BUN (number), numeric of width 2.
//
// SlotFile reads and patches one field of one student's record in place, in
// the file that is at its path at that moment (a file put there in place of
// the one opened is the one used), under the table layer's lock on the file:
// shared to read, exclusive to patch, so a patch never falls between the
// checks and the writes of a commit, and a commit's journal left by a process
// that died is rolled back first. Before touching a record it checks, under
// the lock, that the file is the kind the caller expects (header length and
// record length), that the slot lies inside the file's records, and that the
// record's BAN and BUN are the class and number addressed; otherwise it
// refuses and writes nothing. A file without write permission is not opened
// for patching. (A slot file keeps the
// class range it was created with; a part whose range changed later would
// otherwise address the wrong students or bytes past the end.)
//
// A save of many patches runs them in a SlotBatch: one lock and one check of
// the file for the run, the record's BAN and BUN still checked for every
// record written, and one sync at its end.
#pragma once

#include "base/dbf/field.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

class SlotFile {
public:
    enum class Mode { Read, Update };

    SlotFile();
    ~SlotFile();
    SlotFile(SlotFile&&) noexcept;
    SlotFile& operator=(SlotFile&&) noexcept;
    SlotFile(const SlotFile&) = delete;
    SlotFile& operator=(const SlotFile&) = delete;

    // Opens an existing slot file (name found without regard to case) whose
    // records start at firstClass. The header must hold the expected header
    // and record lengths, and the file must hold all the records its header
    // counts. Returns false (see lastError()) when it cannot be opened or is
    // not such a file.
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

    // Reads width bytes at fieldOffset of the record of (class, number).
    [[nodiscard]] bool readField(int cls, int number, int fieldOffset, int width, std::string& out) const;
    // Writes the bytes (one field, or several adjacent ones) at fieldOffset
    // of the record of (class, number) with one positioned write.
    [[nodiscard]] bool patchField(int cls, int number, int fieldOffset, std::string_view bytes);
    // Puts what the patches wrote on disk (one sync for a run of patches):
    // a save reports itself done only after this. close() and the
    // destructor do the same, without a word when it fails.
    [[nodiscard]] bool flush();

    // A run of reads and patches under one exclusive lock (see SlotBatch,
    // which calls these). Batches do not nest.
    [[nodiscard]] bool beginBatch();
    [[nodiscard]] bool endBatch();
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
// says why not). Inside the run readField and patchField use that lock and
// that check, and still read the BAN and BUN of every record they touch (once
// for patches that follow each other on one record) before touching it: a
// record that holds another student, or that is no longer in the file, is
// refused. finish() puts what was written on disk with one sync, checks that
// the path still names the file written (a file another program put in its
// place did not get the writes: that is a failure) and lets the lock go;
// false (lastError()) when it cannot say the writes are there. Without
// finish() the destructor ends the run the same way, without a word.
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
