// Numbers in text, read and written in one place: locale-free, a dot as the
// decimal separator whatever the locale.
//
// Each reader and writer is named for the rule it keeps, and the rules
// differ on purpose: a dBASE numeric field is read without an exponent (its
// readers stop there), a spreadsheet cell may carry one, and a rule value
// written as it was given keeps all of its digits. Every reader skips the
// blanks, NULs and other control bytes (up to 0x20) before the number.
#pragma once

#include <string>
#include <string_view>

namespace txt {

// ---- Reading ---------------------------------------------------------------------

// The whole number at the start of a text: an optional sign, then digits up
// to the first other character; no digits gives 0. Values beyond the range
// of long saturate ("12abc" is 12, "3.9" is 3, "-" is 0).
long readLeadingInteger(std::string_view s);
// The same, clamped to int.
int readLeadingInt(std::string_view s);

// True when s (trimmed) is a whole decimal integer: optional sign and digits only.
bool isInteger(std::string_view s);

// The decimal number at the start of a text as a dBASE numeric field holds
// it: an optional sign, digits, then a dot and digits; never an exponent
// ("1e5" is 1). A dot without digits after it ends the number ("5." is 5);
// no digits gives 0; too large gives an infinity.
double readLeadingDecimal(std::string_view s);

// The number at the start of a text as a spreadsheet cell may write it: an
// optional sign, then a number in plain or exponent form ("1.5E+2" is 150,
// ".5" is 0.5). Anything else gives 0; too large gives an infinity, too
// small to tell from 0 gives 0.
double readLeadingGeneral(std::string_view s);

// ---- Writing ---------------------------------------------------------------------

// printf-style fixed formatting: formatFixed(3.5, 8, 4) == "  3.5000"
// ("%8.4f"), formatInt(7, 2) == " 7" ("%2d"). A result wider than width is
// returned in full (as printf does); callers that write fixed fields check.
std::string formatFixed(double value, int width, int decimals);
std::string formatInt(long value, int width = 0);

// printf "%.15g": up to 15 significant digits, no trailing zeros, an
// exponent for very small or large values (1e-05, 1e+15); -0 stays "-0".
std::string formatGeneral15(double value);

// The same 15 significant digits without an exponent: the value rounded to
// 15 digits and written in positional notation (1e-05 is "0.00001", 1e+20
// is "100000000000000000000"), as a reader of a dBASE numeric field needs.
std::string formatGeneral15Positional(double value);

// formatGeneral15 where that writes no exponent; otherwise the value in
// fixed notation down to the place of its 15th significant digit (no
// decimals for a large value, whose whole digits are written), trailing
// zeros dropped. "nan" for a value that is not finite.
std::string formatGeneral15OrFixed(double value);

}  // namespace txt
