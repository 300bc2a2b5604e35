// A value, a condition on a field, and the rules by which a record's field
// matches it.
//
// The matching rules of the table layer, here and only here (the queries of
// query.h and Table::locate use them):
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

#include "base/dbf/field.h"
#include "base/dbf/record_layout.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

// A value used to locate or to match records: text or a number. A blank text
// stands for "empty".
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
    Value(long long n) : kind(Kind::Number), number(static_cast<double>(n)) {}
    Value(unsigned n) : kind(Kind::Number), number(n) {}
    Value(unsigned long n) : kind(Kind::Number), number(static_cast<double>(n)) {}
    Value(double n) : kind(Kind::Number), number(n) {}
};

enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Prefix, Contains, IsEmpty };

struct Condition {
    std::string field;
    Op op = Op::Equal;
    Value value;
};
using Conditions = std::vector<Condition>;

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

}  // namespace dbf
