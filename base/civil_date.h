#pragma once

namespace korvane {

// A date of the proleptic Gregorian calendar, as UTC times carry it.
struct CivilDate {
    int year;
    int month; // 1..12
    int day; // 1..31
};

// Days since 1970-01-01 (negative before it), and back.
long long daysFromCivil(int year, int month, int day);
CivilDate civilFromDays(long long days);

int daysInMonth(int year, int month);
// Month 1 to 12 and a day that month has.
bool isCivilDate(int year, int month, int day);

} // namespace korvane
