// The MDI frame as the task windows see it: the main window's start-page
// panel (hidden while a task window is open), the MDI area, the window
// classes that can be opened by type, the show-or-create opener, and the
// base class of every task window with its lifecycle, its shape and its
// save protocol.
//
// A task window:
//
//   class TdanimForm1 : public frame::MdiChild {
//       Q_OBJECT
//   public:
//       explicit TdanimForm1(QWidget* parent = nullptr);   // builds the widgets only
//       bool isModified() const override;            // unsaved changes?
//       void save() override;                        // store them (throws when it cannot)
//   protected:
//       void FormCreate() override;                  // once, after construction, before the first show
//       void FormActivate() override;                // opened, or back from another task window
//       void FormClose() override;                   // the close goes ahead
//   };
//   TdanimForm1::TdanimForm1(QWidget* parent) : frame::MdiChild(parent)
//   {
//       setShape({"danimForm1", "담임명 입력 작업", {760, 560}, frame::Placement::Maximised});
//       setSaveQuestion(frame::SaveQuestion::ask("바뀐내용을 저장하시겠습니까?", "저장", os::MB_OKCANCEL | os::MB_ICONQUESTION));
//       ...
//   }
//   // in the subsystem's registration function:
//   frame::registerWindow<TdanimForm1>();
//
// Every handler runs inside the guard: an exception is shown and the
// program goes on (an exception in FormCloseQuery keeps the window open).
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <stdexcept>

#include <functional>
#include <optional>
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

// ---- Window shape ----
// Where a task window stands in the MDI area.
enum class Placement {
    Normal,      // at the area's next free place, at its own size
    Maximised,   // fills the area
    Band,        // the area's full width from `bandTop` pixels down, bandPermille of its height
    Centred,     // its own size, in the middle of the area
};
// The buttons of the window's title bar.
enum class TitleButtons {
    Standard,    // system menu, minimise, maximise and close
    CloseOnly,   // the dialog border: system menu and close
    None,        // none: the window closes through its own buttons or with the program
};
// A window's shape, declared once in its constructor and applied by the
// frame: object name, caption (UTF-8), size, placement, title buttons and
// whether the size is fixed.
struct WindowShape {
    const char* objectName = "";
    const char* captionUtf8 = "";
    QSize size;
    Placement placement = Placement::Normal;
    TitleButtons buttons = TitleButtons::Standard;
    bool fixedSize = false;
    int bandTop = 0;
    int bandPermille = 1000;
};

// ---- Save protocol ----
// What closing a task window does with changes it holds (MdiChild::isModified).
struct SaveQuestion {
    enum class Kind {
        Nothing,   // the window keeps nothing that closing could lose
        Ask,       // the question below; save or discard as answered
        Silent,    // saved without a question
    };
    Kind kind = Kind::Nothing;
    std::string text;      // CP949
    std::string caption;   // CP949
    int flags = 0;         // message box flags: OK/Cancel or Yes/No/Cancel, with an icon

    static SaveQuestion ask(const char* textUtf8, const char* captionUtf8, int flags);
    static SaveQuestion silent();
};

// The answer to a save question. OK and Yes give Save; Cancel with
// OK/Cancel, and No, give Discard; Cancel with Yes/No/Cancel gives Cancel
// (stay).
enum class SaveAnswer { Save, Discard, Cancel };
SaveAnswer askSave(const SaveQuestion& question);

// A save that does not go ahead for a reason the user can mend (a row that
// is not complete, ...), as opposed to a failure of the files. The text is
// CP949 and says what to mend (what() holds it in UTF-8, so the handler
// guard shows it readably); the icon goes with it when a close asks
// whether to close without saving.
class SaveRefused : public std::runtime_error {
public:
    SaveRefused(std::string textCp949, int icon);
    const std::string& text() const { return text_; }
    int icon() const { return icon_; }

private:
    std::string text_;
    int icon_;
};

// The question asked when what a window holds cannot be stored as it
// closes: the reason, then "저장하지 않고 닫으시겠습니까?" (caption "사용자
// 확인", Yes/No with the icon). Yes: close without saving.
bool askCloseWithoutSaving(const std::string& reasonCp949, int icon);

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
//  - FormCloseQuery(canClose): on every close request (canClose starts
//    true). The base runs the save protocol below; a window overrides it
//    only for a close question that is not about saving.
//  - FormClose: once, when the close goes ahead.
//
// Save protocol: a window that holds changes says so with isModified() and
// stores them with save(); its constructor declares what a close does with
// them (setSaveQuestion). On close, and wherever the window offers its
// changes before a switch (offerSave), the question is asked and the
// changes saved or discarded as answered. A save that fails never keeps
// the window, or the program, from closing: the user is told why and asked
// whether to close without saving. A save the window started itself (its
// 저장 button, a switch) that was refused is remembered (runSave,
// noteSaveRefused): a close that would drop that edit unsaved (a window
// whose close saves nothing, or one that holds no marked change) asks the
// same question first. A window whose opening steps did not finish (an
// error in FormCreate or in its last load: FormActivate or reload, or a
// refused opening) has nothing to save.
class MdiChild : public QWidget {
    Q_OBJECT
public:
    explicit MdiChild(QWidget* parent = nullptr);
    ~MdiChild() override;
    QMdiSubWindow* subWindow() const;
    const WindowShape& shape() const { return shape_; }

    // Runs FormCreate unless it has run (guarded). The frame calls it.
    void runFormCreate();
    // Runs FormActivate (guarded). The frame calls it.
    void runFormActivate();
    bool formCreated() const { return created_; }
    // True once the close has been agreed (FormClose has run or is running,
    // or the program's close is closing it).
    bool closing() const { return closing_ || queryAgreed_; }

    // ---- Save protocol ----
    // Whether the window holds changes that a close would lose.
    virtual bool isModified() const { return false; }
    // Stores the changes; throws (a table error, SaveRefused) when it cannot.
    virtual void save() {}
    // The user chose not to save: the changes are dropped (the changed mark goes).
    virtual void discardChanges() {}
    // Whether the opening steps and the last load finished (nothing is saved
    // otherwise).
    bool loaded() const { return created_ && createdOk_ && lastLoadOk_ && !refused_; }
    // Before a switch: when the window is loaded and modified, asks the
    // window's question and saves or discards as answered (a Silent window
    // saves). False when the user chose to stay (Cancel of Yes/No/Cancel).
    // A failing save throws to the caller's guard.
    bool offerSave();
    // The close of a 닫기 that saves without asking: the window's changes are
    // saved (whether marked or not), then the window closes; a save that
    // fails is told and the user asked whether to close without saving.
    void closeSaving();

    // Before a save the window starts itself (its 저장 button, a switch of
    // what it shows): a window whose opening or last reload did not finish
    // writes nothing, as it might write what it could not read over the
    // files; this throws SaveRefused telling the user so.
    void requireLoaded() const;

    // A load of what the window shows after its opening (another subject,
    // another class chosen): until it finishes the window counts as not
    // loaded, so a load that fails leaves nothing on screen to be saved over
    // the files; one that finishes makes the window loaded again, whatever
    // an earlier load left. A remembered refusal is forgotten (the edit it
    // kept is no longer on screen). What the load throws is thrown on.
    void reload(const std::function<void()>& load);

    // A save the window starts itself (its 저장 button, a switch that saves
    // first): a refusal (SaveRefused) or failure it throws is remembered with
    // what the user is told, for the close's question, as is one it notes
    // itself (noteSaveRefused); a save that goes through forgets an earlier
    // one. What the save throws is thrown on.
    void runSave(const std::function<void()>& save);
    // The same for a save that tells its own refusal (a check's message,
    // CP949): the close asks with this reason and icon.
    void noteSaveRefused(const std::string& reasonCp949, int icon);
    // The window's edit was saved or dropped: no refusal is remembered.
    void forgetSaveRefused() { refusal_.reset(); }
    bool saveRefused() const { return refusal_.has_value(); }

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
    virtual void FormCloseQuery(bool& canClose);
    virtual void FormClose() {}
    // Before the protocol looks at isModified(): an edit still open in the
    // window (a cell of any of its string grids being typed) is ended, so it
    // counts.
    virtual void finishEditing();

    // Declared once, in the constructor: object name, caption and size now;
    // placement and title buttons when the frame shows the window.
    void setShape(const WindowShape& shape);
    void setSaveQuestion(SaveQuestion question) { saveQuestion_ = std::move(question); }
    // Refuses to open: the message, then the window closes on the next turn
    // of the event loop (nothing is saved).
    void refuseToOpen(const char* textUtf8, const char* captionUtf8, int flags);
    // The close query of the save protocol: true when the window may close.
    bool saveBeforeClose(bool evenUnmodified);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) final;
    // The student-register import leaves the start page hidden.
    void setShowsWebPanelOnClose(bool on) { showsWebPanelOnClose_ = on; }

private:
    friend bool closeAllForExit(const std::function<bool()>&);
    friend QWidget* showOrCreateChild(const std::string&);
    bool askCloseQuery();
    void applyShape();
    // The window's question, when it asks one (Save otherwise); the changes
    // are dropped when the answer is Discard.
    SaveAnswer answerSaveQuestion();
    // A close about to drop the edit unsaved: true when no refused save is
    // remembered, or when the user agrees to close without saving it.
    bool mayDropRefusedEdit();

    struct Refusal {
        std::string text;   // CP949
        int icon = 0;
    };

    WindowShape shape_;
    SaveQuestion saveQuestion_;
    bool showsWebPanelOnClose_ = true;
    bool created_ = false;
    bool createdOk_ = true;
    bool lastLoadOk_ = true;   // the last FormActivate or reload finished
    bool reloadFailed_ = false;   // the last reload did not finish
    std::optional<Refusal> refusal_;   // the last save the window started was refused
    bool refused_ = false;
    bool closing_ = false;
    bool queryAgreed_ = false;   // the exit already asked the query
    bool shownOnce_ = false;
    bool shaped_ = false;
    bool saveOnClose_ = false;   // closeSaving: save even when not marked
};

}  // namespace frame
