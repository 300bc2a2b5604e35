// The MDI frame as the task windows see it: the main window's start-page
// panel (hidden while a task window is open), the MDI area, and the
// show-or-create opener by window class name. The main window fills these
// in; a subsystem opens another subsystem's window by name through here.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QMdiArea;
class QMdiSubWindow;

namespace frame {

void setWebPanel(QWidget* panel);
QWidget* webPanel();   // may be null (no main window, tests)
void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

// Window classes that can be opened by name. The creator makes the window
// (an MdiChild) without showing it.
using Creator = std::function<QWidget*()>;
void registerWindow(const std::string& className, Creator create);
bool isRegistered(const std::string& className);

// Shows the first MDI child of that class (in the frame's child order), or
// creates one and shows it. Returns the window (null when the class is not
// registered or there is no MDI area).
QWidget* showOrCreateChild(const std::string& className);

// Finds the first MDI child whose window has this class name.
QWidget* findChild(const std::string& className);
int childCount();

// Base of every task window: hides the start page when created, shows it
// again when closed (unless told not to), and frees itself on close.
class MdiChild : public QWidget {
    Q_OBJECT
public:
    explicit MdiChild(QWidget* parent = nullptr);
    ~MdiChild() override;
    QMdiSubWindow* subWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The student-register import leaves the start page hidden.
    void setShowsWebPanelOnClose(bool on) { showsWebPanelOnClose_ = on; }

private:
    bool showsWebPanelOnClose_ = true;
};

}  // namespace frame
