/*
 * Gives the set-up dialogs two hooks, each run inside the handler guard. FormActivate runs on the
 * first show and FormClose runs on the first done(). A shared helper also builds a hidden busy
 * bar.
 */
#include "setup/modal_form.h"

#include "common/system/guard.h"
#include "setup/window_shape.h"

#include <QProgressBar>

namespace setup {

ModalForm::ModalForm(QWidget* parent) : QDialog(parent)
{
    // The dialog gets the window flags from dialogWithoutSystemButtons().
    setWindowFlags(dialogWithoutSystemButtons());
}

void ModalForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // activated_ limits FormActivate to the first show; later shows only do Qt's own work.
    if (activated_) return;
    activated_ = true;
    os::guarded([this] { FormActivate(); });
}

void ModalForm::done(int result)
{
    // closed_ limits FormClose to the first done(), however many paths end the dialog.
    if (!closed_) {
        closed_ = true;
        os::guarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

QProgressBar* busyAnimation(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* a = new QProgressBar(parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setGeometry(geometry);
    // A range of 0..0 makes Qt show a moving busy indicator instead of a percentage.
    a->setRange(0, 0);
    a->setTextVisible(false);
    // The bar starts hidden; the windows show it around a long step.
    a->hide();
    return a;
}

}  // namespace setup
