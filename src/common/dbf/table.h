// The dBASE III table layer: one owner for the table files of the program
// folder, the ini folder and the year folder.
//
// A Table is opened by folder and file name (resolved without regard to
// case), reads the header and field descriptors, and gives a cursor over the
// records (deleted records are skipped by first/next). Field values are read
// and written as CP949 text; numeric fields are written right-aligned to the
// field's width and decimals and a value that does not fit is refused.
//
// Writes go to disk at post() unless cached updates are on: then they are
// collected and written by applyUpdates() inside a transaction, which leaves
// the file byte-identical to before when it fails or is rolled back.
#pragma once

#include "common/dbf/field.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

struct Header {
    std::uint8_t version = 0x03;
    std::uint8_t year = 99, month = 3, day = 3;   // date of last update (year - 1900)
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
};

// A value used to locate or to match records: text or a number.
struct Value {
    enum class Kind { Text, Number } kind = Kind::Text;
    std::string text;   // CP949
    double number = 0;
    Value() = default;
    Value(const char* s) : kind(Kind::Text), text(s) {}
    Value(std::string s) : kind(Kind::Text), text(std::move(s)) {}
    Value(std::string_view s) : kind(Kind::Text), text(s) {}
    Value(int n) : kind(Kind::Number), number(n) {}
    Value(long n) : kind(Kind::Number), number(static_cast<double>(n)) {}
    Value(double n) : kind(Kind::Number), number(n) {}
};

// Resolves fileName inside folder without regard to case; returns the
// existing path, or folder + fileName (as given) when none exists.
std::string resolvePath(const std::string& folder, const std::string& fileName);

// Creates (or replaces) a table file with the given fields and records. Each
// record is a list of field values as text, in field order (missing values
// are left blank). Written to a temporary file beside the target and renamed.
void createTable(const std::string& path, const FieldList& fields,
                 const std::vector<std::vector<std::string>>& records = {});

class Table {
public:
    enum class Mode { ReadOnly, ReadWrite };

    Table();
    ~Table();
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens folder/fileName (case-insensitive). Throws Error when the file is
    // missing, truncated, or its header does not describe the file.
    void open(const std::string& folder, const std::string& fileName, Mode mode = Mode::ReadWrite);
    void close();
    bool isOpen() const;
    const std::string& path() const;

    const Header& header() const;
    const FieldList& fields() const;
    int fieldIndex(std::string_view name) const;   // case-insensitive; -1 when absent
    bool hasField(std::string_view name) const;

    // Physical records (live and deleted) and live records.
    std::uint32_t physicalCount() const;
    std::uint32_t recordCount() const;   // live records

    // Cursor over live records.
    void first();
    void next();
    bool eof() const;
    std::uint32_t recNo() const;         // 0-based physical record index of the cursor
    void go(std::uint32_t physicalIndex);   // moves to a physical record (live or deleted)
    bool isDeleted() const;

    // Field access on the current record. An unknown field name throws Error.
    std::string asString(std::string_view field) const;   // trailing blanks/NULs removed (leading blanks kept for C, trimmed for N)
    std::string asTrimmed(std::string_view field) const;  // blanks and NULs removed at both ends
    int asInteger(std::string_view field) const;           // leading-digit conversion; empty gives 0
    double asNumber(std::string_view field) const;         // locale-free; empty gives 0
    bool isEmpty(std::string_view field) const;            // all blanks or all NULs
    std::string raw(std::string_view field) const;         // the stored bytes

    // Editing. edit() starts editing the current record, append() a new blank
    // record; setters change the record buffer; post() writes it (or caches
    // it), cancel() drops the changes. Bytes of fields that were not set are
    // kept as they were (NUL-filled numerics stay NUL).
    void edit();
    void append();
    void setString(std::string_view field, std::string_view value);   // C: cut at a character boundary; N: must be a number that fits
    void setInteger(std::string_view field, long value);
    void setNumber(std::string_view field, double value);
    void setRaw(std::string_view field, std::string_view bytes);       // exactly the field's width
    void clearField(std::string_view field);                           // all blanks
    void post();
    void cancel();
    bool isEditing() const;
    // Marks the current record deleted (written at once, or cached).
    void remove();

    // Moves to the first live record whose fields equal the values. fields are
    // names joined with ';'. Numeric fields compare as numbers (blank = empty,
    // never equal to 0); character fields compare trimmed. partialKey lets the
    // last value match a prefix of the field.
    bool locate(std::string_view fields, const std::vector<Value>& values, bool partialKey = false);

    // Cached updates: while on, post() and remove() only collect changes,
    // readers of this Table see them; applyUpdates() writes them all at once.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const;
    bool hasPendingUpdates() const;
    void applyUpdates();      // writes the cache to disk atomically; throws Error and leaves the file unchanged on failure
    void cancelUpdates();     // drops the cache

    // Re-reads the file from disk (drops nothing pending: call after applyUpdates/cancelUpdates).
    void refresh();

    // Test hook: called with the step name during applyUpdates(); a throw
    // from the hook simulates a failure at that step.
    static void setFaultHook(std::function<void(std::string_view step)> hook);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A transaction over one or more tables with cached updates: begin() turns
// caching on, commit() applies each table's cache (all or nothing: a failure
// restores every file written so far and rethrows), rollback() drops them.
class Transaction {
public:
    explicit Transaction(std::vector<Table*> tables);
    ~Transaction();   // rolls back when neither committed nor rolled back
    void begin();
    void commit();
    void rollback();

private:
    std::vector<Table*> tables_;
    bool active_ = false;
};

}  // namespace dbf
