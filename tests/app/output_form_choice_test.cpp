/*
 * Tests how settings-file lines set the NMEA output form, and how command-line options then
 * override that form one field at a time.
 */
#include <gtest/gtest.h>

#include "app/output_form_choice.h"

using namespace korvane;
using namespace korvane::app;
using nmea::SentenceType;

namespace {

TEST(OutputFormChoice, SettingsLinesSetTheFormAndTheCommandLineWins)
{
    nmea::OutputForm form;
    const auto unreadable = applyOutputFormLines(
        outputFormLinesFrom({ "Dialect=nmea-4.11", "Sentences=GGA,RMC", "Talker=GP", "MarkSimulated=1" }), form);
    EXPECT_TRUE(unreadable.empty());
    EXPECT_EQ(form.dialect, nmea::Dialect::Nmea411);
    EXPECT_EQ(form.sentences, (std::vector<SentenceType> { SentenceType::Gga, SentenceType::Rmc }));
    EXPECT_EQ(form.talker, "GP");
    EXPECT_TRUE(form.markSimulated);

    // Options built by hand name only the dialect and the talker, as a command line giving just
    // those two would.
    Options options;
    options.dialect = nmea::Dialect::Classic;
    options.talker = "II";
    applyOutputFormOptions(options, form);
    EXPECT_EQ(form.dialect, nmea::Dialect::Classic);
    EXPECT_EQ(form.talker, "II");
    // What the command line did not name stays as the file said.
    EXPECT_EQ(form.sentences, (std::vector<SentenceType> { SentenceType::Gga, SentenceType::Rmc }));
    EXPECT_TRUE(form.markSimulated);
}

// Every malformed line comes back word for word, in input order, and the form keeps its defaults:
// none of the bad values is applied.
TEST(OutputFormChoice, UnreadableLinesAreNamedAndChangeNothing)
{
    nmea::OutputForm form;
    const auto unreadable = applyOutputFormLines(
        outputFormLinesFrom({ "Dialect=4.11", "Sentences=RMC,FOO", "Talker=G", "MarkSimulated=yes" }), form);
    EXPECT_EQ(unreadable,
        (std::vector<std::string> { "Dialect=4.11", "Sentences=RMC,FOO", "Talker=G", "MarkSimulated=yes" }));
    EXPECT_EQ(form, nmea::OutputForm {});
}

} // namespace
