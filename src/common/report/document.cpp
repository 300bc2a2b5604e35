/*
 * Records a report's drawing as plain data. The Canvas keeps a cursor: the top of the current
 * line, the tallest line height printed on it, and the next tab stop to fill. Each print call
 * appends a Cell or a Text to the last page. newLine moves the cursor down and opens a new page
 * when the next line would pass the bottom margin. Tab stops get their left edges when added, and
 * Document::rows groups a page's cells back into rows by equal tops.
 */
#include "common/report/document.h"

#include "base/text/cp949.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace report {

namespace {

// A line is one and a half times the font's size: room for Hangul with its
// ascent and descent and a little air inside the boxed cells.
constexpr double kLineSpacing = 1.5;

// Lines that end this close below the bottom margin still count as fitting
// (rounding of sums of line heights).
constexpr double kSlack = 1e-9;

Line ownLine(bool on, const Pen& pen) { return on ? Line{pen.width, pen.color} : Line{}; }

// kOwn keeps the tab stop's own border bit; a positive width draws a line in the pen's colour;
// zero or a negative width draws none.
Line overridden(double width, bool own, const Pen& pen)
{
    if (width == kOwn) return ownLine(own, pen);
    return width > 0 ? Line{width, pen.color} : Line{};
}

}  // namespace

std::uint32_t Cell::fillColor() const
{
    if (!shaded) return kWhite;
    // The percent is clamped to 0..100. Example: kBlue at 10 gives red and green lround(255 - 255
    // * 0.1) = 230 and blue 255, so 0xE6E6FF.
    const double p = std::clamp(shadePercent, 0, 100) / 100.0;
    auto mix = [p](std::uint32_t c) { return static_cast<std::uint32_t>(std::lround(255 - (255 - c) * p)); };
    return mix((shadeColor >> 16) & 0xFF) << 16 | mix((shadeColor >> 8) & 0xFF) << 8 | mix(shadeColor & 0xFF);
}

std::vector<std::vector<std::string>> Document::rows(std::size_t page) const
{
    std::vector<std::vector<std::string>> out;
    if (page >= pages.size()) return out;
    double top = -1;
    for (const Cell& c : pages[page].cells) {
        // Cells are taken in stored order, so a new row starts whenever a cell's top differs from
        // the previous cell's.
        if (out.empty() || std::abs(c.top - top) > 1e-9) {
            out.emplace_back();
            top = c.top;
        }
        out.back().push_back(c.text);
    }
    return out;
}

// Example: 10 points give 10 * 1.5 / 72, about 0.208 inches.
double lineHeight(const Font& font) { return font.size * kLineSpacing / 72.0; }

Canvas::Canvas(double pageWidth, double pageHeight, double margin)
{
    doc_.pageWidth = pageWidth;
    doc_.pageHeight = pageHeight;
    doc_.margin = margin;
    font_.name = txt::fromUtf8("굴림체");
    newPage();
}

int Canvas::linesLeft() const
{
    const double h = lineHeight(font_);
    // Example: on A4 at the top margin with 10 points, room is 11.19 - 0.708 = 10.48 inches, which
    // is 50 whole lines.
    const double room = bottom() - (y_ + h);
    return room < 0 ? 0 : static_cast<int>(std::floor(room / h + kSlack));
}

void Canvas::newLine()
{
    // A 20-point title followed by a switch back to 10 points still moves the cursor down by the
    // title's height.
    y_ += std::max(lineTall_, lineHeight(font_));
    lineTall_ = 0;
    nextTab_ = 0;
    if (y_ + lineHeight(font_) > bottom() + kSlack) newPage();
}

void Canvas::newPage()
{
    doc_.pages.emplace_back();
    y_ = doc_.margin;
    lineTall_ = 0;
    nextTab_ = 0;
}

void Canvas::selectFont(const std::string& name, double size)
{
    font_.name = name;
    font_.size = size;
}

void Canvas::setBold(bool on) { font_.bold = on; }

void Canvas::clearTabs()
{
    tabs_.clear();
    nextTab_ = 0;
}

void Canvas::addTab(const TabStop& tab)
{
    double left = tab.position;
    // The first chained stop starts at the left margin. Example: a stop at 1.0 with width 2.0,
    // then a chained stop of width 0.8, puts the second one at 3.0.
    if (left == kAfterPrevious) left = tabs_.empty() ? doc_.margin : tabs_.back().left + tabs_.back().width;
    // The shade colour is taken now, so a later setTabShadeColor leaves this stop unchanged.
    tabs_.push_back({left, tab.width, tab.justify, tab.borders, tab.shadePercent, shadeColor_, tab.margin});
}

void Canvas::printInNextTab(const std::string& text, RowLines lines)
{
    if (nextTab_ >= tabs_.size()) throw std::out_of_range("report: no tab stop left on this line");
    const Stop& s = tabs_[nextTab_++];
    Cell c;
    c.left = s.left;
    c.top = y_;
    c.width = s.width;
    c.height = lineHeight(font_);
    c.text = text;
    c.font = font_;
    c.justify = s.justify;
    c.margin = s.margin;
    c.leftLine = ownLine(s.borders & kBoxLeft, pen_);
    c.rightLine = ownLine(s.borders & kBoxRight, pen_);
    c.topLine = overridden(lines.top, s.borders & kBoxTop, pen_);
    c.bottomLine = overridden(lines.bottom, s.borders & kBoxBottom, pen_);
    c.shaded = s.shadePercent > 0;
    c.shadeColor = s.shadeColor;
    c.shadePercent = s.shadePercent;
    lineTall_ = std::max(lineTall_, c.height);
    page().cells.push_back(std::move(c));
}

void Canvas::printTabbedRow(const std::vector<std::string>& texts, RowLines lines)
{
    for (const std::string& t : texts) printInNextTab(t, lines);
}

void Canvas::printCenteredAt(double x, const std::string& text)
{
    // An empty text records nothing and leaves the line's height as it is.
    if (text.empty()) return;
    lineTall_ = std::max(lineTall_, lineHeight(font_));
    page().texts.push_back({x, y_, lineHeight(font_), text, font_, Justify::Center});
}

}  // namespace report
