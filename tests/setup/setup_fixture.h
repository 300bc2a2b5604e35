// A year folder of the test's own holding the template school.dbf and
// partname.dbf, with dataDir (and the other globals) pointed at it and put
// back as at program load afterwards.
#pragma once

#include "common/dbf/table.h"
#include "common/globals.h"
#include "common/text/cp949.h"
#include "setup/table_layouts.h"
#include "tools/dbfcheck.h"
#include "tools/table_edit.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace setuptest {

inline std::string k(const char* utf8) { return txt::fromUtf8(utf8); }

class YearFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        globals::resetToProgramLoad();
        dataDir = dir.path();
        iniDir = dir.path();
        dbf::createTable(path("school.dbf"), setup::schoolFields(), setup::schoolTemplateRows());
        dbf::createTable(path("partname.dbf"), setup::partnameFields(), setup::partnameTemplateRows());
    }
    void TearDown() override { globals::resetToProgramLoad(); }

    std::string path(const std::string& name) const { return dir.file(name); }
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
        testsupport::editFirstRecord(dataDir, table, {{field, value}});
    }

    testsupport::TempDir dir;
};

}  // namespace setuptest
