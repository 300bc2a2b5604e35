// ReadSheetIntoGrid: the first sheet of a spreadsheet file as text cells.
//
// The readers, in this order for every import window (each gives the same
// text, so the order changes only the speed):
//   1. FreeXL, in this process: .xls (BIFF) files;
//   2. gnumeric's ssconvert, 3. LibreOffice headless (a private profile):
//      what FreeXL cannot read (.xlsx, an HTML table saved under an .xls
//      name, a workbook FreeXL refuses) is converted to an .xls (BIFF8) in a
//      private temporary folder, which is always removed, and read by
//      FreeXL. A converter is started by its absolute path with an argument
//      list (the sheet as an absolute path, so it is never taken for an
//      option), under a time limit, and ended when it overruns; it is only
//      asked to read a kind of file it is told (a workbook, an .xlsx
//      package, HTML), so a text file renamed to .xls is read by none.
// A cell holding a character that code page 949 lacks is not a reader's
// failure: the load stops with a message naming the cell, nothing loaded.
// When every reader fails, one message names the file and each reader's
// reason.
#pragma once

#include "data/sheet/sheet.h"

#include <chrono>
#include <string>

namespace sheet {

struct SheetReadResult {
    bool loaded = false;
    Sheet sheet;           // the cells when loaded
    std::string message;   // why nothing was loaded (Korean, UTF-8)
    std::string reader;    // the reader that loaded it: "FreeXL", "ssconvert", "LibreOffice"
};

struct ReaderOptions {
    std::string ssconvert = "/usr/bin/ssconvert";
    std::string libreoffice = "/usr/bin/soffice";
    std::chrono::milliseconds timeLimit{60000};   // per converter run
    std::string tempFolder;   // where the private folders are made; empty: $TMPDIR, else /tmp
};

SheetReadResult ReadSheetIntoGrid(const std::string& path, const ReaderOptions& options = {});

// The first reader alone: an .xls file through FreeXL. On failure message
// is the reason; refused is set when the file was read but a cell cannot be
// held (the chain then stops).
struct XlsRead {
    bool loaded = false;
    bool refused = false;
    Sheet sheet;
    std::string message;
};
XlsRead ReadXlsFile(const std::string& path);

}  // namespace sheet
