#include "nmea/simulated_receiver.h"

#include <utility>

#include "base/checksum.h"
#include "base/text_rules.h"
#include "nmea/cycle_sentences.h"
#include "receiver/motion.h"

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

// The sentences write course, speed and altitude in whole units.
int whole(double value)
{
    return static_cast<int>(roundHalfEven(value));
}

} // namespace

SimulatedReceiver::SimulatedReceiver()
{
    enterLatitude({ 'N', "5352.082" });
    enterLongitude({ 'E', "01043.120" });
}

void SimulatedReceiver::enterLatitude(const Coordinate& latitude)
{
    // Text can say more than the globe has ("N9500", "E19000"); the model
    // holds the place it means.
    model_.position.latitude = receiver::limitedLatitude(latitudeDegrees(latitude));
    latitude_ = { model_.position.latitude, latitudeCoordinate(model_.position.latitude, latitude.hemisphere) };
}

void SimulatedReceiver::enterLongitude(const Coordinate& longitude)
{
    model_.position.longitude = receiver::wrappedLongitude(longitudeDegrees(longitude));
    longitude_ = { model_.position.longitude, longitudeCoordinate(model_.position.longitude, longitude.hemisphere) };
}

Position SimulatedReceiver::fieldsForModel()
{
    // Only a coordinate that changed is written anew, so a coordinate of
    // exactly 0 keeps the letter it had.
    const receiver::GeoPosition& at = model_.position;
    if (at.latitude != latitude_.degrees)
        latitude_ = { at.latitude, latitudeCoordinate(at.latitude, latitude_.fields.hemisphere) };
    if (at.longitude != longitude_.degrees)
        longitude_ = { at.longitude, longitudeCoordinate(at.longitude, longitude_.fields.hemisphere) };
    return positionFields();
}

std::vector<std::string> SimulatedReceiver::cycle(Clock& clock, RandomSource& random)
{
    // The distance comes from the time that really passed, however long;
    // the time of day may step and is only shown. Moving first lets every
    // sentence of the cycle give the course the receiver holds now, also
    // when it turned over a pole.
    const double monotonic = clock.monotonicSeconds();
    if (lastFixAt_ && monotonic > *lastFixAt_)
        receiver::advance(model_, monotonic - *lastFixAt_);
    lastFixAt_ = monotonic;

    const ClockReading now = clock.now();
    CycleFix cycle;
    cycle.gga.position = fieldsForModel();
    cycle.gga.time = clockStamp(now.hour, now.minute, now.second);
    cycle.gga.fix = model_.fix();
    cycle.course = whole(model_.courseDegrees);
    cycle.speedKmh = whole(model_.speedKmh);
    cycle.satellites = model_.satellitesInUse;
    cycle.hdop = static_cast<float>(model_.hdop);
    cycle.altitude = whole(model_.altitudeMetres);
    cycle.secondsOfDay = now.hour * 3600 + now.minute * 60 + now.second;

    // The date of the GGA's time: when midnight passed since it was built,
    // the clock already shows the next day. Only a real wrap counts: a clock
    // stepped back a second during the day keeps its own date.
    cycle.date = clock.now();
    if (cycle.date.hour == 0 && now.hour == 23)
        cycle.date = dayBefore(cycle.date);

    std::vector<std::string> sentences = cycleSentences(cycle, form_, random);
    for (auto& sentence : sentences)
        sentence = withChecksum(sentence);
    return sentences;
}

} // namespace korvane::nmea
