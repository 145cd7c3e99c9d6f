#include "nmea/auswerten.h"

#include <string>
#include <string_view>

#include "base/text_rules.h"

namespace korvane::nmea {

using namespace text;
namespace {

// What one sentence says. Starts empty at every call: an empty text is "",
// an empty number 0.
struct Reading {
    bool ggaRead = false;
    bool speedRead = false; // speed and course are to be shown
    std::string timeText;
    std::string latitude, latitudeHemisphere;
    std::string longitude, longitudeHemisphere;
    double fixQuality = 0;
    std::string satellites;
    double hdop = 0;
    double altitude = 0;
    std::string altitudeUnit;
    double speed = 0;
    double course = 0;
};

enum class SentenceType { Other, Gga, Vtg, Rmc };

bool isTalkerLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Characters 2 to 6: a two-letter talker, then the type. The first character
// is not looked at. "$P" starts a maker's own sentence ("$PGRMC" is Garmin's
// sensor setup, not a fix), never a talker.
SentenceType sentenceType(std::string_view s)
{
    if (s.size() < 6 || s[1] == 'P' || !isTalkerLetter(s[1]) || !isTalkerLetter(s[2]))
        return SentenceType::Other;
    std::string_view type = s.substr(3, 3);
    if (type == "GGA")
        return SentenceType::Gga;
    if (type == "VTG")
        return SentenceType::Vtg;
    if (type == "RMC")
        return SentenceType::Rmc;
    return SentenceType::Other;
}

// The steps below each set one value. One that cannot be carried out (a
// start before the text, a negative length) is skipped and leaves its target
// as it was; the evaluation goes on with the next.

void find(long& position, long start, std::string_view s, std::string_view t)
{
    if (auto found = inStr(start, s, t))
        position = *found;
}

void takeText(std::string& target, std::string_view s, long start, long length)
{
    if (auto text = mid(s, start, length))
        target = *text;
}

void takeNumber(double& target, std::string_view s, long start, long length)
{
    if (auto text = mid(s, start, length))
        target = leadingNumber(*text);
}

// Knots as whole km/h; a value too large for the integer is skipped.
void takeKnotsAsKmh(double& target, std::string_view s, long start, long length)
{
    if (auto text = mid(s, start, length))
        if (auto kmh = roundHalfEven16(leadingNumber(*text) * 1.852))
            target = *kmh;
}

// The first unit letter ("N" for knots, "M" for the magnetic course) outside
// the talker: in "$GNVTG" the talker's own N must not count. For "$GP" this is
// the plain search from the start.
long unitLetterPosition(std::string_view s, char letter)
{
    if (!s.empty() && s[0] == letter)
        return 1;
    return inStr(4, s, std::string_view(&letter, 1)).value_or(0);
}

// A scroll bar follows an evaluated value only when it fits its range.
void follow(ScrollBar& bar, double value)
{
    if (auto whole = roundHalfEven16(value))
        bar.set(*whole);
}

// A position field that starts `skip` characters after the separator at p
// and runs to the next one, then the one-letter hemisphere after it; p moves
// to that next separator.
void readCoordinate(std::string_view s, long& p, long skip, std::string& field, std::string& hemisphere)
{
    const long a = p;
    find(p, a + skip, s, ",");
    takeText(field, s, a + skip, p - a - skip);
    takeText(hemisphere, s, p + 1, 1);
}

// $GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D
// Offsets count from the separators found so far and assume one-letter
// hemispheres, a one-digit quality and a two-digit satellite count.
void readGga(std::string_view s, Reading& r)
{
    r.ggaRead = true;
    long a = 0;
    long p = 0;
    find(p, 8, s, ",");
    if (p > 8) // "123519.00" shows as "12:35:19"
        r.timeText = mid(s, 8, 2).value_or("") + ":" + mid(s, 10, 2).value_or("") + ":" + mid(s, 12, 2).value_or("");

    readCoordinate(s, p, 1, r.latitude, r.latitudeHemisphere);
    readCoordinate(s, p, 3, r.longitude, r.longitudeHemisphere);

    takeNumber(r.fixQuality, s, p + 3, 1);
    takeText(r.satellites, s, p + 5, 2);

    a = p;
    find(p, a + 8, s, ",");
    takeNumber(r.hdop, s, a + 8, p - a - 8);

    a = p;
    find(p, a + 1, s, ",");
    takeNumber(r.altitude, s, a + 1, p - a - 1);
    takeText(r.altitudeUnit, s, p + 1, 1);
}

// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48
// The km/h value wins unless the knots say clearly more: an empty km/h field
// gives way to the knots.
void readVtg(std::string_view s, Reading& r, WindowState& state)
{
    r.speedRead = true;
    state.vtgSeen = true;
    long a = 0;
    long p = 0;
    find(p, 9, s, ",");
    takeNumber(r.course, s, 8, p - 8);

    double kmh = 0;
    a = unitLetterPosition(s, 'N');
    find(p, a + 3, s, ",");
    takeNumber(kmh, s, a + 2, p - a - 2);

    double knotsInKmh = 0;
    a = unitLetterPosition(s, 'M');
    find(p, a + 3, s, ",");
    takeKnotsAsKmh(knotsInKmh, s, a + 2, p - a - 2);

    r.speed = kmh >= knotsInKmh - 1 ? kmh : knotsInKmh;
}

// $GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,*36
// The time is not shown and the status is not read: the fix status comes from
// the GGA of the same cycle. Once a VTG was seen, its speed stays.
void readRmc(std::string_view s, Reading& r, WindowState& state)
{
    long a = 0;
    long p = 0;
    find(p, 8, s, ",");

    readCoordinate(s, p, 3, r.latitude, r.latitudeHemisphere);
    readCoordinate(s, p, 3, r.longitude, r.longitudeHemisphere);

    state.text2.set(r.latitudeHemisphere + r.latitude);
    state.text3.set(r.longitudeHemisphere + r.longitude);

    a = p;
    find(p, a + 3, s, ",");
    if (!state.vtgSeen) {
        takeKnotsAsKmh(r.speed, s, a + 3, p - a - 3);
        r.speedRead = true;
    }

    a = p;
    find(p, a + 1, s, ",");
    takeNumber(r.course, s, a + 1, p - a - 1);
}

std::string fixCaption(double quality)
{
    if (quality == 1)
        return "Korvane - GPS is Active";
    if (quality == 2)
        return "Korvane - D-GPS is Active";
    return "Korvane - GPS is not Ready";
}

std::string receptionText(double hdop)
{
    if (hdop > 3)
        return "schlechter Empfang";
    if (hdop > 0 && hdop < 1)
        return "sehr guter Empfang";
    if (hdop == 0)
        return "keine Auswertung";
    return "guter Empfang";
}

void showFix(const Reading& r, WindowState& state)
{
    state.text2.set(r.latitudeHemisphere + r.latitude);
    state.text3.set(r.longitudeHemisphere + r.longitude);
    state.label7.set(r.timeText);
    state.caption.set(fixCaption(r.fixQuality));
    state.label3.set(r.satellites + " - Sat");
    if (!state.simulating)
        follow(state.vScroll2, 12 - leadingNumber(r.satellites));
    state.label6.set(receptionText(r.hdop));
    if (!state.simulating)
        follow(state.hScroll2, floorNumber(r.hdop * 2));
    state.label5.set(strNumber(r.altitude) + " " + r.altitudeUnit);
    if (!state.simulating)
        follow(state.vScroll3, -1 * floorNumber(r.altitude / 10));
}

void showMotion(const Reading& r, WindowState& state)
{
    state.label2.set(strNumber(floorNumber(r.speed)) + " km/h");
    state.label4.set("Richtung:" + strNumber(r.course) + "°");
    // Inverts the course mapping of HScroll1 for each half of its range. A
    // course of exactly 180, or below 181 while simulating, gives a negative
    // value and leaves the bar where it is.
    if (r.course < 180 && !state.simulating)
        follow(state.hScroll1, 360 + (r.course - 181));
    else
        follow(state.hScroll1, r.course - 181);
}

} // namespace

void auswerten(WindowState& state)
{
    // A copy: an observer told of a change below may set a new sentence.
    const std::string s = state.currentSentence;
    Reading r;
    switch (sentenceType(s)) {
    case SentenceType::Gga:
        readGga(s, r);
        break;
    case SentenceType::Vtg:
        readVtg(s, r, state);
        break;
    case SentenceType::Rmc:
        readRmc(s, r, state);
        break;
    case SentenceType::Other:
        return;
    }
    if (r.ggaRead)
        showFix(r, state);
    if (r.speedRead)
        showMotion(r, state);
}

} // namespace korvane::nmea
