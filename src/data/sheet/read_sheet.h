// ReadSheetIntoGrid: the first sheet of a spreadsheet file as text cells.
//
// What the file is decides who reads it (each gives the same text, so the
// route changes only the speed):
//   - an HTML page saved under an .xls name: the HTML reader in this
//     process (html_reader.h), and nothing else;
//   - an .xlsx package: the .xlsx reader in this process (xlsx_reader.h);
//   - an .xls workbook (BIFF8): the .xls reader process beside the program
//     (xls_reader.h);
//   - what those cannot read (a sheet of formulas, a formula whose result
//     an .xlsx does not store, an older workbook, an Excel 2003 XML
//     workbook): gnumeric's ssconvert, else LibreOffice headless (a private
//     profile), which compute the formulas and write an .xlsx in a private
//     temporary folder (always removed), read by the .xlsx reader. A
//     converter is started by its absolute path with an argument list (the
//     sheet as an absolute path, so it is never taken for an option), under
//     a time and a memory limit, ended with everything it started when it
//     overruns or the read is cancelled; it is only asked to read a kind of
//     file it is told, so a text file renamed to .xls is read by none.
// A file that is damaged, or that no reader can read, gets one message:
// "엑셀 파일이 아니거나 손상된 파일입니다: <name>", the readers' reasons after
// it. A file refused for what it holds (a character code page 949 lacks,
// a sheet too large to hold) gets that reason, naming the cell.
#pragma once

#include "data/sheet/read_control.h"
#include "data/sheet/sheet.h"
#include "data/sheet/xls_reader.h"
#include "data/sheet/xlsx_reader.h"

#include <chrono>
#include <string>

namespace sheet {

struct SheetReadResult {
    bool loaded = false;
    bool cancelled = false;   // the read was cancelled: nothing to tell
    Sheet sheet;              // the cells when loaded
    std::string message;      // why nothing was loaded (Korean, UTF-8)
    // The reader that loaded it: "HTML", "xlsx", "FreeXL", "ssconvert", "LibreOffice".
    std::string reader;
};

struct ReaderOptions {
    std::string ssconvert = "/usr/bin/ssconvert";
    std::string libreoffice = "/usr/bin/soffice";
    std::chrono::milliseconds timeLimit{60000};           // per converter run
    std::size_t converterMemory = std::size_t{3} << 30;   // address space of each converter process
    std::string tempFolder;   // where the private folders are made; empty: $TMPDIR, else /tmp
    XlsReaderOptions xls;
    std::uint64_t unpackBudget = kUnpackBudget;
};

// The first line of the message for a file no reader can read.
inline constexpr const char* kUnreadableSheet = "엑셀 파일이 아니거나 손상된 파일입니다: ";

SheetReadResult ReadSheetIntoGrid(const std::string& path, const ReaderOptions& options = {},
                                  ReadControl* control = nullptr);

}  // namespace sheet
