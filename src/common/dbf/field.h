// dBASE III field descriptors and the errors of the table layer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbf {

// Every failure of the table layer (missing file, damaged header, unknown
// field, a value that does not fit). what() is a message fit to show the user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldDef {
    std::string name;        // up to 10 bytes, ASCII or CP949 (학과명)
    char type = 'C';         // 'C' character, 'N' numeric (others are read as character)
    std::uint8_t width = 1;  // bytes
    std::uint8_t decimals = 0;
    std::uint8_t reserved12 = 0;   // byte 12 of the descriptor, kept as found
};

using FieldList = std::vector<FieldDef>;

// Convenience constructors for layouts written in code.
inline FieldDef C(std::string name, std::uint8_t width) { return {std::move(name), 'C', width, 0, 0}; }
inline FieldDef N(std::string name, std::uint8_t width, std::uint8_t decimals = 0)
{
    return {std::move(name), 'N', width, decimals, 0};
}

}  // namespace dbf
