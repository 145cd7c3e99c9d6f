/*
 * Maps a GGA fix quality and an HDOP value to the window's status captions.
 */
#include "ui/evaluation_captions.h"

namespace korvane::captions {

std::string fix(double quality)
{
    if (quality == 1)
        return "Korvane - GPS is Active";
    if (quality == 2)
        return "Korvane - D-GPS is Active";
    return "Korvane - GPS is not Ready";
}

std::string reception(double hdop)
{
    if (hdop > 3)
        return "schlechter Empfang";
    if (hdop > 0 && hdop < 1)
        return "sehr guter Empfang";
    if (hdop == 0)
        return "keine Auswertung";
    // An HDOP from 1 to 3, and any negative one, falls through to good reception.
    return "guter Empfang";
}

} // namespace korvane::captions
