// Fuzz target of the semester grade report's parser: the input is a cell
// grid (fuzz/report_grid.h), read into the four grids with the title line's
// selections and the subject codes proposed from subname.dbf. Any dbf::Error
// is a fine answer; a crash or a sanitizer report is a finding.
#include "data/imports/semester_load.h"
#include "report_grid.h"

#include "base/dbf/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const imports::SemesterLoad load =
            imports::LoadSemesterSheet(fuzzgrid::year(), fuzzgrid::gridOf(data, size), imports::SemesterSelection{}, "fuzz.xls");
        (void)load.students;
    } catch (const dbf::Error&) {
    }
    return 0;
}
