#include "common/kit/grid_delegate.h"

#include "base/text/cp949.h"
#include "common/kit/form_kit.h"
#include "common/kit/grid_colours.h"
#include "common/kit/string_grid.h"
#include "common/qt_text.h"
#include "common/system/guard.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace kit {
namespace {

// The text a cell's editor showed when it opened.
constexpr const char* kOpenedWith = "kvOpenedWith";
// The cell a line editor edits.
constexpr const char* kEditedRow = "kvEditedRow";
constexpr const char* kEditedCol = "kvEditedCol";

}  // namespace

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        (void)option;
        if (!grid_->cellEditable(index.column(), index.row())) return nullptr;
        if (const std::vector<std::string> items = grid_->choicesFor(index.column(), index.row()); !items.empty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(grid_->choicesEditable_);
            for (const std::string& item : items) box->addItem(txt::toQString(item));
            box->setMaxVisibleItems(static_cast<int>(items.size()) + 1);
            return box;
        }
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        maskEditor(e, grid_->maskFor(index.column(), index.row()));
        e->setProperty(kEditedRow, index.row());
        e->setProperty(kEditedCol, index.column());
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = box->findText(text);
            if (at >= 0) box->setCurrentIndex(at);
            else if (box->isEditable()) box->setEditText(text);
            else box->setCurrentIndex(-1);
            return;
        }
        auto* e = static_cast<QLineEdit*>(editor);
        const EditMask mask = grid_->maskFor(index.column(), index.row());
        if (mask.empty()) {
            e->setText(text);
        } else {
            e->setText(mask.editorText(text));
            e->setCursorPosition(0);
        }
        e->setProperty(kOpenedWith, e->displayText());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            text = box->currentText();
        } else {
            auto* e = static_cast<QLineEdit*>(editor);
            // An editor whose text did not change leaves the cell as it was,
            // also when its mask cannot show the cell's text (a kind's name
            // under a one-digit mask).
            if (e->displayText() == e->property(kOpenedWith).toString()) return;
            const EditMask mask = grid_->maskFor(index.column(), index.row());
            text = mask.empty() ? e->text() : mask.cellText(e->displayText());
        }
        if (text == index.data(Qt::EditRole).toString()) return;
        // A text the table cannot store is refused: the cell keeps what it held.
        if (const QString why = grid_->unstorable(index.column(), index.row(), text, true); !why.isEmpty()) {
            grid_->editRefused_ = true;
            grid_->storeRefused_ = true;
            grid_->tell(why);
            return;
        }
        const bool refused = !grid_->ruleAccepts(index.column(), text);
        if (refused) text.clear();
        model->setData(index, text, Qt::EditRole);
        grid_->changed_ = true;
        grid_->editRefused_ = grid_->editRefused_ || refused;
        emit grid_->cellEdited(index.column(), index.row());
        if (refused) grid_->tellRefusal(index.column());
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int c = index.column();
        const int r = index.row();
        option->displayAlignment = grid_->colAlignment(c);
        option->backgroundBrush = grid_->cellBackground(c, r);
        const bool current = grid_->currentIndex() == index;
        if (grid_->navy_ && current && !grid_->isFixed(c, r)) {
            option->palette.setColor(QPalette::Text, Qt::white);
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
            option->palette.setColor(QPalette::Highlight, kNavy);
        } else if (grid_->coloured_ || grid_->isFixed(c, r)) {
            option->state &= ~QStyle::State_Selected;
        }
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !grid_->forwardingKey_) {
            bool taken = false;
            os::guarded([&] { taken = grid_->handleKey(static_cast<QKeyEvent*>(event), true); });
            if (taken) return true;
        }
        if (event->type() == QEvent::KeyRelease && grid_->onKeyUp)
            os::guarded([&] { grid_->onKeyUp(static_cast<QKeyEvent*>(event)); });
        // Qt ends an editor with its text only when its mask is filled, so
        // "85" in a score mask was dropped by Tab or a click elsewhere. A
        // masked editor is ended here instead, its text kept however the
        // cell is left.
        auto* e = qobject_cast<QLineEdit*>(object);
        if (!e || e->inputMask().isEmpty()) return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                grid_->endEditor(e, key->key() == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
                return true;
            }
            if (isEnter(key)) {
                grid_->endEditor(e, NoHint);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && focusLeft(e)) {
            // A window left for another one gives the focus back to the grid
            // when it is active again, as Qt's own ending does.
            const bool refocus = !e->hasFocus() && e->parentWidget()
                                 && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
            QWidget* parent = e->parentWidget();
            grid_->endEditor(e, NoHint);
            if (refocus) parent->setFocus();
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The focus went somewhere outside the editor (not a move within it).
    static bool focusLeft(const QWidget* editor)
    {
        if (editor->isActiveWindow() && QApplication::focusWidget() == editor) return false;
        for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == editor) return false;
        return true;
    }

    StringGrid* grid_;
};

QStyledItemDelegate* makeGridDelegate(StringGrid* grid) { return new GridDelegate(grid); }

QModelIndex editedCell(const QWidget* editor, const QAbstractItemModel* model)
{
    return model->index(editor->property(kEditedRow).toInt(), editor->property(kEditedCol).toInt());
}

}  // namespace kit
