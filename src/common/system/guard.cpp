/*
 * Runs handlers under a catch-all that turns any exception except ExitRequested into an error box,
 * and routes every Qt event delivery through that catch-all.
 */
#include "common/system/guard.h"

#include "base/text/cp949.h"
#include "common/system/platform.h"

#include <exception>

namespace os {

void showError(const std::string& whatText)
{
    platform().messageBox(txt::messageFromUtf8(whatText), applicationTitle(), MB_OK | MB_ICONSTOP);
}

bool guarded(const std::function<void()>& fn)
{
    std::string message;
    try {
        fn();
        return true;
    } catch (const ExitRequested&) {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "알 수 없는 오류가 발생했습니다.";
    }
    showError(message);   // outside the catch: the box runs its own event loop
    return false;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the handler threw, so the event counts as unhandled.
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace os
