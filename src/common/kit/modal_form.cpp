/*
 * ModalForm calls FormActivate on the first show only and FormClose on the first done only, each
 * inside os::guarded.
 */
#include "common/kit/modal_form.h"

#include "common/system/guard.h"

namespace kit {

Qt::WindowFlags dialogWithoutSystemButtons() { return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; }

ModalForm::ModalForm(QWidget* parent) : QDialog(parent) { setWindowFlags(dialogWithoutSystemButtons()); }

void ModalForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    os::guarded([this] { FormActivate(); });
}

void ModalForm::done(int result)
{
    // Later calls to done still end the dialog but skip FormClose.
    if (!closed_) {
        closed_ = true;
        os::guarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

}  // namespace kit
