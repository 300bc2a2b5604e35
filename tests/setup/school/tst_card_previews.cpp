// The card-image previews as a user sees them: caption, size, the pictures
// and their layout, the close on a click, and the hidden instances made at
// start-up.
#include "setup/school/card_pictures.h"
#include "setup/school/card_preview_window.h"
#include "setup/school/card_previews.h"
#include "setup/school/school_lists.h"

#include "common/text/cp949.h"

#include <QtTest>

#include <memory>

namespace {

QSize drawnSize(const char* picture)
{
    for (const auto& s : setup::kPictures)
        if (std::string_view(s.name) == picture) return {s.width, s.height};
    return {};
}

}  // namespace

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
    for (const setup::CardPreview& p : setup::cardPreviews()) {
        std::unique_ptr<CardPreviewForm> w(setup::createCardPreview(p.className));
        QVERIFY2(w, p.className);
        QCOMPARE(w->windowTitle(), txt::toQString(setup::previewCaption(p)));
        QCOMPARE(w->size(), QSize(p.width - setup::kFrameWidth, p.height - setup::kFrameHeight));
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!w->Image1->decoded());   // decoded when shown, not before
        QCOMPARE(w->Image1->pictureSize(), drawnSize(p.areas[0].picture));
        QCOMPARE(w->Image1->stretched(), p.areas[0].fit == setup::Fit::Stretched);
        QCOMPARE(w->Image2 != nullptr, p.cardType == 1);
    }
    std::unique_ptr<CardPreviewForm> w53(setup::createCardPreview("Tcardform53"));
    QCOMPARE(w53->windowTitle(), txt::toQString(setup::cardTypeItems()[52]));
    QVERIFY(!setup::createCardPreview("Tcardform8"));
}

void TestCardPreviews::typeOneStacksTypeThreeAboveTypeTwo()
{
    std::unique_ptr<CardPreviewForm> one(new Tcardform);
    std::unique_ptr<CardPreviewForm> three(new Tcardform4);
    std::unique_ptr<CardPreviewForm> two(new Tcardform5);
    QCOMPARE(one->windowTitle(), QString::fromUtf8("카드 이미지 (빨간부분은 앤드카드 표시 부분임)"));
    QCOMPARE(one->Image1->geometry(), QRect(0, 0, one->width(), 227));
    QCOMPARE(one->Image2->geometry(), QRect(0, 227, one->width(), one->height() - 227));
    QCOMPARE(three->Image1->geometry().height(), 227);
    QCOMPARE(two->Image1->geometry(), QRect(0, 0, two->width(), two->height()));
    // The same pictures: type 3 on top, type 2 below.
    QCOMPARE(one->Image1->grab().toImage(), three->Image1->grab().toImage().copy(0, 0, one->width(), 227));
    QCOMPARE(one->Image2->pictureSize(), two->Image1->pictureSize());
}

void TestCardPreviews::anyMouseActionOnAPictureCloses_data()
{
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
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->Image1->decoded());
    const QPoint at = w->Image1->rect().center();
    if (action == 0) QTest::mouseClick(w->Image1, Qt::LeftButton, {}, at);
    if (action == 1) QTest::mouseDClick(w->Image1, Qt::LeftButton, {}, at);
    if (action == 2) QTest::mouseRelease(w->Image1, Qt::RightButton, {}, at);
    QVERIFY(!w->isVisible());
}

void TestCardPreviews::seventeenHiddenInstancesAtStart()
{
    setup::createHiddenCardPreviews();
    int made = 0;
    for (const setup::CardPreview& p : setup::cardPreviews()) {
        CardPreviewForm* w = setup::hiddenCardPreview(p.className);
        QCOMPARE(w != nullptr, p.className != std::string("Tcardform5"));
        if (!w) continue;
        ++made;
        QVERIFY(!w->isVisible());
        QVERIFY(!w->Image1->decoded());
    }
    QCOMPARE(made, 17);
    setup::destroyHiddenCardPreviews();
    QVERIFY(!setup::hiddenCardPreview("Tcardform"));
}

QTEST_MAIN(TestCardPreviews)
#include "tst_card_previews.moc"
