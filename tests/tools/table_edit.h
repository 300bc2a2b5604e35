// Editing a fixture table in place for a test (through the table layer).
#pragma once

#include "base/dbf/table.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Sets text fields of the first record of a table (CP949 values).
inline void editFirstRecord(const std::string& folder, const std::string& file,
                            const std::vector<std::pair<std::string, std::string>>& values)
{
    dbf::Table t;
    t.open(folder, file);
    t.first();
    t.edit();
    for (const auto& [field, value] : values) t.setString(field, value);
    t.post();
}

}  // namespace testsupport
