// The frame the set-up window tests run in: a program folder logged into
// 2024 inside an MDI frame, the set-up windows' run values as at program
// start, and small helpers to choose from a list as a user does and to read
// and set fields of the year folder's tables.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "common/frame.h"
#include "common/globals.h"
#include "data/year_context.h"
#include "tools/dbfcheck.h"
#include "tools/grid_typing.h"
#include "tools/program_fixture.h"

#include <QtTest>

#include <string>

namespace setuptest {

using testsupport::choose;
using testsupport::part;
using testsupport::settle;
using testsupport::u;

using testsupport::k;

// The run state (the set-up windows' run values included) is reset by the
// program-folder fixture on the way in and out.
struct SetupFrame : testsupport::LoggedInFrame {

    // A field of a year-folder table as stored, trimmed of blanks.
    std::string stored(const char* table, const char* field, unsigned long record = 0) const
    {
        return txt::trim(dbfcheck::File(data::yearContext().dataDir() + table).field(record, k(field)));
    }
    std::string bytes(const char* table) const { return testsupport::readBytes(data::yearContext().dataDir() + table); }
    // Sets a field of the first record (or of the record at index).
    void setField(const char* table, const char* field, const std::string& value, unsigned long record = 0)
    {
        dbf::Table t;
        t.open(data::yearContext().dataDir(), table);
        t.go(static_cast<std::uint32_t>(record));
        t.edit();
        t.setString(k(field), value);
        t.post();
    }
};

}  // namespace setuptest
