// The floor the table figures are measured against: the whole file read into
// a buffer with one fread, nothing parsed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline std::size_t bareRead(const std::string& path, std::vector<char>& buf)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    const std::size_t got = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    return got;
}

}  // namespace bench
