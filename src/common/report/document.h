// Printed lists: the document a report draws, and the drawing surface that
// records it.
//
// A report draws on a Canvas with the operations of a line printer with tab
// stops: fonts, a pen, tab stops with width, justification, borders and
// shade, text in the next tab cell, centred text, new lines and new pages.
// The Canvas records what is drawn as a Document (pages of cells and texts),
// which tests read and the renderer (render.h) paints with QPainter.
//
// Units are inches from the top-left corner of the paper; the page has
// 0.5-inch margins on all four sides. Texts and font names are CP949 bytes.
// The Document is plain data: building one needs no QApplication.
//
//   report::Canvas c;
//   c.newLine();
//   c.selectFont("굴림체", 20);                       // CP949
//   c.printCenteredAt(c.pageWidth() / 2, title);
//   c.newLine();
//   c.clearTabs();
//   c.setTabShadeColor(report::kBlue);
//   c.addTab({1.0, 2.0, report::Justify::Center, report::kBoxAll, 10});
//   c.addTab({report::kAfterPrevious, 0.8, report::Justify::Center, report::kBoxAll, 10});
//   c.setBold(true);
//   c.selectPen({report::kBlack, 1});
//   c.printTabbedRow({heading1, heading2});
//   c.newLine();
//   report::Document doc = c.finish();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace report {

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kBlue = 0x0000FF;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// Border lines of a tab stop's cell (bits).
inline constexpr int kBoxNone = 0;
inline constexpr int kBoxLeft = 1;
inline constexpr int kBoxRight = 2;
inline constexpr int kBoxTop = 4;
inline constexpr int kBoxBottom = 8;
inline constexpr int kBoxAll = kBoxLeft | kBoxRight | kBoxTop | kBoxBottom;

// A tab stop position meaning "directly after the previous tab stop".
inline constexpr double kAfterPrevious = -1.0;

enum class Justify { Left, Center, Right };

struct Font {
    std::string name;   // CP949 ("굴림체")
    double size = 10;   // points
    bool bold = false;
    bool operator==(const Font&) const = default;
};

// A solid pen; width in pixels of the engine (1 = the thin line).
struct Pen {
    std::uint32_t color = kBlack;
    double width = 1;
    bool operator==(const Pen&) const = default;
};

struct TabStop {
    double position = kAfterPrevious;   // inches from the paper's left edge, or kAfterPrevious
    double width = 1.0;                 // inches
    Justify justify = Justify::Center;
    int borders = kBoxAll;
    int shadePercent = 0;               // 0: not shaded
    double margin = 0;                  // inner margin on both sides, inches
};

// One border line of a cell: width 0 means no line.
struct Line {
    double width = 0;
    std::uint32_t color = kBlack;
    bool operator==(const Line&) const = default;
};

// The top and bottom line of the cells printed next, in place of the tab
// stops' own: kOwn keeps the tab stop's border, 0 draws none, a width draws a
// line of that width with the pen's colour.
inline constexpr double kOwn = -1.0;
struct RowLines {
    double top = kOwn;
    double bottom = kOwn;
};

// A tab cell with its text. The text is cut to the cell when painted.
struct Cell {
    double left = 0, top = 0, width = 0, height = 0;   // inches
    std::string text;                                   // CP949
    Font font;
    Justify justify = Justify::Center;
    double margin = 0;
    Line leftLine, rightLine, topLine, bottomLine;
    bool shaded = false;
    std::uint32_t shadeColor = kWhite;   // the colour named
    int shadePercent = 0;                // how much of it over white
    // The colour painted: shadePercent of shadeColor over white.
    std::uint32_t fillColor() const;
};

// A text not in a cell (a title). x is the anchor: the centre for Center,
// the left edge for Left, the right edge for Right.
struct Text {
    double x = 0, top = 0, height = 0;   // inches; the line it stands on
    std::string text;                    // CP949
    Font font;
    Justify justify = Justify::Center;
};

struct Page {
    std::vector<Cell> cells;
    std::vector<Text> texts;
};

struct Document {
    double pageWidth = 8.27;    // inches (A4 portrait)
    double pageHeight = 11.69;
    double margin = 0.5;        // all four sides
    std::string jobTitle;       // CP949; the print job's name
    std::vector<Page> pages;

    // Every cell text of a page, row by row (cells sharing a top), for
    // tests and quick looks: {{"계열명", "학급", ...}, ...}.
    std::vector<std::vector<std::string>> rows(std::size_t page) const;
};

// The height of a line of the given font, in inches.
double lineHeight(const Font& font);

class Canvas {
public:
    explicit Canvas(double pageWidth = 8.27, double pageHeight = 11.69, double margin = 0.5);

    // ---- Page ----
    double pageWidth() const { return doc_.pageWidth; }
    double pageHeight() const { return doc_.pageHeight; }
    // The top of the current line, and the bottom margin's line.
    double y() const { return y_; }
    double bottom() const { return doc_.pageHeight - doc_.margin; }
    // Whole lines of the current font left on this page below the current one
    // (the current line itself not counted).
    int linesLeft() const;
    int pageCount() const { return static_cast<int>(doc_.pages.size()); }
    // Moves to the next line: down by the line height of the tallest font
    // printed on this line or of the current font, whichever is taller. A
    // line that would reach past the bottom margin starts a new page. The
    // next tab cell is the first again.
    void newLine();
    // Starts a new page at the top margin.
    void newPage();

    // ---- Font and pen ----
    void selectFont(const std::string& name, double size);   // bold unchanged
    void setBold(bool on);
    const Font& font() const { return font_; }
    void selectPen(const Pen& pen) { pen_ = pen; }

    // ---- Tab stops ----
    void clearTabs();
    // The shade colour of the tab stops added after this call.
    void setTabShadeColor(std::uint32_t rgb) { shadeColor_ = rgb; }
    void addTab(const TabStop& tab);
    int tabCount() const { return static_cast<int>(tabs_.size()); }

    // ---- Text ----
    // Text in the next tab cell of the current line, with its borders and
    // shade. Throws std::out_of_range past the last tab stop.
    void printInNextTab(const std::string& text, RowLines lines = {});
    // One text per cell from the next one on; an empty list prints nothing.
    void printTabbedRow(const std::vector<std::string>& texts, RowLines lines = {});
    // Text centred on x on the current line.
    void printCenteredAt(double x, const std::string& text);

    const Document& document() const { return doc_; }
    void setJobTitle(const std::string& cp949) { doc_.jobTitle = cp949; }
    Document finish() { return std::move(doc_); }

private:
    struct Stop {
        double left, width;
        Justify justify;
        int borders;
        int shadePercent;
        std::uint32_t shadeColor;
        double margin;
    };
    Page& page() { return doc_.pages.back(); }

    Document doc_;
    double y_ = 0;
    double lineTall_ = 0;   // the tallest line height printed on the current line
    Font font_{"", 10, false};
    Pen pen_;
    std::uint32_t shadeColor_ = kWhite;
    std::vector<Stop> tabs_;
    std::size_t nextTab_ = 0;
};

}  // namespace report
