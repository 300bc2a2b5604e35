// Fuzz target of the HTML reader (a page saved under an .xls name): the
// input is the page's bytes. A sheet or a refusal is a fine answer; a crash,
// a sanitizer report or a sheet whose lines differ in length is a finding.
#include "data/sheet/html_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const sheet::ReaderResult r = sheet::ReadHtmlBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.loaded()) {
        for (const auto& line : r.sheet.rows())
            if (static_cast<int>(line.size()) != r.sheet.cellCount()) std::abort();
    }
    return 0;
}
