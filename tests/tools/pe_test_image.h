// Builds small Windows PE images with a version resource, byte by byte, for
// the tests of the version reader and the launcher exchange.
//
// Layout of peImage(): DOS header (e_lfanew 0x80), "PE\0\0", COFF header,
// optional header (PE32 or PE32+, 16 data directories), one section ".rsrc"
// at RVA 0x1000 whose raw data starts at file offset 0x200 and ends the file:
//   +0x00 type directory (one entry: the resource type)
//   +0x18 name directory (one entry: 1)
//   +0x30 language directory (one entry: 0x412)
//   +0x48 data entry (RVA, size of the version data)
//   +0x58 the version data (VS_VERSIONINFO), the last bytes of the file
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace petest {

inline constexpr std::size_t kPeOffset = 0x80;
inline constexpr std::size_t kCoffOffset = kPeOffset + 4;
inline constexpr std::size_t kOptionalOffset = kCoffOffset + 20;
inline constexpr std::size_t kRsrcOffset = 0x200;
inline constexpr std::uint32_t kRsrcRva = 0x1000;
inline constexpr std::size_t kDataEntryOffset = kRsrcOffset + 0x48;
inline constexpr std::size_t kVersionOffset = kRsrcOffset + 0x58;

inline void put16(std::string& s, std::size_t at, std::uint32_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::size_t at, std::uint32_t v)
{
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}
inline void add16(std::string& s, std::uint32_t v)
{
    s.append(2, '\0');
    put16(s, s.size() - 2, v);
}
inline void add32(std::string& s, std::uint32_t v)
{
    s.append(4, '\0');
    put32(s, s.size() - 4, v);
}
inline void pad4(std::string& s)
{
    while (s.size() % 4) s.push_back('\0');
}

// UTF-16LE bytes of the text, without terminator.
inline std::string utf16(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) add16(out, c);
    return out;
}

// One block of the version data: wLength, wValueLength, wType, key,
// padding, value, then the children, each on a 32-bit boundary.
inline std::string block(std::u16string_view key, std::uint16_t type, std::uint16_t valueLength, std::string_view value,
                         const std::vector<std::string>& children = {})
{
    std::string b(6, '\0');
    b += utf16(key);
    b.append(2, '\0');
    pad4(b);
    b += value;
    for (const std::string& child : children) {
        pad4(b);
        b += child;
    }
    put16(b, 0, static_cast<std::uint32_t>(b.size()));
    put16(b, 2, valueLength);
    put16(b, 4, type);
    return b;
}

// A String block: text value, length in words with the terminator.
inline std::string stringEntry(std::u16string_view name, std::u16string_view value)
{
    return block(name, 1, static_cast<std::uint16_t>(value.size() + 1), utf16(value) + std::string(2, '\0'));
}

struct StringTable {
    std::u16string key;
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

struct VersionLayout {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations = {{0x0412, 0x04B0}};
    bool hasVarFileInfo = true;
    std::vector<StringTable> tables = {
        {u"041204B0", {{u"CompanyName", u"Test"}, {u"FileVersion", u"11.0.0.1"}, {u"ProductName", u"launcher"}}}};
    bool varFileInfoFirst = false;
    std::u16string rootKey = u"VS_VERSION_INFO";
};

inline VersionLayout versionOf(std::u16string_view fileVersion)
{
    VersionLayout layout;
    layout.tables[0].strings[1].second = std::u16string(fileVersion);
    return layout;
}

inline std::string versionInfo(const VersionLayout& layout)
{
    std::string fixed;
    add32(fixed, 0xFEEF04BD);
    add32(fixed, 0x00010000);
    fixed.append(44, '\0');

    std::vector<std::string> tables;
    for (const StringTable& t : layout.tables) {
        std::vector<std::string> strings;
        for (const auto& [name, value] : t.strings) strings.push_back(stringEntry(name, value));
        tables.push_back(block(t.key, 1, 0, {}, strings));
    }
    const std::string stringInfo = block(u"StringFileInfo", 1, 0, {}, tables);

    std::string pairs;
    for (const auto& [language, codePage] : layout.translations) {
        add16(pairs, language);
        add16(pairs, codePage);
    }
    const std::string varInfo =
        block(u"VarFileInfo", 1, 0, {}, {block(u"Translation", 0, static_cast<std::uint16_t>(pairs.size()), pairs)});

    std::vector<std::string> children;
    if (layout.varFileInfoFirst && layout.hasVarFileInfo) children.push_back(varInfo);
    children.push_back(stringInfo);
    if (!layout.varFileInfoFirst && layout.hasVarFileInfo) children.push_back(varInfo);
    return block(layout.rootKey, 0, static_cast<std::uint16_t>(fixed.size()), fixed, children);
}

struct ImageLayout {
    bool pe32plus = false;
    std::uint32_t resourceType = 16;   // RT_VERSION
    std::string version = versionInfo(VersionLayout{});
};

inline std::string peImage(const ImageLayout& layout)
{
    std::string f(kRsrcOffset, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    put32(f, 0x3C, kPeOffset);
    f.replace(kPeOffset, 4, std::string("PE\0\0", 4));
    const std::uint32_t optionalSize = layout.pe32plus ? 240 : 224;
    put16(f, kCoffOffset, layout.pe32plus ? 0x8664 : 0x14C);
    put16(f, kCoffOffset + 2, 1);   // one section
    put16(f, kCoffOffset + 16, optionalSize);
    put16(f, kCoffOffset + 18, 0x0102);

    const std::size_t opt = kOptionalOffset;
    const std::size_t dirs = opt + (layout.pe32plus ? 112 : 96);
    put16(f, opt, layout.pe32plus ? 0x20B : 0x10B);
    put32(f, opt + (layout.pe32plus ? 108 : 92), 16);

    std::string rsrc(0x58, '\0');
    put16(rsrc, 0x0E, 1);
    put32(rsrc, 0x10, layout.resourceType);
    put32(rsrc, 0x14, 0x80000000u | 0x18);
    put16(rsrc, 0x18 + 0x0E, 1);
    put32(rsrc, 0x28, 1);
    put32(rsrc, 0x2C, 0x80000000u | 0x30);
    put16(rsrc, 0x30 + 0x0E, 1);
    put32(rsrc, 0x40, 0x412);
    put32(rsrc, 0x44, 0x48);
    put32(rsrc, 0x48, kRsrcRva + 0x58);
    put32(rsrc, 0x4C, static_cast<std::uint32_t>(layout.version.size()));
    rsrc += layout.version;

    put32(f, dirs + 2 * 8, kRsrcRva);
    put32(f, dirs + 2 * 8 + 4, static_cast<std::uint32_t>(rsrc.size()));

    const std::size_t section = opt + optionalSize;
    f.replace(section, 8, std::string(".rsrc\0\0\0", 8));
    put32(f, section + 8, static_cast<std::uint32_t>(rsrc.size()));
    put32(f, section + 12, kRsrcRva);
    put32(f, section + 16, static_cast<std::uint32_t>(rsrc.size()));
    put32(f, section + 20, kRsrcOffset);
    put32(f, section + 36, 0x40000040);
    return f + rsrc;
}

inline std::string peImageWithVersion(std::u16string_view fileVersion)
{
    ImageLayout layout;
    layout.version = versionInfo(versionOf(fileVersion));
    return peImage(layout);
}

}  // namespace petest
