/*
 * Reads and writes partname.dbf as PartRow values through one binding of part number, name, code
 * and the first and last class of each grade. loadParts copies every row whose part number does
 * not exceed the year's maximum into the year context. writePartRows finds each row by its part
 * number and updates it in place, with the cached edits applied together at the end.
 */
#include "data/parts/part_table.h"

#include "base/dbf/table.h"
#include "base/fileops.h"
#include "data/record_binding.h"
#include "data/year_context.h"

namespace data {
namespace {

constexpr const char* kTable = "partname.dbf";

const RecordBinding<PartRow>& binding()
{
    static const auto b = [] {
        RecordBinding<PartRow> r;
        // Rows are found by their part number and never renumbered.
        r.number("SCODE", &PartRow::part, Access::ReadOnly)
            .text("PARTNAME", &PartRow::name, Trim::Both)
            .text("KCODE", &PartRow::code, Trim::Both);
        const char* const first[3] = {"ONESTD", "TWOSTD", "THREESTD"};
        const char* const last[3] = {"ONEEND", "TWOEND", "THREEEND"};
        for (int g = 0; g < 3; ++g) {
            // g is captured by value so each accessor keeps its own grade; e.g. g 1 binds TWOSTD
            // to grades[1].first.
            r.numberAt(first[g], [g](auto& row) -> auto& { return row.grades[g].first; });
            r.numberAt(last[g], [g](auto& row) -> auto& { return row.grades[g].last; });
        }
        return r;
    }();
    return b;
}

}  // namespace

bool partTableExists(const YearContext& year) { return fileops::existsCaseInsensitive(year.dataDir(), kTable); }

std::vector<PartRow> readPartRows(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTable, dbf::Table::Mode::ReadOnly);
    const auto fields = binding().bind(t);
    std::vector<PartRow> rows;
    for (t.first(); !t.eof(); t.next()) rows.push_back(fields.read(t));
    return rows;
}

bool loadParts(YearContext& year)
{
    // Without the table, year is left untouched and the caller learns it from false.
    if (!partTableExists(year)) return false;
    for (const PartRow& r : readPartRows(year))
        if (r.part <= year.maxPartCount()) year.setPart(r);
    return true;
}

int partNameWidth(const YearContext& year)
{
    dbf::Table t;
    t.open(year.dataDir(), kTable, dbf::Table::Mode::ReadOnly);
    const PartRow r;
    // A default PartRow only names the field; the width comes from the opened table.
    return binding().bind(t).textWidth(r, r.name);
}

int writePartRows(const YearContext& year, const std::vector<PartRow>& rows)
{
    dbf::Table t;
    t.open(year.dataDir(), kTable);
    const auto fields = binding().bind(t);
    t.setCachedUpdates(true);
    int written = 0;
    for (const PartRow& r : rows) {
        // Each search starts again from the first record.
        t.first();
        // A part number with no row is skipped and not counted; no rows are appended.
        if (!t.locate(binding().name(&PartRow::part), {dbf::Value(r.part)})) continue;
        t.edit();
        fields.write(t, r);
        t.post();
        ++written;
    }
    // The edits posted above are held until here; the count is of rows found and posted.
    t.applyUpdates();
    return written;
}

}  // namespace data
