// The sheets the import benchmarks read: written once by the tests'
// generator (tests/tools/make_sheet.py), and read cell by cell with FreeXL
// alone, in this process or in a process of its own, the bare operations
// the readers are measured against.
#pragma once

#include "data/sheet/converter_runner.h"

#include <freexl.h>

#include <cstddef>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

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

#ifdef KV_BARE_FREEXL
// FreeXL alone in a process of its own, as the program reads an .xls: the
// process (kv_bare_freexl) started straight with posix_spawn, every cell of
// the first sheet fetched, the process waited for; false when it does not
// end well.
inline bool freexlReadInItsOwnProcess(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(KV_BARE_FREEXL), const_cast<char*>(path.c_str()), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, KV_BARE_FREEXL, &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

}  // namespace bench
