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
    // The time of day to show. It may step either way (an NTP correction,
    // the user setting the clock), so it never measures how long anything
    // took.
    virtual ClockReading now() = 0;
    // Seconds on a clock that never steps and keeps counting while the
    // process is stopped or the machine sleeps; only the difference of two
    // readings means anything. Motion is measured with it.
    virtual double monotonicSeconds() = 0;
};

} // namespace korvane
