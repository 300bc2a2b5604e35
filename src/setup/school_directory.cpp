/*
 * Searches the read-only school directory table by a fragment of the school name and turns each
 * matching row into a directory entry. A region index is looked up from an area name against the
 * region list. A directory that was never opened searches to an empty result.
 */
#include "setup/school_directory.h"

#include "common/dbf/query.h"
#include "common/dbf/table.h"
#include "setup/school_lists.h"

namespace setup {

struct SchoolDirectory::Impl {
    dbf::Table table;
};

SchoolDirectory::SchoolDirectory() : d(std::make_unique<Impl>()) {}
SchoolDirectory::~SchoolDirectory() = default;

void SchoolDirectory::open(const std::string& folder)
{
    d->table.open(folder, "SCHDIR.DBF", dbf::Table::Mode::ReadOnly);
}

bool SchoolDirectory::isOpen() const { return d->table.isOpen(); }

std::vector<dbf::Row> SchoolDirectory::searchRows(std::string_view text) const
{
    // An unopened table gives no rows instead of failing.
    if (!d->table.isOpen()) return {};
    return dbf::select(d->table, {{"SCHNAME", dbf::Op::Contains, dbf::Value(text)}});
}

std::vector<DirectorySchool> SchoolDirectory::search(std::string_view text) const
{
    std::vector<DirectorySchool> found;
    for (const dbf::Row& r : searchRows(text)) found.push_back(directorySchoolOf(r));
    return found;
}

DirectorySchool directorySchoolOf(const dbf::Row& r)
{
    return {r.text("AREANAME"), r.text("SCHNAME"), r.text("ZIPCODE"), r.text("ADDRESS"), r.text("TEL")};
}

int regionOfAreaName(std::string_view areaName)
{
    const std::vector<std::string>& names = regionItems();
    // Index 0 is never matched, so 0 can mean no match. For example, an area name at index 3 of
    // the list gives 3.
    for (std::size_t i = 1; i < names.size(); ++i)
        if (names[i] == areaName) return static_cast<int>(i);
    return 0;
}

}  // namespace setup
