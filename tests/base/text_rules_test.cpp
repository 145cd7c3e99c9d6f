/*
 * Pins down, by example, how the text helpers write and read numbers. strNumber puts a blank
 * before a value that is not negative, drops the zero before the point and switches to E notation
 * for small and large magnitudes. leadingNumber reads the longest number prefix and gives 0 when
 * none starts the text. The rounding helpers round half to even and return nullopt when the result
 * does not fit. mid, left and inStr count from 1, and the checksum helpers append the sentence
 * suffix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/checksum.h"
#include "base/text_rules.h"

using namespace korvane::text;

namespace {

// One expected rendering: the value, the precision it is written at, and the exact text including
// the sign position.
struct NumberCase {
    double value;
    Precision precision;
    const char* text;
};

TEST(StrNumber, WritesNumbersAsTheSentencesNeedThem)
{
    // From the cases: magnitudes below .0001 or from 1E15 up go to E notation with a signed
    // two-digit exponent, and -0.0 writes as 0. Single keeps seven significant digits, so
    // 1234567.5 gives 1234568 and 12345678 gives 1.234568E+07. Double keeps fifteen, as
    // 53.8680333333333 shows.
    const NumberCase cases[] = {
        { 30, Precision::Double, " 30" },
        { 0, Precision::Double, " 0" },
        { -0.0, Precision::Double, " 0" },
        { -10 * 5, Precision::Double, "-50" },
        { 0.5, Precision::Double, " .5" },
        { 0.5, Precision::Single, " .5" },
        { -0.25, Precision::Double, "-.25" },
        { 1.5, Precision::Double, " 1.5" },
        { 53.86803333333334, Precision::Double, " 53.8680333333333" },
        { 0.00001, Precision::Double, " 1E-05" },
        { 0.0001, Precision::Double, " .0001" },
        { 1e15, Precision::Double, " 1E+15" },
        { 999999999999999, Precision::Double, " 999999999999999" },
        { 1.25e-7, Precision::Double, " 1.25E-07" },
        { -1e20, Precision::Double, "-1E+20" },
        { 0.1f, Precision::Single, " .1" },
        { 1234567.5, Precision::Single, " 1234568" },
        { 12345678, Precision::Single, " 1.234568E+07" },
        { 2010, Precision::Single, " 2010" },
        { 0.99999999999999999, Precision::Double, " 1" },
        { 5352.0864, Precision::Double, " 5352.0864" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(strNumber(c.value, c.precision), c.text) << c.text;
}

TEST(StrNumber, TrimmedDropsOnlyTheBlank)
{
    // Only the sign blank goes; a minus sign is kept, as -50 shows.
    EXPECT_EQ(strNumberTrimmed(0.5, Precision::Single), ".5");
    EXPECT_EQ(strNumberTrimmed(-50), "-50");
    EXPECT_EQ(strNumberTrimmed(360), "360");
}

TEST(LeadingNumber, ReadsAsFarAsTheNumberGoes)
{
    // The number stops at the first character that cannot continue it: a second point, a comma, or
    // an E with no digits after it ("2E+" gives 2). Spaces before the number are skipped but a tab
    // is not. An exponent too large gives the largest double, and one too small gives 0.
    const std::pair<const char*, double> cases[] = {
        { "", 0 },
        { "abc", 0 },
        { "12abc", 12 },
        { " 0", 0 },
        { ".5", 0.5 },
        { "1,5", 1 },
        { "5352.082", 5352.082 },
        { "01043.120", 1043.12 },
        { "N5352.082", 0 },
        { "  -3.5x", -3.5 },
        { "+7", 7 },
        { "1E3", 1000 },
        { "1e-2", 0.01 },
        { "2E", 2 },
        { "2E+", 2 },
        { "1.2.3", 1.2 },
        { "-", 0 },
        { ".", 0 },
        { "5.", 5 },
        { "1E999", 1.7976931348623157e308 },
        { "1E-999", 0 },
        { "\t5", 0 },
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(text), value) << '"' << text << '"';
}

TEST(Rounding, HalfGoesToTheEvenNeighbour)
{
    // Exact halves go to the even integer, so 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2; other
    // values round to the nearest integer.
    const std::pair<double, int> cases[]
        = { { 2.5, 2 }, { 3.5, 4 }, { 13.5, 14 }, { -0.5, 0 }, { -1.5, -2 }, { 233.7, 234 }, { 0.49, 0 } };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(roundHalfEven16(value), expected) << value;
}

TEST(Rounding, FailsWhenTheTargetCannotHoldIt)
{
    // The 16-bit target holds -32768 to 32767. A tie that rounds to even just outside this range
    // fails, one that rounds to even inside it succeeds, and NaN always fails. floorNumber rounds
    // towards minus infinity, so -0.5 gives -1.
    EXPECT_EQ(roundHalfEven16(32767.4), 32767);
    EXPECT_EQ(roundHalfEven16(32767.5), std::nullopt); // 32768
    EXPECT_EQ(roundHalfEven16(-32768.5), -32768); // ties to even: -32768
    EXPECT_EQ(roundHalfEven16(-32769), std::nullopt);
    EXPECT_EQ(roundHalfEven32(2147483647.0), 2147483647);
    EXPECT_EQ(roundHalfEven32(2147483648.0), std::nullopt);
    EXPECT_EQ(roundHalfEven16(std::nan("")), std::nullopt);
    EXPECT_EQ(floorNumber(-0.5), -1);
    EXPECT_EQ(floorNumber(16.19), 16);
}

TEST(LeadingZeros, PadsWholeNumbers)
{
    // Padding only widens: 2004 at width 4 and 12 at width 2 stay as they are. clockStamp writes
    // hours, minutes and seconds as two digits each.
    EXPECT_EQ(withLeadingZeros("4", 2), "04");
    EXPECT_EQ(withLeadingZeros(4, 2), "04");
    EXPECT_EQ(withLeadingZeros(2004, 4), "2004");
    EXPECT_EQ(withLeadingZeros(12, 2), "12");
    EXPECT_EQ(clockStamp(9, 5, 0), "090500");
    EXPECT_EQ(clockStamp(23, 59, 59), "235959");
}

TEST(TextPositions, CountFromOneAndFailWhereTheyMust)
{
    // Positions count from 1. A length running past the end takes the rest, and a start past the
    // end gives "". A start of 0 or a negative length gives nullopt. inStr gives the 1-based
    // position of the first match at or after the start, or 0 when there is none.
    EXPECT_EQ(mid("5352.082", 3, 8), "52.082");
    EXPECT_EQ(mid("abc", 2, -1), std::nullopt);
    EXPECT_EQ(mid("abc", 0, 1), std::nullopt);
    EXPECT_EQ(mid("abc", 4, 1), "");
    EXPECT_EQ(mid("abc", 3), "c");
    EXPECT_EQ(mid("abc", 9), "");
    EXPECT_EQ(mid("abc", 0), std::nullopt);
    EXPECT_EQ(left("abc", 2), "ab");
    EXPECT_EQ(left("abc", 9), "abc");
    EXPECT_EQ(inStr(8, "$GPGGA,,", ","), 8);
    EXPECT_EQ(inStr(1, "$GPGGA,,", ","), 7);
    EXPECT_EQ(inStr(9, "$GPGGA,,", ","), 0); // beyond the end
    EXPECT_EQ(inStr(1, "abc", "x"), 0);
    EXPECT_EQ(inStr(0, "abc", "a"), std::nullopt);
}

TEST(Checksum, MatchesTheSentences)
{
    // withChecksum appends '*' and the checksum as two uppercase hexadecimal digits, zero-padded
    // as *03 shows. checksum gives the same value as a number, and framed appends CR LF.
    EXPECT_EQ(withChecksum("$GPVTG,360.0,T,,M,16,N,30,K"), "$GPVTG,360.0,T,,M,16,N,30,K*61");
    EXPECT_EQ(checksum("$GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5"), 3);
    EXPECT_EQ(withChecksum("$GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5"), "$GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5*03");
    EXPECT_EQ(withChecksum("$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,"),
        "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D");
    EXPECT_EQ(framed("$X"), "$X\r\n");
}

} // namespace
