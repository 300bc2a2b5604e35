/*
 * Holds the frame-wide state of the MDI windows: a registry of window creators keyed by class
 * name, the current MDI area, the web panel and the sub-window that was activated last.
 * showOrCreateChild either brings forward an existing child of a class or builds one through its
 * creator, runs FormCreate, wraps it in a sub-window and applies its shape. The area's activation
 * signal reaches runFormActivate only when a different sub-window becomes active. MdiChild runs
 * its form hooks through os::guarded, records whether creation and loading succeeded, and on close
 * consults FormCloseQuery, which saves, asks the user, or drops edits after a refused save.
 * closeAllForExit asks every child before it closes any of them.
 */
#include "common/frame.h"

#include "base/text/cp949.h"
#include "common/kit/string_grid.h"
#include "common/system/guard.h"
#include "common/system/platform.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <map>

namespace frame {
namespace {

// QPointer globals turn null by themselves when their widget is destroyed.
QPointer<QWidget> g_webPanel;
QPointer<QMdiArea> g_mdiArea;
// Kept so that setMdiArea can disconnect the previous area before connecting a new one.
QMetaObject::Connection g_activationHook;
// The task window that was active last. A return to it (after a message
// box, a dialog or a preview took the activation away) is no activation.
QPointer<QMdiSubWindow> g_lastActive;

// A function-local static, so registrations made during static initialisation find the map already
// built.
std::map<std::string, Creator>& creators()
{
    static std::map<std::string, Creator> m;
    return m;
}

MdiChild* childOf(QMdiSubWindow* sub) { return sub ? qobject_cast<MdiChild*>(sub->widget()) : nullptr; }

constexpr Qt::WindowFlags kTitleOnly = Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Standard returns empty flags, which addSubWindow takes as the area's default frame.
Qt::WindowFlags titleFlags(TitleButtons buttons)
{
    switch (buttons) {
    case TitleButtons::None: return Qt::SubWindow | kTitleOnly;
    case TitleButtons::CloseOnly: return Qt::SubWindow | kTitleOnly | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    case TitleButtons::Standard: break;
    }
    return {};   // the area's own title bar
}

// A null sub-window, or the same one again, is ignored, so coming back from a dialog does not
// rerun FormActivate. A child that is closing is not activated.
void subWindowActivated(QMdiSubWindow* sub)
{
    if (!sub || sub == g_lastActive) return;
    g_lastActive = sub;
    if (MdiChild* child = childOf(sub))
        if (!child->closing()) child->runFormActivate();
}

}  // namespace

void setWebPanel(QWidget* panel) { g_webPanel = panel; }
QWidget* webPanel() { return g_webPanel; }

// Resetting g_lastActive lets the first activation in the new area count. The area is also the
// connection's context, so the connection ends when the area is destroyed.
void setMdiArea(QMdiArea* area)
{
    QObject::disconnect(g_activationHook);
    g_lastActive = nullptr;
    g_mdiArea = area;
    if (area) g_activationHook = QObject::connect(area, &QMdiArea::subWindowActivated, area, &subWindowActivated);
}

QMdiArea* mdiArea() { return g_mdiArea; }

void registerWindow(const std::string& className, Creator create) { creators()[className] = std::move(create); }
bool isRegistered(const std::string& className) { return creators().count(className) != 0; }
void clearRegistrations() { creators().clear(); }

std::vector<std::string> registeredClasses()
{
    std::vector<std::string> names;
    for (const auto& [name, create] : creators()) names.push_back(name);
    return names;
}

// Matches the widget's most-derived Qt class name and returns the first in creation order. Unlike
// children(), it includes windows that are closing.
QWidget* findChild(const std::string& className)
{
    if (!g_mdiArea) return nullptr;
    for (QMdiSubWindow* sub : g_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* w = sub->widget();
        if (w && className == w->metaObject()->className()) return w;
    }
    return nullptr;
}

// Counts every sub-window, including closing ones and ones whose widget is not an MdiChild.
int childCount() { return g_mdiArea ? static_cast<int>(g_mdiArea->subWindowList().size()) : 0; }

std::vector<MdiChild*> children()
{
    std::vector<MdiChild*> list;
    if (!g_mdiArea) return list;
    for (QMdiSubWindow* sub : g_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (MdiChild* child = childOf(sub); child && !child->closing()) list.push_back(child);
    return list;
}

// An existing window is shown and activated without calling the creator. FormCreate runs before
// the widget enters the area; the later showEvent finds created_ set and skips it. applyShape runs
// after the sub-window is shown, so maximising and the area's size apply to the visible frame.
QWidget* showOrCreateChild(const std::string& className)
{
    if (!g_mdiArea) return nullptr;
    if (QWidget* w = findChild(className)) {
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (sub) {
            sub->show();
            g_mdiArea->setActiveSubWindow(sub);
        }
        w->show();
        return w;
    }
    auto it = creators().find(className);
    if (it == creators().end()) return nullptr;
    MdiChild* w = it->second();
    if (!w) return nullptr;
    w->runFormCreate();
    QMdiSubWindow* sub = g_mdiArea->addSubWindow(w, titleFlags(w->shape_.buttons));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    w->show();
    sub->show();
    w->applyShape();
    g_mdiArea->setActiveSubWindow(sub);
    return w;
}

// QPointers are used because a child may be destroyed while another child's query runs its message
// box. A refusal from any child, or from confirm, stops the exit before anything is closed.
bool closeAllForExit(const std::function<bool()>& confirm)
{
    std::vector<QPointer<MdiChild>> open;
    for (MdiChild* child : children()) open.emplace_back(child);
    for (const QPointer<MdiChild>& child : open)
        if (child && !child->askCloseQuery()) return false;
    if (confirm && !confirm()) return false;
    // All are marked first: a window about to close is not activated when
    // the one before it goes.
    for (const QPointer<MdiChild>& child : open)
        if (child) child->queryAgreed_ = true;
    for (const QPointer<MdiChild>& child : open) {
        if (!child) continue;
        if (QMdiSubWindow* sub = child->subWindow()) sub->close();
        else child->close();
    }
    return true;
}

SaveQuestion SaveQuestion::ask(const char* textUtf8, const char* captionUtf8, int flags)
{
    return {Kind::Ask, txt::fromUtf8(textUtf8), txt::fromUtf8(captionUtf8), flags};
}

SaveQuestion SaveQuestion::silent() { return {Kind::Silent, {}, {}, 0}; }

// OK or Yes saves and No discards. Any other answer is Cancel only for a Yes/No/Cancel box; for
// example, Cancel in an OK/Cancel box gives Discard.
SaveAnswer askSave(const SaveQuestion& question)
{
    const int answer = os::platform().messageBox(question.text, question.caption, question.flags);
    if (answer == os::IDOK || answer == os::IDYES) return SaveAnswer::Save;
    if (answer == os::IDNO) return SaveAnswer::Discard;
    return (question.flags & os::MB_BUTTONMASK) == os::MB_YESNOCANCEL ? SaveAnswer::Cancel : SaveAnswer::Discard;
}

// what() carries the message as UTF-8 for std::exception users, while text() keeps the CP949
// original.
SaveRefused::SaveRefused(std::string textCp949, int icon)
    : std::runtime_error(txt::toUtf8(textCp949)), text_(std::move(textCp949)), icon_(icon)
{
}

bool askCloseWithoutSaving(const std::string& reasonCp949, int icon)
{
    const std::string question = reasonCp949 + "\n" + txt::fromUtf8("저장하지 않고 닫으시겠습니까?");
    return os::platform().messageBox(question, txt::fromUtf8("사용자 확인"), os::MB_YESNO | icon) == os::IDYES;
}

// Each new child hides the web panel, and WA_DeleteOnClose deletes the child once it is closed.
MdiChild::MdiChild(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (g_webPanel) g_webPanel->hide();
}

MdiChild::~MdiChild() = default;

QMdiSubWindow* MdiChild::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void MdiChild::setShape(const WindowShape& shape)
{
    shape_ = shape;
    setObjectName(QString::fromLatin1(shape.objectName));
    setWindowTitle(QString::fromUtf8(shape.captionUtf8));
    if (shape.fixedSize && shape.size.isValid())
        setFixedSize(shape.size);
    else if (shape.size.isValid())
        resize(shape.size);
}

// Runs once, but only after the child sits in a sub-window; an earlier call returns without
// setting shaped_. For Band, an area 600 high with bandPermille 250 gives a full-width frame 150
// high at bandTop. Centred clamps to 0 when the frame is larger than the area.
void MdiChild::applyShape()
{
    if (shaped_) return;
    QMdiSubWindow* sub = subWindow();
    if (!sub) return;
    shaped_ = true;
    if (shape_.buttons != TitleButtons::Standard && sub->windowFlags() != titleFlags(shape_.buttons))
        sub->setWindowFlags(titleFlags(shape_.buttons));
    QMdiArea* area = sub->mdiArea();
    switch (shape_.placement) {
    case Placement::Normal: break;
    case Placement::Maximised: sub->showMaximized(); break;
    case Placement::Band:
        if (area) sub->setGeometry(0, shape_.bandTop, area->width(), area->height() * shape_.bandPermille / 1000);
        break;
    case Placement::Centred:
        if (area) {
            const QSize size = sub->size();
            sub->move(std::max(0, (area->width() - size.width()) / 2), std::max(0, (area->height() - size.height()) / 2));
        }
        break;
    }
}

// created_ is set before the hook runs, so a nested show cannot start FormCreate twice. createdOk_
// keeps what os::guarded returns.
void MdiChild::runFormCreate()
{
    if (created_) return;
    created_ = true;
    createdOk_ = os::guarded([this] { FormCreate(); });
}

// A fresh activation replaces the outcome of any failed reload.
void MdiChild::runFormActivate()
{
    reloadFailed_ = false;
    lastLoadOk_ = os::guarded([this] { FormActivate(); });
}

// Both flags are set to failed before load runs, so if load throws they stay failed and the
// exception reaches the caller. They are set to success only after load returns.
void MdiChild::reload(const std::function<void()>& load)
{
    lastLoadOk_ = false;
    reloadFailed_ = true;
    refusal_.reset();
    load();
    lastLoadOk_ = true;
    reloadFailed_ = false;
}

// Exceptions not derived from std::exception pass through without being noted.
void MdiChild::runSave(const std::function<void()>& save)
{
    // A save that tells its own refusal notes it while it runs.
    refusal_.reset();
    try {
        save();
    } catch (const SaveRefused& refused) {
        noteSaveRefused(refused.text(), refused.icon());
        throw;
    } catch (const std::exception& e) {
        noteSaveRefused(txt::messageFromUtf8(e.what()), os::MB_ICONSTOP);
        throw;
    }
}

void MdiChild::noteSaveRefused(const std::string& reasonCp949, int icon)
{
    // A window that did not load holds nothing of the user's to keep.
    if (!loaded()) return;
    refusal_ = Refusal{reasonCp949, icon};
}

// Without a noted refusal, closing may go on. With one, the user is asked, and Yes drops the edits
// and the refusal.
bool MdiChild::mayDropRefusedEdit()
{
    if (!refusal_) return true;
    if (!askCloseWithoutSaving(refusal_->text, refusal_->icon)) return false;
    discardChanges();
    refusal_.reset();
    return true;
}

// The queued close runs once control returns to the event loop, after the code that is showing the
// window has finished.
void MdiChild::refuseToOpen(const char* textUtf8, const char* captionUtf8, int flags)
{
    refused_ = true;
    os::platform().messageBox(txt::fromUtf8(textUtf8), txt::fromUtf8(captionUtf8), flags);
    // Closed once the opening that showed the window is over.
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

// A window whose creation succeeded and which was not refused, but whose later reload failed, gets
// the message that asks for a reload. Every other unloaded state gets the message that asks to
// close and reopen.
void MdiChild::requireLoaded() const
{
    if (loaded()) return;
    if (created_ && createdOk_ && !refused_ && reloadFailed_)
        throw SaveRefused(txt::fromUtf8("화면의 자료를 다 읽지 못하여 저장하지 않았습니다. 자료를 다시 불러온 뒤 저장하십시오."),
                          os::MB_ICONSTOP);
    throw SaveRefused(txt::fromUtf8("창을 열 때 자료를 다 읽지 못하여 저장하지 않았습니다. 창을 닫고 다시 여십시오."),
                      os::MB_ICONSTOP);
}

// Any kind other than Ask saves without asking.
SaveAnswer MdiChild::answerSaveQuestion()
{
    if (saveQuestion_.kind != SaveQuestion::Kind::Ask) return SaveAnswer::Save;
    const SaveAnswer answer = askSave(saveQuestion_);
    if (answer == SaveAnswer::Discard) {
        discardChanges();
        refusal_.reset();
    }
    return answer;
}

// Returns false only on Cancel. An error from save() propagates through runSave after being noted.
bool MdiChild::offerSave()
{
    if (!loaded()) return true;
    finishEditing();
    if (!isModified() || saveQuestion_.kind == SaveQuestion::Kind::Nothing) return true;
    if (const SaveAnswer answer = answerSaveQuestion(); answer != SaveAnswer::Save) return answer == SaveAnswer::Discard;
    runSave([this] { save(); });
    return true;
}

// evenUnmodified skips the question and saves anyway. A failed save is caught here, and the user
// decides whether to close without saving.
bool MdiChild::saveBeforeClose(bool evenUnmodified)
{
    if (!loaded()) return true;
    finishEditing();
    if (saveQuestion_.kind == SaveQuestion::Kind::Nothing) return mayDropRefusedEdit();
    if (!evenUnmodified) {
        if (!isModified()) return mayDropRefusedEdit();
        if (const SaveAnswer answer = answerSaveQuestion(); answer != SaveAnswer::Save) return answer == SaveAnswer::Discard;
    }
    std::string reason;
    int icon = os::MB_ICONSTOP;
    try {
        save();
        refusal_.reset();
        return true;
    } catch (const SaveRefused& refused) {
        reason = refused.text();
        icon = refused.icon();
    } catch (const std::exception& e) {
        // The table layer and the settings files speak Korean in UTF-8.
        reason = txt::messageFromUtf8(e.what());
    }
    if (!askCloseWithoutSaving(reason, icon)) return false;
    discardChanges();
    refusal_.reset();
    return true;
}

// Commits the cell edit in progress in every StringGrid, so isModified and save see it.
void MdiChild::finishEditing()
{
    for (kit::StringGrid* grid : findChildren<kit::StringGrid*>()) grid->finishEdit();
}

void MdiChild::FormCloseQuery(bool& canClose) { canClose = saveBeforeClose(saveOnClose_); }

void MdiChild::closeSaving()
{
    saveOnClose_ = true;
    close();
    // Still open (the user chose to stay): the next close saves only what is marked.
    saveOnClose_ = false;
}

// When os::guarded reports a failure of FormCloseQuery, the close is refused.
bool MdiChild::askCloseQuery()
{
    bool canClose = true;
    const bool ran = os::guarded([&] { FormCloseQuery(canClose); });
    return ran && canClose;
}

// runFormCreate also covers windows shown without showOrCreateChild. Only the first show can count
// as an activation.
void MdiChild::showEvent(QShowEvent* event)
{
    runFormCreate();
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // In the frame's MDI area the area's activation counts; anywhere else
    // the first show is the window's activation.
    QMdiSubWindow* sub = subWindow();
    if (!sub || !g_mdiArea || sub->mdiArea() != g_mdiArea) {
        if (sub) applyShape();
        runFormActivate();
    }
}

// Once closing_ is set, a later close event, such as one arriving through the sub-window, is
// accepted without asking again or running FormClose again. queryAgreed_, set by closeAllForExit,
// skips the query.
void MdiChild::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    if (!queryAgreed_ && !askCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    os::guarded([this] { FormClose(); });
    QWidget::closeEvent(event);
    event->accept();
    if (showsWebPanelOnClose_ && g_webPanel) g_webPanel->show();
    // A window closed by its own button takes its MDI frame along.
    if (QMdiSubWindow* sub = subWindow()) QMetaObject::invokeMethod(sub, "close", Qt::QueuedConnection);
}

}  // namespace frame
