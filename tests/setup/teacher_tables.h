// A year folder of the test's own for the homeroom-teacher and detailed-major
// tests: the globals point at it, partname.dbf holds the parts the test
// gives (rows 1..20 in part order, as the template has them), tcname.dbf is
// empty and sebupart.dbf is the template.
#pragma once

#include "common/dbf/table.h"
#include "common/globals.h"
#include "common/text/cp949.h"
#include "setup/table_layouts.h"
#include "tools/test_support.h"

#include <string>
#include <vector>

namespace testsupport {

struct PartSetup {
    int part;
    const char* name;   // UTF-8
    int ranges[3][2];   // grades 1..3: first, last
};

// partname.dbf of the year folder with rows 1..20 (the given parts filled
// in, the others without name or classes) and the part globals as start-up
// loads them (maxPartCount = the highest part given).
inline void writeParts(const std::vector<PartSetup>& parts)
{
    setup::Rows rows;
    for (int p = 1; p <= 20; ++p) rows.push_back({"", std::to_string(p), "", "0", "0", "0", "0", "0", "0"});
    maxPartCount = 0;
    for (const PartSetup& s : parts) {
        auto& r = rows[s.part - 1];
        r[0] = txt::fromUtf8(s.name);
        for (int g = 0; g < 3; ++g) {
            r[3 + 2 * g] = std::to_string(s.ranges[g][0]);
            r[4 + 2 * g] = std::to_string(s.ranges[g][1]);
            partClassRanges[s.part][g + 1][0] = s.ranges[g][0];
            partClassRanges[s.part][g + 1][1] = s.ranges[g][1];
        }
        partNames[s.part] = txt::fromUtf8(s.name);
        if (s.part > maxPartCount) maxPartCount = s.part;
    }
    dbf::createTable(dataDir + "partname.dbf", setup::partnameFields(), rows);
}

struct TeacherYear {
    explicit TeacherYear(const std::vector<PartSetup>& parts = {})
    {
        globals::resetToProgramLoad();
        processYear = 2024;
        processYearText = "2024";
        dataDir = dir.path();
        setParts(parts);
        dbf::createTable(dataDir + "tcname.dbf", setup::tcnameFields());
        dbf::createTable(dataDir + "sebupart.dbf", setup::sebupartFields(), setup::sebupartTemplateRows());
    }
    ~TeacherYear() { globals::resetToProgramLoad(); }
    TeacherYear(const TeacherYear&) = delete;
    TeacherYear& operator=(const TeacherYear&) = delete;

    void setParts(const std::vector<PartSetup>& parts) { writeParts(parts); }

    std::string file(const std::string& name) const { return dir.file(name); }

    TempDir dir;
};

}  // namespace testsupport
