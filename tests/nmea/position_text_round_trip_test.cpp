#include <gtest/gtest.h>

#include <string>

#include "nmea/coordinate_text.h"
#include "nmea/sentence_builders.h"
#include "nmea/sentence_reading.h"
#include "platform/fake/fake_random_source.h"

// A position typed at an edge of its text (whole minutes, a rounding into the
// next degree, 0, the pole, 180, every hemisphere) goes through the builders
// in the full form and comes back out of the reading of the GGA and the RMC
// as the same text and the same degrees.
using namespace korvane;
using namespace korvane::nmea;

namespace {

struct Edge {
    const char* why;
    const char* typedLatitude;
    const char* typedLongitude;
    const char* latitude; // the field written, with its letter
    const char* longitude;
};

const Edge edges[] = {
    { "whole minutes", "N5400", "E01000", "N5400.0000", "E01000.0000" },
    { "whole minutes with a point", "S5400.000", "W01000.", "S5400.0000", "W01000.0000" },
    { "fewer digits than written", "N5352.082", "E01043.12", "N5352.0820", "E01043.1200" },
    { "59.99995' rounds up to the next degree", "N5359.99995", "W01059.99995", "N5400.0000", "W01100.0000" },
    { "59.99994' stays", "S5359.99994", "E01059.99994", "S5359.9999", "E01059.9999" },
    { "0 keeps its letter", "S0000", "W00000", "S0000.0000", "W00000.0000" },
    { "0 north and east", "N0000.0", "E00000.0", "N0000.0000", "E00000.0000" },
    { "the north pole", "N9000", "E18000", "N9000.0000", "E18000.0000" },
    { "the south pole, 180 west", "S9000.0000", "W18000.0000", "S9000.0000", "W18000.0000" },
    { "just below a whole degree", "N0059.9999", "E17959.9999", "N0059.9999", "E17959.9999" },
    { "more digits than the field holds round", "N1234.567891", "W12345.678951", "N1234.5679", "W12345.6790" },
};

GgaFix fixOf(const Position& position)
{
    GgaFix fix;
    fix.time = "123519";
    fix.position = position;
    fix.fix = receiver::FixState::Gps;
    return fix;
}

TEST(PositionTextRoundTrip, EdgePositionsGoThroughTheBuildersAndBackThroughTheReading)
{
    for (const Edge& e : edges) {
        const Position typed { splitCoordinate(e.typedLatitude), splitCoordinate(e.typedLongitude) };
        const receiver::GeoPosition degrees = degreesOf(typed);
        const Position written = nmea::written(degrees, typed);
        EXPECT_EQ(joined(written.latitude), e.latitude) << e.why;
        EXPECT_EQ(joined(written.longitude), e.longitude) << e.why;
        EXPECT_LE(std::abs(degrees.latitude), 90) << e.why;
        EXPECT_LE(std::abs(degrees.longitude), 180) << e.why;

        platform::ScriptedRandomSource random({ 0.5f });
        for (const std::string& sentence : { ggaSentence(fixOf(written), 4, 0.5f, 0, 30, random),
                 rmcSentence(fixOf(written), 90, 30, 10, 10, 2004) }) {
            const Reading reading = parse(sentence);
            ASSERT_TRUE(reading.position.has_value()) << sentence;
            const PositionReading& p = *reading.position;
            EXPECT_EQ(p.latitudeHemisphere + p.latitude, e.latitude) << sentence;
            EXPECT_EQ(p.longitudeHemisphere + p.longitude, e.longitude) << sentence;
            // Read back, the text says the typed place to within half its last digit.
            const Position read { splitCoordinate(p.latitudeHemisphere + p.latitude),
                splitCoordinate(p.longitudeHemisphere + p.longitude) };
            const receiver::GeoPosition back = degreesOf(read);
            EXPECT_NEAR(back.latitude, degrees.latitude, 0.00005 / 60 + 1e-12) << sentence;
            EXPECT_NEAR(back.longitude, degrees.longitude, 0.00005 / 60 + 1e-12) << sentence;
        }
    }
}

} // namespace
