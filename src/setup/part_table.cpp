/*
 * Reads and writes the rows of partname.dbf in a given folder, one PartRow per record: part
 * number, trimmed name and code, and the first and last class of three grades. Reading walks every
 * record in file order. Writing only edits records whose SCODE equals a row's part, so a row with
 * no record is skipped and never appended. The edits are cached and applied in one step at the
 * end.
 */
#include "setup/part_table.h"

#include "common/dbf/table.h"
#include "common/fileops.h"
#include "common/text/cp949.h"

namespace setup {
namespace {

constexpr const char* kTable = "partname.dbf";
constexpr const char* kPart = "SCODE";
constexpr const char* kName = "PARTNAME";
constexpr const char* kCode = "KCODE";
constexpr const char* kFirst[3] = {"ONESTD", "TWOSTD", "THREESTD"};
constexpr const char* kLast[3] = {"ONEEND", "TWOEND", "THREEEND"};

}  // namespace

bool partTableExists(const std::string& folder) { return fileops::existsCaseInsensitive(folder, kTable); }

std::vector<PartRow> readPartRows(const std::string& folder)
{
    dbf::Table t;
    t.open(folder, kTable, dbf::Table::Mode::ReadOnly);
    std::vector<PartRow> rows;
    for (t.first(); !t.eof(); t.next()) {
        PartRow r;
        r.part = t.asInteger(kPart);
        r.name = t.asTrimmed(kName);
        r.code = t.asTrimmed(kCode);
        // Grade index 0..2 pairs with the ONE, TWO and THREE fields, first class from the STD
        // field and last class from the END field.
        for (int g = 0; g < 3; ++g) r.grades[g] = {t.asInteger(kFirst[g]), t.asInteger(kLast[g])};
        rows.push_back(std::move(r));
    }
    return rows;
}

int writePartRows(const std::string& folder, const std::vector<PartRow>& rows)
{
    dbf::Table t;
    t.open(folder, kTable);
    t.setCachedUpdates(true);
    int written = 0;
    for (const PartRow& r : rows) {
        // Each row's search starts again from the first record.
        t.first();
        // A row whose part has no record is left out of the count that is returned.
        if (!t.locate(kPart, {dbf::Value(r.part)})) continue;
        t.edit();
        t.setString(kName, r.name);
        t.setString(kCode, r.code);
        for (int g = 0; g < 3; ++g) {
            t.setInteger(kFirst[g], r.grades[g].first);
            t.setInteger(kLast[g], r.grades[g].last);
        }
        t.post();
        ++written;
    }
    // Edits posted under cached updates reach the file here, after every row has been matched.
    t.applyUpdates();
    return written;
}

}  // namespace setup
