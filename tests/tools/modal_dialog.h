// Works a modal dialog in a window test: the dialog's exec() runs its own
// event loop, so the test's steps run from a timer once the dialog shows.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace testsupport {

// Runs `work` on the modal dialog of type T as soon as it shows (then the
// caller's exec() returns when work closes it). Returns a flag that tells
// whether the dialog was seen; the watch ends when the dialog was seen or
// the caller lets go of the flag, so a dialog that never came does not leave
// it watching the next test's dialogs.
template <class T>
std::shared_ptr<bool> whenShown(std::function<void(T*)> work)
{
    auto seen = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, watched = std::weak_ptr<bool>(seen), work] {
        const std::shared_ptr<bool> flag = watched.lock();
        if (!flag) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        T* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        *flag = true;
        work(d);
        // A failed check returns early: close the dialog so exec() returns.
        if (d->isVisible()) d->reject();
    });
    timer->start();
    return seen;
}

}  // namespace testsupport
