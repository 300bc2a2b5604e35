/*
 * Formats one number through a single printf-style conversion by hand, so the output never depends
 * on the locale's decimal separator.
 */
#include "common/kit/bound_grid.h"

#include "base/text/numbers.h"

#include <cmath>
#include <cstring>

namespace kit {

std::string formatNumber(const char* format, double value)
{
    const char* percent = std::strchr(format, '%');
    // With no conversion, the format is returned as it stands.
    if (!percent) return format;
    const std::string prefix(format, percent);
    const char* p = percent + 1;
    bool left = false;
    bool zeros = false;
    for (; *p == '-' || *p == '0' || *p == ' ' || *p == '+'; ++p) {
        if (*p == '-') left = true;
        if (*p == '0') zeros = true;
    }
    int width = 0;
    for (; *p >= '0' && *p <= '9'; ++p) width = width * 10 + (*p - '0');
    // As in printf, six decimals apply when there is no precision; "%.f" gives zero.
    int decimals = 6;
    if (*p == '.') {
        decimals = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p) decimals = decimals * 10 + (*p - '0');
    }
    const char conversion = *p;
    const std::string suffix = conversion ? std::string(p + 1) : std::string();
    // Only 'f' keeps decimals; any other conversion rounds to the nearest integer, e.g. "%d" with
    // 2.5 gives "3" (llround rounds halves away from zero).
    std::string body = conversion == 'f' ? txt::formatFixed(value, 0, decimals)
                                         : txt::formatInt(static_cast<long>(std::llround(value)), 0);
    if (static_cast<int>(body.size()) < width) {
        const std::size_t pad = static_cast<std::size_t>(width) - body.size();
        if (left) {
            body.append(pad, ' ');
        } else if (zeros) {
            // The zeros go after a leading minus: "%06.1f" with -3.5 pads "-3.5" by two to
            // "-003.5".
            const std::size_t sign = !body.empty() && body[0] == '-' ? 1 : 0;
            body.insert(sign, pad, '0');
        } else {
            body.insert(0, pad, ' ');
        }
    }
    return prefix + body + suffix;
}

}  // namespace kit
