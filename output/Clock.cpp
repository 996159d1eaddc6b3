/*
 * Reads the system's local time into a LocalDateTime and turns such values into text. The file
 * name stamp is printed straight from the fields, while the locale forms go through a std::tm,
 * which counts years from 1900 and months from 0.
 */
#include "output/Clock.h"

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
    tm.tm_isdst = -1;
    return tm;
}

std::string FormatWithLocale(const char* format, const LocalDateTime& time) {
    const std::tm tm = ToTm(time);
    char buffer[128];
    // strftime returns 0 when the result does not fit the buffer, so the text is then empty.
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

std::string FileNameStamp(const LocalDateTime& time) {
    char buffer[80];
    // The second modulo keeps the two year digits from going negative: 2024 gives 24, -1 gives 99.
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d_%02d-%02d-%02d", ((time.Year % 100) + 100) % 100,
                  time.Month, time.Day, time.Hour, time.Minute, time.Second);
    return buffer;
}

std::string LocaleShortDate(const LocalDateTime& time) { return FormatWithLocale("%x", time); }

std::string LocaleLongTime(const LocalDateTime& time) { return FormatWithLocale("%X", time); }

}  // namespace quoralt
