#include "common/frame.h"

#include "common/system/guard.h"
#include "common/system/platform.h"
#include "common/text/cp949.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <map>

namespace frame {
namespace {

QPointer<QWidget> g_webPanel;
QPointer<QMdiArea> g_mdiArea;
QMetaObject::Connection g_activationHook;
// The task window that was active last. A return to it (after a message
// box, a dialog or a preview took the activation away) is no activation.
QPointer<QMdiSubWindow> g_lastActive;

std::map<std::string, Creator>& creators()
{
    static std::map<std::string, Creator> m;
    return m;
}

MdiChild* childOf(QMdiSubWindow* sub) { return sub ? qobject_cast<MdiChild*>(sub->widget()) : nullptr; }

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

QWidget* findChild(const std::string& className)
{
    if (!g_mdiArea) return nullptr;
    for (QMdiSubWindow* sub : g_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* w = sub->widget();
        if (w && className == w->metaObject()->className()) return w;
    }
    return nullptr;
}

int childCount() { return g_mdiArea ? static_cast<int>(g_mdiArea->subWindowList().size()) : 0; }

std::vector<MdiChild*> children()
{
    std::vector<MdiChild*> list;
    if (!g_mdiArea) return list;
    for (QMdiSubWindow* sub : g_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (MdiChild* child = childOf(sub); child && !child->closing()) list.push_back(child);
    return list;
}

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
    QMdiSubWindow* sub = g_mdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    w->show();
    sub->show();
    g_mdiArea->setActiveSubWindow(sub);
    return w;
}

bool closeAllForExit(const std::function<bool()>& confirm)
{
    std::vector<QPointer<MdiChild>> open;
    for (MdiChild* child : children()) open.emplace_back(child);
    for (const QPointer<MdiChild>& child : open)
        if (child && !child->askCloseQuery()) return false;
    if (confirm && !confirm()) return false;
    for (const QPointer<MdiChild>& child : open) {
        if (!child) continue;
        child->queryAgreed_ = true;
        if (QMdiSubWindow* sub = child->subWindow()) sub->close();
        else child->close();
    }
    return true;
}

SaveAnswer askSaveChanges(int flags, const std::string& captionCp949)
{
    const std::string caption = captionCp949.empty() ? txt::fromUtf8("저장") : captionCp949;
    const int answer = os::platform().messageBox(txt::fromUtf8("바뀐내용을 저장하시겠습니까?"), caption, flags);
    if (answer == os::IDOK || answer == os::IDYES) return SaveAnswer::Save;
    if (answer == os::IDNO) return SaveAnswer::Discard;
    return (flags & os::MB_BUTTONMASK) == os::MB_YESNOCANCEL ? SaveAnswer::Cancel : SaveAnswer::Discard;
}

MdiChild::MdiChild(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (g_webPanel) g_webPanel->hide();
}

MdiChild::~MdiChild() = default;

QMdiSubWindow* MdiChild::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void MdiChild::runFormCreate()
{
    if (created_) return;
    created_ = true;
    os::guarded([this] { FormCreate(); });
}

void MdiChild::runFormActivate()
{
    os::guarded([this] { FormActivate(); });
}

bool MdiChild::askCloseQuery()
{
    bool canClose = true;
    const bool ran = os::guarded([&] { FormCloseQuery(canClose); });
    return ran && canClose;
}

void MdiChild::showEvent(QShowEvent* event)
{
    runFormCreate();
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // In the frame's MDI area the area's activation counts; anywhere else
    // the first show is the window's activation.
    QMdiSubWindow* sub = subWindow();
    if (!sub || !g_mdiArea || sub->mdiArea() != g_mdiArea) runFormActivate();
}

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
