/*
 * Converts between system-clock instants and local calendar fields, and formats those fields as a
 * Korean long date, a Korean long time and an ISO-style short date.
 */
#include "common/system/clock_format.h"

#include "base/text/cp949.h"

#include <cstdio>
#include <ctime>

namespace os {

LocalTime toLocalTime(std::chrono::system_clock::time_point t)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // localtime_r fills a tm owned by the caller, so concurrent calls do not share a buffer.
    localtime_r(&seconds, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::chrono::system_clock::time_point fromLocalTime(const LocalTime& t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime decide daylight saving; mktime also normalizes out-of-range fields, so day 32
    // of January becomes February 1.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::string longDate(const LocalTime& t)
{
    using namespace std::chrono;
    static const char* const kDays[] = {"일", "월", "화", "수", "목", "금", "토"};
    // c_encoding counts from Sunday as 0, matching the order of kDays: 2026-12-12 gives 6, which
    // is 토.
    const weekday wd{sys_days{year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)}}};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d년 %d월 %d일 %s요일", t.year, t.month, t.day, kDays[wd.c_encoding()]);
    return txt::fromUtf8(buf);
}

std::string longTime(const LocalTime& t)
{
    // Hour 0 becomes 12 and hours 13 to 23 become 1 to 11, so 14:07:08 shows as 오후 2:07:08.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %d:%02d:%02d", t.hour < 12 ? "오전" : "오후", hour12, t.minute, t.second);
    return txt::fromUtf8(buf);
}

std::string shortDate(const LocalTime& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

}  // namespace os
