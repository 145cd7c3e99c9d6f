#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random_source.h"
#include "nmea/coordinate_text.h"
#include "nmea/output_form.h"
#include "receiver/receiver_model.h"

namespace korvane::nmea {

// The simulated receiver: the model of where it is and what it sees, and
// what it remembers between cycles to move on from (the monotonic time of
// its last fix, and the fields it last wrote for each coordinate).
class SimulatedReceiver {
public:
    // At the model's default place, written as N5352.0820 / E01043.1200.
    SimulatedReceiver();

    receiver::ReceiverModel& model() { return model_; }
    const receiver::ReceiverModel& model() const { return model_; }

    // How the cycle is written: the classic GPS cycle unless set otherwise.
    OutputForm& form() { return form_; }
    const OutputForm& form() const { return form_; }

    // A coordinate entered as text (a position field, --lat, --lon): the
    // model goes there, read as typed, and the sentences write it in the
    // full form ("N5352.082" -> "5352.0820"). A coordinate of 0 keeps the
    // letter typed.
    void enterLatitude(const Coordinate& latitude);
    void enterLongitude(const Coordinate& longitude);

    // The fields the sentences write for the model's position now: the
    // last ones written or entered.
    Position positionFields() const { return { latitude_.fields, longitude_.fields }; }

    // One cycle, each sentence with its checksum and without CR LF, all from
    // one reading of the model and the clock. In the classic form: $GPVTG,
    // $GPGGA, $GPRMC, one to three $GPGSV and $GPGSA, in this order. In
    // NMEA 4.11: $GNRMC, $GNVTG, $GNGGA, $GNGNS, a $GNGSA for each
    // satellite system in use, one GSV message for each system ($GPGSV,
    // $GLGSV, $GAGSV, $GBGSV) and $GNGLL. The form may name other sentences
    // and another talker for the position; a GSV or GSA named stands for
    // all of its messages.
    //
    // The cycle first moves the model by course and speed over the time the
    // clock's monotonic reading says passed since the last fix (not on the
    // first one since the receiver was made), so the position is carried
    // exactly from cycle to cycle and a step of the time of day moves
    // nothing. Over a pole the course turns, and the VTG and RMC say so. A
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
    OutputForm form_;
    Written latitude_;
    Written longitude_;
    std::optional<double> lastFixAt_; // monotonic seconds; none before the first fix
};

} // namespace korvane::nmea
