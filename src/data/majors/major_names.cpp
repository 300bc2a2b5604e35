/*
 * Reads and rewrites the detailed-major names of one part in sebupart.dbf through one shared field
 * binding. LoadMajorNames scans every row and keeps those of the part numbered 1..kMajorRows.
 * SaveMajorNames walks the same rows, replaces only NAME with the array slot of the row's number,
 * and holds the edits in a cache until applyUpdates.
 */
#include "data/majors/major_names.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/record_binding.h"
#include "data/year_context.h"

namespace data {
namespace {

const char* const kMajorTable = "sebupart.dbf";

// Rows are found by part and number and never renumbered: only NAME is written.
const RecordBinding<MajorName>& binding()
{
    // Built once, on the first call. SCODE and NO are marked read-only, so fields.write in
    // SaveMajorNames can change NAME only.
    static const auto b = RecordBinding<MajorName>()
                              .number("SCODE", &MajorName::part, Access::ReadOnly)
                              .number("NO", &MajorName::no, Access::ReadOnly)
                              .text("NAME", &MajorName::name);
    return b;
}

// Load and save both skip rows numbered 0 or above kMajorRows, which keeps names[m.no - 1] inside
// the array.
bool listed(const MajorName& m, int part) { return m.part == part && m.no >= 1 && m.no <= kMajorRows; }

}  // namespace

std::vector<MajorName> LoadMajorNames(const YearContext& year, int part)
{
    dbf::Table t;
    t.open(year.dataDir(), kMajorTable, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    std::vector<MajorName> out;
    for (t.first(); !t.eof(); t.next()) {
        MajorName m = fields.read(t);
        if (listed(m, part)) out.push_back(std::move(m));
    }
    return out;
}

void SaveMajorNames(const YearContext& year, int part, const MajorNames& names)
{
    dbf::Table t;
    t.open(year.dataDir(), kMajorTable);
    const auto fields = binding().bind(t);
    // Each edited row stays in the cache and reaches the file only at applyUpdates, after the
    // scan.
    t.setCachedUpdates(true);
    for (t.first(); !t.eof(); t.next()) {
        MajorName m = fields.read(t);
        if (!listed(m, part)) continue;
        m.name = txt::trim(names[m.no - 1]);
        t.edit();
        fields.write(t, m);
        t.post();
    }
    t.applyUpdates();
    t.setCachedUpdates(false);
}

bool MajorNameFits(const std::string& name) { return name.size() <= 20; }

}  // namespace data
