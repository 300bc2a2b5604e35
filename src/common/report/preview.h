// The print preview: the one way a report reaches the screen and the printer.
//
// The program shows a document in a modal, maximised print preview titled
// "미리보기 화면" at 100 %, from which the user prints it or saves it as PDF
// (the print dialog's file destination). Tests install a ScriptedPreview,
// which keeps every document shown and can write each one as a PDF.
//
//   report::ScriptedPreview previews;
//   report::ScopedPreview use(previews);
//   ... press 인쇄 ...
//   ASSERT_EQ(previews.shown.size(), 1u);
//   EXPECT_EQ(previews.shown[0].rows(0)[0][0], txt::fromUtf8("계열명"));
#pragma once

#include "common/report/document.h"

#include <functional>
#include <string>
#include <vector>

namespace report {

class Preview {
public:
    virtual ~Preview() = default;
    // Shows the document; returns when the preview is closed.
    virtual void show(const Document& doc) = 0;
};

// The preview in use: the print preview dialog unless a test installed another.
Preview& preview();
void setPreview(Preview* p);   // nullptr: back to the dialog

// Shows the document in the preview in use.
inline void showPreview(const Document& doc) { preview().show(doc); }

class ScopedPreview {
public:
    explicit ScopedPreview(Preview& p);
    ~ScopedPreview();
    ScopedPreview(const ScopedPreview&) = delete;
    ScopedPreview& operator=(const ScopedPreview&) = delete;

private:
    Preview* previous_;
};

// The program's preview: QPrintPreviewDialog over a high-resolution printer
// in full-page mode, A4 portrait, titled "미리보기 화면", maximised, 100 %.
class DialogPreview : public Preview {
public:
    void show(const Document& doc) override;
};

// The test double.
class ScriptedPreview : public Preview {
public:
    void show(const Document& doc) override;

    std::vector<Document> shown;
    // When not empty, every document shown is also written there as PDF
    // (the same file again for each).
    std::string pdfPath;
    // Called while the preview "shows" (to look at the program's state then).
    std::function<void(const Document&)> onShow;
};

}  // namespace report
