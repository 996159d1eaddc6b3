/*
 * Reads the system's local time and turns a LocalDateTime into text for file names, headers and
 * dates. The strftime and RFC 1123 forms go through ToTm, while the file name stamp prints the
 * fields directly.
 */
#include "base/Clock.h"

#include <cstdio>
#include <ctime>

namespace quoralt {
namespace {

std::tm ToTm(const LocalDateTime& time) {
    std::tm tm{};
    tm.tm_year = time.Year - 1900;
    tm.tm_mon = time.Month - 1;
    tm.tm_mday = time.Day;
    tm.tm_hour = time.Hour;
    tm.tm_min = time.Minute;
    tm.tm_sec = time.Second;
    // A negative value makes mktime work out whether summer time applies on that date.
    tm.tm_isdst = -1;
    return tm;
}

std::string FormatWithLocale(const char* format, const LocalDateTime& time) {
    const std::tm tm = ToTm(time);
    char buffer[128];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, length);
}

}  // namespace

LocalDateTime SystemClock::Now() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string Rfc1123Time(const LocalDateTime& time) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // mktime also carries out-of-range fields over, so the text below is printed from tm, not from
    // time.
    std::tm tm = ToTm(time);
    std::mktime(&tm);  // fills in the weekday and the zone's offset on that date
    const long offset = tm.tm_gmtoff / 60;
    // The sign is printed apart from the digits, so they need the absolute value: -12600 seconds
    // is -210 minutes and prints as "-0330".
    const long minutes = offset < 0 ? -offset : offset;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[(tm.tm_wday % 7 + 7) % 7], tm.tm_mday, months[(tm.tm_mon % 12 + 12) % 12],
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return buffer;
}

std::string FileNameStamp(const LocalDateTime& time) {
    char buffer[80];
    // The added 100 keeps the two digits non-negative even for a negative year; 2009 gives "09".
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d_%02d-%02d-%02d", ((time.Year % 100) + 100) % 100,
                  time.Month, time.Day, time.Hour, time.Minute, time.Second);
    return buffer;
}

std::string LocaleShortDate(const LocalDateTime& time) { return FormatWithLocale("%x", time); }

std::string LocaleLongTime(const LocalDateTime& time) { return FormatWithLocale("%X", time); }

}  // namespace quoralt
