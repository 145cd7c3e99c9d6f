/*
 * Tests ReceiverControls, which ties a WindowState to an nmea::SimulatedReceiver. Moving a scroll
 * bar or editing a position field changes the receiver's model at once, and the receiver's output
 * flows back into the window. The first tests build the two objects directly and read
 * receiver.model(). The later ones use WindowOverFakes, which adds a fake clock, port, file store
 * and dialog, and advance a transmission one tick at a time. Transmission runs end with tx.stop()
 * and one more tick; playback runs are ticked until the finished counter goes up.
 */
#include "ui/receiver_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nmea/coordinate_text.h"
#include "state/control_scales.h"
#include "tests/support/lines.h"
#include "tests/support/sentence_fields.h"
#include "tests/ui/window_over_fakes.h"

namespace korvane {
namespace {

using korvane::testing::fieldsOf;
using korvane::testing::WindowOverFakes;

// The GGAs the line has taken so far.
std::vector<std::string> ggasWritten(const WindowOverFakes& w)
{
    // Splits everything written to the fake port on CR LF and keeps the lines that start with
    // "$GPGGA"; rfind at 0 is a starts-with test.
    std::vector<std::string> ggas;
    for (const auto& line : korvane::testing::splitLines(w.port.written, korvane::testing::LineEnds::CrLf))
        if (line.rfind("$GPGGA", 0) == 0)
            ggas.push_back(line);
    return ggas;
}

// Constructing ReceiverControls takes over the window's bars and fields, so this passes only while
// their initial positions map back onto the model's defaults.
TEST(ReceiverControls, TheWindowAndTheModelStartAlike)
{
    WindowState state;
    nmea::SimulatedReceiver receiver;
    ReceiverControls controls { state, receiver };
    const receiver::ReceiverModel defaults;
    const receiver::ReceiverModel& model = receiver.model();
    EXPECT_EQ(model.position, defaults.position);
    EXPECT_EQ(model.courseDegrees, defaults.courseDegrees);
    EXPECT_EQ(model.speedKmh, defaults.speedKmh);
    EXPECT_EQ(model.satellitesInUse, defaults.satellitesInUse);
    EXPECT_EQ(model.hdop, defaults.hdop);
    EXPECT_EQ(model.altitudeMetres, defaults.altitudeMetres);
    // The window starts with the place as typed; the receiver writes it in
    // the full form, which says the same degrees.
    EXPECT_EQ(nmea::joined(receiver.positionFields().latitude), "N5352.0820");
    EXPECT_EQ(nmea::joined(receiver.positionFields().longitude), "E01043.1200");
    // Compared as degrees, not text: the field's shorter form and the receiver's four decimals
    // differ as strings.
    EXPECT_EQ(nmea::latitudeDegrees(receiver.positionFields().latitude),
        nmea::latitudeDegrees(nmea::splitCoordinate(state.text2.get())));
    EXPECT_EQ(nmea::longitudeDegrees(receiver.positionFields().longitude),
        nmea::longitudeDegrees(nmea::splitCoordinate(state.text3.get())));
}

// The expected values trace each scale. Course is bar + 181 in the lower half and bar - 179 in the
// upper (0 gives 181, 314 gives 135). Speed is 250 - bar, satellites 12 - bar, HDOP bar / 2, and
// altitude -10 × bar in metres (3 gives -30).
TEST(ReceiverControls, EachScrollBarSetsItsValueThroughItsScale)
{
    struct Case {
        const char* what;
        std::function<void(WindowState&)> move;
        std::function<double(const receiver::ReceiverModel&)> value;
        double expected;
    };
    const Case cases[] = {
        { "course, lower half", [](WindowState& s) { s.hScroll1.set(0); },
            [](const receiver::ReceiverModel& m) { return m.courseDegrees; }, 181 },
        { "course, upper half", [](WindowState& s) { s.hScroll1.set(314); },
            [](const receiver::ReceiverModel& m) { return m.courseDegrees; }, 135 },
        { "speed", [](WindowState& s) { s.vScroll1.set(130); },
            [](const receiver::ReceiverModel& m) { return m.speedKmh; }, 120 },
        { "standing", [](WindowState& s) { s.vScroll1.set(250); },
            [](const receiver::ReceiverModel& m) { return m.speedKmh; }, 0 },
        { "satellites", [](WindowState& s) { s.vScroll2.set(1); },
            [](const receiver::ReceiverModel& m) { return m.satellitesInUse; }, 11 },
        { "HDOP", [](WindowState& s) { s.hScroll2.set(7); }, [](const receiver::ReceiverModel& m) { return m.hdop; },
            3.5 },
        { "altitude", [](WindowState& s) { s.vScroll3.set(-54); },
            [](const receiver::ReceiverModel& m) { return m.altitudeMetres; }, 540 },
        { "below sea level", [](WindowState& s) { s.vScroll3.set(3); },
            [](const receiver::ReceiverModel& m) { return m.altitudeMetres; }, -30 },
    };
    for (const auto& c : cases) {
        WindowState state;
        nmea::SimulatedReceiver receiver;
        ReceiverControls controls { state, receiver };
        c.move(state);
        // A new state and receiver for each case, so one case's bar cannot influence another.
        EXPECT_EQ(c.value(receiver.model()), c.expected) << c.what;
    }
    // Bars set before the controls are made are taken at once.
    WindowState state;
    state.vScroll1.set(150);
    nmea::SimulatedReceiver receiver;
    ReceiverControls controls { state, receiver };
    EXPECT_EQ(receiver.model().speedKmh, 100);
}

TEST(ReceiverControls, APositionFieldPlacesTheReceiverWhenItCanBeRead)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        const char* fields; // what the receiver writes for its position now
    };
    // Latitude of a default receiver, used below to show that an unreadable latitude leaves it
    // exactly as it was.
    const double start = nmea::SimulatedReceiver().model().position.latitude;
    const Case cases[] = {
        { "S1234.5", "E01043.120", "S1234.5000 E01043.1200" },
        // Blanks around and a lower-case letter are forgiven.
        { " n4807.038 ", "w01131.000 ", "N4807.0380 W01131.0000" },
        // Unreadable: the receiver stays where it was, coordinate by coordinate.
        { "", "W00100.000", "N5352.0820 W00100.0000" },
        { "X5352.082", "E", "N5352.0820 E01043.1200" },
        { "N", "", "N5352.0820 E01043.1200" },
        { "Nabc", "E01043*12", "N5352.0820 E01043.1200" },
        { "S12,34", "N01043.120", "N5352.0820 E01043.1200" },
        { "N53 52", "E010", "N5352.0820 E01000.0000" },
    };
    for (const auto& c : cases) {
        WindowState state;
        nmea::SimulatedReceiver receiver;
        ReceiverControls controls { state, receiver };
        state.text2.set(c.latitude);
        state.text3.set(c.longitude);
        const nmea::Position fields = receiver.positionFields();
        EXPECT_EQ(nmea::joined(fields.latitude) + " " + nmea::joined(fields.longitude), c.fields)
            << c.latitude << " / " << c.longitude;
        // Whatever text was accepted, the model's position equals the degrees of the fields the
        // receiver writes out.
        EXPECT_EQ(receiver.model().position, nmea::degreesOf(fields)) << c.latitude << " / " << c.longitude;
        // Cases whose output still begins with the default latitude must not have moved it, not
        // even by rounding.
        if (std::string(c.fields).rfind("N5352.0820", 0) == 0) {
            EXPECT_EQ(receiver.model().position.latitude, start) << c.latitude;
        }
    }
}

TEST(ReceiverControls, AFieldShowingWhatWasSentIsNotReadBack)
{
    WindowOverFakes w;
    w.tx.send();
    ASSERT_TRUE(w.tick());
    for (int i = 0; i < 5; ++i) {
        w.clock.advanceSeconds(1);
        ASSERT_TRUE(w.tick());
    }
    // The field shows the rounded text; the receiver keeps the exact degrees.
    EXPECT_EQ(w.state.text2.get(), "N5352.1045");
    // Five seconds at 30 km/h cover 30/3600 km each. Dividing by 111.325 km per degree gives about
    // 0.000374 degrees, or 0.02246 minutes, so 52.082 becomes 52.10446, shown as 52.1045.
    const double exact = 53 + 52.082 / 60 + 5 * (30 / 3600.0) / 111.325;
    EXPECT_DOUBLE_EQ(w.receiver.model().position.latitude, exact);
    // Reading the rounded field back would shift the receiver, so the model keeping the exact
    // value shows the field's own update was not taken as input.
    EXPECT_NE(w.receiver.model().position.latitude, nmea::latitudeDegrees({ 'N', "5352.1045" }));

    // A text the user types is taken, even while the transmission runs.
    w.state.text2.set("N5352.2");
    // Typed text is read at once and replaces the exact value.
    EXPECT_EQ(w.receiver.model().position.latitude, nmea::latitudeDegrees({ 'N', "5352.2" }));
    w.tx.stop();
    ASSERT_TRUE(w.tick());
}

TEST(ReceiverControls, AStandingReceiverShowsAndSendsTheSameTextInEveryCycle)
{
    WindowOverFakes w;
    // Bar 250 maps to 0 km/h, so the position must stay put whatever time passes between ticks,
    // including no time at all and a 59-second gap.
    w.state.vScroll1.set(250); // 0 km/h
    w.tx.send();
    for (int seconds : { 0, 1, 1, 59, 0, 3 }) {
        w.clock.advanceSeconds(seconds);
        ASSERT_TRUE(w.tick());
        EXPECT_EQ(w.state.text2.get(), "N5352.0820");
        EXPECT_EQ(w.state.text3.get(), "E01043.1200");
    }
    // A course turned and a latitude typed while standing.
    w.state.hScroll1.set(269);
    w.state.text2.set("N5000.00");
    for (int i = 0; i < 3; ++i) {
        w.clock.advanceSeconds(1);
        ASSERT_TRUE(w.tick());
        EXPECT_EQ(w.state.text2.get(), "N5000.0000") << "as sent: read as typed, written in the full form";
    }
    w.tx.stop();
    ASSERT_TRUE(w.tick());
    const auto ggas = ggasWritten(w);
    // The first six GGAs carry the old position and the remaining four the typed latitude in the
    // full form. Fields 2 to 5 are latitude, its letter, longitude and its letter.
    ASSERT_EQ(ggas.size(), 10u);
    for (std::size_t i = 0; i < ggas.size(); ++i) {
        const auto f = fieldsOf(ggas[i]);
        EXPECT_EQ(f[2] + f[3] + " " + f[4] + f[5], i < 6 ? "5352.0820N 01043.1200E" : "5000.0000N 01043.1200E")
            << ggas[i];
    }
}

TEST(ReceiverControls, OverAPoleTheWindowShowsTheTurnedCourse)
{
    struct Case {
        const char* latitude;
        int bar; // the course bar before the pole
        int barAfter;
        const char* course; // label 4 after the pole
        char hemisphere; // the latitude's letter after the pole
    };
    const Case cases[] = {
        { "N8959.000", 179, 359, "Richtung: 180°", 'N' }, // north 360 -> 180
        { "S8959.000", 359, 179, "Richtung: 360°", 'S' }, // south 180 -> 360
        { "S8959.000", 19, 199, "Richtung: 20°", 'S' }, // 200 -> 20: the bar follows a course below 180 too
    };
    for (const auto& c : cases) {
        WindowOverFakes w;
        w.state.vScroll1.set(0); // 250 km/h
        w.state.hScroll1.set(c.bar);
        w.state.text2.set(c.latitude);
        w.tx.send();
        ASSERT_TRUE(w.tick());
        // At 250 km/h, 40 seconds cover about 2.8 km, more than the one arc minute (about 1.85 km)
        // between the start and the pole, so every case crosses it.
        for (int i = 0; i < 40; ++i) {
            w.clock.advanceSeconds(1);
            ASSERT_TRUE(w.tick());
        }
        EXPECT_EQ(w.state.hScroll1.value(), c.barAfter) << c.latitude;
        // The model's course follows the bar through the same scale, so window and model agree
        // after the turn.
        EXPECT_EQ(w.receiver.model().courseDegrees, scales::courseFromBar(c.barAfter)) << c.latitude;
        EXPECT_EQ(w.state.label4.get(), c.course) << c.latitude;
        EXPECT_EQ(w.state.text2.get()[0], c.hemisphere) << w.state.text2.get();
        // For a southern latitude the degrees are multiplied by -1 before comparing, so one bound
        // of 90 covers both poles.
        EXPECT_LT(
            nmea::latitudeDegrees(nmea::splitCoordinate(w.state.text2.get())) * (c.hemisphere == 'S' ? -1 : 1), 90)
            << w.state.text2.get();
        w.tx.stop();
        ASSERT_TRUE(w.tick());
    }
}

TEST(ReceiverControls, PlaybackMovesTheReceiverAndTheBarsToWhatWasPlayed)
{
    WindowOverFakes w;
    // The fake file store serves this recording once the dialog's answer is loaded; Send then
    // plays it line by line.
    w.files.contents["/logs/trip.nmea"] = "$GPGGA,101112,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n"
                                          "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\n"
                                          "$GPRMC,101113,A,4807.040,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n";
    w.dialog.answer = "/logs/trip.nmea";
    w.tx.loadFile();
    w.tx.send();
    // Ticks until the playback reports it finished; a tick returning false also ends the loop, and
    // the assertion then fails.
    while (w.finished == 0 && w.tick()) { }
    ASSERT_EQ(w.finished, 1);
    // The window shows the recording, the bars follow its values, and the
    // VTG's speed and course stand against the RMC after it.
    EXPECT_EQ(w.state.label7.get(), "10:11:12");
    // Text2 comes from the RMC, the last line, but speed and course stay the VTG's: the recorded
    // 010.2 km/h shows as 10.
    EXPECT_EQ(w.state.text2.get(), "N4807.040");
    EXPECT_EQ(w.state.label2.get(), " 10 km/h");
    EXPECT_EQ(w.state.label4.get(), "Richtung: 54.7°");
    EXPECT_EQ(w.state.vScroll2.value(), 4); // 8 satellites
    // The receiver stands where the recording ended, with its values.
    EXPECT_EQ(nmea::joined(w.receiver.positionFields().latitude), "N4807.0400");
    // The model takes the exact degrees of the played text, not those of the receiver's
    // four-decimal form.
    EXPECT_EQ(w.receiver.model().position.latitude, nmea::latitudeDegrees({ 'N', "4807.040" }));
    EXPECT_EQ(w.receiver.model().satellitesInUse, 8);
    EXPECT_EQ(w.receiver.model().altitudeMetres, 540) << "the bar's resolution: 545.4 m lands on -54";
}

TEST(ReceiverControls, EachSendStartsTheVtgRuleAnew)
{
    // Playback of a VTG and an RMC: the RMC leaves the VTG's speed. At the
    // next Send an RMC shows its speed again until a VTG comes.
    WindowOverFakes w;
    w.files.contents["/logs/a.nmea"] = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\n"
                                       "$GPRMC,101113,A,4807.040,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n";
    w.dialog.answer = "/logs/a.nmea";
    w.tx.loadFile();
    w.tx.send();
    while (w.finished == 0 && w.tick()) { }
    ASSERT_EQ(w.finished, 1);
    EXPECT_EQ(w.state.label2.get(), " 10 km/h");
    // The file is replaced before the second Send, so that run plays only the RMC.
    w.files.contents["/logs/a.nmea"] = "$GPRMC,101113,A,4807.040,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n";
    w.tx.send();
    // finished was 1 after the first run, so this loop waits for the second.
    while (w.finished == 1 && w.tick()) { }
    ASSERT_EQ(w.finished, 2);
    // 22.4 knots × 1.852 is 41.48 km/h, shown as 41: after the new Send the RMC writes speed and
    // course again.
    EXPECT_EQ(w.state.label2.get(), " 41 km/h");
    EXPECT_EQ(w.state.label4.get(), "Richtung: 84.4°");
}

} // namespace
} // namespace korvane
