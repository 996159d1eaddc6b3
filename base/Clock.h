#pragma once

#include <string>

namespace quoralt {

// A local calendar date and time, 24-hour clock.
struct LocalDateTime {
    int Year = 2000;
    int Month = 1;  // 1-12
    int Day = 1;    // 1-31
    int Hour = 0;   // 0-23
    int Minute = 0;
    int Second = 0;
};

// Where file names, header dates and the PDF's creation date take the time from; tests fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
};

// The system's local time.
class SystemClock : public Clock {
public:
    LocalDateTime Now() const override;
};

// "yy-mm-dd_hh-nn-ss": 21 July 2009 at 14:05:09 gives "09-07-21_14-05-09".
std::string FileNameStamp(const LocalDateTime& time);

// The time as RFC 1123 gives it, in English whatever the locale, with the local
// zone's offset: "Tue, 21 Jul 2009 14:05:09 +0200".
std::string Rfc1123Time(const LocalDateTime& time);

// The date in the user's locale short date format.
std::string LocaleShortDate(const LocalDateTime& time);

// The time in the user's locale long time format (seconds included, AM/PM where the
// locale uses a 12-hour clock).
std::string LocaleLongTime(const LocalDateTime& time);

}  // namespace quoralt
