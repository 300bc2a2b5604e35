// The school record: packing of BIGO, the region code and the older postal
// code in ZIP, the codes read back into lists, and the record's edit and post
// as the bytes on disk show them.
#include "data/school/school_record.h"

#include "tools/year_folder_fixture.h"

#include <filesystem>

namespace {

using datatest::k;
using datatest::YearFolder;

// From these cases, a leading 1 on a five-digit value marks academic, and the last four digits
// split into ruleB and ruleC of two digits each ("10517" gives 5 and 17). Surrounding blanks are
// ignored. Empty, non-numeric or negative text gives all zero.
TEST(Bigo, UnpacksEachPart)
{
    struct Case {
        const char* text;
        bool academic;
        int b, c;
    } cases[] = {
        {"10000", true, 0, 0}, {"517", false, 5, 17}, {"10517", true, 5, 17}, {"0", false, 0, 0},
        {"", false, 0, 0},     {"abc", false, 0, 0},  {"-517", false, 0, 0},  {" 2020 ", false, 20, 20},
    };
    for (const Case& c : cases) {
        const data::Bigo b = data::unpackBigo(c.text);
        EXPECT_EQ(b.academic, c.academic) << c.text;
        EXPECT_EQ(b.ruleB, c.b) << c.text;
        EXPECT_EQ(b.ruleC, c.c) << c.text;
    }
}

// Packing drops the leading 1 when academic is false and drops leading zeros, so {false, 5, 17}
// becomes "517" and an all-zero Bigo becomes "0".
TEST(Bigo, EachWriterChangesOnlyItsParts)
{
    data::Bigo b = data::unpackBigo("10517");
    b.ruleB = 3;   // the rules window
    EXPECT_EQ(data::packBigo(b), "10317");
    b = data::unpackBigo("517");
    b.academic = true;   // the school window's tick
    EXPECT_EQ(data::packBigo(b), "10517");
    b.academic = false;
    EXPECT_EQ(data::packBigo(b), "517");
    EXPECT_EQ(data::packBigo({true, 0, 0}), "10000");
    EXPECT_EQ(data::packBigo({}), "0");
}

// ZIP holds either a region code 0..18, with blanks trimmed, or an older postal code. "19" lies
// past the last region, so it counts as postal. Blank text and "0" are neither.
TEST(Zip, RegionCodeOrOlderPostalCode)
{
    struct Case {
        const char* zip;
        int region;
        bool postal;
    } cases[] = {
        {"1", 1, false},       {"18", 18, false},     {" 8 ", 8, false},      {"0", 0, false},
        {"", 0, false},        {"   ", 0, false},    {"19", 0, true},        {"123-456", 0, true},
        {"04501", 0, true},    {"abc", 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data::regionOfZip(c.zip), c.region) << c.zip;
        EXPECT_EQ(data::zipHoldsPostalCode(c.zip), c.postal) << c.zip;
    }
}

TEST(CodeReadBack, ListItemsOfStoredCodes)
{
    // Stored code n maps to list item n-1, and 0 means no item (-1). itemOfCodeZeroAsOne treats 0
    // as code 1, so it gives item 0.
    EXPECT_EQ(data::itemOfCode(3), 2);
    EXPECT_EQ(data::itemOfCode(0), -1);   // CHOIDAE 0: no choice
    EXPECT_EQ(data::itemOfCodeZeroAsOne(0), 0);
    EXPECT_EQ(data::itemOfCodeZeroAsOne(53), 52);
    struct Case {
        const char* code;
        int item;
    } speeds[] = {{"0", 0}, {"", 0}, {"1", 0}, {"2", 1}, {"3", 2}, {"4", 0}, {"-2", 0}};
    // Codes 1..3 map to items 0..2. Anything else, including blank, 4 and negative codes, falls
    // back to item 0.
    for (const Case& c : speeds) EXPECT_EQ(data::itemOfSpeedCode(c.code), c.item) << c.code;
    EXPECT_EQ(data::itemOfRoundingCode(""), 0);
    EXPECT_EQ(data::itemOfRoundingCode("4"), 3);
}

TEST(CodeReadBack, NamesLoseTheirBlanksWithinTheirWidth)
{
    EXPECT_EQ(data::principalForStore(k("홍 길 동")), k("홍길동"));
    // Blanks go first, then the name is cut to whole double-byte characters, so the sixth
    // character is dropped.
    EXPECT_EQ(data::principalForStore(k(" 가나다라마바 ")), k("가나다라마"));   // 10 bytes
    EXPECT_EQ(data::vicePrincipalForStore(k("김  철수 ")), k("김철수"));
}

// Each test gets its own year folder holding the template tables.
class SchoolRecordTest : public YearFolder {};

TEST_F(SchoolRecordTest, ReadsTheTemplateRecord)
{
    // The template has one record. Its school name is blank, so readSchoolName gives an empty
    // string rather than an empty optional.
    const auto s = data::readSchool(year);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->partCount, 1);
    EXPECT_EQ(s->zip, "0");
    EXPECT_EQ(s->examNames[0], k("1학기 중간고사"));
    EXPECT_EQ(s->examNames[8], k("2학기 평어고사"));
    EXPECT_EQ(s->awardThreshold[3], 10);
    EXPECT_EQ(data::readSchoolName(year), std::optional<std::string>(""));
}

TEST_F(SchoolRecordTest, PostWritesOnlyTheChangedFields)
{
    // A field nobody changes keeps its stored bytes, even an odd one.
    setFirst("school.dbf", "TEL", "  02-1  ");
    // Reading TEL before the post lets the test prove that an untouched field keeps even its odd
    // blanks.
    const std::string telBefore = stored("school.dbf", "TEL");

    data::SchoolRecord rec;
    rec.open(year);
    ASSERT_TRUE(rec.hasRecord());
    rec.values.name = k("가온고등학교");
    rec.values.cardType = 53;
    rec.values.bigo = data::packBigo({true, 2, 7});
    rec.values.examNames[2] = "";
    EXPECT_TRUE(rec.changed());
    // post writes only the fields whose values differ from those read, then takes the new values
    // as the baseline, so changed() turns false.
    rec.post();
    EXPECT_FALSE(rec.changed());

    EXPECT_EQ(storedTrimmed("school.dbf", "SNAME"), k("가온고등학교"));
    // Numeric fields are stored right-aligned in their width of 4.
    EXPECT_EQ(stored("school.dbf", "CTYPE"), "  53");
    EXPECT_EQ(storedTrimmed("school.dbf", "BIGO"), "10207");
    EXPECT_EQ(storedTrimmed("school.dbf", "GOSA3"), "");
    EXPECT_EQ(stored("school.dbf", "TEL"), telBefore);
    // post edits the one existing record and never appends a second.
    EXPECT_EQ(dbfcheck::File(path("school.dbf")).count(), 1u);
    EXPECT_EQ(data::readSchoolName(year), k("가온고등학교"));
}

TEST_F(SchoolRecordTest, AnEmptyTableGetsItsRecordOnTheFirstChange)
{
    // The table gets its layout but no records, so both readers return empty optionals instead of
    // throwing.
    dbf::createTable(path("school.dbf"), data::schoolFields());
    EXPECT_FALSE(data::readSchool(year));
    EXPECT_FALSE(data::readSchoolName(year));

    data::SchoolRecord rec;
    rec.open(year);
    EXPECT_FALSE(rec.hasRecord());
    rec.post();   // nothing changed: still no record
    EXPECT_EQ(dbfcheck::File(path("school.dbf")).count(), 0u);

    // The first change makes post append the record. Character fields that were never set stay
    // blank.
    rec.values.zip = "8";
    rec.values.partCount = 4;
    rec.post();
    EXPECT_TRUE(rec.hasRecord());
    const dbfcheck::File f(path("school.dbf"));
    ASSERT_EQ(f.count(), 1u);
    EXPECT_EQ(txt::trim(f.field(0, "ZIP")), "8");
    EXPECT_EQ(f.field(0, "CHOIDAE"), "   4");
    EXPECT_EQ(txt::trim(f.field(0, "SNAME")), "");

    rec.values.tel = "02";
    rec.post();   // the second change edits the same record
    EXPECT_EQ(dbfcheck::File(path("school.dbf")).count(), 1u);
}

TEST_F(SchoolRecordTest, MissingOrDamagedTableRaises)
{
    // A file too short to hold a header, and then a missing file, both raise dbf::Error from each
    // reader and from open.
    testsupport::writeBytes(path("school.dbf"), std::string("\x03\x63\x03\x03\xff\xff\x00\x00", 8));
    EXPECT_THROW(data::readSchool(year), dbf::Error);
    std::filesystem::remove(path("school.dbf"));
    data::SchoolRecord rec;
    EXPECT_THROW(rec.open(year), dbf::Error);
    EXPECT_THROW(data::readSchoolName(year), dbf::Error);
}

TEST_F(SchoolRecordTest, PartCountUpdate)
{
    // The return value is the number of records changed, here the single record.
    EXPECT_EQ(data::updateSchoolPartCount(year, 5), 1u);
    EXPECT_EQ(stored("school.dbf", "CHOIDAE"), "   5");
}

TEST_F(SchoolRecordTest, EveryFieldOfTheLayoutHasAnOwner)
{
    // Each field the record writes is one of the layout's (a misspelt name
    // would throw here, not in a window).
    data::SchoolRecord rec;
    rec.open(year);
    data::School& v = rec.values;
    // Every field gets a value that differs from the template, so post must write each one.
    v.name = "a"; v.speedCode = "2"; v.zip = "3"; v.address = "b"; v.tel = "c"; v.principal = "d";
    v.vicePrincipal = "e"; v.bigo = "1"; v.gita = "2";
    v.kong = v.ill = v.sago = v.sanggo = v.mudan = v.etc = v.spc = v.allKong = v.allIll = v.allEtc = 1;
    for (auto& b : v.awardBasis) b = 1;
    v.partCount = v.totalMethod = v.bg = v.sm = v.cardType = v.readerType = v.port = 2;
    for (auto& e : v.examNames) e = "x";
    for (auto& t : v.awardThreshold) t = 9;
    // wanted is copied before the post, so a field that is skipped or written to the wrong column
    // makes the read-back differ.
    const data::School wanted = v;
    rec.post();
    EXPECT_EQ(data::readSchool(year), wanted);
}

}  // namespace
