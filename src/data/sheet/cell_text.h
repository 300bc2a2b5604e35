// The text of a sheet cell as every reader gives it: numbers in general
// form, dates as YYYY-MM-DD, texts in code page 949, and the message for a
// character code page 949 lacks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sheet {

// "A1" for row 0, column 0.
std::string columnName(std::uint32_t column);
std::string cellName(std::uint32_t row, std::uint32_t column);

// A number in general form (txt::formatGeneral15, printf "%.15g": up to 15
// significant digits, no trailing zeros) at the end of out, whole numbers
// and numbers of a few decimals written straight from their digits.
void appendNumber(std::string& out, double v);
// A number written as a plain decimal ("-0085.50") in general form, straight
// from its digits, when that gives what appendNumber would ("-85.5": at most
// 15 significant digits, no exponent); false (out untouched) otherwise.
bool appendPlainDecimal(std::string& out, std::string_view text);

// UTF-8 text as CP949 at the end of out. On a character CP949 lacks (or a
// byte that is no UTF-8) out is left as it was and the character's code
// point is returned (0xFFFD for a bad byte); 0 when all went in.
char32_t appendCp949(std::string& out, std::string_view utf8);

// A date and time from a spreadsheet serial number (days since the
// workbook's epoch, the fraction the time of day):
//   Date      "YYYY-MM-DD"
//   DateTime  "YYYY-MM-DD HH:MM:SS"
//   Time      "HH:MM:SS"
// Empty when the number is no date (negative, or past the year 9999).
enum class DateForm { Date, DateTime, Time };
std::string serialDate(double serial, bool epoch1904, DateForm form);

// The message (UTF-8) for a cell that holds a character code page 949
// lacks: the cell and the character, named once by its code point.
std::string unmappableMessage(const std::string& cell, char32_t codePoint);

// The code point written as the messages write it: "U+1F600".
std::string codePointName(char32_t codePoint);

}  // namespace sheet
