// The sheets the import benchmarks read: written once by the tests'
// generator (tests/tools/make_sheet.py), and read cell by cell with FreeXL
// alone, the bare operation the reader chain is measured against.
#pragma once

#include "data/sheet/converter_runner.h"

#include <freexl.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace bench {

// Writes rowsJson (the JSON array of rows) as format ("xls", "xlsx") to
// path; false when the generator fails.
inline bool writeSheet(const char* format, const std::string& path, const std::string& rowsJson)
{
    const std::string cells = path + ".json";
    std::ofstream(cells, std::ios::binary) << "{\"rows\": " << rowsJson << "}";
    sheet::ProcessRunner runner;
    sheet::ConverterRun run;
    run.program = "/usr/bin/python3";
    run.args = {std::string(KV_SOURCE_DIR) + "/tests/tools/make_sheet.py", format, path, cells};
    return runner.run(run).succeeded();
}

// FreeXL alone: opens the .xls, fetches every cell of its first sheet and
// closes it, adding the cells' types to seen; false when it does not open.
inline bool freexlReadAll(const std::string& path, std::size_t& seen)
{
    const void* h = nullptr;
    if (freexl_open(path.c_str(), &h) != FREEXL_OK) return false;
    freexl_select_active_worksheet(h, 0);
    unsigned rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(h, &rows, &columns);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            freexl_get_cell_value(h, r, c, &v);
            seen += v.type;
        }
    freexl_close(h);
    return true;
}

}  // namespace bench
