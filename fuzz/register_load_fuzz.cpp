// Fuzz target of the student register's parser: the input is a cell grid
// (fuzz/report_grid.h), read into the register's rows with the department
// question unanswered and answered, and its unknown departments found. Any
// dbf::Error is a fine answer; a crash or a sanitizer report is a finding.
#include "data/imports/register_load.h"
#include "report_grid.h"

#include "base/dbf/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const data::YearContext& year = fuzzgrid::year();
    const sheet::Sheet grid = fuzzgrid::gridOf(data, size);
    try {
        for (const std::optional<std::string>& answer : {std::optional<std::string>(), std::optional<std::string>(txt::fromUtf8("인문계열"))}) {
            const imports::RegisterLoad load = imports::LoadRegisterSheet(grid, year, answer);
            (void)imports::FindUnknownDepartments(load.rows, year);
        }
    } catch (const dbf::Error&) {
    }
    return 0;
}
