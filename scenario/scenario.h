#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nmea/receiver_settings.h"
#include "receiver/receiver_model.h"

// A scenario as plain values: where the receiver starts, the route it
// follows, what happens to it on the way and what happens to its sentences
// on the wire. Times are seconds from the start of the run.
namespace korvane::scenario {

// The fix a receiver reports, as the GGA's quality, the RMC's status and the
// GSA's mode all say it.
enum class FixMode { None, TwoD, ThreeD, Dgps };

// The receiver's values a scenario may set, each as on the command line,
// and the fix it reports.
struct ReceiverValues : nmea::ReceiverSettings {
    std::optional<FixMode> fix;
};

// A step of the position, in metres along the ground.
struct Jump {
    double northMetres = 0;
    double eastMetres = 0;
};

struct Event {
    int line = 0; // where the file says it, for messages
    std::optional<double> atSeconds; // from the start
    std::optional<int> atPoint; // 1-based: on reaching this point of the route
    ReceiverValues set;
    std::optional<Jump> jump;
    std::optional<double> clockStepSeconds; // the receiver's clock steps by this
    bool stop = false; // the run ends here; nothing more is sent
};

enum class LoopMode { No, Restart, Reverse };
enum class LegShape { Geodesic, Rhumb };

struct Route {
    std::vector<receiver::GeoPosition> points; // two or more
    LoopMode loop = LoopMode::No;
    LegShape legs = LegShape::Geodesic;
    std::optional<double> turnRateDegreesPerSecond; // none: the course turns at once
};

// What happens to the sentences that go out between `from` and `to`. Each
// probability is drawn per sentence, except burst and pause, drawn per cycle.
struct Fault {
    int line = 0;
    double fromSeconds = 0;
    double toSeconds = 0;
    double checksum = 0; // a wrong checksum
    double truncate = 0; // cut short, then CR LF
    double truncateUnterminated = 0; // cut short, no CR LF: the next sentence runs on
    double drop = 0; // not sent
    double duplicate = 0; // sent twice
    double garble = 0; // one byte of it replaced
    int jitterMs = 0; // each wait moves by up to this much either way
    double burst = 0; // a cycle starts a burst
    int burstCycles = 3; // cycles held and sent at once
    double pause = 0; // a cycle starts a pause
    int pauseMs = 2000; // nothing goes out for this long

    bool covers(double seconds) const { return seconds >= fromSeconds && seconds < toSeconds; }
};

struct Scenario {
    ReceiverValues start;
    std::optional<Route> route;
    std::vector<Event> events; // in the file's order; timed ones in time order
    std::vector<Fault> faults;
    std::optional<double> endSeconds;
};

} // namespace korvane::scenario
