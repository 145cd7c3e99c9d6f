#include "ui/reading_display.h"

#include "base/text_rules.h"
#include "state/control_scales.h"
#include "ui/evaluation_captions.h"

namespace korvane {

using namespace nmea;

using namespace text;
namespace {

// A scroll bar follows a shown value only when it fits its range.
void follow(ScrollBar& bar, double value)
{
    if (auto whole = roundHalfEven16(value))
        bar.set(*whole);
}

void showPosition(const PositionReading& p, WindowState& state)
{
    state.text2.set(p.latitudeHemisphere + p.latitude);
    state.text3.set(p.longitudeHemisphere + p.longitude);
}

void showFix(const FixReading& f, WindowState& state)
{
    state.label7.set(f.time);
    state.caption.set(captions::fix(f.quality));
    state.label3.set(f.satellites + captions::satellitesSuffix);
    if (!state.simulating)
        follow(state.vScroll2, scales::barFromSatellites(leadingNumber(f.satellites)));
    state.label6.set(captions::reception(f.hdop));
    if (!state.simulating)
        follow(state.hScroll2, scales::barFromHdop(f.hdop));
    state.label5.set(strNumber(f.altitude) + " " + f.altitudeUnit);
    if (!state.simulating)
        follow(state.vScroll3, scales::barFromAltitudeMetres(f.altitude));
}

void showMotion(const MotionReading& m, WindowState& state)
{
    state.label2.set(strNumber(floorNumber(m.speedKmh)) + captions::speedSuffix);
    state.label4.set(captions::coursePrefix + strNumber(m.course) + captions::courseSuffix);
    // A shown course from 180 to below 181 has always been taken as the upper
    // half of the bar, which puts exactly 180 at -1, off the bar: the bar
    // stays. While simulating the bar holds the user's course and only
    // follows a course from 180 on, whose position it already has.
    const bool belowTheUpperHalf = m.course >= 180 && m.course < 181;
    const double bar = belowTheUpperHalf ? m.course - 181 : scales::barFromCourse(m.course);
    if (!state.simulating || m.course >= 180)
        follow(state.hScroll1, bar);
}

} // namespace

void showReading(const Reading& reading, WindowState& state)
{
    if (reading.kind == SentenceKind::Vtg)
        state.vtgSeen = true;
    if (reading.position)
        showPosition(*reading.position, state);
    if (reading.fix)
        showFix(*reading.fix, state);
    // Once a VTG was seen, its speed and course stay.
    const bool showsMotion = reading.kind == SentenceKind::Vtg || (reading.kind == SentenceKind::Rmc && !state.vtgSeen);
    if (reading.motion && showsMotion)
        showMotion(*reading.motion, state);
}

} // namespace korvane
