/*
 * Checks that daysFromCivil counts days from 1970-01-01, with negative counts before it. It also
 * checks that civilFromDays gives back the same year, month and day, first for fixed dates around
 * the leap-year rules and then for every day from 1900 to 2299. isCivilDate must accept only days
 * that a month has.
 */
#include "base/civil_date.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(CivilDate, DaysCountFrom1970AndComeBackToTheSameDate)
{
    struct Case {
        CivilDate date;
        long long days;
    };
    // The counts step by one from 2000-02-29 to 2000-03-01, so the leap day is counted exactly
    // once.
    const Case cases[] = {
        { { 1970, 1, 1 }, 0 }, { { 1969, 12, 31 }, -1 },
        { { 2000, 2, 29 }, 11016 }, // a leap day of a year divisible by 400
        { { 2000, 3, 1 }, 11017 }, { { 2026, 3, 1 }, 20513 }, // 2026-03-01T00:00:00Z is 1772323200 s
        { { 2100, 3, 1 }, 47541 }, // 2100 has no leap day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day));
        EXPECT_EQ(daysFromCivil(c.date.year, c.date.month, c.date.day), c.days);
        const CivilDate back = civilFromDays(c.days);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
    }
    // Every day of four centuries there and back, one after the other.
    for (long long day = daysFromCivil(1900, 1, 1); day < daysFromCivil(2300, 1, 1); ++day) {
        const CivilDate d = civilFromDays(day);
        // ASSERT stops at the first bad day, so a broken conversion reports one day instead of
        // thousands.
        ASSERT_TRUE(isCivilDate(d.year, d.month, d.day)) << day;
        ASSERT_EQ(daysFromCivil(d.year, d.month, d.day), day);
    }
}

TEST(CivilDate, OnlyDaysAMonthHasAreDates)
{
    EXPECT_TRUE(isCivilDate(2024, 2, 29));
    EXPECT_FALSE(isCivilDate(2023, 2, 29));
    // 1900 is divisible by 100 but not by 400, so it has no February 29.
    EXPECT_FALSE(isCivilDate(1900, 2, 29));
    EXPECT_FALSE(isCivilDate(2026, 2, 31));
    EXPECT_FALSE(isCivilDate(2026, 4, 31));
    EXPECT_TRUE(isCivilDate(2026, 12, 31));
    EXPECT_FALSE(isCivilDate(2026, 13, 1));
    EXPECT_FALSE(isCivilDate(2026, 0, 10));
    EXPECT_FALSE(isCivilDate(2026, 1, 0));
}

} // namespace
} // namespace korvane
