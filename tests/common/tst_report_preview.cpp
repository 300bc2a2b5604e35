// Printed lists on screen and on paper: the preview dialog the program shows,
// the test double, and the PDF the renderer writes.
#include "base/text/cp949.h"
#include "common/report/preview.h"
#include "common/report/render.h"
#include "tools/test_support.h"

#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using txt::fromUtf8;

namespace {

// Two pages: a title, a shaded header row and boxed rows until the page is full.
report::Document twoPages()
{
    // The Canvas lays text out page by page, and finish() hands back the finished pages as a
    // report::Document.
    report::Canvas c;
    c.setJobTitle(fromUtf8("수상자명부 인쇄"));
    c.newLine();
    c.selectFont(fromUtf8("굴림체"), 20);
    c.printCenteredAt(c.pageWidth() / 2, fromUtf8("2024학년도 1학년 학급 담임명"));
    c.selectFont(fromUtf8("굴림체"), 11);
    c.newLine();
    c.clearTabs();
    c.setTabShadeColor(report::kBlue);
    // The header row's tabs are boxed, centred and shaded with the colour set just before. The
    // body tabs that follow reuse the same positions without those extras.
    c.addTab({1.0, 2.0, report::Justify::Center, report::kBoxAll, 10});
    c.addTab({report::kAfterPrevious, 0.8, report::Justify::Center, report::kBoxAll, 10});
    c.setBold(true);
    c.printTabbedRow({fromUtf8("계열명"), fromUtf8("학급")});
    c.newLine();
    c.clearTabs();
    c.addTab({1.0, 2.0});
    c.addTab({report::kAfterPrevious, 0.8});
    // Rows are added until the canvas starts a second page, so the document has exactly two pages
    // whatever the font metrics. The last row then lands on page two.
    while (c.pageCount() < 2) {
        c.printTabbedRow({fromUtf8("인문사회과정 아주 긴 이름이 칸을 넘칩니다"), "7"}, {1, 1});
        c.newLine();
    }
    c.printTabbedRow({fromUtf8("자연과학과정"), "8"});
    return c.finish();
}

int pdfPages(const QByteArray& pdf)
{
    // Counts page objects by "/Type /Page" followed by a newline, space, '>' or '/', so the page
    // tree's "/Type /Pages" is never counted.
    return static_cast<int>(pdf.count(QByteArrayLiteral("/Type /Page\n")) + pdf.count(QByteArrayLiteral("/Type /Page ")) +
                            pdf.count(QByteArrayLiteral("/Type /Page>")) + pdf.count(QByteArrayLiteral("/Type /Page/")));
}

}  // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    void pdfHasOnePagePerDocumentPage()
    {
        testsupport::TempDir dir;
        const report::Document doc = twoPages();
        QCOMPARE(doc.pages.size(), std::size_t(2));
        report::writePdf(doc, dir.file("list.pdf"));
        const QByteArray pdf = QByteArray::fromStdString(testsupport::readBytes(dir.file("list.pdf")));
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(pdfPages(pdf), 2);
        QVERIFY(pdf.contains("/MediaBox [0 0 595"));   // A4 width in points
    }

    void pdfToAnUnwritableFolderIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, report::writePdf(twoPages(), "/nonexistent-folder/x.pdf"));
    }

    void scriptedPreviewKeepsTheDocumentAndWritesItsPdf()
    {
        testsupport::TempDir dir;
        report::ScriptedPreview previews;
        previews.pdfPath = dir.file("shown.pdf");
        int seen = 0;
        // onShow receives the shown document. `seen` keeps its page count so the test can check
        // what the hook was given.
        previews.onShow = [&](const report::Document& d) { seen = static_cast<int>(d.pages.size()); };
        {
            // The scripted preview is installed only inside these braces. The check below shows
            // report::preview() reverts once the scope ends.
            report::ScopedPreview use(previews);
            report::showPreview(twoPages());
        }
        QCOMPARE(previews.shown.size(), std::size_t(1));
        QCOMPARE(seen, 2);
        // The first cell of the first row on page 0 is the header's first column, so the document
        // was kept with its content.
        QCOMPARE(previews.shown[0].rows(0)[0][0], fromUtf8("계열명"));
        QVERIFY(testsupport::readBytes(previews.pdfPath).starts_with("%PDF-"));
        // Out of scope the program's preview is back.
        QVERIFY(dynamic_cast<report::DialogPreview*>(&report::preview()));
    }

    void dialogIsModalMaximisedTitledAndAtFullSize()
    {
        QString title;
        bool modal = false, maximised = false;
        double zoom = 0;
        int pages = 0;
        QString zoomText;
        // A 300 ms delay rather than zero gives the dialog time to open. If no preview dialog is
        // modal by then, the values stay at their defaults and the comparisons below fail.
        QTimer::singleShot(300, [&] {
            auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            title = dlg->windowTitle();
            modal = dlg->isModal();
            maximised = dlg->windowState() & Qt::WindowMaximized;
            if (auto* w = dlg->findChild<QPrintPreviewWidget*>()) {
                zoom = w->zoomFactor();
                pages = w->pageCount();
            }
            if (auto* box = dlg->findChild<QComboBox*>()) zoomText = box->currentText();
            // Rejecting closes the dialog, so DialogPreview::show returns and the comparisons can
            // run.
            dlg->reject();
        });
        report::DialogPreview().show(twoPages());
        QCOMPARE(title, QString::fromUtf8("미리보기 화면"));
        QVERIFY(modal);
        QVERIFY(maximised);
        QCOMPARE(zoom, 1.0);
        QCOMPARE(zoomText, QStringLiteral("100%"));
        QCOMPARE(pages, 2);
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
