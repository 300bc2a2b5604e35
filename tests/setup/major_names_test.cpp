// The owner of sebupart.dbf and the printed list of a part's majors.
#include "setup/major_names.h"

#include "common/dbf/table.h"
#include "setup/teacher_tables.h"
#include "tools/dbfcheck.h"

#include <gtest/gtest.h>

using testsupport::TeacherYear;
using txt::fromUtf8;

// SaveMajorNames(2, names) writes part 2's block, where row = (part - 1) * 60 + number - 1. So
// names[0] is number 1 and lands in row 60, and names[59] is number 60 and lands in row 119. Names
// are trimmed, then padded with spaces to the 20-byte NAME field.
TEST(MajorNames, SaveRewritesTheNamesOfOnePartTrimmedAndLoadReadsThemBack)
{
    TeacherYear year;
    setup::MajorNames names;
    names[0] = fromUtf8("  기계설계 ");
    names[59] = fromUtf8("가나다라마바사아자차");   // 20 bytes
    setup::SaveMajorNames(2, names);

    dbfcheck::File f(year.file("sebupart.dbf"));
    // Save rewrites rows that already exist and appends none, so the count stays at 1200.
    ASSERT_EQ(f.count(), 1200u);   // rows are never appended
    EXPECT_EQ(f.field(60, "NAME"), fromUtf8("기계설계") + std::string(12, ' '));
    EXPECT_EQ(f.field(119, "NAME"), fromUtf8("가나다라마바사아자차"));
    // Rows 0 and 59 belong to part 1, row 61 is part 2's number 2 whose name was left empty, and
    // row 120 is part 3's number 1. All of them stay blank.
    for (unsigned long r : {0ul, 59ul, 61ul, 120ul}) EXPECT_EQ(f.field(r, "NAME"), std::string(20, ' ')) << r;

    // Load gives one entry per number 1..60 of the part, with `no` counting from 1 and names
    // trimmed. A part never saved reads back empty names.
    const auto loaded = setup::LoadMajorNames(2);
    ASSERT_EQ(loaded.size(), 60u);
    EXPECT_EQ(loaded[0].no, 1);
    EXPECT_EQ(loaded[0].name, fromUtf8("기계설계"));
    EXPECT_EQ(loaded[59].name, fromUtf8("가나다라마바사아자차"));
    EXPECT_EQ(setup::LoadMajorNames(1)[0].name, "");
}

TEST(MajorNames, NumbersWithoutARowAreNotStoredAndOtherNumbersAreIgnored)
{
    TeacherYear year;
    // There are four rows: part 1's numbers 2, 61 and 0, and part 2's number 2. Part 1 has no row
    // for number 1.
    dbf::createTable(year.file("sebupart.dbf"), setup::sebupartFields(),
                     {{"1", "2", "old"}, {"1", "61", "beyond"}, {"1", "0", "zero"}, {"2", "2", "other"}});
    setup::MajorNames names;
    names[0] = "one";
    names[1] = "two";
    // Number 1 has no row, so "one" is dropped rather than appended. Number 2's row gets "two",
    // and the rows numbered 61 and 0 and part 2's row keep their names.
    setup::SaveMajorNames(1, names);
    dbfcheck::File f(year.file("sebupart.dbf"));
    ASSERT_EQ(f.count(), 4u);
    EXPECT_EQ(txt::trim(f.field(0, "NAME")), "two");
    EXPECT_EQ(txt::trim(f.field(1, "NAME")), "beyond");
    EXPECT_EQ(txt::trim(f.field(2, "NAME")), "zero");
    EXPECT_EQ(txt::trim(f.field(3, "NAME")), "other");
    // Load likewise returns only the part's rows numbered 1..60, which here is just number 2.
    const auto loaded = setup::LoadMajorNames(1);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].no, 2);
}

TEST(MajorNames, AMissingTableIsAnError)
{
    TeacherYear year;
    std::filesystem::remove(year.file("sebupart.dbf"));
    // Both load and save throw dbf::Error once sebupart.dbf is gone.
    EXPECT_THROW(setup::LoadMajorNames(1), dbf::Error);
    EXPECT_THROW(setup::SaveMajorNames(1, {}), dbf::Error);
}

TEST(MajorNames, ANameFitsInTwentyBytes)
{
    // The limit counts bytes of the converted text. Ten Hangul syllables fit; one more ASCII byte
    // makes 21 and fails. An empty name fits.
    EXPECT_TRUE(setup::MajorNameFits(fromUtf8("가나다라마바사아자차")));
    EXPECT_FALSE(setup::MajorNameFits(fromUtf8("가나다라마바사아자차") + "a"));
    EXPECT_TRUE(setup::MajorNameFits(""));
}

TEST(MajorReport, TitleHeadingsAndTheRowsWithNamesLongerThanTwoBytes)
{
    const std::string part = fromUtf8("공업계열");
    std::vector<setup::MajorListRow> rows;
    // Numbers arrive padded the way the window's grid shows them, and every name starts empty.
    for (int n = 1; n <= 60; ++n) rows.push_back({part, "     " + std::string(n < 10 ? " " : "") + std::to_string(n) + " ", ""});
    rows[0].name = fromUtf8(" 기계 ");
    rows[1].name = fromUtf8("전");   // 2 bytes: not printed
    rows[4].name = fromUtf8("전기전자");
    const report::Document doc = setup::BuildMajorReport(part, rows);

    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].texts.size(), 1u);
    EXPECT_EQ(doc.pages[0].texts[0].text, fromUtf8("공업계열 세부전공코드 및 세부전공이름"));
    EXPECT_EQ(doc.pages[0].texts[0].font.size, 17);
    EXPECT_EQ(doc.rows(0), (std::vector<std::vector<std::string>>{
                               {fromUtf8("계열명"), fromUtf8("세부전공코드"), fromUtf8("세부전공이름")},
                               {part, "1", fromUtf8("기계")},
                               {part, "5", fromUtf8("전기전자")},
                           }));
    const auto& cells = doc.pages[0].cells;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(cells[i].left, 1.0 + 2.0 * i);
        EXPECT_DOUBLE_EQ(cells[i].width, 2.0);
        EXPECT_TRUE(cells[i].shaded);
        EXPECT_EQ(cells[i].fillColor(), 0xE6E6FFu);
        EXPECT_EQ(cells[i].font, (report::Font{fromUtf8("굴림체"), 12, true}));
        EXPECT_FALSE(cells[3 + i].shaded);
        EXPECT_EQ(cells[3 + i].font, (report::Font{fromUtf8("굴림체"), 12, false}));
        EXPECT_EQ(cells[3 + i].bottomLine, (report::Line{1, report::kBlack}));
    }
}

TEST(MajorReport, ALongListContinuesOnTheNextPageWithoutHeadings)
{
    std::vector<setup::MajorListRow> rows;
    for (int n = 1; n <= 60; ++n) rows.push_back({"p", std::to_string(n), fromUtf8("전공") + std::to_string(n)});
    const report::Document doc = setup::BuildMajorReport("p", rows);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_TRUE(doc.pages[1].texts.empty());
    // Page 0 holds the heading plus k rows numbered 1..k, so its size k + 1 is the number of the
    // first row on page 1.
    EXPECT_EQ(doc.rows(1).at(0).at(2), fromUtf8("전공") + std::to_string(doc.rows(0).size()));
    EXPECT_EQ(doc.rows(0).size() - 1 + doc.rows(1).size(), 60u);
}
