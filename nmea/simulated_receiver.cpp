#include "nmea/simulated_receiver.h"

#include <algorithm>
#include <utility>

#include "base/checksum.h"
#include "base/text_rules.h"
#include "nmea/constellation.h"
#include "nmea/gnss_sky.h"
#include "nmea/sentence_builders.h"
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

    const int course = whole(model_.courseDegrees);
    const int speedKmh = whole(model_.speedKmh);
    const int satellites = model_.satellitesInUse;
    const auto hdop = static_cast<float>(model_.hdop);
    const int altitude = whole(model_.altitudeMetres);

    const ClockReading now = clock.now();
    GgaFix fix;
    fix.position = fieldsForModel();
    fix.time = clockStamp(now.hour, now.minute, now.second);
    fix.fix = model_.fix();

    // The date of the GGA's time: when midnight passed since it was built,
    // the clock already shows the next day. Only a real wrap counts: a clock
    // stepped back a second during the day keeps its own date.
    ClockReading date = clock.now();
    if (date.hour == 0 && now.hour == 23)
        date = dayBefore(date);

    const bool modern = form_.dialect == Dialect::Nmea411;
    Marks marks;
    marks.talker = positionTalker(form_);
    marks.simulatedQuality = form_.markSimulated;
    if (modern) {
        marks.mode = modeIndicator(fix.fix, form_.markSimulated);
        marks.navStatus = fix.fix == receiver::FixState::None ? "V" : "S";
    }
    // A fix marked simulated has no differential corrections to age.
    const Differential differential = form_.markSimulated && fix.fix != receiver::FixState::None
        ? Differential {}
        : differentialFor(fix.fix, speedKmh, random);

    const int secondsOfDay = now.hour * 3600 + now.minute * 60 + now.second;
    std::vector<SatelliteInView> gpsSky;
    std::vector<SystemSky> skies;
    if (modern)
        skies = skyOfEverySystem(secondsOfDay, satellites);
    else
        gpsSky = satellitesInView(secondsOfDay, satellites);

    // One mode letter for each system, as the GNS writes them: a system with
    // no satellite in the fix has none.
    std::string gnsModes = modeIndicator(fix.fix, form_.markSimulated);
    if (modern) {
        gnsModes.clear();
        for (const auto& sky : skies) {
            const bool inUse = std::any_of(
                sky.satellites.begin(), sky.satellites.end(), [](const SatelliteInView& v) { return v.used; });
            gnsModes += inUse ? modeIndicator(fix.fix, form_.markSimulated) : "N";
        }
    }

    std::vector<std::string> sentences;
    auto add = [&sentences](std::vector<std::string> more) {
        for (auto& sentence : more)
            sentences.push_back(std::move(sentence));
    };
    for (const SentenceType type : sentencesOf(form_)) {
        switch (type) {
        case SentenceType::Vtg:
            sentences.push_back(vtgSentence(course, speedKmh, marks));
            break;
        case SentenceType::Gga:
            sentences.push_back(ggaSentence(fix, satellites, hdop, altitude, differential, marks));
            break;
        case SentenceType::Rmc:
            sentences.push_back(rmcSentence(fix, course, speedKmh, date.day, date.month, date.year, marks));
            break;
        case SentenceType::Gsv:
            if (!modern)
                add(gsvSentences(gpsSky));
            for (const auto& sky : skies)
                add(gsvSentences(sky.satellites, systemTalker(sky.system), signalId(sky.system)));
            break;
        case SentenceType::Gsa:
            if (!modern)
                sentences.push_back(gsaSentence(satellites, gpsSky, hdop));
            for (const auto& sky : skies) {
                // A system whose satellites are all out of the fix sends no
                // GSA; with none in the fix at all, GPS says so.
                const bool inUse = std::any_of(
                    sky.satellites.begin(), sky.satellites.end(), [](const SatelliteInView& v) { return v.used; });
                if (inUse || (satellites == 0 && sky.system == SatelliteSystem::Gps))
                    sentences.push_back(gsaSentence(satellites, sky.satellites, hdop, "GN", systemId(sky.system)));
            }
            break;
        case SentenceType::Gll:
            sentences.push_back(gllSentence(fix, marks));
            break;
        case SentenceType::Zda:
            sentences.push_back(zdaSentence(fix.time, date.day, date.month, date.year, marks.talker));
            break;
        case SentenceType::Gns:
            sentences.push_back(gnsSentence(fix, gnsModes, satellites, hdop, altitude, differential, marks));
            break;
        case SentenceType::Hdt:
            sentences.push_back(hdtSentence(course, marks.talker));
            break;
        }
    }

    for (auto& sentence : sentences)
        sentence = withChecksum(sentence);
    return sentences;
}

} // namespace korvane::nmea
