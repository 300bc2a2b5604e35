// A year folder of the test's own for the homeroom-teacher and detailed-major
// tests: partname.dbf holds the parts the test gives (rows 1..20 in part
// order, as the template has them), tcname.dbf is empty and sebupart.dbf is
// the template; a year context of the test's own points at it.
#pragma once

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "data/year_context.h"
#include "tools/test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct PartSetup {
    int part;
    const char* name;   // UTF-8
    int ranges[3][2];   // grades 1..3: first, last
};

// partname.dbf of the year folder with rows 1..20 (the given parts filled
// in, the others without name or classes) and the parts of the year context
// as start-up loads them (maxPartCount = the highest part given).
inline void writeParts(data::YearContext& year, const std::vector<PartSetup>& parts)
{
    data::Rows rows;
    for (int p = 1; p <= 20; ++p) rows.push_back({"", std::to_string(p), "", "0", "0", "0", "0", "0", "0"});
    int count = 0;
    for (const PartSetup& s : parts) {
        auto& r = rows[s.part - 1];
        r[0] = txt::fromUtf8(s.name);
        data::PartRow part{s.part, txt::fromUtf8(s.name), "", {}};
        for (int g = 0; g < 3; ++g) {
            r[3 + 2 * g] = std::to_string(s.ranges[g][0]);
            r[4 + 2 * g] = std::to_string(s.ranges[g][1]);
            part.grades[g] = {s.ranges[g][0], s.ranges[g][1]};
        }
        year.setPart(part);
        count = std::max(count, s.part);
    }
    year.setMaxPartCount(count);
    dbf::createTable(year.dataDir() + "partname.dbf", data::partnameFields(), rows);
}

struct TeacherYear {
    explicit TeacherYear(const std::vector<PartSetup>& parts = {})
    {
        context.setProgramFolder(dir.path());
        context.setYear(2024);
        std::filesystem::create_directories(context.dataDir());
        setParts(parts);
        dbf::createTable(context.dataDir() + "tcname.dbf", data::tcnameFields());
        dbf::createTable(context.dataDir() + "sebupart.dbf", data::sebupartFields(), data::sebupartTemplateRows());
    }
    TeacherYear(const TeacherYear&) = delete;
    TeacherYear& operator=(const TeacherYear&) = delete;

    void setParts(const std::vector<PartSetup>& parts) { writeParts(context, parts); }

    // A file of the year folder.
    std::string file(const std::string& name) const { return context.dataDir() + name; }

    TempDir dir;
    data::YearContext context;
};

}  // namespace testsupport
