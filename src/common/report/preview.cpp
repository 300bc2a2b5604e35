#include "common/report/preview.h"

#include "base/text/cp949.h"
#include "common/qt_text.h"
#include "common/report/render.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

namespace report {

namespace {
DialogPreview& dialogPreview()
{
    static DialogPreview p;
    return p;
}
Preview* current = nullptr;
}  // namespace

Preview& preview() { return current ? *current : dialogPreview(); }
void setPreview(Preview* p) { current = p; }

ScopedPreview::ScopedPreview(Preview& p) : previous_(current) { current = &p; }
ScopedPreview::~ScopedPreview() { current = previous_; }

void DialogPreview::show(const Document& doc)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(doc.pageWidth, doc.pageHeight), QPageSize::Inch));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(txt::toQString(doc.jobTitle));

    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromUtf8("미리보기 화면"));
    // Maximised; the screen's whole working area also where no window
    // manager carries out the maximised state.
    if (QScreen* screen = dialog.screen()) dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter* p) { paintDocument(doc, *p); });
    // The dialog fits the page into its window when it opens; 100 % is
    // chosen once it shows, through its own zoom box (so the box and the fit
    // buttons say so too).
    QPointer<QPrintPreviewDialog> guard(&dialog);
    QTimer::singleShot(0, &dialog, [guard] {
        if (!guard) return;
        auto* zoom = guard->findChild<QComboBox*>();
        if (zoom && zoom->lineEdit()) {
            zoom->lineEdit()->setText(QStringLiteral("100%"));
            emit zoom->lineEdit()->editingFinished();
        } else if (auto* w = guard->findChild<QPrintPreviewWidget*>()) {
            w->setZoomMode(QPrintPreviewWidget::CustomZoom);
            w->setZoomFactor(1.0);
        }
    });
    dialog.exec();
}

void ScriptedPreview::show(const Document& doc)
{
    shown.push_back(doc);
    if (!pdfPath.empty()) writePdf(doc, pdfPath);
    if (onShow) onShow(doc);
}

}  // namespace report
