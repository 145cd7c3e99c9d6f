#include "receiver/motion.h"

#include <cmath>

namespace korvane::receiver {
namespace {

const double pi = 4 * std::atan(1.0);
constexpr double kmPerDegreeOfLatitude = 111.325;

// An angle in degrees as the motion uses it: pi x (a / 180).
double radians(double degrees)
{
    return pi * (degrees / 180);
}

} // namespace

double wrappedLongitude(double longitude)
{
    if (!std::isfinite(longitude))
        return 0;
    if (longitude > 180 || longitude < -180) {
        longitude = std::fmod(longitude + 180, 360);
        if (longitude < 0)
            longitude += 360;
        longitude -= 180;
    }
    return longitude;
}

double limitedLatitude(double latitude)
{
    return latitude > 90 ? 90 : latitude < -90 ? -90 : latitude;
}

double courseOverThePole(double course)
{
    return course <= 180 ? course + 180 : course - 180;
}

Track travelled(const GeoPosition& from, double distanceKm, double course)
{
    // Due east or west has no northward part, not the 1E-16 of cos(90°) that
    // would flip the sign of a latitude of exactly 0.
    auto exact = [](double x) { return std::fabs(x) < 1e-12 ? 0.0 : x; };
    const double northKm = distanceKm * exact(std::cos(radians(course)));
    const double eastKm = distanceKm * exact(std::sin(radians(course)));
    // Whole turns around a meridian (a long gap at speed) cross both poles
    // and end where they started; what remains crosses at most one.
    double latitude = std::remainder(from.latitude + northKm / kmPerDegreeOfLatitude, 360);
    bool overThePole = false;
    if (latitude > 90) {
        latitude = 180 - latitude;
        overThePole = true;
    } else if (latitude < -90) {
        latitude = -180 - latitude;
        overThePole = true;
    }

    // A degree of longitude is shortest near the pole: take its length at the
    // middle of the step (on this side of the pole). At a pole it has no
    // length and the eastward part moves nothing.
    const double kmPerDegreeOfLongitude = std::cos(radians((from.latitude + latitude) / 2)) * kmPerDegreeOfLatitude;
    double longitude = from.longitude;
    if (std::fabs(from.latitude) < 90 && std::fabs(latitude) < 90 && kmPerDegreeOfLongitude > 1e-9)
        longitude += eastKm / kmPerDegreeOfLongitude;
    if (!std::isfinite(longitude))
        longitude = from.longitude;
    if (overThePole)
        longitude += 180;
    return { { latitude, wrappedLongitude(longitude) }, overThePole ? courseOverThePole(course) : course };
}

GeoPosition moved(const GeoPosition& from, double distanceKm, double course)
{
    return travelled(from, distanceKm, course).position;
}

void advance(ReceiverModel& model, double seconds)
{
    const double distanceKm = (model.speedKmh / 3600.0) * seconds;
    const Track track = travelled(model.position, distanceKm, model.courseDegrees);
    model.position = track.position;
    model.courseDegrees = track.courseDegrees;
}

} // namespace korvane::receiver
