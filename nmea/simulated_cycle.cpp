#include "nmea/simulated_cycle.h"

#include <string>
#include <utility>

#include "base/text_rules.h"
#include "nmea/dead_reckoning.h"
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

// Text2/Text3, or the last GGA's coordinate when the field cannot be read.
Position positionToStartFrom(const WindowState& state)
{
    const std::string& latitude = state.text2.get();
    const std::string& longitude = state.text3.get();
    return { splitCoordinate(readableLatitude(latitude) ? latitude : state.lastGgaLatitude),
        splitCoordinate(readableLongitude(longitude) ? longitude : state.lastGgaLongitude) };
}

GgaFix buildFix(WindowState& state, Clock& clock, int course, int speedKmh, int satellites)
{
    GgaFix fix;
    fix.position = positionToStartFrom(state);
    // One reading gives both the elapsed seconds and the new time stamp.
    const ClockReading now = clock.now();
    if (!state.lastGgaTime.empty()) {
        const double distanceKm = (speedKmh / 3600.0) * elapsedSeconds(state.lastGgaTime, now.second);
        fix.position = deadReckoning(fix.position, distanceKm, course);
    }
    fix.time = clockStamp(now.hour, now.minute, now.second);
    fix.quality = fixQuality(satellites);
    state.lastGgaTime = fix.time;
    state.lastGgaLatitude = joined(fix.position.latitude);
    state.lastGgaLongitude = joined(fix.position.longitude);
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

    const int satellites = scales::satellitesFromBar(state.vScroll2.value());
    const GgaFix fix = buildFix(state, clock, course, speedKmh, satellites);
    hand(ggaSentence(fix, satellites, scales::hdopFromBar(state.hScroll2.value()),
        scales::altitudeMetresFromBar(state.vScroll3.value()), speedKmh, random));

    // The date of the GGA's time: when midnight passed since it was built,
    // the clock already shows the next day. Only a real wrap counts: a clock
    // stepped back a second during the day keeps its own date.
    ClockReading date = clock.now();
    if (date.hour == 0 && fix.time.rfind("23", 0) == 0)
        date = dayBefore(date);
    hand(rmcSentence(fix, course, speedKmh, date.day, date.month, date.year));

    hand(gsvSentence(scales::satellitesFromBar(state.vScroll2.value()), clock, random));

    hand(gsaSentence(scales::satellitesFromBar(state.vScroll2.value()), scales::hdopFromBar(state.hScroll2.value())));
}

} // namespace korvane::nmea
