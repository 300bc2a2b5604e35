// The MDI frame as the task windows see it: the main window's start-page
// panel (hidden while a task window is open), the MDI area, the window
// classes that can be opened by type, the show-or-create opener, and the
// base class of every task window with its lifecycle.
//
// A task window:
//
//   class TdanimForm1 : public frame::MdiChild {
//       Q_OBJECT
//   public:
//       explicit TdanimForm1(QWidget* parent = nullptr);   // builds the widgets only
//   protected:
//       void FormCreate() override;                  // once, after construction, before the first show
//       void FormActivate() override;                // opened, or back from another task window
//       void FormCloseQuery(bool& canClose) override;
//       void FormClose() override;                   // the close goes ahead
//   };
//   // in the subsystem's registration function:
//   frame::registerWindow<TdanimForm1>();
//
// Every handler runs inside the guard: an exception is shown and the
// program goes on (an exception in FormCloseQuery keeps the window open).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace frame {

class MdiChild;

void setWebPanel(QWidget* panel);
QWidget* webPanel();   // may be null (no main window, tests)
// The MDI area the task windows open in (null: none). The frame follows its
// activations to run FormActivate (see MdiChild).
void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

// ---- Window classes by type ----
// The creator makes the window without showing it; FormCreate runs on the
// window before it is shown.
using Creator = std::function<MdiChild*()>;
void registerWindow(const std::string& className, Creator create);

// Registers T under its meta-object's class name (so the name cannot be
// misspelt). T derives from MdiChild, has Q_OBJECT and a constructor taking
// no argument (or an optional parent).
template <class T>
void registerWindow()
{
    registerWindow(T::staticMetaObject.className(), [] { return static_cast<MdiChild*>(new T); });
}

bool isRegistered(const std::string& className);
std::vector<std::string> registeredClasses();   // sorted
// Forgets every registration (tests start from none).
void clearRegistrations();

// Shows the first MDI child of that class (in the frame's child order), or
// creates one (FormCreate runs) and shows it. Returns the window (null when
// the class is not registered or there is no MDI area).
QWidget* showOrCreateChild(const std::string& className);
template <class T>
T* showOrCreate()
{
    return qobject_cast<T*>(showOrCreateChild(T::staticMetaObject.className()));
}

// Finds the first MDI child whose window has this class name.
QWidget* findChild(const std::string& className);
int childCount();
// The task windows open in the MDI area, in creation order.
std::vector<MdiChild*> children();

// The close of the whole program: asks every open task window's
// FormCloseQuery (creation order; the first refusal stops and returns
// false), then confirm() (false: nothing is closed), then closes every task
// window through its own close (FormClose runs, the query is not asked
// again). Returns true when everything was agreed and closed.
bool closeAllForExit(const std::function<bool()>& confirm);

// The "바뀐내용을 저장하시겠습니까?" question, caption "저장" unless given.
// flags as for the message box (OK/Cancel or Yes/No/Cancel, with an icon).
// OK and Yes give Save; Cancel with OK/Cancel, and No, give Discard;
// Cancel with Yes/No/Cancel gives Cancel (stay).
enum class SaveAnswer { Save, Discard, Cancel };
SaveAnswer askSaveChanges(int flags, const std::string& captionCp949 = {});

// Base of every task window: hides the start page when created, shows it
// again when closed (unless told not to), and frees itself on close.
//
// Lifecycle:
//  - FormCreate: once, after the constructor, when the frame creates the
//    window (or at the first show of a window made directly, or through
//    create()).
//  - FormActivate: when the window opens, and when it becomes the active
//    task window again after another task window was active. The return to
//    the window from a message box, dialog or preview does not count. A
//    window shown outside an MDI area counts its first show only.
//  - FormCloseQuery(canClose): on every close request (canClose starts true).
//  - FormClose: once, when the close goes ahead.
class MdiChild : public QWidget {
    Q_OBJECT
public:
    explicit MdiChild(QWidget* parent = nullptr);
    ~MdiChild() override;
    QMdiSubWindow* subWindow() const;

    // Runs FormCreate unless it has run (guarded). The frame calls it.
    void runFormCreate();
    // Runs FormActivate (guarded). The frame calls it.
    void runFormActivate();
    bool formCreated() const { return created_; }
    // True once the close has been agreed (FormClose has run or is running).
    bool closing() const { return closing_; }

    // Makes a window of type T and runs its FormCreate (tests, dialogs).
    template <class T, class... A>
    static T* create(A&&... args)
    {
        T* w = new T(std::forward<A>(args)...);
        w->runFormCreate();
        return w;
    }

protected:
    virtual void FormCreate() {}
    virtual void FormActivate() {}
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    virtual void FormClose() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The student-register import leaves the start page hidden.
    void setShowsWebPanelOnClose(bool on) { showsWebPanelOnClose_ = on; }

private:
    friend bool closeAllForExit(const std::function<bool()>&);
    bool askCloseQuery();

    bool showsWebPanelOnClose_ = true;
    bool created_ = false;
    bool closing_ = false;
    bool queryAgreed_ = false;   // the exit already asked the query
    bool shownOnce_ = false;
};

}  // namespace frame
