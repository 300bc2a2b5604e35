#include "common/frame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <map>

namespace frame {
namespace {

QPointer<QWidget> g_webPanel;
QPointer<QMdiArea> g_mdiArea;

std::map<std::string, Creator>& creators()
{
    static std::map<std::string, Creator> m;
    return m;
}

}  // namespace

void setWebPanel(QWidget* panel) { g_webPanel = panel; }
QWidget* webPanel() { return g_webPanel; }
void setMdiArea(QMdiArea* area) { g_mdiArea = area; }
QMdiArea* mdiArea() { return g_mdiArea; }

void registerWindow(const std::string& className, Creator create) { creators()[className] = std::move(create); }
bool isRegistered(const std::string& className) { return creators().count(className) != 0; }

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
    QWidget* w = it->second();
    if (!w) return nullptr;
    QMdiSubWindow* sub = g_mdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    w->show();
    sub->show();
    g_mdiArea->setActiveSubWindow(sub);
    return w;
}

MdiChild::MdiChild(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (g_webPanel) g_webPanel->hide();
}

MdiChild::~MdiChild() = default;

QMdiSubWindow* MdiChild::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void MdiChild::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted()) return;
    if (showsWebPanelOnClose_ && g_webPanel) g_webPanel->show();
    // A window closed by its own button takes its MDI frame along.
    if (QMdiSubWindow* sub = subWindow()) QMetaObject::invokeMethod(sub, "close", Qt::QueuedConnection);
}

}  // namespace frame
