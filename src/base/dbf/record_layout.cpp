#include "base/dbf/record_layout.h"

#include "base/text/cp949.h"

namespace dbf {
namespace {

// A field name of at most 16 ASCII bytes as two words, its letters in upper
// case; false for any other name (double-byte characters, longer names).
bool nameKey(std::string_view name, std::uint64_t& k0, std::uint64_t& k1)
{
    if (name.size() > 16) return false;
    std::uint64_t w[2] = {0, 0};
    unsigned char high = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        high |= c;
        const unsigned char upper = static_cast<unsigned char>(c - ((static_cast<unsigned char>(c - 'a') < 26) << 5));
        w[i >> 3] |= std::uint64_t(upper) << (8 * (i & 7));
    }
    k0 = w[0];
    k1 = w[1];
    return (high & 0x80) == 0;
}

std::uint32_t keyHash(std::uint64_t k0, std::uint64_t k1, std::size_t n)
{
    const std::uint64_t h = (k0 * 0x9E3779B97F4A7C15ull) ^ (k1 * 0xC2B2AE3D27D4EB4Full) ^ n;
    return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace

RecordLayout::RecordLayout(FieldList list) : fields(std::move(list))
{
    std::uint32_t offset = 1;
    for (const FieldDef& f : fields) {
        offsets.push_back(offset);
        upperNames.push_back(txt::asciiUpper(f.name));
        offset += f.width;
    }
    recordLength = offset;
    // An open-addressing table of the plain (ASCII) names, at most half
    // full; a name that repeats (a damaged file) finds its first field.
    std::size_t size = 8;
    while (size < 2 * fields.size()) size *= 2;
    nameTable.assign(size, -1);
    nameKeys.assign(2 * fields.size(), 0);
    nameMask = static_cast<std::uint32_t>(size - 1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint64_t k0 = 0, k1 = 0;
        if (!nameKey(fields[i].name, k0, k1)) continue;
        nameKeys[2 * i] = k0;
        nameKeys[2 * i + 1] = k1;
        for (std::uint32_t h = keyHash(k0, k1, fields[i].name.size()) & nameMask;; h = (h + 1) & nameMask) {
            const std::int32_t j = nameTable[h];
            if (j < 0) {
                nameTable[h] = static_cast<std::int32_t>(i);
                break;
            }
            if (nameKeys[2 * j] == k0 && nameKeys[2 * j + 1] == k1 && upperNames[j].size() == upperNames[i].size()) break;
        }
    }
}

int RecordLayout::indexOf(std::string_view name) const
{
    std::uint64_t k0 = 0, k1 = 0;
    if (nameKey(name, k0, k1)) {
        if (nameTable.empty()) return -1;
        for (std::uint32_t h = keyHash(k0, k1, name.size()) & nameMask;; h = (h + 1) & nameMask) {
            const std::int32_t i = nameTable[h];
            if (i < 0) return -1;
            if (nameKeys[2 * i] == k0 && nameKeys[2 * i + 1] == k1 && upperNames[i].size() == name.size()) return i;
        }
    }
    // A name with double-byte characters (their trail bytes are never folded).
    for (std::size_t i = 0; i < upperNames.size(); ++i)
        if (txt::equalsIgnoreCase(upperNames[i], name)) return static_cast<int>(i);
    return -1;
}

int RecordLayout::require(std::string_view name) const
{
    const int i = indexOf(name);
    if (i < 0) throw Error("필드 '" + txt::toUtf8(name) + "'이(가) 테이블에 없습니다.");
    return i;
}

}  // namespace dbf
