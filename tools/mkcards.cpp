// mkcards <output.cpp>: draws the program's own pictures (a schematic answer
// card per card type with a preview, and the card reader's DIP-switch
// settings), encodes each as JPEG and writes them as the byte strings of a
// C++ source that the setup library compiles (setup::pictureJpeg).
//
// The cards are drawn from scratch: a header, a number-marking block, answer
// blocks whose count depends on the card type, the reader's timing marks
// along the bottom edge and the red end-card band on the right.
#include "setup/school/card_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

const QColor kInk(0xD0, 0x30, 0x60);      // the card's printed lines
const QColor kPaper(0xFF, 0xFB, 0xF8);
const QColor kEndBand(0xE0, 0x10, 0x10);  // the end-card marking part

void drawBubbleColumn(QPainter& p, double x, double y, double w, double h, int rows, int choices, int firstNumber)
{
    const double rowH = h / rows;
    const double labelW = w * 0.22;
    const double bubbleW = (w - labelW) / choices;
    QFont f = p.font();
    // Numbers up to two digits fit their label.
    f.setPixelSize(std::max(6, static_cast<int>(std::min(rowH * 0.6, labelW * 0.45))));
    p.setFont(f);
    for (int r = 0; r < rows; ++r) {
        const double ry = y + r * rowH;
        p.drawText(QRectF(x, ry, labelW, rowH), Qt::AlignCenter, QString::number(firstNumber + r));
        for (int c = 0; c < choices; ++c)
            p.drawEllipse(QRectF(x + labelW + c * bubbleW + bubbleW * 0.2, ry + rowH * 0.2, bubbleW * 0.6, rowH * 0.6));
    }
    p.drawRect(QRectF(x, y, w, h));
}

QImage drawCard(const setup::PictureDef& pic)
{
    const int w = pic.width, h = pic.height;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kPaper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double unit = std::min(w / 60.0, h / 24.0);
    QPen pen(kInk);
    pen.setWidthF(std::max(1.0, unit * 0.12));
    p.setPen(pen);
    p.drawRect(QRectF(unit * 0.5, unit * 0.5, w - unit, h - unit));

    // Header.
    QFont f;
    f.setPixelSize(std::max(8, static_cast<int>(unit * 1.2)));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(unit, unit * 0.7, w - 2 * unit, unit * 2), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("OMR CARD  TYPE %1  (SAMPLE)").arg(pic.cardType));
    const double top = unit * 3;
    const double bottom = h - unit * 2.5;
    const double endBand = unit * 3;

    // Number-marking block: five digits 0..9.
    const double idW = unit * 9;
    drawBubbleColumn(p, unit, top, idW, bottom - top, 10, 5, 0);

    // Answer blocks: their count follows the card type, so each card differs.
    const int blocks = 3 + pic.cardType % 4;
    const int choices = 4 + pic.cardType % 2;
    const double ax = unit * 2 + idW;
    const double aw = (w - ax - endBand - unit * 2) / blocks;
    const int rows = 5 + (pic.cardType % 3) * 5;
    for (int b = 0; b < blocks; ++b)
        drawBubbleColumn(p, ax + b * aw + unit * 0.2, top, aw - unit * 0.4, bottom - top, rows, choices, 1 + b * rows);

    // Timing marks along the bottom edge and the end-card band.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (double x = unit; x < w - endBand - unit; x += unit * 1.5)
        p.drawRect(QRectF(x, h - unit * 1.8, unit * 0.6, unit * 1.1));
    p.setBrush(kEndBand);
    p.drawRect(QRectF(w - endBand - unit * 0.5, unit * 0.5, endBand, h - unit));
    p.end();
    return img;
}

QImage drawDipSwitch(const setup::PictureDef& pic)
{
    const int w = pic.width, h = pic.height;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f;
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 8, w, 24), Qt::AlignCenter, QStringLiteral("DIP SWITCH  -  19200 bps"));
    // A bank of eight switches; 19200 bps: switches 2 and 4 on.
    const int bankX = 40, bankY = 60, bankW = w - 80, bankH = 120;
    p.setBrush(QColor(0x20, 0x40, 0xA0));
    p.setPen(Qt::black);
    p.drawRect(bankX, bankY, bankW, bankH);
    const int slot = bankW / 8;
    f.setPixelSize(13);
    p.setFont(f);
    for (int i = 0; i < 8; ++i) {
        const int sx = bankX + i * slot + slot / 4;
        const bool on = i == 1 || i == 3;
        p.setBrush(Qt::white);
        p.drawRect(sx, bankY + 15, slot / 2, bankH - 30);
        p.setBrush(QColor(0x30, 0x30, 0x30));
        const int knobY = on ? bankY + 15 : bankY + bankH / 2;
        p.drawRect(sx, knobY, slot / 2, (bankH - 30) / 2);
        p.setPen(Qt::black);
        p.drawText(QRect(sx - 6, bankY + bankH + 6, slot / 2 + 12, 18), Qt::AlignCenter, QString::number(i + 1));
    }
    p.drawText(QRect(4, bankY, bankX - 6, 20), Qt::AlignCenter, QStringLiteral("ON"));
    p.end();
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkcards <output.cpp>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QByteArray out;
    out += "// Written by tools/mkcards at build time: the program's own pictures as JPEG.\n";
    out += "#include \"setup/school/card_pictures.h\"\n\nnamespace setup {\nnamespace {\n";
    QByteArray lookup;
    int index = 0;
    for (const setup::PictureDef& pic : setup::kPictures) {
        const QImage img = pic.kind == setup::PictureKind::Card ? drawCard(pic) : drawDipSwitch(pic);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!img.save(&buffer, "JPEG", 70)) {
            std::fprintf(stderr, "mkcards: cannot encode %s\n", pic.name);
            return 1;
        }
        out += "const char kPicture" + QByteArray::number(index) + "[] =\n";
        for (qsizetype i = 0; i < jpeg.size(); i += 48) {
            out += "    \"";
            for (qsizetype j = i; j < std::min(jpeg.size(), i + 48); ++j) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\%03o", static_cast<unsigned char>(jpeg[j]));
                out += esc;
            }
            out += "\"\n";
        }
        out += "    ;\n";
        lookup += "    if (name == \"" + QByteArray(pic.name) + "\") return {kPicture" + QByteArray::number(index) +
                  ", sizeof kPicture" + QByteArray::number(index) + " - 1};\n";
        ++index;
    }
    out += "}  // namespace\n\nstd::string_view pictureJpeg(std::string_view name)\n{\n" + lookup +
           "    return {};\n}\n\n}  // namespace setup\n";

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "mkcards: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
