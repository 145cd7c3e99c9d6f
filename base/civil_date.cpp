/*
 * Converts proleptic Gregorian dates to and from a day count from 1970-01-01, using eras that
 * begin each year on 1 March, and checks that a month and day exist.
 */
#include "base/civil_date.h"

namespace korvane {

// Counted in eras of 400 years from 1 March, so that a leap day ends its
// year and each era has the same days.
long long daysFromCivil(int year, int month, int day)
{
    // January and February count as months of the year before.
    const long long y = year - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of the March-based year: 1 March is 0, and (153*10+2)/5 = 306 puts 1 January at 306.
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days lie between 0000-03-01 and 1970-01-01, so 1970-01-01 gives 0.
    return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(long long days)
{
    const long long z = days + 719468;
    // Subtracting 146096 first makes the division round down before 0000-03-01.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return { static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day };
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1 to 12; isCivilDate tests it before calling.
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool isCivilDate(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

} // namespace korvane
