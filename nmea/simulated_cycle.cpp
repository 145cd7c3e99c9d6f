#include "nmea/simulated_cycle.h"

#include <string>
#include <utility>

#include "base/text_rules.h"
#include "nmea/constellation.h"
#include "nmea/dead_reckoning.h"
#include "nmea/position_entry.h"
#include "nmea/sentence_builders.h"
#include "state/control_scales.h"

namespace korvane::nmea {

using namespace text;
namespace {

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The day before a date.
ClockReading dayBefore(ClockReading date)
{
    static constexpr int daysInMonth[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (--date.day >= 1)
        return date;
    if (--date.month < 1) {
        date.month = 12;
        --date.year;
    }
    date.day = daysInMonth[date.month - 1] + (date.month == 2 && leapYear(date.year) ? 1 : 0);
    return date;
}

// Where a coordinate starts from: the field as typed (blanks and a lower-case
// letter forgiven), or the last GGA's text when the field cannot be read. As
// long as that is the text the last GGA wrote, the exact degrees behind it
// go on, so that what the field's resolution cuts off is not lost.
struct Start {
    std::string text;
    bool exact;
};
Start startOf(const std::optional<std::string>& entry, const std::string& lastText, bool haveExact)
{
    const std::string text = entry.value_or(lastText);
    return { text, haveExact && text == lastText };
}

GgaFix buildFix(WindowState& state, Clock& clock, int course, int speedKmh, int satellites)
{
    const Start latitude
        = startOf(readableLatitude(state.text2.get()), state.lastGgaLatitude, state.exactPosition.has_value());
    const Start longitude
        = startOf(readableLongitude(state.text3.get()), state.lastGgaLongitude, state.exactPosition.has_value());
    const Position typed { splitCoordinate(latitude.text), splitCoordinate(longitude.text) };
    Degrees at = degreesOf(typed);
    if (latitude.exact)
        at.latitude = state.exactPosition->latitude;
    if (longitude.exact)
        at.longitude = state.exactPosition->longitude;

    GgaFix fix;
    // One reading gives both the elapsed seconds and the new time stamp. The
    // first GGA since program start is not moved and repeats the fields.
    const ClockReading now = clock.now();
    fix.position = typed;
    if (!state.lastGgaTime.empty()) {
        const double distanceKm = (speedKmh / 3600.0) * elapsedSeconds(state.lastGgaTime, now.second);
        at = moved(at, distanceKm, course);
        fix.position = written(at, typed);
    }
    fix.time = clockStamp(now.hour, now.minute, now.second);
    fix.quality = fixQuality(satellites);
    state.lastGgaTime = fix.time;
    state.lastGgaLatitude = joined(fix.position.latitude);
    state.lastGgaLongitude = joined(fix.position.longitude);
    state.exactPosition = ExactPosition { at.latitude, at.longitude };
    return fix;
}

} // namespace

void simulatedCycle(WindowState& state, Clock& clock, RandomSource& random, const std::function<void()>& send)
{
    const int course = scales::courseFromBar(state.hScroll1.value());
    const int speedKmh = scales::speedKmhFromBar(state.vScroll1.value());

    auto hand = [&](std::string sentence) {
        state.currentSentence = std::move(sentence);
        send();
    };

    hand(vtgSentence(course, speedKmh));

    // The GGA fixes what the rest of the cycle says: its time, satellites and
    // HDOP, so that GSV and GSA describe the same fix as the GGA.
    const int satellites = scales::satellitesFromBar(state.vScroll2.value());
    const float hdop = scales::hdopFromBar(state.hScroll2.value());
    const GgaFix fix = buildFix(state, clock, course, speedKmh, satellites);
    hand(ggaSentence(fix, satellites, hdop, scales::altitudeMetresFromBar(state.vScroll3.value()), speedKmh, random));

    // The date of the GGA's time: when midnight passed since it was built,
    // the clock already shows the next day. Only a real wrap counts: a clock
    // stepped back a second during the day keeps its own date.
    ClockReading date = clock.now();
    if (date.hour == 0 && fix.time.rfind("23", 0) == 0)
        date = dayBefore(date);
    hand(rmcSentence(fix, course, speedKmh, date.day, date.month, date.year));

    const int secondsOfDay = static_cast<int>(leadingNumber(fix.time.substr(0, 2)) * 3600
        + leadingNumber(fix.time.substr(2, 2)) * 60 + leadingNumber(fix.time.substr(4, 2)));
    const std::vector<SatelliteInView> sky = satellitesInView(secondsOfDay, satellites);
    for (auto& gsv : gsvSentences(sky))
        hand(std::move(gsv));

    hand(gsaSentence(satellites, sky, hdop));
}

} // namespace korvane::nmea
