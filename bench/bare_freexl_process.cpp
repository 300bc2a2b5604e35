// kv_bare_freexl FILE: FreeXL alone in a process of its own, the peer of the
// program's .xls reader process in the benchmarks: opens the .xls, fetches
// every cell of its first sheet, closes it, and ends with 0 (1 when the
// file does not open).
#include "sheet_files.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    std::size_t seen = 0;
    if (!bench::freexlReadAll(argv[1], seen)) return 1;
    std::printf("%zu\n", seen);
    return 0;
}
