// Typed queries over a table, in place of SQL text: a list of conditions
// that must all hold (match.h holds the matching rules, which Table::locate
// uses too), an order, an optional distinct, and the update and delete of
// the matching records.
#pragma once

#include "base/dbf/match.h"
#include "base/dbf/table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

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
