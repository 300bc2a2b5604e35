#include "common/system/guard.h"

#include "common/system/platform.h"
#include "common/text/cp949.h"

#include <exception>

namespace os {

namespace {

bool isUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                              : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string toCp949(const std::string& whatText)
{
    if (!isUtf8(whatText)) return whatText;
    try {
        return txt::fromUtf8(whatText);
    } catch (const txt::EncodingError&) {
        return whatText;
    }
}

}  // namespace

void showError(const std::string& whatText)
{
    platform().messageBox(toCp949(whatText), applicationTitle(), MB_OK | MB_ICONSTOP);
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
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace os
