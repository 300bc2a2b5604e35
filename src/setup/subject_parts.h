// The parts the subject window and its copy dialog offer, read from
// partname.dbf of the year folder.
#pragma once

#include <string>
#include <vector>

namespace setup {

struct PartChoice {
    int part = 0;       // SCODE
    std::string name;   // trimmed PARTNAME, CP949
};

// The subject window's parts: rows with a name and a first class in some
// grade (ONESTD + TWOSTD + THREESTD above 0), by part number. Throws
// dbf::Error when the table cannot be read.
std::vector<PartChoice> LoadSubjectWindowParts(const std::string& folder);

// The copy dialog's source parts: rows whose trimmed name is longer than 2
// bytes, in the table's order.
std::vector<PartChoice> LoadCopySourceParts(const std::string& folder);

}  // namespace setup
