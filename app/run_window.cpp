#include "app/run_window.h"

#include <utility>

#include "base/text_rules.h"
#include "state/control_scales.h"

namespace korvane::app {
namespace {

// A scroll bar follows a value only when it fits its range.
void follow(ScrollBar& bar, double value)
{
    if (auto whole = text::roundHalfEven16(value))
        bar.set(*whole);
}

// The simulation's bars show the values the receiver sends with. They are
// taken from the receiver, not read back from the sentence, so that a
// sentence the scenario garbles or cuts on the wire moves no bar. A bar shows
// a value at its own steps; the receiver keeps the scenario's exact value
// (the caller puts it back after the bars have moved).
void followReceiver(const receiver::ReceiverModel& model, WindowState& state)
{
    if (auto kmh = text::roundHalfEven16(model.speedKmh))
        follow(state.vScroll1, scales::barFromSpeedKmh(*kmh));
    follow(state.hScroll1, scales::barFromCourse(model.courseDegrees));
    follow(state.vScroll2, scales::barFromSatellites(model.satellitesInUse));
    follow(state.hScroll2, scales::barFromHdop(model.hdop));
    follow(state.vScroll3, scales::barFromAltitudeMetres(model.altitudeMetres));
}

} // namespace

RunWindow::RunWindow(Runtime& runtime, bool scenario)
    : runtime_(runtime)
    , form_(runtime.state(), runtime.transmission(), runtime.settings())
    , receiverControls_(runtime.state(), runtime.receiver())
{
    runtime_.onPlaybackPosition
        = [this](long line, const std::string& recorded) { form_.showPlaybackPosition(line, recorded); };
    if (!scenario)
        return;
    // While the scenario runs, what a sentence seemed to say is shown but
    // never taken back into the receiver through the controls: a sentence
    // garbled or cut on the wire, or one of an earlier cycle held in a burst,
    // would move it. The bars then show what the receiver sends with, and
    // their moving does not round the receiver's values to their steps: only
    // the user's moves do. A playback's bars follow the recording as the
    // form shows it.
    runtime_.transmission().onReading
        = [this, shown = std::move(runtime_.transmission().onReading)](const nmea::Reading& reading) {
              WindowState& state = runtime_.state();
              if (!state.simulating) {
                  if (shown)
                      shown(reading);
                  return;
              }
              const nmea::SimulatedReceiver sending = runtime_.receiver();
              if (shown)
                  shown(reading);
              followReceiver(sending.model(), state);
              runtime_.receiver() = sending;
          };
}

RunWindow::~RunWindow()
{
    runtime_.onPlaybackPosition = nullptr;
}

} // namespace korvane::app
