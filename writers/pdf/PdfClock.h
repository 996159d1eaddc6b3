#pragma once

namespace quoralt {

// A local calendar date and time, 24-hour clock, no time zone.
struct PdfLocalDateTime {
    int Year = 0;
    int Month = 0;  // 1-12
    int Day = 0;    // 1-31
    int Hour = 0;   // 0-23
    int Minute = 0;
    int Second = 0;
};

// Where a document takes its creation date from; tests fix it.
class PdfClock {
public:
    virtual ~PdfClock() = default;
    virtual PdfLocalDateTime Now() const = 0;
};

// The system's local time.
class SystemPdfClock : public PdfClock {
public:
    PdfLocalDateTime Now() const override;
};

}  // namespace quoralt
