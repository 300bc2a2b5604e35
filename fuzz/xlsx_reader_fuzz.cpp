// Fuzz target of the .xlsx reader: the input is the package's bytes (a zip
// of XML parts; the seeds are small workbooks), read under a small unpacked
// budget. A sheet, a decline or a refusal is a fine answer; a crash or a
// sanitizer report is a finding.
#include "data/sheet/xlsx_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const sheet::ReaderResult r =
        sheet::ReadXlsxBytes(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, std::uint64_t{16} << 20);
    if (r.loaded()) {
        for (const auto& line : r.sheet.rows())
            if (static_cast<int>(line.size()) != r.sheet.cellCount()) std::abort();
    }
    return 0;
}
