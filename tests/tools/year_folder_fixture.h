// A program folder of the test's own whose 2024 year folder holds the
// template school.dbf and partname.dbf, and a year context pointed at it
// (the test's own value, not the running program's).
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/year_context.h"
#include "tools/dbfcheck.h"
#include "tools/table_edit.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace datatest {

using testsupport::k;

// A year context whose program folder is `folder` and whose year folder
// (folder + "2024data/") exists.
inline data::YearContext yearIn(const std::string& folder, int processYear = 2024)
{
    data::YearContext year;
    year.setProgramFolder(folder);
    year.setYear(processYear);
    std::filesystem::create_directories(year.dataDir());
    return year;
}

class YearFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbf::createTable(path("school.dbf"), data::schoolFields(), data::schoolTemplateRows());
        dbf::createTable(path("partname.dbf"), data::partnameFields(), data::partnameTemplateRows());
    }

    // A file of the year folder.
    std::string path(const std::string& name) const { return year.dataDir() + name; }
    // A field of the first record of a table as stored (raw bytes).
    std::string stored(const std::string& table, const std::string& field, unsigned long record = 0) const
    {
        return dbfcheck::File(path(table)).field(record, field);
    }
    std::string storedTrimmed(const std::string& table, const std::string& field, unsigned long record = 0) const
    {
        return txt::trim(stored(table, field, record));
    }
    void setFirst(const std::string& table, const std::string& field, const std::string& value)
    {
        testsupport::editFirstRecord(year.dataDir(), table, {{field, value}});
    }

    testsupport::TempDir dir;
    data::YearContext year = yearIn(dir.path());
};

}  // namespace datatest
