// An .xlsx workbook (Office Open XML) read in this process: the package
// opened with libzip (its deflated parts unpacked by libdeflate), its XML
// parts read by the quick scan of xml_stream.h, with libxml2 for what the
// scan does not take, the first worksheet of the workbook into a sheet:
//   - shared and inline strings as written (rich text runs joined, phonetic
//     guides left out, the _xHHHH_ escapes of the format undone);
//   - numbers in general form ("85.5"); a number whose cell format is a
//     date as YYYY-MM-DD (with the time, "YYYY-MM-DD HH:MM:SS", when the
//     format shows one; a format showing a time alone as "HH:MM:SS");
//     TRUE and FALSE; an error value as its text ("#DIV/0!");
//   - a formula cell as the result the file stores; a formula whose result
//     the file does not store is declined (a converter computes it);
//   - no limit of rows or columns but the sheet's own (kMaxSheetCells).
// The parts are unpacked under a budget: a package whose parts unpack to
// more than it is refused (a small file that unpacks to gigabytes).
#pragma once

#include "data/sheet/reader_result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sheet {

class ReadControl;

inline constexpr std::uint64_t kUnpackBudget = std::uint64_t{256} << 20;

// Which reader takes the parts' XML: the quick scan (libxml2 for what it
// does not take), or libxml2 for every part.
enum class XlsxXml { QuickScan, Libxml2 };

ReaderResult ReadXlsxFile(const std::string& path, ReadControl* control = nullptr,
                          std::uint64_t unpackBudget = kUnpackBudget, XlsxXml xml = XlsxXml::QuickScan);
ReaderResult ReadXlsxBytes(std::string_view bytes, ReadControl* control = nullptr,
                           std::uint64_t unpackBudget = kUnpackBudget, XlsxXml xml = XlsxXml::QuickScan);

}  // namespace sheet
