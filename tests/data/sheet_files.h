// Spreadsheets for the tests, written by the generator beside the tests'
// tools (tests/tools/make_sheet.py: python3-xlwt for .xls, python3-openpyxl
// for .xlsx, an HTML table), and converted by gnumeric's ssconvert.
//
// A sheet is given as JSON rows: a cell is null, a number, a text (UTF-8),
// {"date": "YYYY-MM-DD"} or {"formula": "80+5"} (make_sheet.py tells the rest).
#pragma once

#include "data/sheet/converter_runner.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace sheettest {

inline const char* kPython = "/usr/bin/python3";
inline const char* kSsconvert = "/usr/bin/ssconvert";
inline const char* kSoffice = "/usr/bin/soffice";

// Writes specJson (the generator's whole JSON object: rows, and the page's
// shape for html) as format ("xls", "xlsx", "html") to path. Fails the test
// when the generator fails.
inline void writeSheetSpec(const std::string& format, const std::string& path, const std::string& specJson)
{
    const std::string cells = path + ".json";
    testsupport::writeBytes(cells, specJson);
    sheet::ProcessRunner runner;
    sheet::ConverterRun run;
    run.program = kPython;
    run.args = {testsupport::testsSourceDir() + "/tools/make_sheet.py", format, path, cells};
    const sheet::ConverterExit e = runner.run(run);
    ASSERT_TRUE(e.succeeded()) << "make_sheet.py " << format << ": " << e.error << " status " << e.status;
    std::filesystem::remove(cells);
}

// Writes rowsJson (the JSON array of rows) as format to path.
inline void writeSheet(const std::string& format, const std::string& path, const std::string& rowsJson)
{
    writeSheetSpec(format, path, "{\"rows\": " + rowsJson + "}");
}

// ssconvert's own conversion of a sheet file to .xls (BIFF8).
inline void ssconvertToXls(const std::string& from, const std::string& to)
{
    sheet::ProcessRunner runner;
    sheet::ConverterRun run;
    run.program = kSsconvert;
    run.args = {"--export-type=Gnumeric_Excel:excel_biff8", from, to};
    const sheet::ConverterExit e = runner.run(run);
    ASSERT_TRUE(e.succeeded()) << "ssconvert: " << e.error << " status " << e.status;
}

// ssconvert's own conversion of a sheet file to .xlsx, every formula's
// result computed and stored.
inline void ssconvertToXlsx(const std::string& from, const std::string& to)
{
    sheet::ProcessRunner runner;
    sheet::ConverterRun run;
    run.program = kSsconvert;
    run.args = {"--recalc", "--export-type=Gnumeric_Excel:xlsx2", from, to};
    const sheet::ConverterExit e = runner.run(run);
    ASSERT_TRUE(e.succeeded()) << "ssconvert: " << e.error << " status " << e.status;
}

}  // namespace sheettest
