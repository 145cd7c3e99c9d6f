/*
 * Tests how OutputForm settings are read from names and what each dialect sends by default.
 * Dialect names must match exactly. Sentence lists are comma-separated names in any letter case.
 * Talkers come from a fixed set of upper-case pairs. Anything else yields a value that tests
 * false. The name lists given to users read back through these parsers. A form's own sentences and
 * talker replace the dialect's cycle and talker.
 */
#include <gtest/gtest.h>

#include "nmea/output_form.h"

using namespace korvane::nmea;

namespace {

TEST(OutputForm, NamesReadAsTheCommandLineAndSettingsWriteThem)
{
    EXPECT_EQ(dialectNamed("classic"), Dialect::Classic);
    EXPECT_EQ(dialectNamed("nmea-4.11"), Dialect::Nmea411);
    // Dialect names are case-sensitive and allow no blanks or shortened versions.
    for (const char* bad : { "", "Classic", "nmea-4.1", "nmea-4.11 ", "4.11" })
        EXPECT_FALSE(dialectNamed(bad)) << bad;

    EXPECT_EQ(sentenceListNamed("HDT,gns,Zda,GLL,VTG,GSV,GSA,GGA,RMC"),
        (std::vector<SentenceType> { SentenceType::Hdt, SentenceType::Gns, SentenceType::Zda, SentenceType::Gll,
            SentenceType::Vtg, SentenceType::Gsv, SentenceType::Gsa, SentenceType::Gga, SentenceType::Rmc }));
    // A repeated name is kept as often as it is given, in order.
    EXPECT_EQ(sentenceListNamed("GGA,GGA"), (std::vector<SentenceType> { SentenceType::Gga, SentenceType::Gga }));
    // Empty items, blanks as separators, unknown names and names with a talker prefix all fail the
    // whole list.
    for (const char* bad : { "", ",", "RMC,", ",RMC", "RMC GGA", "RMC,XYZ", "GPRMC" })
        EXPECT_FALSE(sentenceListNamed(bad)) << bad;

    // Two characters alone are not enough: "XX" and "P1" fail, and lower case is rejected.
    for (const char* good : { "GP", "GN", "GL", "GA", "GB", "BD", "GQ", "GI", "II", "IN" })
        EXPECT_EQ(talkerNamed(good), good);
    for (const char* bad : { "", "G", "gp", "GPS", "XX", "P1" })
        EXPECT_FALSE(talkerNamed(bad)) << bad;

    // Every name the lists give reads back.
    EXPECT_EQ(dialectNames(), "classic, nmea-4.11");
    EXPECT_EQ(sentenceNames(), "RMC, GGA, GSA, GSV, VTG, GLL, ZDA, GNS, HDT");
    EXPECT_TRUE(sentenceListNamed("RMC,GGA,GSA,GSV,VTG,GLL,ZDA,GNS,HDT"));
}

TEST(OutputForm, EachDialectHasItsOwnCycleAndTalker)
{
    OutputForm classic;
    EXPECT_EQ(sentencesOf(classic),
        (std::vector<SentenceType> {
            SentenceType::Vtg, SentenceType::Gga, SentenceType::Rmc, SentenceType::Gsv, SentenceType::Gsa }));
    EXPECT_EQ(positionTalker(classic), "GP");

    OutputForm modern;
    modern.dialect = Dialect::Nmea411;
    EXPECT_EQ(sentencesOf(modern),
        (std::vector<SentenceType> { SentenceType::Rmc, SentenceType::Vtg, SentenceType::Gga, SentenceType::Gns,
            SentenceType::Gsa, SentenceType::Gsv, SentenceType::Gll }));
    EXPECT_EQ(positionTalker(modern), "GN");

    // Set explicitly, the sentence list and talker override the dialect's defaults.
    modern.sentences = { SentenceType::Zda };
    modern.talker = "II";
    EXPECT_EQ(sentencesOf(modern), std::vector<SentenceType> { SentenceType::Zda });
    EXPECT_EQ(positionTalker(modern), "II");
}

} // namespace
