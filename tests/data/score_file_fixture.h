// Helpers for the score-file tests: a year folder of its own and the bytes
// of one record of a slot file, read with the tests' own reader.
#pragma once

#include "data/scorefiles/score_layouts.h"
#include "dbfcheck.h"
#include "tools/test_support.h"

#include <string>

namespace scoretest {

// Where the record of (class, number) begins in a slot file whose records
// start at firstClass.
inline std::size_t recordOffset(const dbfcheck::File& f, int firstClass, int cls, int number)
{
    const std::size_t slot = static_cast<std::size_t>((cls - firstClass) * 80 + number - 1);
    return static_cast<std::size_t>(f.headerLength()) + slot * static_cast<std::size_t>(f.recordLength());
}

// The bytes of the record of (class, number) in a slot file whose records
// start at firstClass.
inline std::string recordOf(const std::string& path, int firstClass, int cls, int number)
{
    dbfcheck::File f(path);
    return f.bytes().substr(recordOffset(f, firstClass, cls, number), static_cast<std::size_t>(f.recordLength()));
}

// A pre-filled record: live flag, class and number "%2d", then the filler.
inline std::string prefilled(int cls, int number, int recordLength, char filler)
{
    const auto two = [](int n) { return n < 10 ? " " + std::to_string(n) : std::to_string(n); };
    return " " + two(cls) + two(number) + std::string(static_cast<std::size_t>(recordLength - 5), filler);
}

inline void put(std::string& record, int offset, const std::string& bytes) { record.replace(offset, bytes.size(), bytes); }

}  // namespace scoretest
