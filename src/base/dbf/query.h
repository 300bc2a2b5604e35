// Typed queries over a table, in place of SQL text: a list of conditions
// that must all hold, an order, an optional distinct, and the update and
// delete of the matching records.
//
// The matching rules live here and only here (Table::locate uses them too):
//   - a numeric field is compared as a number; its stored text is read by
//     its leading number ("  85.0000" is 85);
//   - a blank (all blanks and/or NULs) numeric field is empty: it equals no
//     value, differs from no value and is neither less nor greater than any
//     (so "JAEHAK <> 0" leaves empty places out); only IsEmpty, and Equal
//     with a blank text value, match it;
//   - a character field is compared by its trimmed bytes (blanks and NULs
//     cut at both ends), byte by byte;
//   - a Text value against a numeric field is read by its leading number
//     ("3" and "3반" both are 3); a Number value against a character field
//     compares with the field's leading number (an empty field matches
//     nothing);
//   - a blank Text value means "empty": Equal matches the empty fields (so
//     "where GAMOK = ''" finds the rows without a name), NotEqual the
//     non-empty ones;
//   - Prefix ("LIKE 'x%'") and Contains ("LIKE '%x%'") compare the trimmed
//     field text with the value text as given, on character boundaries; an
//     empty value matches every non-empty field and every character field;
//   - IsEmpty ignores its value.
// Deleted records never match.
#pragma once

#include "base/dbf/table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Prefix, Contains, IsEmpty };

struct Condition {
    std::string field;
    Op op = Op::Equal;
    Value value;
};
using Conditions = std::vector<Condition>;

struct SortKey {
    std::string field;
    bool descending = false;
    SortKey(const char* f, bool desc = false) : field(f), descending(desc) {}
    SortKey(std::string f, bool desc = false) : field(std::move(f)), descending(desc) {}
};

struct SelectOptions {
    SelectOptions() = default;
    SelectOptions(std::vector<SortKey> order, std::vector<std::string> distinctFields = {})
        : orderBy(std::move(order)), distinct(std::move(distinctFields)) {}

    // Sort order: numeric fields as numbers (empty before any number),
    // character fields by their trimmed bytes. Records that compare equal
    // keep their physical order.
    std::vector<SortKey> orderBy;
    // When not empty: of the records with equal values in these fields (by
    // the matching rules) only the first in physical order is kept.
    std::vector<std::string> distinct;
};

struct Assignment {
    std::string field;
    Value value;   // Text as Table::setString, Number as Table::setNumber; a blank text empties the field
};

// One selected record: a copy of its bytes at the time of the select. Its
// fields read as the cursor's do (same names, same trimming).
class Row {
public:
    Row(std::shared_ptr<const RecordLayout> layout, std::string bytes, std::uint32_t index)
        : layout_(std::move(layout)), bytes_(std::move(bytes)), index_(index) {}
    std::uint32_t recordIndex() const { return index_; }   // physical index, for Table::go

    std::string asString(FieldRef field) const;    // as Table::asString
    std::string asTrimmed(FieldRef field) const;   // blanks and NULs removed at both ends
    int asInteger(FieldRef field) const;           // leading-digit conversion; empty gives 0
    double asNumber(FieldRef field) const;         // leading number; empty gives 0
    bool isEmpty(FieldRef field) const;
    std::string raw(FieldRef field) const;
    std::string asString(std::string_view field) const { return asString(layout_->ref(field)); }
    std::string asTrimmed(std::string_view field) const { return asTrimmed(layout_->ref(field)); }
    int asInteger(std::string_view field) const { return asInteger(layout_->ref(field)); }
    double asNumber(std::string_view field) const { return asNumber(layout_->ref(field)); }
    bool isEmpty(std::string_view field) const { return isEmpty(layout_->ref(field)); }
    std::string raw(std::string_view field) const { return raw(layout_->ref(field)); }

    // Earlier names: text is asTrimmed, integer asInteger, number asNumber.
    std::string text(std::string_view field) const { return asTrimmed(field); }
    std::string text(FieldRef field) const { return asTrimmed(field); }
    int integer(std::string_view field) const { return asInteger(field); }
    int integer(FieldRef field) const { return asInteger(field); }
    double number(std::string_view field) const { return asNumber(field); }
    double number(FieldRef field) const { return asNumber(field); }

    const std::string& bytes() const { return bytes_; }
    const std::shared_ptr<const RecordLayout>& layout() const { return layout_; }

private:
    std::string_view field(FieldRef f) const;
    std::shared_ptr<const RecordLayout> layout_;
    std::string bytes_;
    std::uint32_t index_;
};

// The conditions compiled against a layout (field names resolved once; an
// unknown name throws Error). matches() takes a whole record, flag byte first.
class Matcher {
public:
    Matcher(std::shared_ptr<const RecordLayout> layout, const Conditions& conditions);
    bool matches(std::string_view record) const;

    struct Compiled;
private:
    std::shared_ptr<const RecordLayout> layout_;
    std::vector<std::shared_ptr<const Compiled>> conds_;
};

// The rule for one field and one condition (what Matcher applies per field).
bool fieldMatches(const FieldDef& field, std::string_view raw, Op op, const Value& value);

// The live records where all conditions hold (an empty list: every live
// record), in the order asked, including changes pending in the table's cache.
std::vector<Row> select(const Table& table, const Conditions& where, const SelectOptions& options = {});

// Sets the assigned fields of every live record where all conditions hold;
// returns how many. The values are checked against their fields before any
// record is touched (a value that does not fit throws and changes nothing).
// Each record is written as by edit()/post(), or cached when the table has
// cached updates on. The cursor ends on the last record changed.
std::size_t updateWhere(Table& table, const Conditions& where, const std::vector<Assignment>& assignments);

// Deletes every live record where all conditions hold; returns how many.
std::size_t deleteWhere(Table& table, const Conditions& where);

}  // namespace dbf
