/*
 * Moves a position along a route's points on WGS84 geodesics or rhumb lines using GeographicLib.
 * Each leg runs from legStart_ to points[target_]; beginLeg computes its length and azimuth,
 * move() spends a distance along legs and calls arrive() at each point, which applies the loop
 * mode and reports the reached point, counted from 1, through onReached. direction_ is +1 or -1,
 * and a Restart is held until the next move().
 */
#include "scenario/route_follower.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Rhumb.hpp>
#include <cmath>

namespace korvane::scenario {
namespace {

const GeographicLib::Geodesic& geodesic()
{
    return GeographicLib::Geodesic::WGS84();
}
const GeographicLib::Rhumb& rhumb()
{
    return GeographicLib::Rhumb::WGS84();
}

} // namespace

// Brings an azimuth into (0, 360]: north comes out as 360 rather than 0, and -90 becomes 270.
double courseFromAzimuth(double azimuth)
{
    double course = std::fmod(azimuth, 360.0);
    if (course <= 0)
        course += 360;
    return course;
}

// Takes the compass azimuth from the north and east parts with atan2 and travels the straight
// distance on the geodesic: 3 m north and 4 m east is 5 m at about 53 degrees.
receiver::GeoPosition offsetBy(const receiver::GeoPosition& from, double northMetres, double eastMetres)
{
    const double distance = std::hypot(northMetres, eastMetres);
    if (distance == 0)
        return from;
    const double azimuth = std::atan2(eastMetres, northMetres) * 180 / std::acos(-1.0);
    receiver::GeoPosition to;
    geodesic().Direct(from.latitude, from.longitude, azimuth, distance, to.latitude, to.longitude);
    return to;
}

// route.points must not be empty, since its front is read before the first leg begins.
RouteFollower::RouteFollower(Route route)
    : route_(std::move(route))
    , position_(route_.points.front())
{
    beginLeg(position_);
}

int RouteFollower::nextIndex() const
{
    return target_ + direction_;
}

void RouteFollower::beginLeg(const receiver::GeoPosition& from)
{
    legStart_ = from;
    legDone_ = 0;
    const receiver::GeoPosition& to = route_.points[static_cast<std::size_t>(target_)];
    double azimuthAtEnd = 0;
    if (route_.legs == LegShape::Geodesic)
        geodesic().Inverse(
            from.latitude, from.longitude, to.latitude, to.longitude, legLength_, legAzimuth_, azimuthAtEnd);
    else
        rhumb().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, legLength_, legAzimuth_);
    // A leg of no length (a repeated point) keeps the course held so far.
    if (legLength_ > 0)
        course_ = courseFromAzimuth(legAzimuth_);
}

void RouteFollower::arrive()
{
    const int reached = target_;
    position_ = route_.points[static_cast<std::size_t>(reached)];
    const int last = static_cast<int>(route_.points.size()) - 1;
    // Past either end of the points the loop mode decides what follows.
    if (nextIndex() < 0 || nextIndex() > last) {
        switch (route_.loop) {
        case LoopMode::No:
            ended_ = true;
            break;
        case LoopMode::Restart:
            // The receiver stays at the last point for the rest of this step,
            // so that a cycle shows it there, and starts the next step from
            // the first point.
            restartPending_ = true;
            break;
        case LoopMode::Reverse:
            // Reversing here makes the step below head back: arriving at index 3, the last of four
            // points, sets the target to index 2.
            direction_ = -direction_;
            break;
        }
    }
    if (onReached)
        onReached(reached + 1);
    if (ended_ || restartPending_)
        return;
    target_ += direction_;
    beginLeg(position_);
}

void RouteFollower::restart()
{
    restartPending_ = false;
    position_ = route_.points.front();
    target_ = 1;
    direction_ = 1;
    beginLeg(position_);
    if (onReached)
        onReached(1);
}

void RouteFollower::move(double metres)
{
    // A restart held from the previous step comes first, so that step still showed the last point.
    if (restartPending_)
        restart();
    // Several short legs may pass in one step; a route of points all in one
    // place would never use up a distance, so the legs are counted.
    for (std::size_t legs = 0; !ended_ && !restartPending_ && metres > 0 && legs <= 4 * route_.points.size() + 4;
         ++legs) {
        const double left = legLength_ - legDone_;
        if (metres < left) {
            legDone_ += metres;
            double azimuth = legAzimuth_;
            if (route_.legs == LegShape::Geodesic) {
                // The geodesic line is rebuilt from the leg's start each time, and its azimuth at
                // the distance reached becomes the course; a rhumb line keeps one azimuth
                // throughout.
                const GeographicLib::GeodesicLine line = geodesic().InverseLine(legStart_.latitude, legStart_.longitude,
                    route_.points[static_cast<std::size_t>(target_)].latitude,
                    route_.points[static_cast<std::size_t>(target_)].longitude);
                line.Position(legDone_, position_.latitude, position_.longitude, azimuth);
            } else {
                rhumb().Direct(legStart_.latitude, legStart_.longitude, legAzimuth_, legDone_, position_.latitude,
                    position_.longitude);
            }
            course_ = courseFromAzimuth(azimuth);
            return;
        }
        // The distance beyond a leg carries into the next: 150 m with 100 m left arrives, then
        // goes 50 m along the next leg.
        metres -= left;
        arrive();
    }
}

// A jump keeps the target and begins a fresh leg from the new position; on an ended route only the
// position changes.
void RouteFollower::jumpTo(const receiver::GeoPosition& at)
{
    position_ = at;
    if (!ended_)
        beginLeg(at);
}

} // namespace korvane::scenario
