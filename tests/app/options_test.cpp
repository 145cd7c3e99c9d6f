/*
 * Tests parseOptions and applyOptions. parseOptions turns a command line into Options, or into an
 * OptionError that names what was wrong. applyOptions sets the WindowState controls and the
 * SimulatedReceiver's model and output form from those Options. Accepted values are checked field
 * by field; for a refused value the test checks only the words its message must hold. The applying
 * tests follow each option through the bar mappings to the value the window's bar would show.
 */
#include <gtest/gtest.h>

#include "app/apply_options.h"
#include "app/options.h"

using namespace korvane::app;

namespace {

// Unwraps a parse result for tests that expect success. An error is reported as a non-fatal
// failure that carries its message, and a default Options is returned, so the remaining
// expectations still run and fail where they should.
Options parsed(std::vector<std::string> args)
{
    auto result = parseOptions(args);
    if (auto* error = std::get_if<OptionError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<Options>(result);
}

TEST(Options, ReadsEveryOptionInBothSpellings)
{
    // Mixes both forms, "--name value" and "--name=value"; in --altitude=-50 the leading minus
    // after '=' is taken as part of the value.
    Options o = parsed({ "--headless", "--port", "3", "--device=/dev/ttyUSB0", "--interval", "250", "--file=a.log",
        "--lat", "S3352.5", "--lon=W07012.25", "--course", "90", "--speed=36", "--satellites", "2", "--hdop", "1.5",
        "--altitude=-50", "--count", "7", "--echo" });
    EXPECT_TRUE(o.headless);
    // Port, interval and the position strings compare as text, as the window's fields hold them;
    // course, speed, satellites, altitude and count compare as numbers, and hdop as a double.
    EXPECT_EQ(o.port, "3");
    EXPECT_EQ(o.device, "/dev/ttyUSB0");
    EXPECT_EQ(o.interval, "250");
    EXPECT_EQ(o.file, "a.log");
    EXPECT_EQ(o.latitude, "S3352.5");
    EXPECT_EQ(o.longitude, "W07012.25");
    EXPECT_EQ(o.course, 90);
    EXPECT_EQ(o.speed, 36);
    EXPECT_EQ(o.satellites, 2);
    EXPECT_EQ(o.hdop, 1.5);
    EXPECT_EQ(o.altitude, -50);
    EXPECT_EQ(o.count, 7);
    EXPECT_TRUE(o.echo);
}

TEST(Options, VirtualPortWithAndWithoutLink)
{
    // A bare --virtual leaves virtualLink empty, while --virtual=path both turns the port on and
    // names the link.
    Options plain = parsed({ "--virtual" });
    EXPECT_TRUE(plain.virtualPort);
    EXPECT_FALSE(plain.virtualLink);
    Options linked = parsed({ "--virtual=/tmp/gps0", "--send" });
    EXPECT_TRUE(linked.virtualPort);
    EXPECT_EQ(linked.virtualLink, "/tmp/gps0");
    EXPECT_TRUE(linked.send);
}

TEST(Options, ListPortsIsAFlagOfItsOwn)
{
    EXPECT_TRUE(parsed({ "--list-ports" }).listPorts);
    EXPECT_FALSE(parsed({ "--headless" }).listPorts);
}

TEST(Options, BadOptionsAreRefusedWithTheirName)
{
    // Each case must be refused, and its message must contain the given text. Port 0 and 16,
    // course 0 and 361, speed -1 and 251, 13 satellites, hdop 0.7 and 10.5, and altitude 15 and
    // 2010 are all refused. An interval past 5000 names the limit, even when the number is too big
    // for a 32-bit int. Positions need their own hemisphere letter followed by digits. Options
    // that clash or depend on one another are refused too: --device beside --virtual, --send with
    // only --headless, and --echo alone.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        { { "--port", "16" }, "--port" },
        { { "--port", "0" }, "--port" },
        { { "--port", "x" }, "--port" },
        { { "--interval", "0" }, "--interval" },
        { { "--interval", "fast" }, "--interval" },
        { { "--interval", "5001" }, "5000" },
        { { "--interval", "99999999999" }, "5000" },
        { { "--course", "0" }, "--course" },
        { { "--course", "361" }, "--course" },
        { { "--speed", "251" }, "--speed" },
        { { "--speed", "-1" }, "--speed" },
        { { "--satellites", "13" }, "--satellites" },
        { { "--hdop", "0.7" }, "--hdop" },
        { { "--hdop", "10.5" }, "--hdop" },
        { { "--altitude", "15" }, "--altitude" },
        { { "--altitude", "2010" }, "--altitude" },
        { { "--lat", "5352.082" }, "--lat" },
        { { "--lat", "E5352.082" }, "--lat" },
        { { "--lon", "N01043.120" }, "--lon" },
        { { "--lon", "E" }, "--lon" },
        // What the cycle could not read is refused, not ignored later.
        { { "--lat", "N53,52" }, "--lat" },
        { { "--lat", "N48 07.038" }, "--lat" },
        { { "--lat", "N4807.038x" }, "--lat" },
        { { "--lat", "N" }, "--lat" },
        { { "--lat", "" }, "--lat" },
        { { "--lon", "E010,43" }, "--lon" },
        { { "--lon=W0.5.1" }, "--lon" },
        { { "--count", "0" }, "--count" },
        { { "--speed" }, "--speed" },
        { { "--bogus" }, "--bogus" },
        { { "--headless=yes" }, "--headless" },
        { { "stray" }, "stray" },
        { { "--virtual", "--device", "/dev/x" }, "--device" },
        { { "--echo" }, "--echo" },
        { { "--headless", "--send" }, "--send" },
        { { "--list-ports=all" }, "--list-ports" },
        { { "--baud", "1234" }, "--baud" },
        { { "--baud", "4800.0" }, "--baud" },
        { { "--baud=" }, "--baud" },
        { { "--baud" }, "--baud" },
        { { "--wait-for-consumer=yes" }, "--wait-for-consumer" },
    };
    for (const auto& [args, named] : cases) {
        auto result = parseOptions(args);
        // The arguments are joined into one string so that a failing case names itself in the
        // output.
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        ASSERT_TRUE(std::holds_alternative<OptionError>(result)) << joined;
        // Only a substring is required, so the wording around the named text is not pinned.
        EXPECT_NE(std::get<OptionError>(result).message.find(named), std::string::npos)
            << joined << "-> " << std::get<OptionError>(result).message;
    }
}

TEST(Options, BaudTakesEachLineSpeedAndABadOneListsThem)
{
    // Each of the six line speeds is accepted exactly as given.
    for (int baud : { 4800, 9600, 19200, 38400, 57600, 115200 })
        EXPECT_EQ(parsed({ "--baud", std::to_string(baud) }).baud, baud);
    EXPECT_FALSE(parsed({ "--headless" }).baud) << "no speed asked for: the line's default";
    auto result = parseOptions({ "--baud", "1234" });
    ASSERT_TRUE(std::holds_alternative<OptionError>(result));
    // Here the whole message is pinned, including the list of every accepted speed.
    EXPECT_EQ(std::get<OptionError>(result).message,
        "invalid value '1234' for --baud: one of 4800, 9600, 19200, 38400, 57600 or 115200 baud");
}

TEST(Options, WaitForConsumerIsAFlag)
{
    EXPECT_TRUE(parsed({ "--headless", "--virtual", "--wait-for-consumer" }).waitForConsumer);
    EXPECT_FALSE(parsed({ "--headless", "--virtual" }).waitForConsumer);
}

TEST(Options, AScenarioTakesItsSeedStartTimeAndPace)
{
    // The seed 18446744073709551615 is the largest unsigned 64-bit value and is accepted whole;
    // one more is refused below.
    Options o = parsed({ "--headless", "--scenario", "s.toml", "--seed=18446744073709551615", "--start-time",
        "2026-03-01T12:00:00Z", "--fast" });
    EXPECT_EQ(o.scenario, "s.toml");
    EXPECT_EQ(o.seed, 18446744073709551615ULL);
    EXPECT_EQ(o.startTime, 1772366400); // seconds since 1970
    EXPECT_TRUE(o.fast);
    // With --scenario alone, the seed, the start time and fast all stay unset.
    Options plain = parsed({ "--scenario=s.toml" });
    EXPECT_FALSE(plain.seed);
    EXPECT_FALSE(plain.startTime);
    EXPECT_FALSE(plain.fast);

    // The refusals below are these: a negative seed, a seed that overflows, and a seed with a
    // trailing letter. Then a start time with a space in place of 'T', a day that year lacks, and
    // hour 24. Then a value on --fast, and --file beside a scenario. Last, any scenario option
    // without --scenario, whose message says so.
    const std::pair<std::vector<std::string>, const char*> wrong[] = {
        { { "--scenario", "s.toml", "--seed", "-1" }, "--seed" },
        { { "--scenario", "s.toml", "--seed", "18446744073709551616" }, "--seed" },
        { { "--scenario", "s.toml", "--seed", "7x" }, "--seed" },
        { { "--scenario", "s.toml", "--start-time", "2026-03-01 12:00:00" }, "--start-time" },
        { { "--scenario", "s.toml", "--start-time", "2026-02-29T12:00:00Z" }, "--start-time" },
        { { "--scenario", "s.toml", "--start-time", "2026-03-01T24:00:00Z" }, "--start-time" },
        { { "--scenario", "s.toml", "--fast=yes" }, "--fast" },
        { { "--scenario", "s.toml", "--file", "a.log" }, "--file" },
        { { "--seed", "7" }, "--seed works only with --scenario" },
        { { "--start-time", "2026-03-01T12:00:00Z" }, "--start-time works only with --scenario" },
        { { "--fast" }, "--fast works only with --scenario" },
        { { "--scenario" }, "--scenario" },
    };
    for (const auto& [args, named] : wrong) {
        auto result = parseOptions(args);
        // Only the last argument is streamed, which is enough to tell these cases apart.
        ASSERT_TRUE(std::holds_alternative<OptionError>(result)) << args.back();
        EXPECT_NE(std::get<OptionError>(result).message.find(named), std::string::npos)
            << std::get<OptionError>(result).message;
    }
}

TEST(Options, IntervalTakesEveryValueTheWindowKeeps)
{
    // Both ends, 1 and 5000, are accepted, and the interval is kept as the text typed.
    for (const char* ms : { "1", "10", "2500", "5000" }) {
        auto result = parseOptions({ "--interval", ms });
        ASSERT_TRUE(std::holds_alternative<Options>(result)) << ms;
        EXPECT_EQ(std::get<Options>(result).interval, ms);
    }
}

TEST(Options, PositionsAreTakenAsTheCycleReadsThem)
{
    // Blanks around the value are trimmed and a lower-case hemisphere letter is raised, while a
    // blank inside the number is refused.
    const std::pair<const char*, const char*> latitudes[] = {
        { "N4807.038 ", "N4807.038" },
        { " s3352.5", "S3352.5" },
        { "N5352.082", "N5352.082" },
    };
    for (const auto& [typed, taken] : latitudes)
        EXPECT_EQ(parsed({ "--lat", typed }).latitude, taken) << '"' << typed << '"';
    EXPECT_EQ(parsed({ "--lon= w01131.000" }).longitude, "W01131.000");
}

TEST(ApplyOptions, SetsTheModelAndTheControlsTheWindowWould)
{
    korvane::WindowState state;
    Options o = parsed({ "--port", "7", "--interval", "100", "--lat", "S1000.5", "--lon", "W17959.9", "--course", "1",
        "--speed", "0", "--satellites", "12", "--hdop", "10", "--altitude", "2000" });
    korvane::nmea::SimulatedReceiver receiver;
    applyOptions(o, state, receiver);
    EXPECT_EQ(state.text4.get(), "7");
    // Setting Text4 to 7 moves its spin partner to 16 - 7 = 9, through the state's own port pair
    // reaction.
    EXPECT_EQ(state.vScroll4.value(), 9);
    EXPECT_EQ(state.text5.get(), "100");
    EXPECT_EQ(state.text2.get(), "S1000.5");
    EXPECT_EQ(state.text3.get(), "W17959.9");
    // Course 1 maps to 1 + 179 = 180, speed 0 to 250 - 0 = 250, 12 satellites to 12 - 12 = 0, hdop
    // 10 to floor(20) = 20, and 2000 m to -floor(200) = -200.
    EXPECT_EQ(state.hScroll1.value(), 180);
    EXPECT_EQ(state.vScroll1.value(), 250);
    EXPECT_EQ(state.vScroll2.value(), 0);
    EXPECT_EQ(state.hScroll2.value(), 20);
    EXPECT_EQ(state.vScroll3.value(), -200);
    // No file was given, so the path stays empty and the simulation bars stay enabled.
    EXPECT_TRUE(state.nmeaFilePath.empty());
    EXPECT_TRUE(state.simulationScrollBarsEnabled);

    // Headless nothing maps the controls: the model is set from the options.
    const korvane::receiver::ReceiverModel& model = receiver.model();
    // S1000.5 is 10 degrees and 0.5 minutes south, so in decimal degrees it is -(10 + 0.5 / 60);
    // the west longitude turns negative in the same way.
    EXPECT_DOUBLE_EQ(model.position.latitude, -(10 + 0.5 / 60));
    EXPECT_DOUBLE_EQ(model.position.longitude, -(179 + 59.9 / 60));
    EXPECT_EQ(model.courseDegrees, 1);
    EXPECT_EQ(model.speedKmh, 0);
    EXPECT_EQ(model.satellitesInUse, 12);
    EXPECT_EQ(model.hdop, 10);
    EXPECT_EQ(model.altitudeMetres, 2000);
    EXPECT_EQ(receiver.positionFields().latitude.field, "1000.5000") << "read as typed, written in the full form";
    EXPECT_EQ(receiver.positionFields().longitude.hemisphere, 'W');
}

TEST(ApplyOptions, AFileIsChosenAsWithTheButton)
{
    korvane::WindowState state;
    korvane::nmea::SimulatedReceiver receiver;
    // --file stores the path, shows it in label1, makes the label visible and turns the simulation
    // bars off.
    applyOptions(parsed({ "--file", "/tmp/trip.nmea" }), state, receiver);
    EXPECT_EQ(state.nmeaFilePath, "/tmp/trip.nmea");
    EXPECT_EQ(state.label1.get(), "/tmp/trip.nmea");
    EXPECT_TRUE(state.label1Visible);
    EXPECT_FALSE(state.simulationScrollBarsEnabled);
}

} // namespace

namespace {

TEST(Options, OutputFormOptionsSetTheReceiversForm)
{
    // Sentence names match without regard to case and keep the order given: "rmc" becomes Rmc.
    Options o = parsed(
        { "--headless", "--dialect", "nmea-4.11", "--sentences=rmc,GGA,ZDA", "--talker", "II", "--mark-simulated" });
    EXPECT_EQ(o.dialect, korvane::nmea::Dialect::Nmea411);
    using korvane::nmea::SentenceType;
    EXPECT_EQ(o.sentences, (std::vector<SentenceType> { SentenceType::Rmc, SentenceType::Gga, SentenceType::Zda }));
    EXPECT_EQ(o.talker, "II");
    EXPECT_TRUE(o.markSimulated);

    korvane::WindowState state;
    korvane::nmea::SimulatedReceiver receiver;
    applyOptions(o, state, receiver);
    EXPECT_EQ(receiver.form().dialect, korvane::nmea::Dialect::Nmea411);
    EXPECT_EQ(receiver.form().sentences, *o.sentences);
    EXPECT_EQ(receiver.form().talker, "II");
    EXPECT_TRUE(receiver.form().markSimulated);

    // Without them the form stays classic.
    korvane::nmea::SimulatedReceiver plain;
    // The same state is reused; only the fresh receiver's form is checked, and it must equal a
    // default OutputForm.
    applyOptions(parsed({ "--headless" }), state, plain);
    EXPECT_EQ(plain.form(), korvane::nmea::OutputForm {});
}

// The message names the option and lists every value it takes.
TEST(Options, UnknownDialectSentenceOrTalkerNamesTheOptionAndTheValidValues)
{
    // These are refused: a near-miss dialect name, an unknown or empty sentence item, an empty
    // list, an unknown talker, and the talker "gp" in lower case, even though lower-case sentence
    // names pass. Each message must hold the option and every listed word.
    const std::pair<std::vector<std::string>, std::vector<const char*>> cases[] = {
        { { "--dialect", "nmea-4.1" }, { "--dialect", "classic", "nmea-4.11" } },
        { { "--dialect=" }, { "--dialect", "classic", "nmea-4.11" } },
        { { "--sentences", "RMC,GGA,XYZ" }, { "--sentences", "RMC", "GSV", "GNS", "HDT", "ZDA" } },
        { { "--sentences", "RMC,,GGA" }, { "--sentences", "GLL" } },
        { { "--sentences", "" }, { "--sentences", "VTG" } },
        { { "--talker", "XX" }, { "--talker", "GP", "GN", "II", "GB" } },
        { { "--talker", "gp" }, { "--talker", "GP" } },
        { { "--mark-simulated=1" }, { "--mark-simulated" } },
    };
    for (const auto& [args, named] : cases) {
        auto result = parseOptions(args);
        // Only the first argument is streamed, since it names the option under test.
        ASSERT_TRUE(std::holds_alternative<OptionError>(result)) << args.front();
        for (const char* word : named)
            EXPECT_NE(std::get<OptionError>(result).message.find(word), std::string::npos)
                << args.front() << " -> " << std::get<OptionError>(result).message << " lacks " << word;
    }
}

} // namespace
