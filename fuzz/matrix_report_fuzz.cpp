// Fuzz target of the written-exam and performance reports' parser: the
// input is a cell grid (fuzz/report_grid.h). Its lines choose the part,
// grade and subject and fill the display grid, which the save's walk then
// reads for every class range. Any dbf::Error is a fine answer; a crash or a
// sanitizer report is a finding.
#include "data/imports/matrix_report.h"
#include "report_grid.h"

#include "base/dbf/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const data::YearContext& year = fuzzgrid::year();
    imports::MatrixSelection selection;
    try {
        imports::MatrixReport report = imports::ParseMatrixReport(fuzzgrid::gridOf(data, size), selection, imports::titleNamesOf(year));
        (void)report.grid.rows();
        for (const data::ClassRange range : {data::ClassRange{1, 8}, data::ClassRange{3, 7}})
            (void)imports::WalkMatrix(report.grid, range);
        (void)selection.subjectCode();
        (void)selection.subjectName();
    } catch (const dbf::Error&) {
    }
    return 0;
}
