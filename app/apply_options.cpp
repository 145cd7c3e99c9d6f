#include "app/apply_options.h"

#include <cmath>

#include "app/output_form_choice.h"
#include "nmea/receiver_settings.h"
#include "state/control_scales.h"
#include "transmission/file_choice.h"

namespace korvane::app {
namespace {

// What the window shows for the options.
void showInWindow(const Options& o, WindowState& state)
{
    if (o.latitude)
        state.text2.set(*o.latitude);
    if (o.longitude)
        state.text3.set(*o.longitude);
    // The parser has checked every range, so these cannot fail.
    if (o.course)
        state.hScroll1.set(std::lround(scales::barFromCourse(*o.course)));
    if (o.speed)
        state.vScroll1.set(scales::barFromSpeedKmh(*o.speed));
    if (o.satellites)
        state.vScroll2.set(std::lround(scales::barFromSatellites(*o.satellites)));
    if (o.hdop)
        state.hScroll2.set(std::lround(scales::barFromHdop(*o.hdop)));
    if (o.altitude)
        state.vScroll3.set(std::lround(scales::barFromAltitudeMetres(*o.altitude)));
}

} // namespace

void applyOptions(const Options& o, WindowState& state, nmea::SimulatedReceiver& receiver)
{
    if (o.port)
        state.text4.set(*o.port);
    if (o.interval)
        state.text5.set(*o.interval);
    showInWindow(o, state);

    // After the window: the options' own values stand, whatever the
    // window's controls made of them. Every value the parser lets through
    // is one a control can show, so both agree.
    nmea::applySettings({ .latitude = o.latitude,
                            .longitude = o.longitude,
                            .speedKmh = o.speed,
                            .course = o.course,
                            .satellites = o.satellites,
                            .hdop = o.hdop,
                            .altitudeMetres = o.altitude },
        receiver);
    applyOutputFormOptions(o, receiver.form());

    if (o.file)
        chooseNmeaFile(state, *o.file);
}

} // namespace korvane::app
