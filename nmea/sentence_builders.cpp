#include "nmea/sentence_builders.h"

#include <cmath>

#include "base/text_rules.h"

namespace korvane::nmea {

using namespace text;
namespace {

// StrNumber trimmed, double (S) and single precision (S1).
std::string S(double value)
{
    return strNumberTrimmed(value);
}
std::string S1(float value)
{
    return strNumberTrimmed(value, Precision::Single);
}

int knots(int speedKmh)
{
    return static_cast<int>(std::floor(speedKmh / 1.852));
}

// HDOP in single precision: ".5", "1", "1.5" …
std::string hdopText(float hdop)
{
    return S1(hdop);
}

} // namespace

std::string fixQuality(int satellites)
{
    if (satellites >= 11)
        return "2";
    if (satellites >= 3)
        return "1";
    return "0";
}

std::string vtgSentence(int course, int speedKmh)
{
    return "$GPVTG," + S(course) + ".0,T,,M," + S(knots(speedKmh)) + ",N," + S(speedKmh) + ",K";
}

std::string ggaSentence(
    const GgaFix& fix, int satellites, float hdop, int altitudeMetres, int speedKmh, RandomSource& random)
{
    std::string tail = ",,";
    if (fix.quality == "2") {
        float age = std::floor(random.next() * 10.0f);
        tail = "," + S1(age) + "," + S(std::floor(speedKmh / 12.0));
    }
    return "$GPGGA," + fix.time + "," + fix.position.latitude.field + "," + fix.position.latitude.hemisphere + ","
        + fix.position.longitude.field + "," + fix.position.longitude.hemisphere + "," + fix.quality + ","
        + withLeadingZeros(satellites, 2) + "," + hdopText(hdop) + "," + S(altitudeMetres) + ",M,3.0,M" + tail;
}

std::string rmcSentence(const GgaFix& fix, int course, int speedKmh, int day, int month, int year)
{
    std::string status = fix.quality == "0" ? "V" : "A";
    return "$GPRMC," + fix.time + "," + status + "," + fix.position.latitude.field + ","
        + fix.position.latitude.hemisphere + "," + fix.position.longitude.field + ","
        + fix.position.longitude.hemisphere + "," + S(knots(speedKmh)) + "," + S(course) + ".0,"
        + withLeadingZeros(day, 2) + withLeadingZeros(month, 2) + withLeadingZeros(year % 100, 2) + ",,";
}

std::string gsvSentence(int satellites, Clock& clock, RandomSource& random)
{
    const int inView = 12 + 2 * satellites;
    std::string out = "$GPGSV,1,1," + S(inView);
    const int blocks = inView < 4 ? inView : 4;
    for (int i = 0; i < blocks; ++i) {
        float p = std::floor(random.next() * 36.0f) + 1.0f;
        out += "," + S1(p);
        out += "," + S1(std::floor(p / 10.0f * static_cast<float>(clock.now().minute)));
        out += "," + S1(std::floor(p / 10.0f * static_cast<float>(clock.now().second)));
        float r = random.next();
        out += "," + S1(std::floor(3.0f * (r * p)));
    }
    return out;
}

std::string gsaSentence(int satellites, float hdop)
{
    std::string mode = satellites > 3 ? "3," : satellites == 3 ? "2," : "1,";
    std::string dop = hdopText(hdop);
    return "$GPGSA,A," + mode + "03,02,06,12,,,,,,,,," + dop + "," + dop + "," + dop;
}

} // namespace korvane::nmea
