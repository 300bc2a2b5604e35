/*
 * Looks up schools in the read-only SCHDIR.DBF of the ini folder and maps region names to region
 * items. A table opened once by open() is filtered on the school-name field. Each matching row is
 * turned into a DirectorySchool through a field binding. Region matching reuses the region list of
 * the school record.
 */
#include "data/school/school_directory.h"

#include "base/dbf/query.h"
#include "base/dbf/table.h"
#include "data/record_binding.h"
#include "data/school/school_record.h"
#include "data/year_context.h"

namespace data {
namespace {

// Built once on the first call as a function-local static; every text is trimmed at both ends.
const RecordBinding<DirectorySchool>& binding()
{
    static const auto b = RecordBinding<DirectorySchool>()
                              .text("AREANAME", &DirectorySchool::area, Trim::Both)
                              .text("SCHNAME", &DirectorySchool::name, Trim::Both)
                              .text("ZIPCODE", &DirectorySchool::zipCode, Trim::Both)
                              .text("ADDRESS", &DirectorySchool::address, Trim::Both)
                              .text("TEL", &DirectorySchool::tel, Trim::Both);
    return b;
}

}  // namespace

struct SchoolDirectory::Impl {
    dbf::Table table;
};

SchoolDirectory::SchoolDirectory() : d(std::make_unique<Impl>()) {}
SchoolDirectory::~SchoolDirectory() = default;

void SchoolDirectory::open(const YearContext& year)
{
    d->table.open(year.iniDir(), "SCHDIR.DBF", dbf::Table::Mode::ReadOnly);
}

bool SchoolDirectory::isOpen() const { return d->table.isOpen(); }

std::vector<DirectorySchool> SchoolDirectory::search(std::string_view text) const
{
    if (!d->table.isOpen()) return {};
    // The filter takes its column name from the binding, so the field name is spelled only in
    // binding().
    const std::vector<dbf::Row> rows =
        dbf::select(d->table, {{binding().name(&DirectorySchool::name), dbf::Op::Contains, dbf::Value(text)}});
    std::vector<DirectorySchool> found;
    // The empty check must come first, because the next line reads the first row.
    if (rows.empty()) return found;
    // The binding is resolved once against the first row's layout, then reused for each row.
    const auto fields = binding().bind(rows.front().layout());
    found.reserve(rows.size());
    for (const dbf::Row& r : rows) found.push_back(fields.read(r));
    return found;
}

int regionOfAreaName(std::string_view areaName)
{
    const std::vector<std::string>& names = regionItems();
    // Index 0 is the list's prompt entry, so matching starts at 1 and 0 stays the answer for no
    // match.
    for (std::size_t i = 1; i < names.size(); ++i)
        if (names[i] == areaName) return static_cast<int>(i);
    return 0;
}

}  // namespace data
