#include "nmea/auswerten.h"

#include <string>

#include "nmea/reading_display.h"
#include "nmea/sentence_reading.h"

namespace korvane::nmea {

void auswerten(WindowState& state)
{
    // Read first, then show: an observer told of a change may set a new
    // sentence, and the reading must not see it.
    show(parse(state.currentSentence), state);
}

} // namespace korvane::nmea
