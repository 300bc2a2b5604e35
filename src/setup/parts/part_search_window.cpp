/*
 * A modal dialog over the parts grid lists national part names from the year context and writes a
 * chosen name and its code into the grid's current row. FormActivate loads every name with a
 * progress bar. search runs on each text change and on Enter, and reloads only the names beginning
 * with the typed text, appending the typed text itself when no name equals it. A typed name that
 * has no national code takes its code from an in-memory counter that starts at 991. The dialog
 * stays open, so several rows can be filled one after another.
 */
#include "setup/parts/part_search_window.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/progress.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "common/system/guard.h"
#include "data/parts/part_codes.h"
#include "data/parts/part_table.h"
#include "data/year_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdio>

namespace {

// Each typed name that is applied uses up one value, and customPartCodeCounter reports the next
// one.
kit::RunLong<int> gCustomCode{991};

using kit::u;

// Counted in bytes of the string kit::text returns, not in characters.
constexpr std::size_t kShortestTypedName = 4;   // bytes

// The list's rows are as tall as the names' Hangul glyphs with a little room;
// the font's own line height is shorter than the Korean glyphs drawn in it, so
// adjoining names would touch and the first one is cut at the top.
class NameRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics fm(option.font);
        // Adding a Hangul syllable makes an empty or Latin-only name measure as tall as a Korean
        // glyph.
        const int ink = fm.tightBoundingRect(index.data().toString() + QStringLiteral("한")).height();
        // The tallest of three wins. For example, a default hint of 18, ink of 17 and a line
        // height of 15 give max(18, 23, 19) = 23.
        size.setHeight(std::max({size.height(), ink + 6, fm.height() + 4}));
        return size;
    }
};

}  // namespace

namespace setup {
int customPartCodeCounter() { return gCustomCode; }
}  // namespace setup

TpartForm2::TpartForm2(kit::StringGrid* partsGrid, QWidget* owner)
    : kit::ModalForm(owner), grid_(partsGrid)
{
    setObjectName(QStringLiteral("partForm2"));
    setWindowTitle(u("검색 계열명 입력"));
    setModal(true);
    setFixedSize(360, 420);
    Edit1 = kit::edit(this, "Edit1", {95, 12, 250, 24});
    kit::label(this, "Label1", "검색계열명", {12, 12, 80, 24}, Edit1);
    // A typed name becomes a part name: no longer than PARTNAME holds.
    try {
        // If the width cannot be read, the exception is swallowed and no byte limit is set.
        kit::setMaxBytes(Edit1, data::partNameWidth(data::yearContext()));
    } catch (const std::exception&) {
    }
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(12, 46, 333, 250);
    ListBox1->setItemDelegate(new NameRowDelegate(ListBox1));
    Animate1 = kit::progressBar(this, "Animate1", {12, 270, 333, 40});
    kit::label(this, "Label2", "<계열명이 없을경우>", {12, 318, 333, 18});
    kit::label(this, "Label3", "검색계열명에 정확한 계열을 입력한 후", {12, 336, 333, 18});
    kit::label(this, "Label4", "적용하십시요.", {12, 354, 333, 18});
    SpeedButton2 = kit::button(this, "SpeedButton2", "적용", {150, 378, 95, 32}, "적용|선택된 계열명을 적용합니다");
    SpeedButton1 = kit::button(this, "SpeedButton1", "닫기", {250, 378, 95, 32}, "작업종료|검색 작업을 종료합니다");

    // Every keystroke reruns the prefix search.
    connect(Edit1, &QLineEdit::textChanged, this, os::guard([this](const QString&) { Edit1Change(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, os::guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, os::guard([this] { SpeedButton1Click(); }));
    // The filter catches Return and Enter in the edit box.
    Edit1->installEventFilter(this);
}

void TpartForm2::FormActivate()
{
    ListBox1->clear();
    // An empty prefix asks for every name.
    const std::vector<data::NationalPart> parts = data::partCodesBeginningWith(data::yearContext(), "");
    // The bar's range is the number of names, and it steps once per name added.
    kit::ProgressRun run(Animate1, "계열명을 불러오고 있습니다", static_cast<int>(parts.size()));
    for (const data::NationalPart& p : parts) {
        ListBox1->addItem(txt::toQString(p.name));
        run.step();
    }
    // Making the first row current gives 적용 an item to use.
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TpartForm2::search()
{
    const std::string typed = kit::text(Edit1);
    ListBox1->clear();
    bool exact = false;
    for (const data::NationalPart& p : data::partCodesBeginningWith(data::yearContext(), typed)) {
        ListBox1->addItem(txt::toQString(p.name));
        // An exact match is a byte-for-byte comparison with the typed text.
        exact = exact || p.name == typed;
    }
    // The typed text goes last. Because row 0 is made current, 적용 uses the first listed name
    // unless the user picks another row or nothing else matched.
    if (!exact && !typed.empty()) ListBox1->addItem(txt::toQString(typed));
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TpartForm2::Edit1Change() { search(); }

void TpartForm2::SpeedButton2Click()
{
    const int row = grid_->row();
    // Row 0 is the title row, and rows past maxPartCount hold no part.
    if (row < 1 || row > data::yearContext().maxPartCount()) return;   // no part row: nothing is written
    QListWidgetItem* item = ListBox1->currentItem();
    // With no item current, the typed text itself is used, but only if it is at least
    // kShortestTypedName bytes long.
    if (!item) {
        const std::string typed = kit::text(Edit1);
        if (typed.size() < kShortestTypedName) {
            kit::message("먼저 해당 계열명을 선택하세요!", "알림", os::MB_OK | os::MB_ICONSTOP);
            return;
        }
        char code[16];
        // Post-increment: this row gets the current value and the counter moves on. "%3d" pads to
        // three characters, so 991 gives "991" and 1000 gives "1000".
        std::snprintf(code, sizeof code, "%3d", gCustomCode.get()++);
        grid_->setCells(1, row, typed);
        grid_->setCells(2, row, code);
    } else {
        const std::string name = txt::fromQString(item->text());
        // A name with no national entry, such as the appended typed text, gets an empty code.
        const auto found = data::partCodesNamed(data::yearContext(), name);
        grid_->setCells(1, row, name);
        grid_->setCells(2, row, found.empty() ? std::string() : found.front().code);
    }
    grid_->markChanged();
    // Moves down one row so the next part can be named. On the last part row the selection stays
    // put.
    if (row < data::yearContext().maxPartCount()) grid_->selectCell(grid_->col(), row + 1);
    grid_->viewport()->update();
}

void TpartForm2::SpeedButton1Click() { close(); }

bool TpartForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter reruns the search, and returning true stops the key from going any further.
            os::guarded([this] { search(); });
            return true;
        }
    }
    return kit::ModalForm::eventFilter(watched, event);
}
