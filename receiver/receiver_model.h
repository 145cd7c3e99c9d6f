#pragma once

// The simulated receiver in plain values: where it is, how it moves and what
// it sees. Nothing here knows a sentence or a window; the sentences are
// written from it and the window maps its controls onto it.
namespace korvane::receiver {

// A position in signed degrees, north and east positive, unrounded.
struct GeoPosition {
    double latitude = 0; // -90..90
    double longitude = 0; // -180..180

    bool operator==(const GeoPosition&) const = default;
};

// What the receiver makes of the satellites it uses.
enum class FixState {
    None, // fewer than 3 satellites
    Gps, // 3 to 10
    DifferentialGps, // 11 and more: corrections from a station are assumed
};

FixState fixStateFor(int satellitesInUse);

// Where the receiver's time comes from.
enum class TimeSource {
    ClockUtc, // every fix carries the time of day the clock reads, in UTC
};

struct ReceiverModel {
    // The default place: 53°52.082' N, 10°43.120' E.
    GeoPosition position { 53 + 52.082 / 60, 10 + 43.120 / 60 };
    double courseDegrees = 360; // 0 or 360 north, 90 east
    double speedKmh = 30;
    int satellitesInUse = 4; // 0..12
    double hdop = 0.5;
    double altitudeMetres = 0;
    TimeSource timeSource = TimeSource::ClockUtc;

    FixState fix() const { return fixStateFor(satellitesInUse); }
};

} // namespace korvane::receiver
