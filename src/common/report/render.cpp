/*
 * Paints report pages with QPainter, where every position and size is in inches and is scaled by
 * the device's logical dots per inch. paintDocument opens one painter on a paged device and hands
 * each page to paintPage. writePdf sets up a margin-free QPdfWriter and goes through that same
 * path, so the preview's printer and the PDF file receive identical drawing.
 */
#include "common/report/render.h"

#include "base/text/cp949.h"
#include "common/qt_text.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace report {

namespace {

// Takes a 0xRRGGBB value and ignores the top byte; 0x336699 gives red 51, green 102 and blue 153.
QColor toColor(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QFont toFont(const Font& f)
{
    QFont font(txt::toQString(f.name));
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    return font;
}

int alignment(Justify j)
{
    switch (j) {
    case Justify::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case Justify::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Justify::Center: break;
    }
    return Qt::AlignHCenter | Qt::AlignVCenter;
}

// Engine pixels (pen widths) are 1/96 inch.
constexpr double kPixelsPerInch = 96.0;

}  // namespace

void paintPage(QPainter& p, const Page& page, double dpiX, double dpiY)
{
    // Turns a box in inches into device units: at 1200 dpi, a cell at left 0.5 with width 2 spans
    // x 600 to 3000.
    auto rectOf = [&](double left, double top, double width, double height) {
        return QRectF(left * dpiX, top * dpiY, width * dpiX, height * dpiY);
    };
    // Each cell is drawn fill first, then text, then its four borders, so the borders lie on top
    // of the fill and the text.
    for (const Cell& c : page.cells) {
        const QRectF r = rectOf(c.left, c.top, c.width, c.height);
        if (c.shaded) p.fillRect(r, toColor(c.fillColor()));
        if (!c.text.empty()) {
            // A text wider than its cell (less the inner margins) is cut at
            // the cell's right edge: its start stays readable.
            const QRectF inner = r.adjusted(c.margin * dpiX, 0, -c.margin * dpiX, 0);
            const QString text = txt::toQString(c.text);
            p.save();
            p.setClipRect(inner);
            p.setFont(toFont(c.font));
            p.setPen(Qt::black);
            // The text is measured with the device's own font metrics, so the test holds at the
            // printer's resolution rather than the screen's.
            const bool fits = QFontMetricsF(p.font(), p.device()).horizontalAdvance(text) <= inner.width();
            p.drawText(inner, fits ? alignment(c.justify) : alignment(Justify::Left), text);
            p.restore();
        }
        auto line = [&](const Line& l, QPointF a, QPointF b) {
            if (l.width <= 0) return;
            QPen pen(toColor(l.color));
            // Converts 1/96-inch units to device units along x: a width of 1 at 1200 dpi becomes
            // 12.5 units.
            pen.setWidthF(l.width * dpiX / kPixelsPerInch);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.drawLine(a, b);
        };
        line(c.topLine, r.topLeft(), r.topRight());
        line(c.bottomLine, r.bottomLeft(), r.bottomRight());
        line(c.leftLine, r.topLeft(), r.bottomLeft());
        line(c.rightLine, r.topRight(), r.bottomRight());
    }
    // Free texts have no cell and no clip: the 20-inch box starts at the anchor for Left, ends at
    // it for Right and is centred on it for Center.
    for (const Text& t : page.texts) {
        // A wide box around the anchor, so the whole text is drawn.
        const double span = 20.0;
        QRectF r;
        switch (t.justify) {
        case Justify::Left: r = rectOf(t.x, t.top, span, t.height); break;
        case Justify::Right: r = rectOf(t.x - span, t.top, span, t.height); break;
        case Justify::Center: r = rectOf(t.x - span / 2, t.top, span, t.height); break;
        }
        p.setFont(toFont(t.font));
        p.setPen(Qt::black);
        p.drawText(r, alignment(t.justify), txt::toQString(t.text));
    }
}

void paintDocument(const Document& doc, QPagedPaintDevice& device)
{
    QPainter p;
    if (!p.begin(&device)) throw std::runtime_error("report: the page cannot be painted");
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        // newPage is called only between pages, so an N-page document yields N device pages and a
        // document with no pages paints nothing.
        if (i > 0 && !device.newPage()) throw std::runtime_error("report: no new page on the device");
        paintPage(p, doc.pages[i], dpiX, dpiY);
    }
    p.end();
}

void writePdf(const Document& doc, const std::string& path)
{
    QPdfWriter pdf(QString::fromLocal8Bit(path.c_str()));
    pdf.setResolution(600);
    pdf.setTitle(txt::toQString(doc.jobTitle));
    pdf.setCreator(QStringLiteral("vurivozazazu"));
    const QPageSize size(QSizeF(doc.pageWidth, doc.pageHeight), QPageSize::Inch);
    pdf.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    paintDocument(doc, pdf);
    // The file is checked only after painting, so a missing or empty result becomes an error
    // instead of passing silently.
    QFile check(QString::fromLocal8Bit(path.c_str()));
    if (!check.exists() || check.size() == 0) throw std::runtime_error("report: the PDF file was not written: " + path);
}

}  // namespace report
