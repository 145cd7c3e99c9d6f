#pragma once

namespace korvane {

// One reading of the wall clock, in UTC: receivers speak UTC and every
// consumer expects it.
struct ClockReading {
    int year = 2000; // four digits
    int month = 1; // 1..12
    int day = 1; // 1..31
    int hour = 0; // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual ClockReading now() = 0;
};

} // namespace korvane
