// The main window as the start-up's steps and the login dialog reach it:
// its caption, its status bar and the menu items that depend on the school
// and the installation. The main window is the one view; it puts itself in
// place for its life, so the steps below it reach it without knowing the
// window. Without a main window (tests of a dialog alone) nothing is shown.
#pragma once

#include <string>

namespace shell {

class MainView {
public:
    // Texts in code page 949.
    virtual void setCaption(const std::string& cp949) = 0;
    virtual void setStatusPanel(int index, const std::string& cp949) = 0;
    virtual void applyMenuVisibility() = 0;

protected:
    ~MainView() = default;
};

// The main window while it exists, else null.
MainView* mainView();
// Set by the main window (itself, then null as it goes) and by the reset of
// the run state. Not owned.
void setMainView(MainView* view);

}  // namespace shell
