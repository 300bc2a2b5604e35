// The drawing surface of the printed lists: what it records for tab cells,
// borders, shading, fonts, centred text, lines and pages.
#include "base/text/cp949.h"
#include "common/report/document.h"

#include <gtest/gtest.h>

#include <stdexcept>

using report::Canvas;
using report::Cell;
using report::Line;
using report::TabStop;
using txt::fromUtf8;

namespace {

// Three header stops as a list sets them up: the first at 1.0 inch, the next
// ones right after, shaded 10 % of blue, with a thin black pen.
void headerRow(Canvas& c, int shade)
{
    // Stops are cleared first so that the new ones start the row. The shade colour is set before
    // addTab because each stop takes the colour current when it is added, as the following shade
    // test shows.
    c.clearTabs();
    c.setTabShadeColor(report::kBlue);
    c.addTab({1.0, 2.0, report::Justify::Center, report::kBoxAll, shade});
    c.addTab({report::kAfterPrevious, 0.8, report::Justify::Left, report::kBoxAll, shade});
    c.addTab({report::kAfterPrevious, 1.6, report::Justify::Right, report::kBoxLeft | report::kBoxTop, shade});
    c.selectFont(fromUtf8("굴림체"), 11);
    c.setBold(true);
    c.selectPen({report::kBlack, 1});
}

}  // namespace

TEST(ReportCanvas, TabCellsCarryPositionWidthJustificationBordersShadeAndFont)
{
    Canvas c;
    headerRow(c, 10);
    // The strings fill the stops in order, so three strings use the three stops of the current
    // line.
    c.printTabbedRow({fromUtf8("계열명"), fromUtf8("학급"), fromUtf8("담임(A)")});
    const auto& cells = c.document().pages.at(0).cells;
    ASSERT_EQ(cells.size(), 3u);

    // Positions chain from the first stop: 1.0 plus width 2.0 gives 3.0, and 3.0 plus 0.8 gives
    // 3.8.
    EXPECT_DOUBLE_EQ(cells[0].left, 1.0);
    EXPECT_DOUBLE_EQ(cells[1].left, 3.0);
    EXPECT_DOUBLE_EQ(cells[2].left, 3.8);
    EXPECT_DOUBLE_EQ(cells[2].width, 1.6);
    EXPECT_EQ(cells[0].justify, report::Justify::Center);
    EXPECT_EQ(cells[1].justify, report::Justify::Left);
    EXPECT_EQ(cells[2].justify, report::Justify::Right);
    for (const Cell& cell : cells) {
        EXPECT_DOUBLE_EQ(cell.top, 0.5);   // the top margin
        EXPECT_DOUBLE_EQ(cell.height, report::lineHeight(cell.font));
        EXPECT_EQ(cell.font, (report::Font{fromUtf8("굴림체"), 11, true}));
        EXPECT_TRUE(cell.shaded);
        // Shade 10 blends 10 % of each channel of blue into white. Red and green become 255 - 25.5
        // = 229.5, rounded to 230 = 0xE6, while blue stays 0xFF.
        EXPECT_EQ(cell.fillColor(), 0xE6E6FFu);   // 10 % of blue over white
    }
    const Line thin{1, report::kBlack};
    EXPECT_EQ(cells[0].topLine, thin);
    EXPECT_EQ(cells[0].bottomLine, thin);
    EXPECT_EQ(cells[0].leftLine, thin);
    EXPECT_EQ(cells[0].rightLine, thin);
    // The third stop boxes only left and top, so its right and bottom lines stay the empty default
    // Line.
    EXPECT_EQ(cells[2].leftLine, thin);
    EXPECT_EQ(cells[2].topLine, thin);
    EXPECT_EQ(cells[2].rightLine, Line{});
    EXPECT_EQ(cells[2].bottomLine, Line{});
    // rows(0) reads the texts of page 0 back as one list per printed line.
    EXPECT_EQ(c.document().rows(0),
              (std::vector<std::vector<std::string>>{{fromUtf8("계열명"), fromUtf8("학급"), fromUtf8("담임(A)")}}));
}

TEST(ReportCanvas, ShadeFollowsTheColourSetBeforeTheStopWasAdded)
{
    Canvas c;
    c.setTabShadeColor(0xFF0000);
    c.addTab({0.5, 1.0, report::Justify::Center, report::kBoxAll, 50});
    c.setTabShadeColor(report::kBlue);
    c.addTab({report::kAfterPrevious, 1.0, report::Justify::Center, report::kBoxAll, 0});
    c.printTabbedRow({"a", "b"});
    const auto& cells = c.document().pages[0].cells;
    // 50 % of red over white turns green and blue into 255 - 127.5 = 127.5, rounded to 128 = 0x80,
    // which gives 0xFF8080. The second stop's shade 0 leaves it unshaded and white.
    EXPECT_EQ(cells[0].fillColor(), 0xFF8080u);
    EXPECT_FALSE(cells[1].shaded);
    EXPECT_EQ(cells[1].fillColor(), report::kWhite);
    // kAfterPrevious places the second stop at 0.5 + 1.0.
    EXPECT_DOUBLE_EQ(cells[1].left, 1.5);
}

TEST(ReportCanvas, FirstStopAfterNothingStartsAtTheLeftMargin)
{
    Canvas c;
    // With no earlier stop, kAfterPrevious falls back to the left margin of 0.5. A stop given only
    // a position and a width takes default justification, borders and shade.
    c.addTab({report::kAfterPrevious, 1.6});
    c.printInNextTab("x");
    EXPECT_DOUBLE_EQ(c.document().pages[0].cells[0].left, 0.5);
}

TEST(ReportCanvas, RowLinesReplaceTopAndBottomOrKeepTheStopsOwn)
{
    Canvas c;
    c.addTab({1.0, 1.0, report::Justify::Center, report::kBoxLeft | report::kBoxRight, 0});
    c.selectPen({0x112233, 2});
    // The second argument sets the row's top and bottom lines by width in the pen colour: 1 draws
    // a line one wide, 0 draws none, and kOwn keeps the stop's own border. Left and right still
    // come from the stop, with the pen's width 2.
    c.printInNextTab("middle", {1, 1});
    c.newLine();
    c.printInNextTab("last", {1, report::kOwn});
    c.newLine();
    c.printInNextTab("none", {0, 0});
    const auto& cells = c.document().pages[0].cells;
    EXPECT_EQ(cells[0].topLine, (Line{1, 0x112233}));
    EXPECT_EQ(cells[0].bottomLine, (Line{1, 0x112233}));
    EXPECT_EQ(cells[0].leftLine, (Line{2, 0x112233}));
    EXPECT_EQ(cells[1].topLine, (Line{1, 0x112233}));
    EXPECT_EQ(cells[1].bottomLine, Line{});   // the stop has no bottom border
    EXPECT_EQ(cells[2].topLine, Line{});
    EXPECT_EQ(cells[2].bottomLine, Line{});

    Canvas boxed;
    boxed.addTab({1.0, 1.0});
    boxed.printInNextTab("last", {1, report::kOwn});
    // A two-argument stop boxes every side with the default pen, so kOwn gives a black bottom line
    // of width 1.
    EXPECT_EQ(boxed.document().pages[0].cells[0].bottomLine, (Line{1, report::kBlack}));
}

TEST(ReportCanvas, PrintingPastTheLastStopIsRefusedAndANewLineStartsAtTheFirst)
{
    Canvas c;
    c.addTab({1.0, 1.0});
    c.printInNextTab("a");
    // One stop means one cell per line, so a second print on the same line throws. newLine returns
    // to the first stop, and after clearTabs there is no stop left to print into.
    EXPECT_THROW(c.printInNextTab("b"), std::out_of_range);
    c.newLine();
    EXPECT_NO_THROW(c.printInNextTab("c"));
    c.clearTabs();
    EXPECT_THROW(c.printInNextTab("d"), std::out_of_range);
}

TEST(ReportCanvas, CentredTextStandsOnTheCurrentLineAndALineIsAsTallAsItsTallestFont)
{
    Canvas c;
    c.newLine();
    const double second = c.y();
    // newLine moves y down from the top margin of 0.5 by the height of the current font.
    EXPECT_DOUBLE_EQ(second, 0.5 + report::lineHeight(c.font()));   // 굴림체 10 by default
    c.selectFont(fromUtf8("굴림체"), 20);
    c.printCenteredAt(c.pageWidth() / 2, fromUtf8("2024학년도 1학년 학급 담임명"));
    c.selectFont(fromUtf8("굴림체"), 5);
    // A line's height is fixed when it ends, from the tallest font used on it, so switching to the
    // small font before newLine leaves the title's line as tall as before.
    c.newLine();   // ends the title's line
    ASSERT_EQ(c.document().pages[0].texts.size(), 1u);
    const report::Text& t = c.document().pages[0].texts[0];
    // 8.27 is the page width, so x is the middle of the page.
    EXPECT_DOUBLE_EQ(t.x, 8.27 / 2);
    EXPECT_DOUBLE_EQ(t.top, second);
    EXPECT_EQ(t.justify, report::Justify::Center);
    EXPECT_EQ(t.font, (report::Font{fromUtf8("굴림체"), 20, false}));
    EXPECT_DOUBLE_EQ(c.y(), second + report::lineHeight(t.font));
    c.newLine();   // an empty line of the small font
    // A line with nothing printed on it takes the height of the font current at newLine.
    EXPECT_DOUBLE_EQ(c.y(), second + report::lineHeight(t.font) + report::lineHeight(c.font()));
}

TEST(ReportCanvas, ALinePastTheBottomMarginContinuesOnANewPage)
{
    Canvas c;
    c.selectFont(fromUtf8("굴림체"), 11);
    c.addTab({1.0, 1.0});
    // linesLeft counts only the lines below the current one, so adding one gives every line that
    // still fits. The newLine after the last of them starts page 2.
    const int fitting = c.linesLeft() + 1;   // the current line and the ones below it
    for (int i = 0; i < fitting; ++i) {
        ASSERT_EQ(c.pageCount(), 1) << i;
        c.printInNextTab(std::to_string(i));
        c.newLine();
    }
    EXPECT_EQ(c.pageCount(), 2);
    EXPECT_DOUBLE_EQ(c.y(), 0.5);
    c.printInNextTab("next");
    const auto& doc = c.document();
    const Cell& last = doc.pages[0].cells.back();
    // The last cell on page 0 ends within the bottom margin, and one more line of the same height
    // would have passed it.
    EXPECT_LE(last.top + last.height, doc.pageHeight - doc.margin + 1e-9);
    EXPECT_GT(last.top + 2 * last.height, doc.pageHeight - doc.margin);
    EXPECT_EQ(doc.pages[1].cells.at(0).text, "next");
    EXPECT_DOUBLE_EQ(doc.pages[1].cells[0].top, 0.5);
    // Tab stops, font and pen carry over to the new page.
    EXPECT_EQ(doc.pages[1].cells[0].font, doc.pages[0].cells[0].font);
}

TEST(ReportCanvas, LinesLeftCountsWholeLinesOfTheCurrentFont)
{
    Canvas c;   // 11.69 - 1.0 inches of room
    c.selectFont("x", 12);
    const double h = report::lineHeight(c.font());
    // linesLeft is the whole part of (10.69 - h) / h. With h = 0.2, for example, (10.69 - 0.2) /
    // 0.2 = 52.45 gives 52 lines below the current one.
    EXPECT_EQ(c.linesLeft(), static_cast<int>((10.69 - h) / h));
    c.newPage();
    EXPECT_EQ(c.pageCount(), 2);
}
