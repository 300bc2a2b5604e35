// The school directory search of the ini folder.
#include "data/school/school_directory.h"

#include "data/layouts/templates.h"
#include "tools/year_folder_fixture.h"

namespace {

using datatest::k;

// The template's sample rows hold at least three names with this text, and every match must
// contain it. The first match is checked field by field, so the search returns that school first.
TEST(SchoolDirectory, ListsTheSchoolsContainingTheText)
{
    testsupport::TempDir dir;
    data::writeProgramFolderTemplates(dir.path());
    data::SchoolDirectory d;
    d.open(datatest::yearIn(dir.path()));
    const auto found = d.search(k("가온"));
    ASSERT_GE(found.size(), 3u);
    for (const auto& s : found) EXPECT_TRUE(txt::contains(s.name, k("가온"))) << txt::toUtf8(s.name);
    EXPECT_EQ(found[0].name, k("가온고등학교"));
    EXPECT_EQ(found[0].area, k("서울"));
    EXPECT_EQ(found[0].zipCode, "04501");
    EXPECT_EQ(found[0].tel, "02-700-1201");
    EXPECT_TRUE(d.search(k("없는학교")).empty());
    // An empty search text matches every sample row of the template.
    EXPECT_EQ(d.search("").size(), data::schdirSampleRows().size());
}

TEST(SchoolDirectory, MissingDirectoryRaises)
{
    testsupport::TempDir dir;
    data::SchoolDirectory d;
    // The folder has no templates written, so open throws dbf::Error. A search after the failed
    // open gives an empty list rather than throwing.
    EXPECT_THROW(d.open(datatest::yearIn(dir.path())), dbf::Error);
    EXPECT_TRUE(d.search("x").empty());
}

TEST(SchoolDirectory, RegionOfAnAreaName)
{
    EXPECT_EQ(data::regionOfAreaName(k("서울")), 1);
    EXPECT_EQ(data::regionOfAreaName(k("해외및기타")), 18);
    // Only the exact short area names map to a region. The full city name and the prompt text both
    // give 0.
    EXPECT_EQ(data::regionOfAreaName(k("서울특별시")), 0);
    EXPECT_EQ(data::regionOfAreaName(k("선택해주세요")), 0);
}

}  // namespace
