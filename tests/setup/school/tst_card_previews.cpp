// The card-image previews as a user sees them: caption, size, the pictures
// and their layout, the close on a click, and the hidden instances made at
// start-up.
#include "setup/school/card_pictures.h"
#include "setup/school/card_preview_window.h"
#include "setup/school/card_previews.h"
#include "setup/school/school_lists.h"

#include "base/text/cp949.h"
#include "common/qt_text.h"

#include <QtTest>

#include <iterator>
#include <memory>
#include <string_view>

namespace {

// The common caption of the previews.
constexpr const char* kG = "카드 이미지 (빨간부분은 앤드카드 표시 부분임)";

// The eighteen members as the user must see them, written out by hand: the
// caption (null: the card list's text of the type), the picture's own size,
// the height of the band it is drawn in (0: it fills the window), whether it
// is stretched, and the outer size of the window.
struct Member {
    const char* className;
    int cardType;
    const char* caption;
    QSize picture;
    int band;
    bool stretched;
    QSize window;
};

// The windows of types 10 and 64 are smaller than their pictures (642x296 in 588x266), and both
// are stretched. Only types 1 and 3 have a band, of 227.
const Member kMembers[] = {
    {"Tcardform", 1, kG, {536, 233}, 227, false, {546, 479}},
    {"Tcardform5", 2, kG, {536, 233}, 0, false, {547, 266}},
    {"Tcardform4", 3, kG, {536, 233}, 227, false, {547, 266}},
    {"Tcardform6", 6, kG, {575, 233}, 0, false, {586, 268}},
    {"Tcardform7", 7, kG, {579, 233}, 0, true, {588, 266}},
    {"Tcardform10", 10, kG, {642, 296}, 0, true, {588, 266}},
    {"Tcardform19", 19, kG, {536, 233}, 0, false, {547, 266}},
    {"Tcardform31", 31, kG, {575, 233}, 0, false, {588, 266}},
    {"Tcardform41", 41, kG, {532, 233}, 0, false, {543, 266}},
    {"Tcardform42", 42, kG, {583, 233}, 0, false, {588, 266}},
    {"Tcardform52", 52, kG, {660, 510}, 0, true, {839, 593}},
    {"Tcardform53", 53, nullptr, {2408, 1650}, 0, true, {839, 593}},
    {"Tcardform54", 54, nullptr, {1699, 782}, 0, true, {839, 457}},
    {"Tcardform55", 55, kG, {593, 233}, 0, false, {605, 262}},
    {"Tcardform59", 59, "59(스캔공용용지1-sheet[구분O])", {796, 613}, 0, true, {839, 593}},
    {"Tcardform64", 64, "64(스캔공용용지3-sheet1/2)", {579, 420}, 0, true, {573, 461}},
    {"Tcardform65", 65, "65(쉬트공용용지-스캐너)", {2210, 1700}, 0, true, {839, 593}},
    {"Tcardform66", 66, kG, {1696, 777}, 0, true, {681, 392}},
};

}  // namespace

// Each slot builds preview windows through the factory, or constructs them directly, and checks
// what a user would see.
class TestCardPreviews : public QObject {
    Q_OBJECT
private slots:
    void everyMemberShowsItsPictures();
    void typeOneStacksTypeThreeAboveTypeTwo();
    void anyMouseActionOnAPictureCloses_data();
    void anyMouseActionOnAPictureCloses();
    void seventeenHiddenInstancesAtStart();
};

void TestCardPreviews::everyMemberShowsItsPictures()
{
    // The hand-written table must cover exactly as many previews as the program's table.
    QCOMPARE(setup::cardPreviews().size(), std::size(kMembers));
    for (const Member& m : kMembers) {
        std::unique_ptr<CardPreviewForm> w(setup::createCardPreview(m.className));
        QVERIFY2(w, m.className);
        const QString caption = m.caption ? QString::fromUtf8(m.caption)
                                          : txt::toQString(setup::cardTypeItems()[static_cast<std::size_t>(m.cardType - 1)]);
        QVERIFY2(w->windowTitle() == caption, m.className);
        // Table sizes are outer sizes. For type 1 the widget must be 546x479 minus kFrameWidth and
        // kFrameHeight.
        QVERIFY2(w->size() == m.window - QSize(setup::kFrameWidth, setup::kFrameHeight), m.className);
        // There is no close button, so a preview closes only by the mouse actions tested below.
        QVERIFY2(!(w->windowFlags() & Qt::WindowCloseButtonHint), m.className);
        QVERIFY2(!w->Image1->decoded(), m.className);   // decoded when shown, not before
        QVERIFY2(w->Image1->pictureSize() == m.picture, m.className);
        QVERIFY2(w->Image1->stretched() == m.stretched, m.className);
        // A band of 0 means the picture fills the whole client height.
        const int band = m.band ? m.band : w->height();
        QVERIFY2(w->Image1->geometry() == QRect(0, 0, w->width(), band), m.className);
        // Only type 1 has a second picture area.
        QVERIFY2((w->Image2 != nullptr) == (m.cardType == 1), m.className);
        // The member the school window opens for its card type.
        const setup::CardPreview* p = setup::cardPreviewOf(m.cardType);
        QVERIFY2(p && std::string_view(p->className) == m.className, m.className);
    }
    std::unique_ptr<CardPreviewForm> w53(setup::createCardPreview("Tcardform53"));
    QCOMPARE(w53->windowTitle(), txt::toQString(setup::cardTypeItems()[52]));
    // A class name missing from the table yields no window.
    QVERIFY(!setup::createCardPreview("Tcardform8"));
}

void TestCardPreviews::typeOneStacksTypeThreeAboveTypeTwo()
{
    // These are constructed directly, not through createCardPreview, to compare the type 1 layout
    // with types 3 and 2.
    std::unique_ptr<CardPreviewForm> one(new Tcardform);
    std::unique_ptr<CardPreviewForm> three(new Tcardform4);
    std::unique_ptr<CardPreviewForm> two(new Tcardform5);
    QCOMPARE(one->windowTitle(), QString::fromUtf8("카드 이미지 (빨간부분은 앤드카드 표시 부분임)"));
    QCOMPARE(one->Image1->geometry(), QRect(0, 0, one->width(), 227));
    // Image2 takes the rest of the window, from y 227 down to the bottom.
    QCOMPARE(one->Image2->geometry(), QRect(0, 227, one->width(), one->height() - 227));
    QCOMPARE(three->Image1->geometry().height(), 227);
    QCOMPARE(two->Image1->geometry(), QRect(0, 0, two->width(), two->height()));
    // The same pictures: type 3 on top, type 2 below.
    QCOMPARE(one->Image1->grab().toImage(), three->Image1->grab().toImage().copy(0, 0, one->width(), 227));
    // Type 1's lower picture has the same size as type 2's picture.
    QCOMPARE(one->Image2->pictureSize(), two->Image1->pictureSize());
}

void TestCardPreviews::anyMouseActionOnAPictureCloses_data()
{
    // The action codes are 0 for a left click, 1 for a left double click and 2 for a right button
    // release.
    QTest::addColumn<int>("action");
    QTest::newRow("click") << 0;
    QTest::newRow("double click") << 1;
    QTest::newRow("right button released") << 2;
}

void TestCardPreviews::anyMouseActionOnAPictureCloses()
{
    QFETCH(int, action);
    std::unique_ptr<CardPreviewForm> w(new Tcardform53);
    w->show();
    // The picture is decoded only once the window is shown. Waiting for exposure makes the
    // decoded() check on the next line meaningful.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->Image1->decoded());
    // The mouse acts on Image1, the picture widget, at its centre, not on the window's frame.
    const QPoint at = w->Image1->rect().center();
    if (action == 0) QTest::mouseClick(w->Image1, Qt::LeftButton, {}, at);
    if (action == 1) QTest::mouseDClick(w->Image1, Qt::LeftButton, {}, at);
    if (action == 2) QTest::mouseRelease(w->Image1, Qt::RightButton, {}, at);
    // Each of the three actions must leave the window hidden.
    QVERIFY(!w->isVisible());
}

void TestCardPreviews::seventeenHiddenInstancesAtStart()
{
    // This makes one hidden instance for each preview flagged createdAtStart, which is every one
    // except Tcardform5.
    setup::createHiddenCardPreviews();
    int made = 0;
    for (const setup::CardPreview& p : setup::cardPreviews()) {
        CardPreviewForm* w = setup::hiddenCardPreview(p.className);
        QCOMPARE(w != nullptr, p.className != std::string("Tcardform5"));
        if (!w) continue;
        ++made;
        QVERIFY(!w->isVisible());
        // Hidden instances keep their pictures undecoded until they are shown.
        QVERIFY(!w->Image1->decoded());
    }
    QCOMPARE(made, 17);
    // Once destroyed, every lookup returns null, checked here with the type 1 name.
    setup::destroyHiddenCardPreviews();
    QVERIFY(!setup::hiddenCardPreview("Tcardform"));
}

QTEST_MAIN(TestCardPreviews)
#include "tst_card_previews.moc"
