/*
 * Copies each setting that is given onto the simulated receiver and leaves the rest as they were;
 * the position goes through the receiver's entry methods as split coordinate text, and every other
 * value goes straight into its model.
 */
#include "nmea/receiver_settings.h"

#include "nmea/coordinate_text.h"

namespace korvane::nmea {

void applySettings(const ReceiverSettings& settings, SimulatedReceiver& receiver)
{
    receiver::ReceiverModel& model = receiver.model();
    if (settings.latitude)
        receiver.enterLatitude(splitCoordinate(*settings.latitude));
    if (settings.longitude)
        receiver.enterLongitude(splitCoordinate(*settings.longitude));
    if (settings.speedKmh)
        model.speedKmh = *settings.speedKmh;
    if (settings.course)
        model.courseDegrees = *settings.course;
    if (settings.satellites)
        model.satellitesInUse = *settings.satellites;
    if (settings.hdop)
        model.hdop = *settings.hdop;
    if (settings.altitudeMetres)
        model.altitudeMetres = *settings.altitudeMetres;
}

} // namespace korvane::nmea
