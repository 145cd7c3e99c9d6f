/*
 * Ties the window's controls to the simulated receiver through one dispatcher. The constructor
 * runs take for each listed control so the model starts from the window's current values, then
 * subscribes so every later change goes through the same take. The destructor drops that
 * subscription.
 */
#include "ui/receiver_controls.h"

#include "base/text_rules.h"
#include "nmea/position_entry.h"
#include "state/control_scales.h"

namespace korvane {

ReceiverControls::ReceiverControls(WindowState& state, nmea::SimulatedReceiver& receiver)
    : state_(state)
    , receiver_(receiver)
{
    for (Control control : { Control::Text2, Control::Text3, Control::HScroll1, Control::VScroll1, Control::VScroll2,
             Control::HScroll2, Control::VScroll3 })
        take(control);
    // The lambda holds this, so the id is kept for the destructor to unsubscribe before the object
    // goes away.
    subscription_ = state_.subscribe([this](Control changed) { take(changed); });
}

ReceiverControls::~ReceiverControls()
{
    state_.unsubscribe(subscription_);
}

void ReceiverControls::take(Control control)
{
    receiver::ReceiverModel& model = receiver_.model();
    // Read once before the switch, though only the two position cases use it.
    const nmea::Position sent = receiver_.positionFields();
    switch (control) {
    case Control::Text2:
        // Text equal to the joined sent latitude is the receiver's own rounded output; placing the
        // receiver there would replace its exact position.
        if (auto entry = nmea::readableLatitude(state_.text2.get()); entry && *entry != nmea::joined(sent.latitude))
            receiver_.enterLatitude(nmea::splitCoordinate(*entry));
        else if (entry)
            showCourseHeld();
        break;
    case Control::Text3:
        if (auto entry = nmea::readableLongitude(state_.text3.get()); entry && *entry != nmea::joined(sent.longitude))
            receiver_.enterLongitude(nmea::splitCoordinate(*entry));
        else if (entry)
            showCourseHeld();
        break;
    case Control::HScroll1:
        model.courseDegrees = scales::courseFromBar(state_.hScroll1.value());
        break;
    case Control::VScroll1:
        model.speedKmh = scales::speedKmhFromBar(state_.vScroll1.value());
        break;
    case Control::VScroll2:
        model.satellitesInUse = scales::satellitesFromBar(state_.vScroll2.value());
        break;
    case Control::HScroll2:
        model.hdop = scales::hdopFromBar(state_.hScroll2.value());
        break;
    case Control::VScroll3:
        model.altitudeMetres = scales::altitudeMetresFromBar(state_.vScroll3.value());
        break;
    // The subscription reports every control, so changes to the other controls are ignored here.
    default:
        break;
    }
}

void ReceiverControls::showCourseHeld()
{
    // The only course the receiver sets itself is the turn over a pole; the
    // bar then shows it, and its change sets the same course again.
    const double course = receiver_.model().courseDegrees;
    // Returning when the bar already maps to this course avoids a needless set and the change
    // notice it would raise.
    if (scales::courseFromBar(state_.hScroll1.value()) == course)
        return;
    // When rounding yields no value, the bar keeps its place.
    if (auto bar = text::roundHalfEven16(scales::barFromCourse(course)))
        state_.hScroll1.set(*bar);
}

} // namespace korvane
