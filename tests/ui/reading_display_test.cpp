/*
 * Checks showReading one sentence at a time on fresh CaptionedState objects. GGA lines are checked
 * against a table of texts and bar positions, and VTG and RMC lines against speed, course and the
 * course bar. Further tests cover talker variants, lines that must change nothing, every prefix of
 * a sentence, and odd bytes. Most cases first preset the four scroll bars to values no case
 * expects and run once during playback and once with simulating set. Whole windows are compared
 * through the Shown snapshot, which gives googletest one equality and one printout covering every
 * field the evaluation may write.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nmea/sentence_reading.h"
#include "state/window_state.h"
#include "tests/support/captioned_state.h"
#include "ui/reading_display.h"

using korvane::CaptionedState;
using korvane::WindowState;

namespace {

// Parses and shows one line; every test goes through here, so the parser and the display are
// always checked together.
void evaluate(WindowState& state, const std::string& sentence)
{
    korvane::showReading(korvane::nmea::parse(sentence), state);
}

// The scroll bars start away from every value a case expects, so a bar that
// keeps its place is told apart from one set to its initial value.
constexpr int keptVScroll2 = 3;
constexpr int keptHScroll2 = 17;
constexpr int keptVScroll3 = -150;
// Also lets the GGA test show the course bar untouched, and lets the motion tests show courses
// that leave it alone while simulating.
constexpr int keptHScroll1 = 50;

// Writes only the bars; on a fresh CaptionedState the texts keep their initial values, such as "-
// km/h" and "Richtung: ", which several tests rely on.
void presetScrollBars(WindowState& state)
{
    state.vScroll2.set(keptVScroll2);
    state.hScroll2.set(keptHScroll2);
    state.vScroll3.set(keptVScroll3);
    state.hScroll1.set(keptHScroll1);
}

// Everything the evaluation may write, for comparing whole windows.
struct Shown {
    // Holds copies of the window's values, so a snapshot is not changed by later evaluations.
    std::string text2, text3, caption, label2, label3, label4, label5, label6, label7;
    int hScroll1, hScroll2, vScroll2, vScroll3;
    // Part of the snapshot because the flag changes how later RMC lines are shown, though nothing
    // on screen displays it.
    bool vtgSeen;
    // The defaulted == compares every member, so a member added here joins every whole-window
    // check; shown() and PrintTo must then fill and print it too.
    bool operator==(const Shown&) const = default;
};

// The brace list follows the member order of Shown; two neighbouring members of the same type
// swapped here would land in each other's place without a compile error.
Shown shown(const WindowState& s)
{
    return { s.text2.get(), s.text3.get(), s.caption.get(), s.label2.get(), s.label3.get(), s.label4.get(),
        s.label5.get(), s.label6.get(), s.label7.get(), s.hScroll1.value(), s.hScroll2.value(), s.vScroll2.value(),
        s.vScroll3.value(), s.vtgSeen };
}

// googletest finds this overload by argument-dependent lookup, since Shown and PrintTo share the
// anonymous namespace. It prints failing snapshots field by field instead of as raw bytes; vtgSeen
// prints as 0 or 1.
void PrintTo(const Shown& w, std::ostream* os)
{
    *os << "{" << w.text2 << " | " << w.text3 << " | " << w.caption << " | " << w.label2 << " | " << w.label3 << " | "
        << w.label4 << " | " << w.label5 << " | " << w.label6 << " | " << w.label7 << " | H1 " << w.hScroll1 << " H2 "
        << w.hScroll2 << " V2 " << w.vScroll2 << " V3 " << w.vScroll3 << " vtg " << w.vtgSeen << "}";
}

// Reference sentences shared by several tests: the talker test overwrites their characters at
// positions 1 and 2, and the prefix test cuts them.
const char* const ggaSample = "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D";
const char* const vtgSample = "$GPVTG,360.0,T,,M,16,N,30,K*61";
const char* const rmcSample = "$GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,*36";

// One GGA line with the texts it must produce and, last, the three bar positions expected during
// playback; while simulating, the test expects the preset positions instead.
struct GgaCase {
    const char* sentence;
    const char* text2;
    const char* text3;
    const char* label7;
    const char* caption;
    const char* label3;
    const char* label6;
    const char* label5;
    int vScroll2, hScroll2, vScroll3; // during playback
};

// Expected satellite bar is 12 minus the count (4 gives 8, 11 gives 1, an unreadable count 12).
// The HDOP bar is twice the HDOP with the fraction dropped (3.5 gives 7, 0.9 gives 1). The
// altitude bar is minus a tenth of the metres, rounded up (120 gives -12, -12 gives 2). Values
// outside a bar's range leave the preset.
const GgaCase ggaCases[] = {
    { ggaSample, "N5352.082", "E01043.120", "12:35:19", "Korvane - GPS is Active", "04 - Sat", "sehr guter Empfang",
        " 0 M", 8, 1, 0 },
    { "$GPGGA,123519,5352.082,N,01043.120,E,2,11,1,120,M,3.0,M,7,2", "N5352.082", "E01043.120", "12:35:19",
        "Korvane - D-GPS is Active", "11 - Sat", "guter Empfang", " 120 M", 1, 2, -12 },
    { "$GPGGA,123519.00,5305.5,S,00959.990,W,0,02,0,-12,M,3.0,M,,", "S5305.5", "W00959.990", "12:35:19",
        "Korvane - GPS is not Ready", "02 - Sat", "keine Auswertung", "-12 M", 10, 0, 2 },
    { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,3,545.4,M,3.0,M,,", "N5352.082", "E01043.120", "12:35:19",
        "Korvane - GPS is Active", "04 - Sat", "guter Empfang", " 545.4 M", 8, 6, -54 },
    { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,3.5,0,M,3.0,M,,", "N5352.082", "E01043.120", "12:35:19",
        "Korvane - GPS is Active", "04 - Sat", "schlechter Empfang", " 0 M", 8, 7, 0 },
    // Satellites, HDOP and altitude beyond their bars' ranges leave the bars.
    { "$GPGGA,123519,5352.082,N,01043.120,E,1,14,10.5,2500,M,3.0,M,,", "N5352.082", "E01043.120", "12:35:19",
        "Korvane - GPS is Active", "14 - Sat", "schlechter Empfang", " 2500 M", keptVScroll2, keptHScroll2,
        keptVScroll3 },
    { "$GPGGA,123519,5352.082,N,01043.120,E,1,04,1E300,-1E300,M,3.0,M,,", "N5352.082", "E01043.120", "12:35:19",
        "Korvane - GPS is Active", "04 - Sat", "schlechter Empfang", "-1E+300 M", 8, keptHScroll2, keptVScroll3 },
    { "$GPGGA,,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,", "N5352.082", "E01043.120", "", "Korvane - GPS is Active",
        "04 - Sat", "sehr guter Empfang", " 0 M", 8, 1, 0 },
    // An empty quality shifts the fixed offsets: the satellites read "4,",
    // the HDOP "5".
    { "$GPGGA,123519,5352.082,N,01043.120,E,,04,.5,0,M,3.0,M,,", "N5352.082", "E01043.120", "12:35:19",
        "Korvane - GPS is not Ready", "4, - Sat", "schlechter Empfang", " 0 M", 8, 10, 0 },
    { "$GNGGA,071502.40,4739.7189,N,12219.5836,W,1,12,0.9,76.5,M,-21.6,M,,", "N4739.7189", "W12219.5836", "07:15:02",
        "Korvane - GPS is Active", "12 - Sat", "sehr guter Empfang", " 76.5 M", 0, 1, -7 },
    // Nothing found: the hemispheres are read at position 1.
    { "$GPGGA", "$", "$", "", "Korvane - GPS is not Ready", "GA - Sat", "keine Auswertung", " 0 $", 12, 0, 0 },
    // Cut after the latitude: the later searches start over from the front.
    { "$GPGGA,123519,5352.082,N", "N5352.082", "$", "12:35:19", "Korvane - GPS is not Ready", "GA - Sat",
        "schlechter Empfang", " 5352.082 N", 12, keptHScroll2, keptVScroll3 },
};

// Each case gets a fresh, preset state, so no case can leak into another through vtgSeen or the
// bars.
TEST(ReadingDisplayGga, ShowsFixAndMovesTheBarsDuringPlaybackOnly)
{
    for (bool simulating : { false, true }) {
        for (const auto& c : ggaCases) {
            CaptionedState state;
            presetScrollBars(state);
            state.simulating = simulating;
            evaluate(state, c.sentence);

            // The expectation starts as a copy of the actual result and only the named fields are
            // overwritten. Every other field therefore matches trivially, which is why speed,
            // course, the course bar and vtgSeen are checked on their own below.
            Shown expected = shown(state);
            expected.text2 = c.text2;
            expected.text3 = c.text3;
            expected.label7 = c.label7;
            expected.caption = c.caption;
            expected.label3 = c.label3;
            expected.label6 = c.label6;
            expected.label5 = c.label5;
            // While simulating, the three bars keep their presets whatever the sentence says.
            expected.vScroll2 = simulating ? keptVScroll2 : c.vScroll2;
            expected.hScroll2 = simulating ? keptHScroll2 : c.hScroll2;
            expected.vScroll3 = simulating ? keptVScroll3 : c.vScroll3;
            EXPECT_EQ(shown(state), expected) << c.sentence << (simulating ? " (simulating)" : " (playback)");
            // Speed and course are not touched by a GGA.
            EXPECT_EQ(state.label2.get(), "- km/h") << c.sentence;
            EXPECT_EQ(state.label4.get(), "Richtung: ") << c.sentence;
            EXPECT_EQ(state.hScroll1.value(), keptHScroll1) << c.sentence;
            EXPECT_FALSE(state.vtgSeen) << c.sentence;
        }
    }
}

// The speed and course texts are the same in both modes; only the course bar position may differ
// between playback and simulation.
struct MotionCase {
    const char* sentence;
    const char* label2;
    const char* label4;
    int hScrollPlayback;
    int hScrollSimulating;
};

// In playback the expected course bar is the course plus 179 below 180 (54.7 gives 234) and the
// course minus 181 from 180 on (270.5 gives 90). Halves go to the even neighbour: 358.5 gives 358
// and 89.5 gives 90. While simulating, only courses from 180 on move the bar; lower ones keep the
// preset 50.
const MotionCase vtgCases[] = {
    { vtgSample, " 30 km/h", "Richtung: 360°", 179, 179 },
    // Empty km/h field: the knots give the speed.
    { "$GPVTG,054.7,T,034.4,M,005.5,N,,K", " 10 km/h", "Richtung: 54.7°", 234, keptHScroll1 },
    // km/h below (knots in km/h - 1): the knots win; at that limit km/h wins.
    { "$GPVTG,090.0,T,,M,16,N,5,K", " 30 km/h", "Richtung: 90°", 269, keptHScroll1 },
    { "$GPVTG,090.0,T,,M,16,N,29,K", " 29 km/h", "Richtung: 90°", 269, keptHScroll1 },
    { "$GPVTG,270.5,T,,M,27,N,50.9,K", " 50 km/h", "Richtung: 270.5°", 90, 90 },
    // 180 maps to -1 on either branch: the bar stays.
    { "$GPVTG,180.0,T,,M,0,N,0,K", " 0 km/h", "Richtung: 180°", keptHScroll1, keptHScroll1 },
    { "$GPVTG,181.0,T,,M,0,N,0,K", " 0 km/h", "Richtung: 181°", 0, 0 },
    { "$GPVTG,000.0,T,,M,0,N,0,K", " 0 km/h", "Richtung: 0°", 179, keptHScroll1 },
    { "$GPVTG,179.5,T,,M,0,N,0,K", " 0 km/h", "Richtung: 179.5°", 358, keptHScroll1 },
    // The talker's own N is not the knots unit.
    { "$GNVTG,286.35,T,,M,10.0,N,18.5,K,A", " 18 km/h", "Richtung: 286.35°", 105, 105 },
    // The first character is not checked; an N there is the first N, so the
    // km/h value is read from "PVTG" and the knots win.
    { "NGPVTG,090.0,T,,M,16,N,29,K", " 30 km/h", "Richtung: 90°", 269, keptHScroll1 },
    // Knots too large for a whole km/h value: that step is skipped.
    { "$GPVTG,360.0,T,,M,99999,N,,K", " 0 km/h", "Richtung: 360°", 179, 179 },
    { "$GPVTG,360.0,T", " 0 km/h", "Richtung: 360°", 179, 179 },
    { "$GPVTG", " 0 km/h", "Richtung: 0°", 179, keptHScroll1 },
    { "$GPVTG,NNNN,MMMM", " 0 km/h", "Richtung: 0°", 179, keptHScroll1 },
};

// The same rules with the RMC's knots: 5.2 knots is about 9.63 km/h, shown as 10, and course 45
// gives 45 + 179 = 224.
const MotionCase rmcCases[] = {
    { rmcSample, " 30 km/h", "Richtung: 360°", 179, 179 },
    { "$GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,10102004,.5,E", " 30 km/h", "Richtung: 360°", 179, 179 },
    { "$GNRMC,154502.00,A,4739.7189,N,12219.5836,W,5.2,286.35,140325,,,A", " 10 km/h", "Richtung: 286.35°", 105, 105 },
    { "$GARMC,154502.00,A,3345.123,S,07040.456,W,0.0,45.0,140325,,,A", " 0 km/h", "Richtung: 45°", 224, keptHScroll1 },
    { "$GPRMC,101500,V,,,,,0.00,12.5,150325,,,N", " 0 km/h", "Richtung: 12.5°", 192, keptHScroll1 },
    { "$GPRMC", " 0 km/h", "Richtung: 0°", 179, keptHScroll1 },
};

// Fresh, preset state for each mode. Only hScroll1 may move, so the other bars and the time label,
// whose initial text is "Zeit", show that VTG and RMC lines write neither; that includes the RMC's
// own time field.
void checkMotion(const MotionCase& c)
{
    for (bool simulating : { false, true }) {
        CaptionedState state;
        presetScrollBars(state);
        state.simulating = simulating;
        evaluate(state, c.sentence);
        const char* mode = simulating ? " (simulating)" : " (playback)";
        EXPECT_EQ(state.label2.get(), c.label2) << c.sentence << mode;
        EXPECT_EQ(state.label4.get(), c.label4) << c.sentence << mode;
        EXPECT_EQ(state.hScroll1.value(), simulating ? c.hScrollSimulating : c.hScrollPlayback) << c.sentence << mode;
        // Only the course bar ever follows speed and course.
        EXPECT_EQ(state.vScroll2.value(), keptVScroll2) << c.sentence << mode;
        EXPECT_EQ(state.hScroll2.value(), keptHScroll2) << c.sentence << mode;
        EXPECT_EQ(state.vScroll3.value(), keptVScroll3) << c.sentence << mode;
        EXPECT_EQ(state.label7.get(), "Zeit") << c.sentence << mode;
    }
}

TEST(ReadingDisplayVtg, ShowsSpeedAndCourse)
{
    for (const auto& c : vtgCases)
        checkMotion(c);
}

TEST(ReadingDisplayRmc, ShowsSpeedAndCourse)
{
    for (const auto& c : rmcCases)
        checkMotion(c);
}

// Without a GGA the caption keeps its initial text, and an RMC alone never raises vtgSeen.
TEST(ReadingDisplayRmc, WritesThePositionFields)
{
    const char* const cases[][3] = {
        { rmcSample, "N5352.082", "E01043.120" },
        { "$GNRMC,154502.00,A,4739.7189,N,12219.5836,W,5.2,286.35,140325,,,A", "N4739.7189", "W12219.5836" },
        { "$GARMC,154502.00,A,3345.123,S,07040.456,W,0.0,45.0,140325,,,A", "S3345.123", "W07040.456" },
        // Empty fields shift the offsets onto separators and digits.
        { "$GPRMC,101500,V,,,,,0.00,12.5,150325,,,N", ",", "0" },
        { "$GPRMC", "$", "$" },
    };
    for (const auto& [sentence, text2, text3] : cases) {
        CaptionedState state;
        evaluate(state, sentence);
        EXPECT_EQ(state.text2.get(), text2) << sentence;
        EXPECT_EQ(state.text3.get(), text3) << sentence;
        EXPECT_EQ(state.caption.get(), "lumatrek - Korvane") << sentence;
        EXPECT_FALSE(state.vtgSeen) << sentence;
    }
}

TEST(ReadingDisplayVtgSeen, OnceAVtgWasSeenRmcLeavesSpeedAndCourseAlone)
{
    CaptionedState state;
    evaluate(state, "$GPVTG,090.0,T,,M,16,N,30,K");
    EXPECT_TRUE(state.vtgSeen);
    // The flag survives a GGA, so the rule holds across interleaved sentence types.
    evaluate(state, "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,");
    EXPECT_TRUE(state.vtgSeen);

    // The RMC still writes its position; speed, course and the course bar keep the VTG's values.
    evaluate(state, "$GPRMC,123520,A,5305.5,S,00959.990,W,50,200.0,101004,,");
    EXPECT_EQ(state.text2.get(), "S5305.5");
    EXPECT_EQ(state.text3.get(), "W00959.990");
    EXPECT_EQ(state.label2.get(), " 30 km/h");
    EXPECT_EQ(state.label4.get(), "Richtung: 90°");
    EXPECT_EQ(state.hScroll1.value(), 269);

    // A new transmission clears the flag: the RMC speaks again.
    state.vtgSeen = false;
    evaluate(state, "$GPRMC,123521,A,5305.5,S,00959.990,W,50,200.0,101004,,");
    EXPECT_EQ(state.label2.get(), " 93 km/h"); // 50 kn = 92.6 km/h
    EXPECT_EQ(state.label4.get(), "Richtung: 200°");
    // 200 is at least 180, so the bar takes 200 - 181 = 19.
    EXPECT_EQ(state.hScroll1.value(), 19);
    EXPECT_FALSE(state.vtgSeen);
}

TEST(ReadingDisplayTalkers, AnyTwoLetterTalkerReadsLikeGp)
{
    const char* const talkers[] = { "GN", "GL", "GA", "GB", "BD", "IN" };
    for (const char* base : { ggaSample, vtgSample, rmcSample }) {
        CaptionedState reference;
        presetScrollBars(reference);
        evaluate(reference, base);
        for (const char* talker : talkers) {
            std::string sentence = base;
            // Overwrites the two talker letters after '$' and keeps the rest as it was, so any
            // reading that depends on the talker shows up as a difference from the GP reference.
            sentence.replace(1, 2, talker);
            CaptionedState state;
            presetScrollBars(state);
            evaluate(state, sentence);
            EXPECT_EQ(shown(state), shown(reference)) << sentence;
        }
    }
}

TEST(ReadingDisplayOtherLines, ChangeNothing)
{
    const char* const lines[] = {
        "$GPGSV,1,1,20,04,1,2,52,17,8,14,28,36,7,31,56,09,3,4,18*7A",
        "$GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5*03",
        "$GPGLL,5352.082,N,01043.120,E,123519,A",
        "$GPZDA,123519,10,10,2004,,",
        "$PMTK314,0,1,0,1,1,5,0,0,0,0,0,0,0,0,0,0,0,0,0",
        // A maker's own sentence whose name merely ends in RMC.
        "$PGRMC,A,218.8,100,6378137.000,298.257223563,0.0,0.0,0.0,A,3,1,1,4,30*2D",
        "# Korvane test log",
        "",
        "GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,",
        "$gpgga,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,",
        "$G1GGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,",
        "$GPGG",
        "$GPVT",
    };
    for (const char* line : lines) {
        CaptionedState state;
        presetScrollBars(state);
        int changes = 0;
        // Counts the change notifications the state sends for any control during the evaluation.
        state.subscribe([&changes](korvane::Control) { ++changes; });
        evaluate(state, line);
        EXPECT_EQ(changes, 0) << line;
        EXPECT_FALSE(state.vtgSeen) << line;
    }
}

// Bars are zeroed because a cut that writes no bar leaves the shared state's bars where earlier
// cuts put them, unlike the fresh state's.
Shown textsOnly(const WindowState& state)
{
    Shown w = shown(state);
    w.hScroll1 = w.hScroll2 = w.vScroll2 = w.vScroll3 = 0;
    return w;
}

// Every cut of a sentence evaluates without harm, and what stands before the
// cut is still read correctly.
TEST(ReadingDisplayTruncated, EveryPrefixKeepsWhatItHas)
{
    struct Prefixes {
        const char* sentence;
        // GGA's 14 ends just past the comma after the six-digit time. RMC's 26 ends on the
        // latitude's hemisphere letter, and VTG's 13 just past the comma after the course.
        std::size_t complete; // from this length on the checked value is whole
        std::string (*value)(const WindowState&);
        const char* whole;
        const char* bare; // for the six characters "$GPxxx" alone
    };
    const Prefixes cases[] = {
        { ggaSample, 14, [](const WindowState& s) { return s.label7.get(); }, "12:35:19", "" },
        { rmcSample, 26, [](const WindowState& s) { return s.text2.get(); }, "N5352.082", "$" },
        { vtgSample, 13, [](const WindowState& s) { return s.label4.get(); }, "Richtung: 360°", "Richtung: 0°" },
    };
    for (const auto& c : cases) {
        const std::string sentence = c.sentence;
        CaptionedState shared; // one state through all cuts, as in a playback
        // Starts at six characters, the bare "$GPxxx" that bare describes; shorter cuts are not
        // tried.
        for (std::size_t length = 6; length <= sentence.size(); ++length) {
            const std::string cut = sentence.substr(0, length);
            CaptionedState fresh;
            evaluate(fresh, cut);
            evaluate(shared, cut);
            if (length >= c.complete) {
                EXPECT_EQ(c.value(fresh), c.whole) << cut;
            }
            if (length == 6) {
                EXPECT_EQ(c.value(fresh), c.bare) << cut;
            }
            // The texts come from this sentence alone, never from one before.
            EXPECT_EQ(textsOnly(shared), textsOnly(fresh)) << cut;
        }
    }
}

TEST(ReadingDisplayGarbage, OddBytesNeverStopTheEvaluation)
{
    // Built by std::string concatenation so the NUL bytes stay inside the line instead of ending a
    // C string.
    const std::string nulInside = std::string("$GPGGA,12") + '\0' + "519,53" + '\0' + "52.082,N,01043.120,E,1,04";
    const std::string cases[] = {
        nulInside,
        "$GPGGA," + std::string(5000, ','),
        "$GPRMC," + std::string(5000, '9'),
        "$GPVTG," + std::string(3000, 'N') + std::string(3000, 'M'),
        "$GPGGA,\xff\xfe,\x80,\x01,\x7f,,,,,,,",
        "$GNRMC,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
    };
    for (const auto& line : cases) {
        CaptionedState state;
        presetScrollBars(state);
        evaluate(state, line);
        // Each of these is read as its type; the window shows something.
        if (line[3] == 'V') {
            EXPECT_TRUE(state.vtgSeen) << line;
        } else if (line[3] == 'G') {
            EXPECT_NE(state.caption.get(), "lumatrek - Korvane") << line;
        } else {
            EXPECT_NE(state.label2.get(), "- km/h") << line;
        }
    }
}

} // namespace
