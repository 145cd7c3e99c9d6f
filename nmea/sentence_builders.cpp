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

// A value to one decimal as StrNumber writes it: 0.8 -> ".8", 2 -> "2".
std::string tenths(double value)
{
    return S(roundHalfEven(value * 10) / 10);
}

} // namespace

std::string fixQuality(receiver::FixState fix)
{
    switch (fix) {
    case receiver::FixState::DifferentialGps:
        return "2";
    case receiver::FixState::Gps:
        return "1";
    case receiver::FixState::None:
        break;
    }
    return "0";
}

std::string knotsText(int speedKmh)
{
    // Whole tenths, written without the locale: "54.0", not "54" or "54,0".
    const long t = static_cast<long>(roundHalfEven(speedKmh / 1.852 * 10));
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

std::string vtgSentence(int course, int speedKmh)
{
    return "$GPVTG," + S(course) + ".0,T,,M," + knotsText(speedKmh) + ",N," + S(speedKmh) + ",K";
}

std::string ggaSentence(
    const GgaFix& fix, int satellites, float hdop, int altitudeMetres, int speedKmh, RandomSource& random)
{
    std::string tail = ",,";
    if (fix.fix == receiver::FixState::DifferentialGps) {
        float age = std::floor(random.next() * 10.0f);
        tail = "," + S1(age) + "," + S(std::floor(speedKmh / 12.0));
    }
    return "$GPGGA," + fix.time + "," + fix.position.latitude.field + "," + fix.position.latitude.hemisphere + ","
        + fix.position.longitude.field + "," + fix.position.longitude.hemisphere + "," + fixQuality(fix.fix) + ","
        + withLeadingZeros(satellites, 2) + "," + S1(hdop) + "," + S(altitudeMetres) + ",M,3.0,M" + tail;
}

std::string rmcSentence(const GgaFix& fix, int course, int speedKmh, int day, int month, int year)
{
    std::string status = fix.fix == receiver::FixState::None ? "V" : "A";
    return "$GPRMC," + fix.time + "," + status + "," + fix.position.latitude.field + ","
        + fix.position.latitude.hemisphere + "," + fix.position.longitude.field + ","
        + fix.position.longitude.hemisphere + "," + knotsText(speedKmh) + "," + S(course) + ".0,"
        + withLeadingZeros(day, 2) + withLeadingZeros(month, 2) + withLeadingZeros(year % 100, 2) + ",,";
}

std::vector<std::string> gsvSentences(const std::vector<SatelliteInView>& inView)
{
    const std::size_t count = inView.size();
    const std::size_t messages = count == 0 ? 1 : (count + 3) / 4;
    std::vector<std::string> out;
    for (std::size_t m = 0; m < messages; ++m) {
        std::string s = "$GPGSV," + S(static_cast<double>(messages)) + "," + S(static_cast<double>(m + 1)) + ","
            + withLeadingZeros(static_cast<double>(count), 2);
        for (std::size_t k = m * 4; k < count && k < m * 4 + 4; ++k) {
            const SatelliteInView& v = inView[k];
            s += "," + withLeadingZeros(v.prn, 2) + "," + withLeadingZeros(v.elevation, 2) + ","
                + withLeadingZeros(v.azimuth, 3) + "," + (v.snr ? withLeadingZeros(*v.snr, 2) : "");
        }
        out.push_back(s);
    }
    return out;
}

std::string gsaSentence(int satellites, const std::vector<SatelliteInView>& inView, float hdop)
{
    const std::string mode = satellites > 3 ? "3," : satellites == 3 ? "2," : "1,";
    std::string slots;
    int filled = 0;
    if (satellites >= 3) {
        for (const auto& v : inView) {
            if (v.used && filled < 12) {
                slots += withLeadingZeros(v.prn, 2) + ",";
                ++filled;
            }
        }
    }
    for (; filled < 12; ++filled)
        slots += ",";
    const double h = hdop;
    const double vdop = roundHalfEven(h * 1.6 * 10) / 10;
    const double pdop = std::sqrt(h * h + vdop * vdop);
    return "$GPGSA,A," + mode + slots + tenths(pdop) + "," + S1(hdop) + "," + tenths(vdop);
}

} // namespace korvane::nmea
