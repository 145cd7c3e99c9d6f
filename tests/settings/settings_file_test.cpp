/*
 * Tests the window's settings file through a fake store. loadWindowSettings puts Port into the
 * port field and arrows, and TopX and TopY into the placement. It recentres a window that cannot
 * be reached. readSettings reports whether reading ran to the end, and writeSettings rewrites the
 * file with every line the window does not read kept in place. The same lines also give COMn
 * devices, the Baud line, network outputs and output form settings. Places and sizes are in twips,
 * 15 to the pixel here.
 */
#include "settings/baud_line.h"
#include "settings/output_form_lines.h"
#include "settings/output_lines.h"
#include "settings/port_devices.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/fake/fake_settings_store.h"
#include "settings/settings_lines.h"
#include "state/window_state.h"

namespace korvane {
namespace {

// A 1280 × 720 pixel primary screen and a window of 516 × 316 pixels (frame).
constexpr float windowWidth = 7740;
// 516 × 15 = 7740, 316 × 15 = 4740, and the screen is 1280 × 15 = 19200 by 720 × 15 = 10800.
constexpr float windowHeight = 4740;
const TwipsRect primaryScreen { 0, 0, 19200, 10800 };
constexpr float centredLeft = (19200 - windowWidth) / 2; // 5730
constexpr float centredTop = (10800 - windowHeight) / 2; // 3030

ScreenLayout oneScreen()
{
    return { primaryScreen, { primaryScreen } };
}

// One load scenario and what it should give. The arrows stand at 16 minus the port, so port 1
// expects vScroll4 15 and port 12 expects 4.
struct LoadCase {
    const char* name;
    std::optional<std::string> file; // nothing: no settings file
    std::string text4;
    int vScroll4;
    float left;
    float top;
    SettingsRead read;
    bool recentred = false;
};

class SettingsLoad : public ::testing::TestWithParam<LoadCase> { };

// The case's name stands for it in test listings.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P(SettingsLoad, AppliesTheFileToTheStateAndThePlacement)
{
    const auto& c = GetParam();
    platform::FakeSettingsStore store;
    if (c.file)
        store.content = *c.file;
    WindowState state;

    // The window's own size goes in so that reachability and centring can be judged against the
    // screens.
    auto load = loadWindowSettings(store, state, windowWidth, windowHeight, oneScreen());

    EXPECT_EQ(state.text4.get(), c.text4);
    EXPECT_EQ(state.vScroll4.value(), c.vScroll4);
    EXPECT_FLOAT_EQ(load.placement.left, c.left);
    EXPECT_FLOAT_EQ(load.placement.top, c.top);
    // The window keeps its own size whatever the file says.
    EXPECT_FLOAT_EQ(load.placement.width, windowWidth);
    EXPECT_FLOAT_EQ(load.placement.height, windowHeight);
    EXPECT_EQ(load.read, c.read);
    EXPECT_EQ(load.recentred, c.recentred);
}

// Port takes two characters ("123" gives "12") and a place takes six ("0012345" gives 1234). A
// Port that is no port in 1 to 15 still shows in the field, while the arrows stay at 15. An
// overflowing or refused value stops reading there: earlier values stay, later ones are lost, and
// the read says EndedEarly. -7000 and 10500 still leave 740 twips across and 300 down on screen,
// so that place stays.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsLoad,
    ::testing::Values(LoadCase { "NoFile", std::nullopt, "1", 15, centredLeft, centredTop, SettingsRead::NoFile },
        LoadCase { "PortOnly", "Port=12\r\n", "12", 4, centredLeft, centredTop, SettingsRead::Complete },
        LoadCase { "PortReadsTwoCharacters", "Port=123\r\n", "12", 4, centredLeft, centredTop, SettingsRead::Complete },
        LoadCase {
            "PlaceReadsSixCharacters", "TopX=0012345\r\nTopY=300\r\n", "1", 15, 1234, 300, SettingsRead::Complete },
        LoadCase { "KeysAreCaseSensitive", "topx=100\r\nPORT=3\r\n", "1", 15, centredLeft, centredTop,
            SettingsRead::Complete },
        LoadCase { "KeyOnlyAtTheStartOfALine", " TopX=100\r\n#Port=3\r\n", "1", 15, centredLeft, centredTop,
            SettingsRead::Complete },
        LoadCase { "LastValueWins", "Port=3\r\nTopX=100\r\nPort=5\r\nTopX=2010\r\n", "5", 11, 2010, centredTop,
            SettingsRead::Complete },
        LoadCase { "WrittenFileReadBack",
            "Port=3\r\nTopX=2010\r\nTopY=1500\r\nWinX=7740\r\nWinY=4740\r\nCOM3=/dev/ttyUSB0\r\n", "3", 13, 2010, 1500,
            SettingsRead::Complete },
        LoadCase { "LinesWithoutCrLf", "TopY=45\nPort=7", "7", 9, centredLeft, 45, SettingsRead::Complete },
        LoadCase { "LoneCrEndsEveryLine", "Port=3\rTopX=100\rTopY=200\r", "3", 13, 100, 200, SettingsRead::Complete },
        LoadCase { "MixedLineEnds", "TopX=100\r\n\rPort=6\nTopY=200\r", "6", 10, 100, 200, SettingsRead::Complete },
        LoadCase {
            "PortNotANumberShowsZero", "Port=ab\r\nTopX=150\r\n", "0", 15, 150, centredTop, SettingsRead::Complete },
        LoadCase { "PortOutsideRangeKeepsSpinAndReading", "Port=20\r\nTopX=150\r\n", "20", 15, 150, centredTop,
            SettingsRead::Complete },
        LoadCase { "OverflowingValueEndsReading", "Port=3\r\nTopX=900\r\nTopY=1E+99\r\nTopX=300\r\nPort=5\r\n", "3", 13,
            900, centredTop, SettingsRead::EndedEarly },
        LoadCase { "RefusedSizeEndsReading", "TopX=600\r\nWinX=-5\r\nTopY=900\r\nPort=4\r\n", "1", 15, 600, centredTop,
            SettingsRead::EndedEarly },
        LoadCase { "ZeroHeightEndsReading", "WinY=0\r\nPort=4\r\n", "1", 15, centredLeft, centredTop,
            SettingsRead::EndedEarly },
        LoadCase { "OffScreenPlaceIsCentred", "Port=2\r\nTopX=99999\r\nTopY=99999\r\n", "2", 14, centredLeft,
            centredTop, SettingsRead::Complete, true },
        LoadCase { "TitleBarAboveTheScreenIsCentred", "TopX=100\r\nTopY=-1000\r\n", "1", 15, centredLeft, centredTop,
            SettingsRead::Complete, true },
        LoadCase { "PartlyOffScreenButReachableStays", "TopX=-7000\r\nTopY=10500\r\n", "1", 15, -7000, 10500,
            SettingsRead::Complete }),
    [](const auto& info) { return std::string(info.param.name); });

// readSettings alone applies no screen check. "1234567" is cut to "123456" and "-1234567" to
// "-12345".
TEST(SettingsLoad, ReadsSixCharactersOfAPlaceEvenFarOffScreen)
{
    platform::FakeSettingsStore store;
    store.content = "TopX=1234567\r\nTopY=-1234567\r\n";
    WindowState state;
    WindowPlacement placement;

    EXPECT_EQ(readSettings(store, state, placement), SettingsRead::Complete);
    EXPECT_FLOAT_EQ(placement.left, 123456);
    EXPECT_FLOAT_EQ(placement.top, -12345);
    // Window load then puts the window back where it can be reached.
    auto load = loadWindowSettings(store, state, windowWidth, windowHeight, oneScreen());
    EXPECT_TRUE(load.recentred);
    EXPECT_FLOAT_EQ(load.placement.left, centredLeft);
}

// The store is read twice, once per layout, and the file is unchanged between the reads. -20000
// lies on the left screen, which spans -28800 to 0, but off the primary one.
TEST(SettingsLoad, AnySecondScreenKeepsThePlace)
{
    // A screen to the left of the primary one, with negative coordinates.
    TwipsRect left { -28800, 0, 28800, 16200 };
    platform::FakeSettingsStore store;
    store.content = "TopX=-20000\r\nTopY=600\r\n";
    WindowState state;

    auto withSecond
        = loadWindowSettings(store, state, windowWidth, windowHeight, { primaryScreen, { primaryScreen, left } });
    auto withoutSecond = loadWindowSettings(store, state, windowWidth, windowHeight, oneScreen());

    EXPECT_FLOAT_EQ(withSecond.placement.left, -20000);
    EXPECT_FALSE(withSecond.recentred);
    EXPECT_FLOAT_EQ(withoutSecond.placement.left, centredLeft);
    EXPECT_TRUE(withoutSecond.recentred);
}

TEST(SettingsLoad, CentresOnThePrimaryScreenWhereverItLies)
{
    // Centring uses the primary screen's origin: left 15000 + (19200 − 7620) / 2 = 20790 and top
    // −300 + (10800 − 4260) / 2 = 2970.
    auto p = centredPlacement(7620, 4260, { 15000, -300, 19200, 10800 });
    EXPECT_FLOAT_EQ(p.left, 15000 + (19200 - 7620) / 2.0f);
    EXPECT_FLOAT_EQ(p.top, -300 + (10800 - 4260) / 2.0f);
}

TEST(SettingsWrite, WritesTheFiveLinesWithCrLfInOrder)
{
    platform::FakeSettingsStore store;
    WindowState state;
    state.text4.set("3");

    // With no file to build on, the five settings come out in the fixed order Port, TopX, TopY,
    // WinX, WinY.
    ASSERT_TRUE(writeSettings(store, state, { 2010, 1500, 7740, 4740 }).ok);

    EXPECT_EQ(store.content, "Port=3\r\nTopX=2010\r\nTopY=1500\r\nWinX=7740\r\nWinY=4740\r\n");
}

TEST(SettingsWrite, ValuesAreSingleNumbersWithoutBlankAndPortTextUnchanged)
{
    WindowState state;
    state.text4.set("x7 "); // not a port: written as the field shows it

    // Numbers use at most seven significant digits and no leading zero: 0.5 gives ".5", 1234.5678
    // gives "1234.568" and 1e8 gives "1E+08". The port text goes out exactly as the field holds
    // it, trailing blank included.
    auto lines = settingsLines(state, { -150, 0.5f, 1234.5678f, 1e8f }, {});

    std::vector<std::string> expected { "Port=x7 ", "TopX=-150", "TopY=.5", "WinX=1234.568", "WinY=1E+08" };
    EXPECT_EQ(lines, expected);
}

struct RewriteCase {
    const char* name;
    std::string before; // the file as the window found it
    std::string after; // as it saves it with Port=4 at 15, 30
};

// Lines the window does not read (comments, devices, outputs, blank lines,
// keys in the wrong case) stay where they stood; each setting takes the
// place of its own line.
TEST(SettingsWrite, KeepsEveryOtherLineInPlace)
{
    // The file expected when nothing but the five settings is saved.
    const std::string five = "Port=4\r\nTopX=15\r\nTopY=30\r\nWinX=7740\r\nWinY=4740\r\n";
    // Line ends of any kind come back as CR LF, and an unended last line gains one. A repeated
    // setting is dropped. In these cases, settings the file lacks go right after the last one it
    // has, in the order Port, TopX, TopY, WinX, WinY, or at the start when it has none. A value
    // that cannot be read is overwritten in place.
    const std::vector<RewriteCase> cases {
        { "NoFile", "", five },
        { "CommentFirst", "; Korvane\r\nPort=1\r\nTopX=1\r\nTopY=2\r\nWinX=3\r\nWinY=4\r\n", "; Korvane\r\n" + five },
        { "CommentsBetween", "Port=1\n; where the window was\nTopX=1\nTopY=2\n\nWinX=3\rWinY=4\n; end",
            "Port=4\r\n; where the window was\r\nTopX=15\r\nTopY=30\r\n\r\nWinX=7740\r\nWinY=4740\r\n; end\r\n" },
        { "DevicesAndOutputs",
            "Port=1\r\nCOM3=/dev/ttyUSB0\r\nTopX=5\r\nTCP=127.0.0.1:10110\r\n; note\r\nCOM16=/dev/ttyS9\r\n"
            "com4=/dev/ttyS1\r\nCOM5=\r\nUDP=127.0.0.1:10111\r\ntcp=1\r\n",
            "Port=4\r\nCOM3=/dev/ttyUSB0\r\nTopX=15\r\nTopY=30\r\nWinX=7740\r\nWinY=4740\r\nTCP=127.0.0.1:10110\r\n"
            "; note\r\nCOM16=/dev/ttyS9\r\ncom4=/dev/ttyS1\r\nCOM5=\r\nUDP=127.0.0.1:10111\r\ntcp=1\r\n" },
        { "LineSpeed", "Baud=115200\r\nPort=1\r\nTopX=1\r\nTopY=2\r\nWinX=3\r\nWinY=4\r\nBaud=9600\r\n",
            "Baud=115200\r\n" + five + "Baud=9600\r\n" },
        { "NoSettingsYet", "; mine\r\nCOM3=/dev/ttyUSB0\r\n", five + "; mine\r\nCOM3=/dev/ttyUSB0\r\n" },
        { "RepeatsLeftOut", "TopX=1\r\nPort=2\r\nTopX=9\r\n# x\r\nport=3\r\n",
            "TopX=15\r\nPort=4\r\nTopY=30\r\nWinX=7740\r\nWinY=4740\r\n# x\r\nport=3\r\n" },
        { "UnreadableValueReplaced", "; a\r\nWinX=abc\r\n; b\r\n",
            "; a\r\nWinX=7740\r\nPort=4\r\nTopX=15\r\nTopY=30\r\nWinY=4740\r\n; b\r\n" },
    };
    for (const auto& c : cases) {
        platform::FakeSettingsStore store;
        // An empty before stands for no file, so the store's content is left unset.
        if (!c.before.empty())
            store.content = c.before;
        WindowState state;
        state.text4.set("4");

        ASSERT_TRUE(writeSettings(store, state, { 15, 30, 7740, 4740 }).ok) << c.name;

        EXPECT_EQ(store.content, c.after) << c.name;
        // Read again, the file gives back what was saved.
        WindowState again;
        WindowPlacement placement;
        // Reading the saved file back checks that the kept lines do not disturb the settings
        // around them.
        EXPECT_EQ(readSettings(store, again, placement), SettingsRead::Complete) << c.name;
        EXPECT_EQ(again.text4.get(), "4") << c.name;
        EXPECT_FLOAT_EQ(placement.left, 15) << c.name;
        EXPECT_FLOAT_EQ(placement.top, 30) << c.name;
    }
}

TEST(SettingsWrite, AnUnwritableFileIsReportedAndLeftAsItWas)
{
    platform::FakeSettingsStore store;
    store.content = "Port=9\r\n";
    store.writable = false;
    WindowState state;

    // The failure shows in ok, and the old content stays untouched.
    EXPECT_FALSE(writeSettings(store, state, { 0, 0, 7740, 4740 }).ok);
    EXPECT_EQ(store.content, "Port=9\r\n");
}

TEST(SettingsWrite, KeepsOnlyWhatWasReadOfAHugeFile)
{
    using platform::SettingsStore;
    // A device line near the start, one cut by the end of what is read, one
    // far beyond it.
    std::string huge = "COM3=/dev/ttyUSB0\r\n";
    const std::string filler = "; a comment line to fill the file\r\n";
    // Filler lines bring the text to within 100 bytes of the read limit.
    while (huge.size() + filler.size() < SettingsStore::kMaxBytes - 100)
        huge += filler;
    // The run of semicolons is sized so that, with its CR LF, it ends exactly kMaxBytes − 8 bytes
    // in. The 19-byte COM4 line then straddles the limit.
    huge += std::string(SettingsStore::kMaxBytes - 8 - huge.size() - 2, ';') + "\r\n";
    huge += "COM4=/dev/ttyUSB1\r\n"; // the limit falls inside it
    ASSERT_EQ(huge.find("COM4="), SettingsStore::kMaxBytes - 8);
    // A megabyte of x and COM5 lie wholly past the limit and must not reach the saved file.
    huge += std::string(1 << 20, 'x') + "\r\nCOM5=/dev/far\r\n";
    platform::FakeSettingsStore store;
    store.content = huge;
    WindowState state;

    ASSERT_TRUE(writeSettings(store, state, { 15, 30, 7740, 4740 }).ok);

    // Everything read is kept, up to the last whole line.
    std::string kept = huge.substr(0, huge.find("COM4="));
    // The file has no setting lines, so the settings lead. Port=1 is the default field text. The
    // half-read COM4 line and everything after it are dropped.
    EXPECT_EQ(store.content, "Port=1\r\nTopX=15\r\nTopY=30\r\nWinX=7740\r\nWinY=4740\r\n" + kept);
}

// cut marks bytes that stopped at the read limit rather than at the file's end.
struct SplitCase {
    const char* bytes;
    bool cut;
    std::vector<std::string> lines;
};

TEST(SettingsLines, EndAtCrLfLfOrALoneCr)
{
    // CR LF, LF and a lone CR each end a line, so "C\r\r\n" gives "C" and an empty line. A final
    // line end adds no empty line. When cut, a last piece with no line end is dropped because it
    // may be partial. A lone CR still ends B, so B is kept.
    const std::vector<SplitCase> cases {
        { "A\r\nB\r\n", false, { "A", "B" } },
        { "A\nB", false, { "A", "B" } },
        { "A\rB\r", false, { "A", "B" } },
        { "A\r\n\rB\nC\r\r\nD", false, { "A", "", "B", "C", "", "D" } },
        { "A\r\n\r\nB", false, { "A", "", "B" } },
        { "\n\n", false, { "", "" } },
        { "", false, {} },
        // Cut short by the read limit: the last line may be incomplete.
        { "A\r\nCOM3=/dev/tty", true, { "A" } },
        { "A\r\nB\r", true, { "A", "B" } },
        { "no end at all", true, {} },
    };
    for (const auto& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(splitSettingsLines({ bytes, c.cut }), c.lines) << testing::PrintToString(bytes) << " cut=" << c.cut;
    }
}

// 2535.5 fits in seven significant digits, so it is written and read back exactly. Port 7 puts the
// arrows at 16 − 7 = 9. The device line stays last because the settings go ahead of it.
TEST(SettingsRoundTrip, ClosingAndStartingAgainRestoresPortAndPlace)
{
    platform::FakeSettingsStore store;
    store.content = "COM7=/dev/ttyACM0\r\n";
    {
        WindowState state;
        state.text4.set("7");
        ASSERT_TRUE(writeSettings(store, state, { 2535.5f, 1200, windowWidth, windowHeight }).ok);
    }
    WindowState state;
    auto load = loadWindowSettings(store, state, windowWidth, windowHeight, oneScreen());

    EXPECT_EQ(state.text4.get(), "7");
    EXPECT_EQ(state.vScroll4.value(), 9);
    EXPECT_FLOAT_EQ(load.placement.left, 2535.5f);
    EXPECT_FLOAT_EQ(load.placement.top, 1200);
    EXPECT_EQ(readAllLines(store).back(), "COM7=/dev/ttyACM0");
}

// A save builds on the file as the store hands it over inside its update,
// not on an earlier read: where several windows save at once, only that
// content is the one the save replaces.
TEST(SettingsRoundTrip, ASaveBuildsOnTheFileItsUpdateHandsOver)
{
    // The store's content is replaced just before the change runs, so the change sees only what
    // the other window left.
    struct SharedStore : platform::FakeSettingsStore {
        Written update(const Change& change) override
        {
            content = "COM5=/dev/ttyUSB1\r\n"; // another window's save, just before this one
            return FakeSettingsStore::update(change);
        }
    };
    SharedStore store;
    store.content = "COM3=/dev/ttyUSB0\r\n";
    WindowState state;
    state.text4.set("4");
    ASSERT_TRUE(writeSettings(store, state, { 15, 30, windowWidth, windowHeight }).ok);
    // COM3 from the earlier content is gone and COM5 from the content at update time remains. The
    // change was applied to the latter.
    EXPECT_EQ(readAllLines(store).back(), "COM5=/dev/ttyUSB1");
    EXPECT_EQ(readAllLines(store).front(), "Port=4");
}

} // namespace
TEST(PortDevices, SettingsLinesNameDevicesForPorts)
{
    // Only "COMn=" with n all digits, n a port from 1 to 15 and a non-empty device counts. A later
    // COM2 replaces the earlier one and its trailing CR is cut. Port 4's empty value falls back to
    // /dev/ttyS3, as an unmapped port does, and Port=3 names no device.
    auto devices = korvane::portDevicesFromLines({ "Port=3", "COM3=/dev/ttyUSB0", "COM16=/dev/x", "COMx=/dev/y",
        "COM4=", "COM2=/dev/a", "COM2=/dev/b\r", "COM5x=/dev/z", "COM 6=/dev/z", "COM7.0=/dev/z" });
    EXPECT_EQ(korvane::deviceForPort(3, devices), "/dev/ttyUSB0");
    EXPECT_EQ(korvane::deviceForPort(2, devices), "/dev/b");
    EXPECT_EQ(korvane::deviceForPort(1, devices), "/dev/ttyS0");
    EXPECT_EQ(korvane::deviceForPort(4, devices), "/dev/ttyS3");
    EXPECT_EQ(devices.size(), 2u);
}

} // namespace korvane

TEST(BaudLine, TheLastBaudLineNamesTheLineSpeed)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<int> baud;
        std::optional<std::string> invalid;
    };
    // The last Baud line decides, even when its value is bad. baud is then empty and invalid holds
    // the value as read, blanks and CR trimmed. 1234 is refused as a speed, not as a number. The
    // key must be exactly "Baud=" at the start of the line.
    const std::vector<Case> cases {
        { "none", { "Port=3", "TCP=10110" }, std::nullopt, std::nullopt },
        { "one", { "Port=3", "Baud=9600" }, 9600, std::nullopt },
        { "blanks and CR cut", { "Baud=115200 \r" }, 115200, std::nullopt },
        { "the last one counts", { "Baud=9600", "Baud=38400" }, 38400, std::nullopt },
        { "no such speed", { "Baud=1234" }, std::nullopt, "1234" },
        { "not a number", { "Baud=fast" }, std::nullopt, "fast" },
        { "empty", { "Baud=" }, std::nullopt, "" },
        { "a good one after a bad one", { "Baud=1234", "Baud=57600" }, 57600, std::nullopt },
        { "a bad one after a good one", { "Baud=57600", "Baud=x" }, std::nullopt, "x" },
        { "key is exact", { "baud=9600", "Baud =9600", "; Baud=9600", "BaudRate=9600" }, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        const korvane::BaudLine found = korvane::baudLineFrom(c.lines);
        EXPECT_EQ(found.baud, c.baud) << c.name;
        EXPECT_EQ(found.invalid, c.invalid) << c.name;
    }
}

TEST(OutputLines, NameTheNetworkOutputsOfTheSettingsFile)
{
    // Every TCP= and UDP= line counts, in order, with blanks and CR trimmed. Wrong-case keys, an
    // empty value, TCPX= and commented lines do not.
    auto outputs = korvane::outputLinesFrom({ "Port=3", "TCP=127.0.0.1:10110\r", "UDP=127.0.0.1:10111",
        "UDP=192.168.1.255:10110 ", "tcp=10110", "TCP=", "TCPX=1", "; TCP=1" });
    EXPECT_EQ(outputs.tcp, std::vector<std::string> { "127.0.0.1:10110" });
    EXPECT_EQ(outputs.udp, (std::vector<std::string> { "127.0.0.1:10111", "192.168.1.255:10110" }));
    EXPECT_FALSE(korvane::isOutputLine("TCPX=1"));
}

TEST(OutputFormLines, NameTheFormOfTheCycleTheLastLineCounts)
{
    // The last Dialect line wins. The wrong-case talker line is ignored, and the empty Talker=
    // leaves talker unset.
    auto form = korvane::outputFormLinesFrom({ "Port=3", "Dialect=classic", "Dialect=nmea-4.11\r", "Sentences=RMC,GGA ",
        "talker=GN", "Talker=", "MarkSimulated=1", "; Talker=II" });
    EXPECT_EQ(form.dialect, "nmea-4.11");
    EXPECT_EQ(form.sentences, "RMC,GGA");
    EXPECT_FALSE(form.talker);
    EXPECT_EQ(form.markSimulated, "1");
}

TEST(OutputFormLines, StayWhereTheyAreWhenTheWindowSaves)
{
    korvane::WindowState state;
    state.text4.set("2");
    korvane::WindowPlacement placement { 1, 2, 3, 4 };
    // The existing lines go in, so each setting is replaced in its own place and the form lines
    // between them pass through untouched.
    const auto lines = korvane::settingsLines(state, placement,
        { "Port=1", "Dialect=nmea-4.11", "TopX=0", "TopY=0", "WinX=0", "WinY=0", "Sentences=RMC,GGA", "Talker=GN",
            "MarkSimulated=1" });
    EXPECT_EQ(lines,
        (std::vector<std::string> { "Port=2", "Dialect=nmea-4.11", "TopX=1", "TopY=2", "WinX=3", "WinY=4",
            "Sentences=RMC,GGA", "Talker=GN", "MarkSimulated=1" }));
}
