#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "nmea/sentence_reading.h"
#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "tests/support/captioned_state.h"
#include "ui/reading_display.h"

// The window shows the same for every dialect, talker and mark the
// simulated receiver writes: the evaluation reads the position sentences of
// any talker and leaves the fields NMEA 4.11 added aside.
using namespace korvane;

namespace {

struct Shown {
    std::string text2, text3, caption, label2, label3, label4, label5, label6, label7;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& w, std::ostream* os)
{
    *os << "{" << w.text2 << " | " << w.text3 << " | " << w.caption << " | " << w.label2 << " | " << w.label3 << " | "
        << w.label4 << " | " << w.label5 << " | " << w.label6 << " | " << w.label7 << "}";
}

// What the window shows after one cycle of a receiver in `form`.
Shown shownAfterCycle(const nmea::OutputForm& form, int satellites, int speedKmh, int course)
{
    nmea::SimulatedReceiver receiver;
    receiver.form() = form;
    receiver.model().satellitesInUse = satellites;
    receiver.model().speedKmh = speedKmh;
    receiver.model().courseDegrees = course;
    receiver.model().altitudeMetres = 120;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random({ 0.3f });
    CaptionedState state;
    state.simulating = true;
    for (const auto& sentence : receiver.cycle(clock, random))
        showReading(nmea::parse(sentence), state);
    return { state.text2.get(), state.text3.get(), state.caption.get(), state.label2.get(), state.label3.get(),
        state.label4.get(), state.label5.get(), state.label6.get(), state.label7.get() };
}

TEST(ReadingDisplayDialects, EveryDialectTalkerAndMarkShowsAsTheClassicCycle)
{
    struct Model {
        int satellites, speedKmh, course;
    };
    const Model models[] = { { 4, 30, 360 }, { 11, 120, 135 }, { 12, 250, 45 }, { 2, 0, 90 } };
    std::vector<nmea::OutputForm> forms;
    for (const auto dialect : { nmea::Dialect::Classic, nmea::Dialect::Nmea411 })
        for (const char* talker : { "", "GN", "GL", "GA", "GB", "II" })
            for (const bool mark : { false, true }) {
                nmea::OutputForm form;
                form.dialect = dialect;
                if (*talker)
                    form.talker = talker;
                form.markSimulated = mark;
                forms.push_back(form);
            }
    for (const auto& m : models) {
        const Shown classic = shownAfterCycle({}, m.satellites, m.speedKmh, m.course);
        ASSERT_NE(classic.text2, "") << "the classic cycle shows a position";
        // A fix marked simulated says GGA quality 8, which the window shows
        // as it shows a receiver's demo mode: not as an active GPS.
        Shown marked = classic;
        marked.caption = "Korvane - GPS is not Ready";
        for (const auto& form : forms)
            EXPECT_EQ(shownAfterCycle(form, m.satellites, m.speedKmh, m.course), form.markSimulated ? marked : classic)
                << nmea::dialectName(form.dialect) << " talker " << form.talker.value_or("-") << " marked "
                << form.markSimulated << " with " << m.satellites << " satellites";
    }
}

} // namespace
