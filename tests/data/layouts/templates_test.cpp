// The tables a program folder ships with, read back from disk: layouts, rows,
// the school record as start-up reads it, and byte-identical regeneration.
#include "data/layouts/templates.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "tools/dbfcheck.h"
#include "tools/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// A table as a sibling program sees it (read by the tests' own reader):
// field descriptors and the raw bytes of every field of every live record.
struct ReadField {
    // CP949 bytes as stored in the descriptor; parseLayout converts its UTF-8 names to CP949, so
    // both sides of the comparison use the same encoding.
    std::string name;   // CP949
    char type;
    int width;
    int decimals;
};
// A table as read back from disk, with field order kept in fields. Each record is keyed by field
// name, so two fields with the same name would collapse into one map entry.
struct ReadTable {
    std::vector<ReadField> fields;
    std::vector<std::map<std::string, std::string>> records;   // field name -> raw bytes

    // Trims the padding, so a numeric field compares as "0" and not as its right-aligned width.
    // at() throws std::out_of_range on an unknown row or field name, which fails the test instead
    // of yielding an empty value.
    std::string text(std::size_t row, const std::string& field) const
    {
        return txt::trim(records.at(row).at(field));
    }
};

// Uses the tests' dbfcheck reader rather than the program's dbf::Table, so the layout is checked
// from outside the program's own code.
ReadTable readTable(const std::string& path)
{
    const dbfcheck::File f(path);
    ReadTable out;
    for (int i = 0; i < f.fieldCount(); ++i) {
        const auto& d = f.fieldDef(i);
        out.fields.push_back({d.name, d.type, d.width, d.decimals});
    }
    // Deleted records are skipped, so the row counts in expectedFiles are counts of live records
    // only.
    for (unsigned long r = 0; r < f.count(); ++r) {
        if (f.deleted(r)) continue;
        std::map<std::string, std::string> rec;
        // Field i's bytes are stored under the CP949 name read from descriptor i, matching the
        // keys that text() and the tests look up.
        for (int i = 0; i < f.fieldCount(); ++i) rec[out.fields[i].name] = f.field(r, i);
        out.records.push_back(std::move(rec));
    }
    return out;
}

// "NAME C20,SCODE N4,POINT1 N6.2" (UTF-8 names) -> descriptors with CP949 names.
std::vector<ReadField> parseLayout(const std::string& layout)
{
    // Each comma-separated item must be a name, one space, a type letter and a size. For example
    // "POINT1 N6.2" gives blank 6, name "POINT1", type 'N' and size "6.2", then dot 1, width 6 and
    // decimals 2. For "NAME C20" the dot is npos, so substr(0, npos) keeps "20" and decimals is 0.
    std::vector<ReadField> fields;
    std::istringstream in(layout);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto blank = item.find(' ');
        const std::string name = item.substr(0, blank);
        const char type = item[blank + 1];
        const std::string size = item.substr(blank + 2);
        const auto dot = size.find('.');
        const int width = std::stoi(size.substr(0, dot));
        const int decimals = dot == std::string::npos ? 0 : std::stoi(size.substr(dot + 1));
        fields.push_back({txt::fromUtf8(name), type, width, decimals});
    }
    return fields;
}

// Four N4 fields and DAB, fifty POINT1..POINT50 fields, then five trailing fields: sixty fields in
// all.
std::string dabLayout()
{
    std::string s = "SCODE N4,HAK N4,GOSA N4,SGCODE N4,DAB C50";
    for (int q = 1; q <= 50; ++q) s += ",POINT" + std::to_string(q) + " N6.2";
    return s + ",ORAND C50,GEK N6.2,SIL N6.2,JU N6.2,TSUM N6.2";
}

// ZIP is a character field, but the start-up test reads it as an integer and expects 0.
const std::string kSchoolLayout =
    "SNAME C40,SCODE C8,ZIP C7,JUSO C80,TEL C16,JANG C10,GAM C20,"
    "CHOIDAE N4,BANGSIK N4,BG N4,SM N4,KONG N4,ILL N4,SAGO N4,SANGGO N4,MUDAN N4,ETC N4,"
    "SPC N4,ALLKONG N4,ALLILL N4,ALLETC N4,CTYPE N4,RTYPE N4,RPORT N4,"
    "GOSA1 C40,GOSA2 C40,GOSA3 C40,GOSA4 C40,GOSA5 C40,GOSA6 C40,GOSA7 C40,GOSA8 C40,"
    "GOSA9 C40,GOSA10 C40,SANG1 N4,SANG2 N4,SANG3 N4,SANG4 N4,"
    "SANG1J N4,SANG2J N4,SANG3J N4,SANG4J N4,BIGO C10,GITA C20";

// rows is the expected number of live records, as counted by readTable.
struct ExpectedFile {
    std::string path;
    std::string layout;
    std::size_t rows;
};

// files.size() is also the expected total number of files in the folder, so every written file
// must appear here exactly once. cardconfig and oricardconfig occur both as .dbf under ini and as
// .dat at the top level, and these are distinct paths.
std::vector<ExpectedFile> expectedFiles()
{
    std::vector<ExpectedFile> files = {
        {"ini/school.dbf", kSchoolLayout, 1},
        {"ini/partname.dbf",
         "PARTNAME C20,SCODE N4,KCODE C3,ONESTD N4,ONEEND N4,TWOSTD N4,TWOEND N4,THREESTD N4,THREEEND N4",
         20},
        {"ini/subname.dbf",
         "SCODE N4,HAK N4,GAMOK C30,SGCODE N4,KGCODE C5,UNIT1 N4,SELECTG N4,CALU N4,ORDER1 N4,"
         "ONESUM N4,TWOSUM N4",
         0},
        {"ini/sebupart.dbf", "SCODE N4,NO N4,NAME C20", 1200},
        {"ini/tcname.dbf", "SCODE N4,HAK N4,BAN N4,DANIM C10,DANIM2 C10", 0},
        {"ini/student.dbf",
         "SCODE N4,HAK N4,BAN N4,BUN N4,NAME C20,JAEHAK N4,JUMIN C14,SEX N4,SKILL N4,JOB N4,"
         "SEBU N4,ORINUM C8,NEISNUM C10,ZIP C7,JUSO C80,BOHOJA C10,BIGO C10,GITA C20",
         0},
        {"ini/c_totb.dbf", "TOTCODE C1,TOTNAME C10", 2},
        {"ini/c_suntaek.dbf", "SUNTAKCODE C1,SUNTAKNAME C20", 2},
        {"ini/spctype.dbf", "CODE N4,NAME C10", 5},
        {"ini/dab.dbf", dabLayout(), 0},
        {"ini/PARTCODE.DBF", "학과명 C29,학과코드 C11", 14},
        {"ini/SCHDIR.DBF", "AREANAME C9,SCHNAME C37,ZIPCODE C8,ADDRESS C50,TEL C14", 14},
        {"ini/bancode.dbf", "NAME C10", 0},
        {"ini/cardconfig.dbf", "NAME C10", 0},
        {"ini/oricardconfig.dbf", "NAME C10", 0},
        {"subcode.dat", "과목코드 C9,과목명 C46", 21},
    };
    // Eight top-level .dat tables, each with a single NAME C10 field and no rows.
    for (const char* name : {"imsigosa", "gconv", "jugan", "jugandab", "newdab", "or", "cardconfig",
                             "oricardconfig"})
        files.push_back({std::string(name) + ".dat", "NAME C10", 0});
    return files;
}

// Every regular file under root, relative path -> bytes.
std::map<std::string, std::string> folderContents(const std::string& root)
{
    // Keys are relative paths with forward slashes. Because std::map keeps them sorted, two
    // folders compare equal only if they hold the same names and the same bytes.
    std::map<std::string, std::string> out;
    // Only regular files are recorded, so the ini directory itself is not counted against
    // files.size().
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[std::filesystem::relative(e.path(), root).generic_string()] =
                testsupport::readBytes(e.path().string());
    return out;
}

// Each test gets a fresh temporary folder with the templates written into it by SetUp. dir is
// constructed before SetUp runs.
class ProgramFolderTemplates : public ::testing::Test {
protected:
    // dir.path() is concatenated directly with "ini/" in the start-up test, so the path is
    // expected to end with a separator.
    void SetUp() override { data::writeProgramFolderTemplates(dir.path()); }
    ReadTable table(const std::string& rel) const { return readTable(dir.file(rel)); }
    TempDir dir;
};

TEST_F(ProgramFolderTemplates, EveryFileHasItsLayoutAndRowCount)
{
    const auto files = expectedFiles();
    for (const ExpectedFile& f : files) {
        SCOPED_TRACE(f.path);
        const ReadTable t = table(f.path);
        const auto want = parseLayout(f.layout);
        // An ASSERT, so the loop below never indexes past t.fields when the counts differ.
        ASSERT_EQ(t.fields.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            // Traces in UTF-8, because the CP949 name bytes would print unreadably.
            SCOPED_TRACE(txt::toUtf8(want[i].name));
            EXPECT_EQ(t.fields[i].name, want[i].name);
            EXPECT_EQ(t.fields[i].type, want[i].type);
            EXPECT_EQ(t.fields[i].width, want[i].width);
            EXPECT_EQ(t.fields[i].decimals, want[i].decimals);
        }
        EXPECT_EQ(t.records.size(), f.rows);
    }
    // Nothing is written that is not listed above.
    EXPECT_EQ(folderContents(dir.path()).size(), files.size());
}

// The twenty part rows are numbered 1..20, with empty names and zeroed class ranges.
TEST_F(ProgramFolderTemplates, PartRowsComeInPartOrderWithEmptyNamesAndNoClasses)
{
    const ReadTable t = table("ini/partname.dbf");
    ASSERT_EQ(t.records.size(), 20u);
    for (std::size_t r = 0; r < t.records.size(); ++r) {
        SCOPED_TRACE(r);
        // Compares raw bytes, not trimmed text, so SCODE must match formatInt's width-4 output
        // exactly, padding included.
        EXPECT_EQ(t.records[r].at("SCODE"), txt::formatInt(static_cast<long>(r + 1), 4));
        EXPECT_EQ(t.text(r, "PARTNAME"), "");
        EXPECT_EQ(t.text(r, "KCODE"), "");
        for (const char* f : {"ONESTD", "ONEEND", "TWOSTD", "TWOEND", "THREESTD", "THREEEND"})
            EXPECT_EQ(t.text(r, f), "0") << f;
    }
}

// 1200 rows are 20 parts times 60 numbers, in part-major order. For example, row 61 must be part
// 61/60+1 = 2 and number 61%60+1 = 2.
TEST_F(ProgramFolderTemplates, DetailedMajorRowsCoverEveryPartAndNumberInOrder)
{
    const ReadTable t = table("ini/sebupart.dbf");
    ASSERT_EQ(t.records.size(), 20u * 60u);
    for (std::size_t r = 0; r < t.records.size(); ++r) {
        const auto part = std::to_string(r / 60 + 1);
        const auto no = std::to_string(r % 60 + 1);
        // FAIL() returns from the test, so only the first wrong row is reported rather than up to
        // 1200 failures.
        if (t.text(r, "SCODE") != part || t.text(r, "NO") != no || t.text(r, "NAME") != "")
            FAIL() << "row " << r << ": " << t.text(r, "SCODE") << "/" << t.text(r, "NO") << " expected "
                   << part << "/" << no << " with an empty name";
    }
}

// Reads through the program's own dbf::Table, asking for upper-case SCHOOL.DBF and lower-case
// field names, although the file was written as school.dbf with upper-case fields.
TEST_F(ProgramFolderTemplates, SchoolRecordReadsAsStartUpAndTheWindowsReadIt)
{
    dbf::Table t;
    t.open(dir.path() + "ini/", "SCHOOL.DBF", dbf::Table::Mode::ReadOnly);   // names matched without case
    t.first();
    // An ASSERT, so no field is read from an empty table.
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.asInteger("choidae"), 1);
    EXPECT_EQ(t.asTrimmed("sname"), "");
    EXPECT_EQ(t.asInteger("rtype"), 1);
    EXPECT_EQ(t.asInteger("ctype"), 1);
    EXPECT_EQ(t.asTrimmed("juso"), "");
    EXPECT_EQ(t.asInteger("ZIP"), 0);   // no region chosen, not an older postal code
    EXPECT_EQ(t.asInteger("BANGSIK"), 1);
    // BIGO and GITA are character fields, yet they hold the digit texts "0" and "1".
    EXPECT_EQ(t.asTrimmed("BIGO"), "0");
    EXPECT_EQ(t.asTrimmed("GITA"), "1");
    // Nine exam names, stored in GOSA1..GOSA9 as CP949; GOSA10 stays empty.
    const char* exams[] = {"1학기 중간고사", "1학기 기말고사", "2학기 중간고사", "2학기 기말고사", "1학기고사",
                           "2학기고사",      "학년말고사",     "1학기 평어고사", "2학기 평어고사"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.asTrimmed("GOSA" + std::to_string(i + 1)), txt::fromUtf8(exams[i])) << i + 1;
    EXPECT_EQ(t.asTrimmed("GOSA10"), "");
    // Each of the four J fields must lie between 1 and 99 inclusive.
    for (const char* j : {"SANG1J", "SANG2J", "SANG3J", "SANG4J"}) {
        EXPECT_GE(t.asInteger(j), 1) << j;   // inside every threshold range
        EXPECT_LE(t.asInteger(j), 99) << j;
    }
}

// Rows are checked in file order; numeric codes such as spctype's CODE N4 compare as trimmed digit
// text.
TEST_F(ProgramFolderTemplates, LookupTablesHoldTheirCodesAndNames)
{
    struct Case {
        const char* file;
        const char* codeField;
        const char* nameField;
        std::vector<std::pair<std::string, std::string>> rows;
    };
    const Case cases[] = {
        {"ini/c_totb.dbf", "TOTCODE", "TOTNAME", {{"0", "미포함"}, {"1", "포함"}}},
        {"ini/c_suntaek.dbf", "SUNTAKCODE", "SUNTAKNAME", {{"0", "일반과목"}, {"1", "예체능과목"}}},
        {"ini/spctype.dbf",
         "CODE",
         "NAME",
         {{"2", "특기생A"}, {"3", "특기생B"}, {"4", "특기생C"}, {"5", "특기생D"}, {"6", "특기생E"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ReadTable t = table(c.file);
        // An ASSERT, so the row loop stays within both the file and the expected list.
        ASSERT_EQ(t.records.size(), c.rows.size());
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(t.text(r, c.codeField), c.rows[r].first);
            EXPECT_EQ(t.text(r, c.nameField), txt::fromUtf8(c.rows[r].second));
        }
    }
}

TEST_F(ProgramFolderTemplates, NationalSamplesFitTheFieldsThatTakeThem)
{
    // A national subject code is stored in the subject table's KGCODE (five
    // bytes) as the decimal text of its integer value.
    const ReadTable subjects = table("subcode.dat");
    std::set<std::string> subjectNames;
    for (std::size_t r = 0; r < subjects.records.size(); ++r) {
        // ReadTable keys are CP949, so the Korean field names are converted before the lookup.
        const std::string code = subjects.text(r, txt::fromUtf8("과목코드"));
        const std::string name = subjects.text(r, txt::fromUtf8("과목명"));
        EXPECT_TRUE(txt::isInteger(code)) << code;
        // The stored code may be up to nine bytes wide, but the decimal text of its integer value
        // must fit in five. For example, "000123" reads as 123, whose text "123" has 3 bytes.
        EXPECT_LE(std::to_string(txt::readLeadingInteger(code)).size(), 5u) << code;
        EXPECT_FALSE(name.empty());
        // insert().second is false for a name already seen, so a duplicate subject name fails
        // here.
        EXPECT_TRUE(subjectNames.insert(name).second) << "duplicate " << txt::toUtf8(name);
    }
    EXPECT_TRUE(subjectNames.count(txt::fromUtf8("국어")));

    // A department's code keeps its first three bytes in KCODE; they tell the
    // departments apart and stay below the codes given to typed names (991..).
    const ReadTable departments = table("ini/PARTCODE.DBF");
    std::set<std::string> prefixes, departmentNames;
    for (std::size_t r = 0; r < departments.records.size(); ++r) {
        const std::string code = departments.text(r, txt::fromUtf8("학과코드"));
        // After trimming the code still has 11 bytes, the full width of 학과코드 C11, so no code is
        // padded.
        EXPECT_EQ(code.size(), 11u) << code;
        // The first three bytes must read as an integer below 991: a prefix of "990" passes and
        // "991" fails.
        EXPECT_LT(txt::readLeadingInteger(code.substr(0, 3)), 991) << code;
        // Each three-byte prefix may occur only once, so KCODE alone tells the departments apart.
        EXPECT_TRUE(prefixes.insert(code.substr(0, 3)).second) << code;
        EXPECT_TRUE(departmentNames.insert(departments.text(r, txt::fromUtf8("학과명"))).second);
    }

    // The school directory names its regions as the school window's region list does.
    std::set<std::string> regions;
    // The eighteen region names that AREANAME may hold, converted to CP949 for comparison with the
    // trimmed field.
    for (const char* r : {"서울", "인천", "부산", "대전", "대구", "광주", "울산", "경기", "경북", "경남", "충북",
                          "충남", "전북", "전남", "제주", "강원", "세종", "해외및기타"})
        regions.insert(txt::fromUtf8(r));
    const ReadTable schools = table("ini/SCHDIR.DBF");
    std::set<std::string> schoolNames;
    for (std::size_t r = 0; r < schools.records.size(); ++r) {
        EXPECT_TRUE(regions.count(schools.text(r, "AREANAME"))) << txt::toUtf8(schools.text(r, "AREANAME"));
        EXPECT_TRUE(schoolNames.insert(schools.text(r, "SCHNAME")).second);
        EXPECT_FALSE(schools.text(r, "ADDRESS").empty());
        EXPECT_FALSE(schools.text(r, "TEL").empty());
    }
}

// The fixture has already written once into dir. A second write into a new folder must give the
// same file set and bytes.
TEST_F(ProgramFolderTemplates, GeneratingAgainGivesIdenticalBytes)
{
    const auto first = folderContents(dir.path());
    TempDir other;
    data::writeProgramFolderTemplates(other.path());
    EXPECT_EQ(folderContents(other.path()), first);

    // Over existing files (a rebuild) as into an empty folder.
    data::writeProgramFolderTemplates(dir.path());
    EXPECT_EQ(folderContents(dir.path()), first);
}

// The settings files shipped as they are in the source ini folder.
TEST(ShippedSettingsFiles, UseCrlfLineEndsAndHoldAFreshInstallsValues)
{
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"KvWin.ini",
         {"[year]", "yearkind=", "[PWD]", "pwd=", "username=", "userexplain=", "[Title]", "wintitle=", "[gosa]",
          "gosakind=1"}},
        {"ReaderSet.ini",
         {"[Set]", "Reader=-1", "Port=-1", "Baud=-1", "Parity=1", "Databit=0", "Stopbit=1", "OmrCount=1"}},
    };
    // Reads the files from the source tree's ini folder, not from anything generated.
    const std::string iniSource = testsupport::testsSourceDir() + "/../ini/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = testsupport::readBytes(iniSource + c.file);
        std::vector<std::string> lines;
        std::size_t pos = 0;
        // Splits at LF and requires CR before each one. For example, "a\r\nb\r\n" gives lf 2 and
        // line "a", then pos 3, lf 5 and line "b", then pos 6 equals the size and the loop ends.
        // An empty file yields no lines and fails the final compare.
        while (pos < bytes.size()) {
            const auto lf = bytes.find('\n', pos);
            ASSERT_NE(lf, std::string::npos) << "last line without its line end";
            // lf > pos keeps bytes[lf - 1] inside the current line; a line that is only "\r\n"
            // passes and is taken as an empty line.
            ASSERT_GT(lf, pos);
            ASSERT_EQ(bytes[lf - 1], '\r') << "bare LF after: " << bytes.substr(pos, lf - pos);
            lines.push_back(bytes.substr(pos, lf - 1 - pos));
            pos = lf + 1;
        }
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
