/*
 * Turns the entries of the preview table into modal windows. CardPicture decodes its picture's
 * JPEG bytes only when it is first measured or painted, draws it centred or stretched, and signals
 * a mouse release, a click that ends inside it and a double click. CardPreviewForm takes its
 * client size from the entry's outer size less the frame, lays one CardPicture over each area, and
 * closes on any of the three signals. A map from class name to factory creates a window by name. A
 * second map holds the hidden instances made at start-up for the entries marked to be created
 * then, and it is emptied when the application is about to quit or on request.
 */
#include "setup/school/card_preview_window.h"

#include "base/text/cp949.h"
#include "common/kit/modal_form.h"
#include "common/qt_text.h"
#include "setup/school/card_pictures.h"
#include "setup/school/card_previews.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <map>
#include <memory>
#include <vector>

CardPicture::CardPicture(const setup::PreviewArea& area, QWidget* parent)
    : QWidget(parent), picture_(area.picture), stretched_(area.fit == setup::Fit::Stretched)
{
}

void CardPicture::decode() const
{
    // The decoding is done once: later paints reuse the image. If the bytes are empty or fail to
    // decode, the image stays null and the next call tries again.
    if (!image_.isNull()) return;
    const std::string_view jpeg = setup::pictureJpeg(picture_);
    image_.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()), "JPEG");
}

QSize CardPicture::pictureSize() const
{
    decode();
    return image_.size();
}

bool CardPicture::stretched() const { return stretched_; }

void CardPicture::paintEvent(QPaintEvent*)
{
    decode();
    QPainter p(this);
    if (stretched_) {
        p.drawImage(rect(), image_);
        return;
    }
    // This integer-centres the picture and crops it evenly when it is larger than its area. For
    // example, Tcardform6 has a client area of 586-8=578 by 268-33=235 and card6 is 575x233, which
    // puts the picture at (1,1). A picture larger than its area gets a negative offset.
    const QPoint topLeft((width() - image_.width()) / 2, (height() - image_.height()) / 2);
    p.drawImage(topLeft, image_);
}

// Accepting the press makes Qt deliver the matching release to this picture.
void CardPicture::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CardPicture::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseReleased();
    // mouseReleased is sent on every release. clicked is sent only when the release lands inside
    // the picture, so a press that is dragged out and let go still closes the window through
    // mouseReleased.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void CardPicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit doubleClicked();
}

CardPreviewForm::CardPreviewForm(int cardType, QWidget* owner)
    : QDialog(owner, kit::dialogWithoutSystemButtons()),
      preview_(setup::cardPreviewOf(cardType))
{
    const setup::CardPreview& p = *preview_;
    std::string formName = p.className + 1;   // "Tcardform6" -> "cardform6"
    setObjectName(QString::fromLatin1(formName.c_str()));
    setWindowTitle(txt::toQString(setup::previewCaption(p)));
    setModal(true);
    // For example, Tcardform's outer size of 546x479 gives a client area of 538x446.
    const int clientW = p.width - setup::kFrameWidth;
    const int clientH = p.height - setup::kFrameHeight;
    setFixedSize(clientW, clientH);
    // Each area of the entry gets its own picture in table order. The first is kept as Image1 and
    // a second as Image2.
    for (std::size_t i = 0; i < p.areas.size(); ++i) {
        const setup::PreviewArea& a = p.areas[i];
        auto* picture = new CardPicture(a, this);
        picture->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        // An area height of 0 runs to the bottom. In Tcardform, card3 covers 0..227 and card2
        // starts at 227 and is 446-227=219 tall.
        picture->setGeometry(0, a.top, clientW, a.height ? a.height : clientH - a.top);
        // All three picture signals lead to close(), so whichever comes first ends the preview.
        connect(picture, &CardPicture::clicked, this, &CardPreviewForm::Image1Click);
        connect(picture, &CardPicture::doubleClicked, this, &CardPreviewForm::Image1DblClick);
        connect(picture, &CardPicture::mouseReleased, this, &CardPreviewForm::Image1MouseUp);
        (i == 0 ? Image1 : Image2) = picture;
    }
}

void CardPreviewForm::Image1Click() { close(); }
void CardPreviewForm::Image1DblClick() { close(); }
void CardPreviewForm::Image1MouseUp() { close(); }

namespace setup {
namespace {

// Pairs a member class's name with a factory that creates a new instance of it with no parent.
template <class T>
std::pair<std::string, std::function<CardPreviewForm*()>> member()
{
    return {T::className(), [] { return new T(nullptr); }};
}

const std::map<std::string, std::function<CardPreviewForm*()>>& creators()
{
    // Built once on the first lookup. The keys must match the table's class names for
    // createCardPreview and createHiddenCardPreviews to find them.
    static const std::map<std::string, std::function<CardPreviewForm*()>> m = {
        member<Tcardform>(),   member<Tcardform5>(),  member<Tcardform4>(),  member<Tcardform6>(),
        member<Tcardform7>(),  member<Tcardform10>(), member<Tcardform19>(), member<Tcardform31>(),
        member<Tcardform41>(), member<Tcardform42>(), member<Tcardform52>(), member<Tcardform53>(),
        member<Tcardform54>(), member<Tcardform55>(), member<Tcardform59>(), member<Tcardform64>(),
        member<Tcardform65>(), member<Tcardform66>(),
    };
    return m;
}

std::map<std::string, std::unique_ptr<CardPreviewForm>>& hidden()
{
    static std::map<std::string, std::unique_ptr<CardPreviewForm>> m;
    return m;
}

}  // namespace

CardPreviewForm* createCardPreview(const std::string& className)
{
    auto it = creators().find(className);
    // An unknown name creates nothing and returns null.
    return it == creators().end() ? nullptr : it->second();
}

void createHiddenCardPreviews()
{
    // Windows go before the application object does.
    if (hidden().empty() && QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { destroyHiddenCardPreviews(); });
    for (const CardPreview& p : cardPreviews())
        if (p.createdAtStart) hidden()[p.className].reset(createCardPreview(p.className));
}

void destroyHiddenCardPreviews() { hidden().clear(); }

CardPreviewForm* hiddenCardPreview(const std::string& className)
{
    auto it = hidden().find(className);
    // Returns null for a class that has no hidden instance, such as one not marked to be created
    // at start-up.
    return it == hidden().end() ? nullptr : it->second.get();
}

}  // namespace setup
