/*
 * Tests readableLatitude and readableLongitude, which return the typed text normalised
 * (surrounding blanks removed, hemisphere letter upper-cased) or nullopt when the cycle could not
 * use it. expectReadings runs a table of cases through either reader.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "nmea/position_entry.h"

using namespace korvane::nmea;

namespace {

struct EntryCase {
    const char* entry;
    const char* reads; // nullptr: unreadable
};

// A reference to an array of unknown bound plus a count, so tables of different lengths share one
// loop; the function pointer picks the reader.
void expectReadings(const EntryCase (&cases)[], std::size_t n, std::optional<std::string> (*read)(std::string_view))
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto& c = cases[i];
        const auto got = read(c.entry);
        if (c.reads)
            EXPECT_EQ(got, std::optional<std::string>(c.reads)) << '"' << c.entry << '"';
        else
            EXPECT_EQ(got, std::nullopt) << '"' << c.entry << '"';
    }
}

TEST(PositionEntry, ReadsWhatTheCycleCanUseAndNothingElse)
{
    // The letter must belong to the axis read and be followed by digits with at most one point and
    // at least one digit: "N.5" reads, but "N." and "N" do not.
    const EntryCase latitudes[] = {
        { "N5352.082", "N5352.082" },
        { "S0000", "S0000" },
        { "N5", "N5" },
        { "N.5", "N.5" },
        // Blanks around the entry and a lower-case letter are forgiven.
        { "N4807.038 ", "N4807.038" },
        { " N4807.038", "N4807.038" },
        { "\tn4807.038  ", "N4807.038" },
        { "s3352.5", "S3352.5" },
        { "", nullptr },
        { "   ", nullptr },
        { "N", nullptr },
        { "n ", nullptr },
        { "X5352.082", nullptr },
        { "E5352.082", nullptr },
        { "N.", nullptr },
        { "Nabc", nullptr },
        { "N53,52", nullptr }, // a comma is no decimal point
        { "N48 07.038", nullptr }, // nor is a blank inside
        { "N53.52.0", nullptr },
        { "N-5352", nullptr },
        { "5352.082", nullptr },
    };
    expectReadings(latitudes, std::size(latitudes), readableLatitude);

    const EntryCase longitudes[] = {
        { "E01043.120", "E01043.120" },
        { "W17959.990", "W17959.990" },
        { " w01131.000 ", "W01131.000" },
        { "e0", "E0" },
        { "N01043.120", nullptr },
        { "E", nullptr },
        { "E01043*12", nullptr },
        { "E010,43", nullptr },
    };
    expectReadings(longitudes, std::size(longitudes), readableLongitude);
}

} // namespace
