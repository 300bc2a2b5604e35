/*
 * Holds the process-wide platform choice and the application title. platform() returns the
 * installed platform if any, else systemPlatform(); setPlatform and ScopedPlatform share that one
 * pointer, so nested scopes must end in reverse order.
 */
#include "common/system/platform.h"

namespace os {

namespace {
Platform* installed = nullptr;
std::string title = "vurivozazazu";
}  // namespace

std::vector<int> buttonsOf(int flags)
{
    switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    // Any other button bits, MB_OK among them, show OK alone.
    default: return {IDOK};
    }
}

Platform& platform()
{
    return installed ? *installed : systemPlatform();
}

void setPlatform(Platform* p) { installed = p; }

ScopedPlatform::ScopedPlatform(Platform& p) : previous_(installed) { installed = &p; }
ScopedPlatform::~ScopedPlatform() { installed = previous_; }

void setApplicationTitle(std::string cp949) { title = std::move(cp949); }
const std::string& applicationTitle() { return title; }

}  // namespace os
