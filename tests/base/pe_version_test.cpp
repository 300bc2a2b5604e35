// The version resource reader on images built here: the value it finds in
// good images of both formats, the lookup by the first translation, and the
// empty text for every missing piece, truncation and damaged offset.
#include "base/pe_version.h"

#include "tools/pe_test_image.h"

#include <gtest/gtest.h>

#include <functional>

using pe::versionString;

namespace {

// Builds a whole image around the given version layout; pe32plus picks the 64-bit optional header
// format.
std::string imageOf(const petest::VersionLayout& layout, bool pe32plus = false)
{
    petest::ImageLayout image;
    image.pe32plus = pe32plus;
    image.version = petest::versionInfo(layout);
    return petest::peImage(image);
}

// Reads four bytes at at as a little-endian value, so bytes 01 00 00 00 give 1. at + 3 must lie
// inside s.
std::uint32_t get32(const std::string& s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8) |
           (static_cast<unsigned char>(s[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24);
}

// The first section header follows the optional header: kOptionalOffset plus the 16-bit
// little-endian size stored at kCoffOffset + 16.
std::size_t sectionOffset(const std::string& image)
{
    return petest::kOptionalOffset + (static_cast<unsigned char>(image[petest::kCoffOffset + 16]) |
                                      (static_cast<unsigned char>(image[petest::kCoffOffset + 17]) << 8));
}

}  // namespace

TEST(PeVersion, ReadsTheFileVersionOfBothImageFormats)
{
    for (bool pe32plus : {false, true}) {
        SCOPED_TRACE(pe32plus ? "PE32+" : "PE32");
        const std::string image = imageOf(petest::VersionLayout{}, pe32plus);
        // Values come from the default VersionLayout. A key missing from the table, such as
        // Comments, gives "".
        EXPECT_EQ(versionString(image, "FileVersion"), "11.0.0.1");
        EXPECT_EQ(versionString(image, "ProductName"), "launcher");
        EXPECT_EQ(versionString(image, "CompanyName"), "Test");
        EXPECT_EQ(versionString(image, "Comments"), "");
    }
}

TEST(PeVersion, LooksUpTheStringTableOfTheFirstTranslation)
{
    petest::VersionLayout layout;
    // Two string tables hold different values, so the result shows which translation picked the
    // table.
    layout.tables = {{u"040904B0", {{u"FileVersion", u"9.9.9.9"}}}, {u"041204B0", {{u"FileVersion", u"11.0.0.1"}}}};
    struct Case {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
        bool varFirst;
        const char* expected;
    } cases[] = {
        {{{0x0412, 0x04B0}, {0x0409, 0x04B0}}, false, "11.0.0.1"},
        {{{0x0409, 0x04B0}, {0x0412, 0x04B0}}, false, "9.9.9.9"},
        {{{0x0412, 0x04B0}}, true, "11.0.0.1"},
        // The first pair names a table that is not there: no fall-back to another one.
        {{{0x0412, 0x03B5}, {0x0409, 0x04B0}}, false, ""},
        {{{0x0411, 0x04B0}}, false, ""},
        // No pair at all.
        {{}, false, ""},
    };
    for (const Case& c : cases) {
        layout.translations = c.translations;
        layout.varFileInfoFirst = c.varFirst;
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(versionString(imageOf(layout), "FileVersion"), c.expected);
    }
}

TEST(PeVersion, MatchesKeysWithoutRegardToCase)
{
    petest::VersionLayout layout;
    // The table key is stored in lower case, and the looked-up key is given in both cases; both
    // must still match.
    layout.tables[0].key = u"041204b0";   // written in lower case by some tools
    const std::string image = imageOf(layout);
    EXPECT_EQ(versionString(image, "FileVersion"), "11.0.0.1");
    EXPECT_EQ(versionString(image, "FILEVERSION"), "11.0.0.1");
}

TEST(PeVersion, GivesTheValueAsUtf8UpToItsFirstNul)
{
    struct Case {
        std::u16string value;
        std::string expected;
    } cases[] = {
        {u"성적처리 1.0", "성적처리 1.0"},
        {u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
        {std::u16string(u"x") + char16_t(0xD800) + u"y", "x\xEF\xBF\xBDy"},   // a lone surrogate
        {std::u16string(u"11.0.0.1\0junk", 13), "11.0.0.1"},
    };
    for (const Case& c : cases) {
        petest::VersionLayout layout;
        layout.tables[0].strings = {{u"ProductName", c.value}};
        EXPECT_EQ(versionString(imageOf(layout), "ProductName"), c.expected);
    }
}

TEST(PeVersion, EmptyWhenAPieceIsMissing)
{
    struct Case {
        const char* what;
        std::function<std::string()> image;
    } cases[] = {
        {"no VarFileInfo",
         [] {
             petest::VersionLayout s;
             s.hasVarFileInfo = false;
             return imageOf(s);
         }},
        {"no string tables",
         [] {
             petest::VersionLayout s;
             s.tables.clear();
             return imageOf(s);
         }},
        {"root is not VS_VERSION_INFO",
         [] {
             petest::VersionLayout s;
             s.rootKey = u"VS_VERSION_INFX";
             return imageOf(s);
         }},
        {"no version resource (an icon only)",
         [] {
             petest::ImageLayout s;
             s.resourceType = 3;
             return petest::peImage(s);
         }},
        {"no resource directory",
         [] {
             std::string f = petest::peImage({});
             // Zeroes the 32-bit word at kOptionalOffset + 96 + 16, which this case names the
             // resource directory.
             petest::put32(f, petest::kOptionalOffset + 96 + 16, 0);
             return f;
         }},
        {"empty value",
         [] {
             petest::VersionLayout s;
             s.tables[0].strings = {{u"FileVersion", u""}};
             std::string f = imageOf(s);
             return f;
         }},
        {"not a PE file", [] { return std::string("MZ plain text, not an executable"); }},
        {"empty file", [] { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(versionString(c.image(), "FileVersion"), "");
    }
}

TEST(PeVersion, EveryTruncationGivesTheEmptyText)
{
    for (bool pe32plus : {false, true}) {
        const std::string image = imageOf(petest::VersionLayout{}, pe32plus);
        ASSERT_EQ(versionString(image, "FileVersion"), "11.0.0.1");
        // Every proper prefix of a good image, for both formats, must give "". ASSERT stops at the
        // first size that does not.
        for (std::size_t size = 0; size < image.size(); ++size) {
            // A copy of just that many bytes, so a read past them is caught by the sanitizers.
            const std::string cut = image.substr(0, size);
            ASSERT_EQ(versionString(cut, "FileVersion"), "") << "size " << size;
        }
    }
}

TEST(PeVersion, DamagedHeadersAndOffsetsGiveTheEmptyText)
{
    // Each case damages one field of the same good image. sec, rsrc and version are the offsets
    // the damage is aimed at.
    const std::string good = petest::peImage({});
    const std::size_t sec = sectionOffset(good);
    const std::size_t rsrc = petest::kRsrcOffset;
    const std::size_t version = petest::kVersionOffset;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"no MZ", [](std::string& f) { f[0] = 'X'; }},
        {"e_lfanew beyond the file", [](std::string& f) { petest::put32(f, 0x3C, static_cast<std::uint32_t>(f.size())); }},
        {"e_lfanew at the top of the range", [](std::string& f) { petest::put32(f, 0x3C, 0xFFFFFFFFu); }},
        {"no PE signature", [](std::string& f) { f[petest::kPeOffset + 1] = 'X'; }},
        {"unknown optional header magic", [](std::string& f) { petest::put16(f, petest::kOptionalOffset, 0x999); }},
        {"optional header larger than the file",
         [](std::string& f) { petest::put16(f, petest::kCoffOffset + 16, 0xFFFF); }},
        {"optional header too small for the directories",
         [](std::string& f) { petest::put16(f, petest::kCoffOffset + 16, 100); }},
        {"two data directories only", [](std::string& f) { petest::put32(f, petest::kOptionalOffset + 92, 2); }},
        {"no sections", [](std::string& f) { petest::put16(f, petest::kCoffOffset + 2, 0); }},
        {"65535 sections", [](std::string& f) { petest::put16(f, petest::kCoffOffset + 2, 0xFFFF); }},
        {"raw data pointer beyond the file", [sec](std::string& f) { petest::put32(f, sec + 20, 0xFFFFFFF0u); }},
        {"raw data size beyond the file", [sec](std::string& f) { petest::put32(f, sec + 16, 0xFFFFFFFFu); }},
        {"section at the top of the address space",
         [sec](std::string& f) { petest::put32(f, sec + 12, 0xFFFFFFF0u); }},
        {"resource directory outside the section",
         [](std::string& f) { petest::put32(f, petest::kOptionalOffset + 96 + 16, 0x9000); }},
        {"type entry without its subdirectory bit", [rsrc](std::string& f) { petest::put32(f, rsrc + 0x14, 0x18); }},
        {"name directory beyond the section",
         [rsrc](std::string& f) { petest::put32(f, rsrc + 0x14, 0x80000000u | 0x7FFFFFF0u); }},
        {"language entry points to a directory",
         [rsrc](std::string& f) { petest::put32(f, rsrc + 0x44, 0x80000000u | 0x30); }},
        {"a directory of 65535 entries", [rsrc](std::string& f) { petest::put16(f, rsrc + 0x0E, 0xFFFF); }},
        {"data entry RVA at the top", [](std::string& f) { petest::put32(f, petest::kDataEntryOffset, 0xFFFFFFFFu); }},
        {"data entry size beyond the file",
         [](std::string& f) { petest::put32(f, petest::kDataEntryOffset + 4, 0xFFFFFFFFu); }},
        {"version block longer than its data", [version](std::string& f) { petest::put16(f, version, 0xFFFF); }},
        {"version block of length zero", [version](std::string& f) { petest::put16(f, version, 0); }},
        {"root key without terminator",
         [version](std::string& f) { petest::put16(f, version, 10); }},
    };
    for (const Case& c : cases) {
        std::string image = good;
        c.damage(image);
        EXPECT_EQ(versionString(image, "FileVersion"), "") << c.what;
    }
}

TEST(PeVersion, ChildrenOfLengthZeroOrTooLongEndTheWalk)
{
    // The string table's first child claims length 0, then one far too long.
    const std::string good = petest::peImage({});
    // at is 6 bytes before the UTF-16 key "CompanyName", where the child's 16-bit length is
    // written.
    const std::size_t at = good.find(petest::utf16(u"CompanyName")) - 6;
    ASSERT_NE(at, std::string::npos);
    // Lengths 0, 2 and 0xFFFF each make the walk stop, so FileVersion is not found.
    for (std::uint32_t length : {0u, 2u, 0xFFFFu}) {
        std::string image = good;
        petest::put16(image, at, length);
        EXPECT_EQ(versionString(image, "FileVersion"), "") << length;
    }
}

TEST(PeVersion, NoSingleDamagedByteOfTheHeadersGivesAnotherValue)
{
    const std::string good = petest::peImage({});
    // Each header byte before the version data is set to 0, 0x80 and 0xFF in turn. The result may
    // become "" but never a different value.
    for (std::size_t at = 0; at < petest::kVersionOffset; ++at) {
        for (unsigned char value : {0x00, 0x80, 0xFF}) {
            std::string image = good;
            image[at] = static_cast<char>(value);
            const std::string found = versionString(image, "FileVersion");
            ASSERT_TRUE(found.empty() || found == "11.0.0.1") << "byte " << at << " = " << int(value) << ": " << found;
        }
    }
    // Inside the version data a damaged byte may change the value, but reading stays inside the image.
    for (std::size_t at = petest::kVersionOffset; at < good.size(); ++at) {
        std::string image = good;
        image[at] = static_cast<char>(0xFF);
        (void)versionString(image, "FileVersion");
    }
    // Confirms that the data entry points at kRsrcRva + 0x58, the layout the damage offsets above
    // rely on.
    EXPECT_EQ(get32(good, petest::kDataEntryOffset), petest::kRsrcRva + 0x58);
}

TEST(PeVersion, ReadsAFileAndGivesEmptyForAMissingOne)
{
    const std::string path = ::testing::TempDir() + "pe_version_test.exe";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string image = petest::peImageWithVersion(u"10.2.3.4");
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    // Reading from disk gives the same value as reading from memory. A removed file and a folder
    // both give "".
    EXPECT_EQ(pe::fileVersionString(path, "FileVersion"), "10.2.3.4");
    std::remove(path.c_str());
    EXPECT_EQ(pe::fileVersionString(path, "FileVersion"), "");
    EXPECT_EQ(pe::fileVersionString(::testing::TempDir(), "FileVersion"), "");   // a folder
}
