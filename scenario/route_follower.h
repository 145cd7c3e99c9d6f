#pragma once

#include <functional>
#include <vector>

#include "scenario/scenario.h"

namespace korvane::scenario {

// Where the receiver is on its route: on a leg between two waypoints, moved
// by distances along the ellipsoid (WGS84), on geodesics or rhumb lines. At
// each waypoint the next leg begins with what remains of the distance, so a
// waypoint is reached within the step that passes it. At the last point the
// route ends, runs back, or starts again: the receiver stays at the last
// point until the next step, which begins at the first point.
class RouteFollower {
public:
    explicit RouteFollower(Route route);

    receiver::GeoPosition position() const { return position_; }
    // The course over ground at the position now, in (0, 360]: the
    // geodesic's azimuth there, or the rhumb line's constant one.
    double course() const { return course_; }
    bool ended() const { return ended_; }
    // The route's points in order (1-based) as they are reached.
    std::function<void(int point)> onReached;

    // Moves `metres` along the route; nothing once it has ended.
    void move(double metres);
    // A jump off the route (an event): the leg goes on from here to its
    // waypoint.
    void jumpTo(const receiver::GeoPosition& at);

private:
    void beginLeg(const receiver::GeoPosition& from);
    void arrive();
    void restart();
    int nextIndex() const;

    Route route_;
    receiver::GeoPosition position_;
    double course_ = 360;
    int target_ = 1; // index of the waypoint the leg leads to
    int direction_ = 1; // +1 forward, -1 backward (reverse loop)
    receiver::GeoPosition legStart_;
    double legLength_ = 0; // metres
    double legDone_ = 0; // metres
    double legAzimuth_ = 0; // at its start
    bool ended_ = false;
    bool restartPending_ = false; // at the last point: the next step starts from the first
};

// The course in (0, 360] for an azimuth in degrees: -90 -> 270, 0 -> 360.
double courseFromAzimuth(double azimuth);

// A point `north` and `east` metres away on the ellipsoid (a geodesic of that
// length and direction).
receiver::GeoPosition offsetBy(const receiver::GeoPosition& from, double northMetres, double eastMetres);

} // namespace korvane::scenario
