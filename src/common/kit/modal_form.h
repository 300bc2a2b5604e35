// The modal dialogs of the task windows: FormActivate when the dialog is
// first shown, FormClose once when it closes (by its buttons, Escape or the
// caller), each inside the handler guard. A dialog has a title bar without
// system buttons: it closes through its own buttons.
#pragma once

#include <QDialog>

namespace kit {

class ModalForm : public QDialog {
    Q_OBJECT
public:
    explicit ModalForm(QWidget* parent = nullptr);
    void done(int result) override;

protected:
    virtual void FormActivate() {}
    virtual void FormClose() {}
    void showEvent(QShowEvent* event) final;

private:
    bool activated_ = false;
    bool closed_ = false;
};

// The window flags of a dialog: a title bar without system buttons.
Qt::WindowFlags dialogWithoutSystemButtons();

}  // namespace kit
