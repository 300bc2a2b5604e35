// An .xls workbook (BIFF8) read by the reader process installed beside the
// program (vurivozazazu-xls: FreeXL, after a check of the file's records),
// under a memory and a time limit, never by a library inside the program.
//   Loaded     the first worksheet's cells;
//   Refused    the file is damaged (its records end early, a cell cannot be
//              read, its dimension claims cells it does not hold), a cell
//              holds a character code page 949 lacks, or the reader process
//              crashed or overran a limit on it: the file cannot be read;
//   Declined   the sheet holds formulas (a converter computes them), or it is
//              a kind of workbook the reader does not take, or the reader is
//              not installed (its record check is then made here, so a
//              damaged file is still refused);
//   Cancelled  the read was cancelled (the process is ended at once).
#pragma once

#include "data/sheet/reader_result.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace sheet {

class ReadControl;

inline constexpr const char* kXlsReaderName = "vurivozazazu-xls";

struct XlsReaderOptions {
    std::string program;   // empty: xlsReaderProgram()
    std::chrono::milliseconds timeLimit{60000};
    std::size_t memoryLimit = std::size_t{1} << 30;
};

ReaderResult ReadXlsInChild(const std::string& path, const XlsReaderOptions& options = {}, ReadControl* control = nullptr);

// The reader process: the one set by setXlsReaderProgram, else the one
// beside the running program.
std::string xlsReaderProgram();
// For the tests and the benchmark, whose executables live apart from the
// program's folder.
void setXlsReaderProgram(std::string path);

}  // namespace sheet
