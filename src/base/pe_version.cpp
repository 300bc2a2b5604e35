/*
 * Reads one string value out of the version resource of a PE image, given either as bytes in
 * memory or as a file read whole into memory. readHeaders checks the DOS, PE and optional headers
 * and collects the section table into an Image. versionResource then walks the resource tree
 * through directoryEntry and Image::offsetOf to the raw version data. versionValue parses that
 * data as nested blocks with readBlock and child, takes the first translation and decodes the
 * chosen string with utf16Text. Each stage stops with std::nullopt or empty text at its first
 * failed check, and each offset is tested with has() before it is read.
 */
#include "base/pe_version.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace pe {
namespace {

// ---- Little-endian reads over a byte window; every caller checks has() first.

struct Bytes {
    std::string_view data;

    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        // The order of the tests keeps every addition from overflowing: offset is compared first,
        // then length against the room left. With a size of 100, has(96, 4) is true, has(97, 4) is
        // false and has(101, 0) is false.
        return offset <= data.size() && length <= data.size() - offset;
    }
    std::uint16_t u16(std::uint64_t offset) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
        // p[1] is promoted to int before the shift, so the high byte is not lost.
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32(std::uint64_t offset) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
        // Each byte is widened to 32 bits before it is shifted, so p[3] << 24 never goes into the
        // signed int range.
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
};

// ---- PE headers and sections.

constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Holds only the three section header fields that map an RVA to a file offset; a section's mapped
// range is taken as its raw size.
struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
};

struct Image {
    Bytes file;
    std::vector<Section> sections;
    // RVA of the resource directory root, from data directory 2; readHeaders refuses zero, so a
    // returned Image always has a nonzero value.
    std::uint32_t resourceRva = 0;

    // File offset of the bytes [rva, rva + length), which must lie inside the
    // raw data of one section; that raw data must lie inside the file.
    std::optional<std::uint64_t> offsetOf(std::uint64_t rva, std::uint64_t length) const
    {
        // Sections are tried in table order, and the first one whose raw data covers the whole
        // range wins.
        for (const Section& s : sections) {
            // A section whose raw data runs past the end of the file belongs to a truncated file.
            if (rva < s.virtualAddress || !file.has(s.rawPointer, s.rawSize)) continue;
            const std::uint64_t inSection = rva - s.virtualAddress;
            // inSection may equal rawSize only when length is zero. With virtualAddress 0x1000,
            // rawSize 0x200, rva 0x11F0 and length 0x20, inSection is 0x1F0, and 0x20 > 0x10 skips
            // the section.
            if (inSection > s.rawSize || length > s.rawSize - inSection) continue;
            const std::uint64_t offset = static_cast<std::uint64_t>(s.rawPointer) + inSection;
            // Ends the search here rather than trying the later sections.
            if (!file.has(offset, length)) return std::nullopt;
            return offset;
        }
        return std::nullopt;
    }
};

std::optional<Image> readHeaders(std::string_view bytes)
{
    Image img;
    img.file = Bytes{bytes};
    const Bytes& f = img.file;
    // 64 bytes cover the DOS header, including the 32-bit PE header offset at 0x3C that is read
    // next.
    if (!f.has(0, 64) || f.data[0] != 'M' || f.data[1] != 'Z') return std::nullopt;
    const std::uint64_t peAt = f.u32(0x3C);
    // 24 bytes hold the four-byte signature plus the 20-byte COFF header, whose fields at coff+2
    // and coff+16 are read below.
    if (!f.has(peAt, 24) || f.data.substr(peAt, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const std::uint64_t coff = peAt + 4;
    const std::uint16_t sectionCount = f.u16(coff + 2);
    const std::uint16_t optionalSize = f.u16(coff + 16);
    const std::uint64_t opt = coff + 20;
    // The declared optional header must fit in the file and hold at least its 2-byte magic.
    if (!f.has(opt, optionalSize) || optionalSize < 2) return std::nullopt;

    const std::uint16_t magic = f.u16(opt);
    std::uint64_t countAt = 0;
    std::uint64_t directoriesAt = 0;
    // The two header forms put the directory count and the data directories at different offsets
    // inside the optional header.
    if (magic == kMagicPe32) {
        countAt = 92;
        directoriesAt = 96;
    } else if (magic == kMagicPe32Plus) {
        countAt = 108;
        directoriesAt = 112;
    } else {
        return std::nullopt;
    }
    if (countAt + 4 > optionalSize) return std::nullopt;
    const std::uint32_t directoryCount = f.u32(opt + countAt);
    const std::uint64_t resourceEntry = directoriesAt + 8 * kResourceDirectoryIndex;
    // Directory 2 must be one of the counted directories, and its 8-byte entry (RVA, size) must
    // lie inside the declared optional header. For PE32 the entry starts at 96 + 16 = 112, so
    // optionalSize must be at least 120.
    if (directoryCount <= kResourceDirectoryIndex || resourceEntry + 8 > optionalSize) return std::nullopt;
    img.resourceRva = f.u32(opt + resourceEntry);
    // An image without resources has no version resource to read.
    if (img.resourceRva == 0) return std::nullopt;

    // The section table follows the optional header directly, at 40 bytes per entry.
    const std::uint64_t table = opt + optionalSize;
    // The product is computed in 64 bits, so even 65535 sections cannot overflow it.
    if (!f.has(table, static_cast<std::uint64_t>(sectionCount) * 40)) return std::nullopt;
    img.sections.reserve(sectionCount);
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t s = table + 40 * i;
        // Reads VirtualAddress at +12, SizeOfRawData at +16 and PointerToRawData at +20 of each
        // section header.
        img.sections.push_back(Section{f.u32(s + 12), f.u32(s + 16), f.u32(s + 20)});
    }
    return img;
}

// ---- Resource tree.

// The entry of a resource directory at dirOffset (relative to the resource
// base) that `pick` chooses; returns its OffsetToData field.
template <typename Pick>
std::optional<std::uint32_t> directoryEntry(const Image& img, std::uint32_t dirOffset, Pick pick)
{
    // dirOffset is relative to the resource base, and the 64-bit sum cannot wrap.
    const std::uint64_t dirRva = static_cast<std::uint64_t>(img.resourceRva) + dirOffset;
    const auto dir = img.offsetOf(dirRva, 16);
    if (!dir) return std::nullopt;
    // The named-entry and ID-entry counts at +12 and +14 are added, and both kinds are searched
    // together in stored order.
    const std::uint64_t count = static_cast<std::uint64_t>(img.file.u16(*dir + 12)) + img.file.u16(*dir + 14);
    // All entries, 8 bytes each, are bounds-checked at once before the loop reads them; count is
    // at most 131070, so 8 * count fits easily.
    const auto entries = img.offsetOf(dirRva + 16, 8 * count);
    if (!entries) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t name = img.file.u32(*entries + 8 * i);
        const std::uint32_t target = img.file.u32(*entries + 8 * i + 4);
        // Returns the raw OffsetToData with its high bit still set, so the caller can tell a
        // subdirectory from a data entry.
        if (pick(name)) return target;
    }
    return std::nullopt;
}

// The version resource's bytes (the data of RT_VERSION, first name, first
// language).
std::optional<std::string_view> versionResource(const Image& img)
{
    // At the type level only the entry whose name field equals 16 is taken; a named type has its
    // high bit set and never matches.
    const auto typeEntry = directoryEntry(img, 0, [](std::uint32_t name) { return name == kRtVersion; });
    // The type entry must lead to a subdirectory, which the set high bit marks.
    if (!typeEntry || !(*typeEntry & kHighBit)) return std::nullopt;
    const auto any = [](std::uint32_t) { return true; };
    // Clearing the high bit leaves the subdirectory's offset from the resource base.
    const auto nameEntry = directoryEntry(img, *typeEntry & ~kHighBit, any);
    if (!nameEntry || !(*nameEntry & kHighBit)) return std::nullopt;
    const auto languageEntry = directoryEntry(img, *nameEntry & ~kHighBit, any);
    // The language level must end in a leaf; a set high bit here would be another directory and is
    // refused.
    if (!languageEntry || (*languageEntry & kHighBit)) return std::nullopt;

    // A data entry is 16 bytes. Its first field is an RVA into the image, not an offset from the
    // resource base, and its second is the size.
    const auto dataEntry = img.offsetOf(static_cast<std::uint64_t>(img.resourceRva) + *languageEntry, 16);
    if (!dataEntry) return std::nullopt;
    const std::uint32_t dataRva = img.file.u32(*dataEntry);
    const std::uint32_t dataSize = img.file.u32(*dataEntry + 4);
    // All dataSize bytes must lie inside one section, so the substr below never comes up short.
    const auto data = img.offsetOf(dataRva, dataSize);
    if (!data) return std::nullopt;
    return img.file.data.substr(*data, dataSize);
}

// ---- VS_VERSIONINFO blocks: wLength, wValueLength, wType, key (UTF-16,
// NUL-terminated), padding to 32 bits, value, padding, children. Offsets
// are relative to the start of the version data, which is where the 32-bit
// alignment counts from.

std::uint64_t align4(std::uint64_t x) { return (x + 3) & ~static_cast<std::uint64_t>(3); }

// All offsets point into the version data; end bounds the block, and valueEnd and childrenStart
// are never past it.
struct Block {
    std::uint64_t end = 0;
    std::u16string key;
    std::uint16_t valueLength = 0;   // as stored (words for text, bytes for binary)
    std::uint64_t valueStart = 0;
    std::uint64_t valueEnd = 0;      // clamped to the block
    std::uint64_t childrenStart = 0;
};

// limit is the end of the enclosing block, or the data size for the root, so a child can never
// claim bytes beyond its parent.
std::optional<Block> readBlock(const Bytes& v, std::uint64_t at, std::uint64_t limit)
{
    if (at > limit || limit - at < 6 || !v.has(at, 6)) return std::nullopt;
    Block b;
    const std::uint16_t length = v.u16(at);
    // A length below 6 could not hold the block header, and end would not move past it.
    if (length < 6 || length > limit - at || !v.has(at, length)) return std::nullopt;
    b.end = at + length;
    b.valueLength = v.u16(at + 2);
    const std::uint16_t type = v.u16(at + 4);
    std::uint64_t p = at + 6;
    for (;;) {
        // The key is read two bytes at a time up to its NUL; a key that reaches end first makes
        // the whole block unreadable.
        if (p + 2 > b.end) return std::nullopt;   // key without its terminator
        const char16_t c = v.u16(p);
        p += 2;
        if (c == 0) break;
        b.key.push_back(c);
    }
    b.valueStart = std::min(align4(p), b.end);
    // Type 1 marks text, whose length counts 16-bit words; any other type counts bytes.
    // valueLength 5 with type 1 gives 10 bytes.
    const std::uint64_t valueBytes = type == 1 ? 2ull * b.valueLength : b.valueLength;
    b.valueEnd = std::min(b.valueStart + valueBytes, b.end);
    // Children start at the next 4-byte boundary after the value, clamped to end, so a block
    // without children has childrenStart == end.
    b.childrenStart = std::min(align4(b.valueEnd), b.end);
    return b;
}

// Only ASCII letters are compared without regard to case; other UTF-16 units must match exactly,
// and a unit above 0xFF never equals an ASCII byte.
bool keyEquals(const std::u16string& key, std::string_view ascii)
{
    if (key.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char16_t a = key[i];
        // Going through unsigned char keeps bytes of 0x80 and above from turning into large
        // char16_t values.
        char16_t b = static_cast<unsigned char>(ascii[i]);
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// The first child of parent whose key is `key`.
std::optional<Block> child(const Bytes& v, const Block& parent, std::string_view key)
{
    std::uint64_t at = parent.childrenStart;
    while (at < parent.end) {
        const auto c = readBlock(v, at, parent.end);
        // A damaged sibling ends the search, even when a matching key would follow it.
        if (!c) return std::nullopt;
        if (keyEquals(c->key, key)) return c;
        // Siblings start on 4-byte boundaries. readBlock requires a length of at least 6, so at
        // always grows and the loop ends.
        at = align4(c->end);
    }
    return std::nullopt;
}

// Encodes one code point as 1 to 4 bytes; utf16Text never passes a surrogate here. U+00E9 gives
// 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16LE text from `from` up to the first NUL or `end`, as UTF-8.
std::string utf16Text(const Bytes& v, std::uint64_t from, std::uint64_t end)
{
    std::string out;
    std::uint64_t p = from;
    while (p + 2 <= end) {
        const char16_t c = v.u16(p);
        p += 2;
        if (c == 0) break;
        // A high surrogate is joined with a following low one: 0xD83D then 0xDE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && p + 2 <= end) {
            const char16_t low = v.u16(p);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                p += 2;
                appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // A lone high or low surrogate becomes U+FFFD, and reading goes on after it.
        appendUtf8(out, (c >= 0xD800 && c <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(c));
    }
    return out;
}

std::string versionValue(std::string_view data, std::string_view name)
{
    const Bytes v{data};
    // The root block may span the whole resource data and no more.
    const auto root = readBlock(v, 0, data.size());
    if (!root || !keyEquals(root->key, "VS_VERSION_INFO")) return {};

    // \VarFileInfo\Translation: the first (language, code page) pair.
    const auto varInfo = child(v, *root, "VarFileInfo");
    if (!varInfo) return {};
    const auto translation = child(v, *varInfo, "Translation");
    // The value must hold at least one 4-byte pair; only the first pair is used.
    if (!translation || translation->valueEnd - translation->valueStart < 4) return {};
    const std::uint16_t language = v.u16(translation->valueStart);
    const std::uint16_t codePage = v.u16(translation->valueStart + 2);

    // \StringFileInfo\<LLLLCCCC>\<name>
    char table[9];
    // Nine bytes hold the eight hex digits and the NUL: language 0x0409 with code page 0x04B0
    // gives "040904B0".
    std::snprintf(table, sizeof table, "%04X%04X", static_cast<unsigned>(language), static_cast<unsigned>(codePage));
    const auto stringInfo = child(v, *root, "StringFileInfo");
    if (!stringInfo) return {};
    const auto stringTable = child(v, *stringInfo, table);
    if (!stringTable) return {};
    const auto entry = child(v, *stringTable, name);
    // A zero valueLength counts as no value, even when bytes follow the key.
    if (!entry || entry->valueLength == 0) return {};
    // The text is read up to the block end rather than valueEnd, and it stops at its first NUL.
    return utf16Text(v, entry->valueStart, entry->end);
}

}  // namespace

// Runs the three stages in order; a failure at any stage gives empty text, which looks the same as
// an empty value.
std::string versionString(std::string_view image, std::string_view name)
{
    const auto img = readHeaders(image);
    if (!img) return {};
    const auto data = versionResource(*img);
    if (!data) return {};
    return versionValue(*data, name);
}

std::string fileVersionString(const std::string& path, std::string_view name)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    // The position after seeking to the end is the file size.
    const long size = ok ? std::ftell(f) : -1;
    // The size is checked against kMaxImageSize before any buffer is allocated, and a failed seek
    // back to the start also refuses the read.
    ok = ok && size >= 0 && static_cast<unsigned long>(size) <= kMaxImageSize && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        // A short read fails the whole call rather than parsing part of the file.
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    // Reached on every path after a successful open, so the handle is always closed.
    std::fclose(f);
    return ok ? versionString(bytes, name) : std::string();
}

}  // namespace pe
