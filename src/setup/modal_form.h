// The modal dialogs of the set-up windows: FormActivate when the dialog is
// first shown, FormClose once when it closes (by its buttons, Escape or
// the caller), each inside the handler guard. And the busy animation the
// windows show while a long step runs.
#pragma once

#include <QDialog>
#include <QRect>

class QProgressBar;

namespace setup {

class ModalForm : public QDialog {
    Q_OBJECT
public:
    explicit ModalForm(QWidget* parent = nullptr);
    void done(int result) override;

protected:
    virtual void FormActivate() {}
    virtual void FormClose() {}
    void showEvent(QShowEvent* event) override;

private:
    bool activated_ = false;
    bool closed_ = false;
};

// A hidden busy bar standing for the system's animations.
QProgressBar* busyAnimation(QWidget* parent, const char* name, const QRect& geometry);

}  // namespace setup
