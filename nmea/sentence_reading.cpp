#include "nmea/sentence_reading.h"

#include "base/text_rules.h"

namespace korvane::nmea {

using namespace text;
namespace {

bool isTalkerLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Characters 2 to 6: a two-letter talker, then the type. The first character
// is not looked at. "$P" starts a maker's own sentence ("$PGRMC" is Garmin's
// sensor setup, not a fix), never a talker.
SentenceKind sentenceKind(std::string_view s)
{
    if (s.size() < 6 || s[1] == 'P' || !isTalkerLetter(s[1]) || !isTalkerLetter(s[2]))
        return SentenceKind::Other;
    std::string_view type = s.substr(3, 3);
    if (type == "GGA")
        return SentenceKind::Gga;
    if (type == "VTG")
        return SentenceKind::Vtg;
    if (type == "RMC")
        return SentenceKind::Rmc;
    return SentenceKind::Other;
}

// The steps below each set one value. One that cannot be carried out (a
// start before the text, a negative length) is skipped and leaves its target
// as it was; the reading goes on with the next.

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
    PositionReading& position = r.position.emplace();
    FixReading& fix = r.fix.emplace();
    long a = 0;
    long p = 0;
    find(p, 8, s, ",");
    if (p > 8) // "123519.00" shows as "12:35:19"
        fix.time = mid(s, 8, 2).value_or("") + ":" + mid(s, 10, 2).value_or("") + ":" + mid(s, 12, 2).value_or("");

    readCoordinate(s, p, 1, position.latitude, position.latitudeHemisphere);
    readCoordinate(s, p, 3, position.longitude, position.longitudeHemisphere);

    takeNumber(fix.quality, s, p + 3, 1);
    takeText(fix.satellites, s, p + 5, 2);

    a = p;
    find(p, a + 8, s, ",");
    takeNumber(fix.hdop, s, a + 8, p - a - 8);

    a = p;
    find(p, a + 1, s, ",");
    takeNumber(fix.altitude, s, a + 1, p - a - 1);
    takeText(fix.altitudeUnit, s, p + 1, 1);
}

// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48
// The km/h value wins unless the knots say clearly more: an empty km/h field
// gives way to the knots.
void readVtg(std::string_view s, Reading& r)
{
    MotionReading& motion = r.motion.emplace();
    long a = 0;
    long p = 0;
    find(p, 9, s, ",");
    takeNumber(motion.course, s, 8, p - 8);

    double kmh = 0;
    a = unitLetterPosition(s, 'N');
    find(p, a + 3, s, ",");
    takeNumber(kmh, s, a + 2, p - a - 2);

    double knotsInKmh = 0;
    a = unitLetterPosition(s, 'M');
    find(p, a + 3, s, ",");
    takeKnotsAsKmh(knotsInKmh, s, a + 2, p - a - 2);

    motion.speedKmh = kmh >= knotsInKmh - 1 ? kmh : knotsInKmh;
}

// $GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,*36
// The time and the status are not read: the fix status comes from the GGA of
// the same cycle.
void readRmc(std::string_view s, Reading& r)
{
    PositionReading& position = r.position.emplace();
    MotionReading& motion = r.motion.emplace();
    long a = 0;
    long p = 0;
    find(p, 8, s, ",");

    readCoordinate(s, p, 3, position.latitude, position.latitudeHemisphere);
    readCoordinate(s, p, 3, position.longitude, position.longitudeHemisphere);

    a = p;
    find(p, a + 3, s, ",");
    takeKnotsAsKmh(motion.speedKmh, s, a + 3, p - a - 3);

    a = p;
    find(p, a + 1, s, ",");
    takeNumber(motion.course, s, a + 1, p - a - 1);
}

} // namespace

Reading parse(std::string_view sentence)
{
    Reading r;
    r.kind = sentenceKind(sentence);
    switch (r.kind) {
    case SentenceKind::Gga:
        readGga(sentence, r);
        break;
    case SentenceKind::Vtg:
        readVtg(sentence, r);
        break;
    case SentenceKind::Rmc:
        readRmc(sentence, r);
        break;
    case SentenceKind::Other:
        break;
    }
    return r;
}

} // namespace korvane::nmea
