// The card-image previews: eighteen small modal windows of one design, each
// showing the picture of one card type (two stacked in Tcardform) and closing
// on the first click, double click or button release over a picture. What
// each shows comes from the table of setup::cardPreviews().
#pragma once

#include <QDialog>
#include <QImage>

#include <string>

namespace setup {
struct CardPreview;
struct PreviewArea;
}

// A picture component: a JPEG of the program, decoded when it is first
// painted, drawn at its own size in the middle of its area (cut at the
// edges) or stretched over the area.
class CardPicture : public QWidget {
    Q_OBJECT
public:
    CardPicture(const setup::PreviewArea& area, QWidget* parent);
    bool decoded() const { return !image_.isNull(); }
    QSize pictureSize() const;   // decodes when needed
    bool stretched() const;

signals:
    void clicked();
    void doubleClicked();
    void mouseReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void decode() const;
    const char* picture_;
    bool stretched_;
    mutable QImage image_;
};

class CardPreviewForm : public QDialog {
    Q_OBJECT
public:
    CardPreviewForm(int cardType, QWidget* owner);
    const setup::CardPreview& preview() const { return *preview_; }

    CardPicture* Image1 = nullptr;
    CardPicture* Image2 = nullptr;   // Tcardform only

    void Image1Click();
    void Image1DblClick();
    void Image1MouseUp();

private:
    const setup::CardPreview* preview_;
};

#define KV_CARD_PREVIEW(Class, type)                                                       \
    class Class : public CardPreviewForm {                                                 \
    public:                                                                                \
        explicit Class(QWidget* owner = nullptr) : CardPreviewForm(type, owner) {}         \
        static const char* className() { return #Class; }                                  \
    };

KV_CARD_PREVIEW(Tcardform, 1)
KV_CARD_PREVIEW(Tcardform5, 2)
KV_CARD_PREVIEW(Tcardform4, 3)
KV_CARD_PREVIEW(Tcardform6, 6)
KV_CARD_PREVIEW(Tcardform7, 7)
KV_CARD_PREVIEW(Tcardform10, 10)
KV_CARD_PREVIEW(Tcardform19, 19)
KV_CARD_PREVIEW(Tcardform31, 31)
KV_CARD_PREVIEW(Tcardform41, 41)
KV_CARD_PREVIEW(Tcardform42, 42)
KV_CARD_PREVIEW(Tcardform52, 52)
KV_CARD_PREVIEW(Tcardform53, 53)
KV_CARD_PREVIEW(Tcardform54, 54)
KV_CARD_PREVIEW(Tcardform55, 55)
KV_CARD_PREVIEW(Tcardform59, 59)
KV_CARD_PREVIEW(Tcardform64, 64)
KV_CARD_PREVIEW(Tcardform65, 65)
KV_CARD_PREVIEW(Tcardform66, 66)
#undef KV_CARD_PREVIEW

namespace setup {

// A new preview window of a member class (by the table's class name), owned
// by the application (no parent); null for a name that is none.
CardPreviewForm* createCardPreview(const std::string& className);

// The seventeen hidden instances made at start-up (every member but
// Tcardform5); kept until destroyHiddenCardPreviews() or the end.
void createHiddenCardPreviews();
void destroyHiddenCardPreviews();
CardPreviewForm* hiddenCardPreview(const std::string& className);

}  // namespace setup
