/*
 * Builds each sentence of the simulated cycle as text without checksum, from plain values. Numbers
 * go through the trimmed StrNumber formatting in double (S) or single (S1) precision, so 0.5 is
 * written ".5"; knots and DOP values are first rounded half to even. A GgaFix carries the GGA's
 * time, position and fix state into the RMC, GLL and GNS, and Marks supplies the talker and the
 * optional trailing indicators. The GGA overload with a RandomSource draws the differential fields
 * and passes on default marks.
 */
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
    // Rounding happens on tenths before formatting: 0.84 becomes 8.4, rounds to 8, and is written
    // ".8".
    return S(roundHalfEven(value * 10) / 10);
}

// A field that later NMEA versions added at the end: none when empty.
std::string optionalField(const std::string& value)
{
    // The comma is added only with a value, so default marks write the sentence with no trailing
    // field at all.
    return value.empty() ? "" : "," + value;
}

// The system and signal IDs are one hexadecimal digit.
std::string hexDigit(int value)
{
    // Masking with 15 keeps the index inside the sixteen-character table: 2 gives "2", 10 gives
    // "A".
    return std::string(1, "0123456789ABCDEF"[value & 15]);
}

// "5352.0820,N,01043.1200,E"
std::string positionFields(const Position& p)
{
    return p.latitude.field + "," + p.latitude.hemisphere + "," + p.longitude.field + "," + p.longitude.hemisphere;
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

std::string modeIndicator(receiver::FixState fix, bool simulated)
{
    // No fix is tested first, so a stream marked simulated still says "N" without a fix.
    if (fix == receiver::FixState::None)
        return "N";
    if (simulated)
        return "S";
    return fix == receiver::FixState::DifferentialGps ? "D" : "A";
}

Differential differentialFor(receiver::FixState fix, int speedKmh, RandomSource& random)
{
    if (fix != receiver::FixState::DifferentialGps)
        return {};
    // A draw of 0.73 gives floor(7.3) = 7, written "7"; at 30 km/h the station is floor(2.5) = 2.
    float age = std::floor(random.next() * 10.0f);
    return { S1(age), S(std::floor(speedKmh / 12.0)) };
}

std::string knotsText(int speedKmh)
{
    // Whole tenths, written without the locale: "54.0", not "54" or "54,0".
    const long t = static_cast<long>(roundHalfEven(speedKmh / 1.852 * 10));
    // Integer division and remainder split the tenths: 100 km/h is 539.96 tenths, rounded to 540,
    // written "54" + "." + "0".
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

std::string vtgSentence(int course, int speedKmh, const Marks& marks)
{
    // The course gets a fixed ".0" and the magnetic course stays empty; the speed appears twice,
    // in knots and in whole km/h.
    return "$" + marks.talker + "VTG," + S(course) + ".0,T,,M," + knotsText(speedKmh) + ",N," + S(speedKmh) + ",K"
        + optionalField(marks.mode);
}

std::string ggaSentence(
    const GgaFix& fix, int satellites, float hdop, int altitudeMetres, int speedKmh, RandomSource& random)
{
    return ggaSentence(fix, satellites, hdop, altitudeMetres, differentialFor(fix.fix, speedKmh, random), {});
}

std::string ggaSentence(const GgaFix& fix, int satellites, float hdop, int altitudeMetres,
    const Differential& differential, const Marks& marks)
{
    // Quality 8 replaces the computed quality only with a fix, so a simulated stream without one
    // still writes "0".
    const bool simulated = marks.simulatedQuality && fix.fix != receiver::FixState::None;
    return "$" + marks.talker + "GGA," + fix.time + "," + positionFields(fix.position) + ","
        + (simulated ? "8" : fixQuality(fix.fix)) + "," + withLeadingZeros(satellites, 2) + "," + S1(hdop) + ","
        + S(altitudeMetres) + ",M,3.0,M," + differential.age + "," + differential.station;
}

std::string rmcSentence(const GgaFix& fix, int course, int speedKmh, int day, int month, int year, const Marks& marks)
{
    std::string status = fix.fix == receiver::FixState::None ? "V" : "A";
    // 10 October 2004 gives "101004" through year % 100; the two empty fields before any mode are
    // the magnetic variation and its direction.
    return "$" + marks.talker + "RMC," + fix.time + "," + status + "," + positionFields(fix.position) + ","
        + knotsText(speedKmh) + "," + S(course) + ".0," + withLeadingZeros(day, 2) + withLeadingZeros(month, 2)
        + withLeadingZeros(year % 100, 2) + ",," + optionalField(marks.mode) + optionalField(marks.navStatus);
}

std::vector<std::string> gsvSentences(
    const std::vector<SatelliteInView>& inView, const std::string& talker, std::optional<int> signal)
{
    const std::size_t count = inView.size();
    // There is at least one message, so an empty sky still sends "1,1,00"; otherwise the count is
    // four to a message, rounded up: 8 satellites give 2 messages and 9 give 3.
    const std::size_t messages = count == 0 ? 1 : (count + 3) / 4;
    std::vector<std::string> out;
    for (std::size_t m = 0; m < messages; ++m) {
        std::string s = "$" + talker + "GSV," + S(static_cast<double>(messages)) + "," + S(static_cast<double>(m + 1))
            + "," + withLeadingZeros(static_cast<double>(count), 2);
        // Message m holds satellites 4m to 4m+3, and the last message may hold fewer.
        for (std::size_t k = m * 4; k < count && k < m * 4 + 4; ++k) {
            const SatelliteInView& v = inView[k];
            s += "," + withLeadingZeros(v.prn, 2) + "," + withLeadingZeros(v.elevation, 2) + ","
                + withLeadingZeros(v.azimuth, 3) + "," + (v.snr ? withLeadingZeros(*v.snr, 2) : "");
        }
        if (signal)
            s += "," + hexDigit(*signal);
        out.push_back(s);
    }
    return out;
}

std::string gsaSentence(int satellites, const std::vector<SatelliteInView>& inView, float hdop,
    const std::string& talker, std::optional<int> system)
{
    const std::string mode = satellites > 3 ? "3," : satellites == 3 ? "2," : "1,";
    std::string slots;
    int filled = 0;
    // Used PRNs are listed only with three or more satellites and at most twelve of them; the loop
    // below pads with empty slots so there are always twelve.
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
    // VDOP is rounded to tenths before PDOP uses it: HDOP 0.5 gives VDOP 0.8 and PDOP sqrt(0.25 +
    // 0.64) = 0.94, written ".9".
    const double vdop = roundHalfEven(h * 1.6 * 10) / 10;
    const double pdop = std::sqrt(h * h + vdop * vdop);
    return "$" + talker + "GSA,A," + mode + slots + tenths(pdop) + "," + S1(hdop) + "," + tenths(vdop)
        + (system ? "," + hexDigit(*system) : "");
}

std::string gllSentence(const GgaFix& fix, const Marks& marks)
{
    const std::string status = fix.fix == receiver::FixState::None ? "V" : "A";
    return "$" + marks.talker + "GLL," + positionFields(fix.position) + "," + fix.time + "," + status
        + optionalField(marks.mode);
}

std::string zdaSentence(const std::string& time, int day, int month, int year, const std::string& talker)
{
    return "$" + talker + "ZDA," + time + "," + withLeadingZeros(day, 2) + "," + withLeadingZeros(month, 2) + ","
        + withLeadingZeros(year, 4) + ",,";
}

std::string gnsSentence(const GgaFix& fix, const std::string& modes, int satellites, float hdop, int altitudeMetres,
    const Differential& differential, const Marks& marks)
{
    return "$" + marks.talker + "GNS," + fix.time + "," + positionFields(fix.position) + "," + modes + ","
        + withLeadingZeros(satellites, 2) + "," + S1(hdop) + "," + S(altitudeMetres) + ",3.0," + differential.age + ","
        + differential.station + optionalField(marks.navStatus);
}

std::string hdtSentence(int course, const std::string& talker)
{
    return "$" + talker + "HDT," + S(course) + ".0,T";
}

} // namespace korvane::nmea
