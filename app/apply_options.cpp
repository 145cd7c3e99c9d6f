#include "app/apply_options.h"

#include <cmath>

#include "transmission/file_choice.h"

namespace korvane::app {

int courseToHScroll1(int course)
{
    // The bar reads value + 181 below 180 and value - 179 from 180 on.
    return course >= 181 ? course - 181 : course + 179;
}

int speedToVScroll1(int kmh)
{
    return 250 - kmh;
}
int satellitesToVScroll2(int count)
{
    return 12 - count;
}
int hdopToHScroll2(double hdop)
{
    return static_cast<int>(std::lround(hdop * 2));
}
int altitudeToVScroll3(int metres)
{
    return -metres / 10;
}

void applyOptions(const Options& o, WindowState& state)
{
    if (o.port)
        state.text4.set(*o.port);
    if (o.interval)
        state.text5.set(*o.interval);
    if (o.latitude)
        state.text2.set(*o.latitude);
    if (o.longitude)
        state.text3.set(*o.longitude);
    // The parser has checked every range, so these cannot fail.
    if (o.course)
        state.hScroll1.set(courseToHScroll1(*o.course));
    if (o.speed)
        state.vScroll1.set(speedToVScroll1(*o.speed));
    if (o.satellites)
        state.vScroll2.set(satellitesToVScroll2(*o.satellites));
    if (o.hdop)
        state.hScroll2.set(hdopToHScroll2(*o.hdop));
    if (o.altitude)
        state.vScroll3.set(altitudeToVScroll3(*o.altitude));
    if (o.file)
        chooseNmeaFile(state, *o.file);
}

} // namespace korvane::app
