/*
 * Maps a satellite count to a fix: 11 or more is DGPS, 3 to 10 GPS, fewer none.
 */
#include "receiver/receiver_model.h"

namespace korvane::receiver {

FixState fixStateFor(int satellitesInUse)
{
    if (satellitesInUse >= 11)
        return FixState::DifferentialGps;
    if (satellitesInUse >= 3)
        return FixState::Gps;
    return FixState::None;
}

} // namespace korvane::receiver
