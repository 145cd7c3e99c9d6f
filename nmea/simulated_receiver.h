#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/coordinate_text.h"
#include "receiver/receiver_model.h"

namespace korvane::nmea {

// Whole seconds from the second of the last fix to the clock's second, within
// one minute: plus 60 when negative.   (59, 2) -> 3   (19, 19) -> 0
int elapsedSeconds(int lastSecond, int clockSecond);

// The simulated receiver: the model of where it is and what it sees, and
// what it remembers between cycles to move on from (the time of its last
// fix, and the fields it last wrote for each coordinate).
class SimulatedReceiver {
public:
    // At the model's default place, written as N5352.082 / E01043.120.
    SimulatedReceiver();

    receiver::ReceiverModel& model() { return model_; }
    const receiver::ReceiverModel& model() const { return model_; }

    // A coordinate entered as text (a position field, --lat, --lon): the
    // model goes there, and the sentences repeat the text as entered as long
    // as the receiver has not moved off it.
    void enterLatitude(const Coordinate& latitude);
    void enterLongitude(const Coordinate& longitude);

    // The fields the sentences write for the model's position now: the
    // last ones written or entered.
    Position positionFields() const { return { latitude_.fields, longitude_.fields }; }

    // One cycle: $GPVTG, $GPGGA, $GPRMC, one to three $GPGSV and $GPGSA, in
    // this order, each with its checksum and without CR LF, all from one
    // reading of the model and the clock.
    //
    // The GGA first moves the model by course and speed over the whole
    // seconds since the last fix (not on the first one since the receiver
    // was made), so the position is carried exactly from cycle to cycle. A
    // coordinate that did not change keeps its fields, so a receiver standing
    // still repeats the same text in every GGA and RMC. The GGA's time,
    // satellites and HDOP hold for the RMC, GSV and GSA after it; the GSV
    // takes as many messages as the sky has satellites in view. A GGA with
    // D-GPS draws one random number.
    std::vector<std::string> cycle(Clock& clock, RandomSource& random);

private:
    // A coordinate's fields and the exact degrees they were written for.
    struct Written {
        double degrees = 0;
        Coordinate fields;
    };
    Position fieldsForModel();

    receiver::ReceiverModel model_;
    Written latitude_;
    Written longitude_;
    std::optional<ClockReading> lastFix_; // none before the first fix
};

} // namespace korvane::nmea
