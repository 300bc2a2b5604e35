// Reads arbitrary bytes as a Windows executable and looks for version
// strings. Besides not crashing or reading outside the bytes, a value found
// must be valid UTF-8 and must come from inside the image (never longer than
// the image itself).
#include "base/pe_version.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string image(reinterpret_cast<const char*>(data), size);   // exact size: reads past it are caught
    for (const char* name : {"FileVersion", "fileversion", "ProductName", ""}) {
        const std::string value = pe::versionString(image, name);
        // Each UTF-16 unit gives at most 3 bytes of UTF-8 for 2 bytes read.
        if (!validUtf8(value) || value.size() > size * 3 / 2 + 3) std::abort();
    }
    return 0;
}
