// dBASE III field descriptors, the errors of the table layer, and the one
// place where field bytes are turned into values and values into field bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

// Every failure of the table layer (missing file, damaged header, unknown
// field, a value that does not fit). what() is a Korean message in UTF-8,
// fit to show the user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldDef {
    std::string name;        // up to 10 bytes, ASCII or CP949 (학과명)
    char type = 'C';         // 'C' character, 'N' numeric ('F' is read as numeric, others as character)
    std::uint8_t width = 1;  // bytes
    std::uint8_t decimals = 0;
    std::uint8_t reserved12 = 0;   // byte 12 of the descriptor, kept as found

    bool isNumeric() const { return type == 'N' || type == 'F'; }
};

using FieldList = std::vector<FieldDef>;

// Convenience constructors for layouts written in code.
inline FieldDef C(std::string name, std::uint8_t width) { return {std::move(name), 'C', width, 0, 0}; }
inline FieldDef N(std::string name, std::uint8_t width, std::uint8_t decimals = 0)
{
    return {std::move(name), 'N', width, decimals, 0};
}

// ---- Field bytes -> values --------------------------------------------------

// True when the stored bytes are all blanks and/or NUL bytes (an empty field:
// for a numeric field this is "no value", never 0). Other control bytes below
// the blank count as blanks, as trimming cuts them too.
bool isBlank(std::string_view raw);

// The text of a field as the cursor and selected rows give it: a character
// field without its trailing blanks/NULs, a numeric field trimmed at both ends.
std::string fieldString(const FieldDef& field, std::string_view raw);

// ---- Values -> field bytes ----------------------------------------------------
// Each returns exactly field.width bytes or throws Error. A number never gets
// cut: a value that does not fit the field is refused.

// Text into a field. Character field: cut at a character boundary to the
// width, padded with blanks. Numeric field: blank text gives an empty (all
// blank) field; otherwise the text must be a decimal number (optional sign,
// digits, optional dot and digits), written right-aligned with the field's
// decimals.
std::string encodeText(const FieldDef& field, std::string_view text);
// A whole number: right-aligned with the field's decimals in a numeric field,
// left-aligned decimal text in a character field.
std::string encodeInteger(const FieldDef& field, long long value);
// The same two, written straight into the field's width of bytes at out
// (nothing is written when the value is refused).
void encodeTextInto(const FieldDef& field, std::string_view text, char* out);
void encodeIntegerInto(const FieldDef& field, long long value, char* out);
// A real number: right-aligned with the field's decimals (rounded) in a
// numeric field, shortest decimal text (up to 15 significant digits) in a
// character field.
std::string encodeNumber(const FieldDef& field, double value);
// A real number as its general decimal text, the shortest of up to 15
// significant digits (4 -> "4", 2.75 -> "2.75"), right-aligned in a numeric
// field whatever its decimals (a field whose readers take the value as
// written, not rounded to the declared decimals), left-aligned in a
// character field. Refused when wider than the field.
std::string encodeGeneral(const FieldDef& field, double value);

// Checks a field list for writing a new file: names of 1..10 bytes, types
// C/N/F/D/L, width above 0, decimals only on numeric fields and leaving room
// for "0."; the record length fits 16 bits. Throws Error.
void checkFieldList(const FieldList& fields);

}  // namespace dbf
