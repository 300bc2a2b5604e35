// The parts the subject window and its copy dialog offer, from a part table
// whose rows are not in part order.
#include "setup/subjects/subject_parts.h"

#include "base/dbf/table.h"
#include "base/text/cp949.h"
#include "data/layouts/table_layouts.h"
#include "tools/test_support.h"
#include "tools/year_folder_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Parts = std::vector<std::pair<int, std::string>>;

// Turns the part choices into (part number, name) pairs so a whole list compares in one EXPECT_EQ
// and a failure prints both lists.
Parts listed(const std::vector<setup::PartChoice>& choices)
{
    Parts out;
    for (const setup::PartChoice& c : choices) out.emplace_back(c.part, c.name);
    return out;
}

// The five part rows are written out of part order (3, 1, 2, 4, 5), so the two loaders can be told
// apart: one sorts by part number and filters on classes, the other keeps table order.
struct MixedParts : ::testing::Test {
    void SetUp() override
    {
        using testsupport::k;
        // name, part, code, first/last class of grades 1..3
        dbf::createTable(year.dataDir() + "partname.dbf", data::partnameFields(),
                         {{k("예체능"), "3", "", "0", "0", "0", "0", "2", "4"},
                          {k("인문"), "1", "", "1", "5", "1", "5", "1", "5"},
                          {"", "2", "", "1", "5", "1", "5", "1", "5"},        // no name
                          {k("미정"), "4", "", "0", "0", "0", "0", "0", "0"},   // no classes
                          {k("가"), "5", "", "1", "3", "0", "0", "0", "0"}});   // a two-byte name
    }
    testsupport::TempDir dir;
    const data::YearContext year = datatest::yearIn(dir.path());
};

}  // namespace

// Part 2 has no name and part 4 has no classes (all its class bounds are 0), so only 1, 3 and 5
// remain, sorted by number even though part 3 is first in the table.
TEST_F(MixedParts, TheWindowListsNamedPartsWithClassesByPartNumber)
{
    EXPECT_EQ(listed(setup::LoadSubjectWindowParts(year)),
              (Parts{{1, txt::fromUtf8("인문")}, {3, txt::fromUtf8("예체능")}, {5, txt::fromUtf8("가")}}));
}

// Part 5's name 가 is only two bytes in CP949, so it is left out along with the nameless part 2;
// part 4 stays despite having no classes, and the table order 3, 1, 4 is kept.
TEST_F(MixedParts, TheCopyDialogListsNamesLongerThanTwoBytesInTableOrder)
{
    EXPECT_EQ(listed(setup::LoadCopySourceParts(year)),
              (Parts{{3, txt::fromUtf8("예체능")}, {1, txt::fromUtf8("인문")}, {4, txt::fromUtf8("미정")}}));
}

// No partname.dbf is written in this folder, so the loader is expected to throw rather than return
// an empty list.
TEST(SubjectParts, AMissingTableIsAnError)
{
    testsupport::TempDir dir;
    const data::YearContext year = datatest::yearIn(dir.path());
    EXPECT_ANY_THROW(setup::LoadSubjectWindowParts(year));
}
