/*
 * Builds the part choices of the subject window and of its copy dialog from the rows of
 * partname.dbf.
 */
#include "setup/subject_parts.h"

#include "setup/part_table.h"

#include <algorithm>

namespace setup {

std::vector<PartChoice> LoadSubjectWindowParts(const std::string& folder)
{
    std::vector<PartRow> rows = readPartRows(folder);
    // The stable sort keeps table order among rows with the same part number.
    std::stable_sort(rows.begin(), rows.end(), [](const PartRow& a, const PartRow& b) { return a.part < b.part; });
    std::vector<PartChoice> out;
    for (const PartRow& r : rows)
        if (!r.name.empty() && r.grades[0].first + r.grades[1].first + r.grades[2].first > 0)
            out.push_back({r.part, r.name});
    return out;
}

std::vector<PartChoice> LoadCopySourceParts(const std::string& folder)
{
    std::vector<PartChoice> out;
    for (const PartRow& r : readPartRows(folder))
        if (r.name.size() > 2) out.push_back({r.part, r.name});
    return out;
}

}  // namespace setup
