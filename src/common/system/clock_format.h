// Dates and times as the Korean regional settings show them, in CP949:
//   long date  "2026년 12월 12일 토요일"   (month and day without leading zero)
//   long time  "오후 2:07:08"             (12-hour clock, 오전/오후 first; 0 h is 오전 12)
//   short date "2026-12-12"
#pragma once

#include <chrono>
#include <string>

namespace os {

struct LocalTime {
    int year = 0;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;
    int second = 0;
};

// Conversions with the local time zone.
LocalTime toLocalTime(std::chrono::system_clock::time_point t);
std::chrono::system_clock::time_point fromLocalTime(const LocalTime& t);

std::string longDate(const LocalTime& t);
std::string longTime(const LocalTime& t);
std::string shortDate(const LocalTime& t);

}  // namespace os
