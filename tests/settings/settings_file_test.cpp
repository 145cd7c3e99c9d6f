#include "settings/port_devices.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/fake/fake_text_files.h"
#include "state/window_state.h"

namespace korvane {
namespace {

constexpr const char* path = "Korvane.ini";

// A 1280 × 720 pixel primary screen and a window of 516 × 316 pixels (frame).
constexpr float windowWidth = 7740;
constexpr float windowHeight = 4740;
const TwipsRect primaryScreen { 0, 0, 19200, 10800 };
constexpr float centredLeft = (19200 - windowWidth) / 2; // 5730
constexpr float centredTop = (10800 - windowHeight) / 2; // 3030

ScreenLayout oneScreen()
{
    return { primaryScreen, { primaryScreen } };
}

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
    platform::FakeTextFiles files;
    if (c.file)
        files.contents[path] = *c.file;
    WindowState state;

    auto load = loadWindowSettings(files, path, state, windowWidth, windowHeight, oneScreen());

    EXPECT_EQ(state.text4.get(), c.text4);
    EXPECT_EQ(state.vScroll4.value(), c.vScroll4);
    EXPECT_FLOAT_EQ(load.placement.left, c.left);
    EXPECT_FLOAT_EQ(load.placement.top, c.top);
    // The window keeps its own size whatever the file says.
    EXPECT_FLOAT_EQ(load.placement.width, windowWidth);
    EXPECT_FLOAT_EQ(load.placement.height, windowHeight);
    EXPECT_EQ(load.read, c.read);
    EXPECT_EQ(load.recentred, c.recentred);
    EXPECT_EQ(files.openReaders, 0) << "the file is closed after reading";
}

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

TEST(SettingsLoad, ReadsSixCharactersOfAPlaceEvenFarOffScreen)
{
    platform::FakeTextFiles files;
    files.contents[path] = "TopX=1234567\r\nTopY=-1234567\r\n";
    WindowState state;
    WindowPlacement placement;

    EXPECT_EQ(readSettings(files, path, state, placement), SettingsRead::Complete);
    EXPECT_FLOAT_EQ(placement.left, 123456);
    EXPECT_FLOAT_EQ(placement.top, -12345);
    // Window load then puts the window back where it can be reached.
    auto load = loadWindowSettings(files, path, state, windowWidth, windowHeight, oneScreen());
    EXPECT_TRUE(load.recentred);
    EXPECT_FLOAT_EQ(load.placement.left, centredLeft);
}

TEST(SettingsLoad, AnySecondScreenKeepsThePlace)
{
    // A screen to the left of the primary one, with negative coordinates.
    TwipsRect left { -28800, 0, 28800, 16200 };
    platform::FakeTextFiles files;
    files.contents[path] = "TopX=-20000\r\nTopY=600\r\n";
    WindowState state;

    auto withSecond
        = loadWindowSettings(files, path, state, windowWidth, windowHeight, { primaryScreen, { primaryScreen, left } });
    auto withoutSecond = loadWindowSettings(files, path, state, windowWidth, windowHeight, oneScreen());

    EXPECT_FLOAT_EQ(withSecond.placement.left, -20000);
    EXPECT_FALSE(withSecond.recentred);
    EXPECT_FLOAT_EQ(withoutSecond.placement.left, centredLeft);
    EXPECT_TRUE(withoutSecond.recentred);
}

TEST(SettingsLoad, CentresOnThePrimaryScreenWhereverItLies)
{
    auto p = centredPlacement(7620, 4260, { 15000, -300, 19200, 10800 });
    EXPECT_FLOAT_EQ(p.left, 15000 + (19200 - 7620) / 2.0f);
    EXPECT_FLOAT_EQ(p.top, -300 + (10800 - 4260) / 2.0f);
}

// A reader that fails after its first line; asked again it would go on.
class FailingFiles : public platform::TextFiles {
public:
    class Reader : public platform::LineReader {
    public:
        std::optional<std::string> readLine() override
        {
            ++calls;
            if (calls == 1)
                return "Port=3";
            if (calls == 2)
                return std::nullopt; // the read error
            return "Port=9";
        }
        int calls = 0;
    };
    std::unique_ptr<platform::LineReader> openForReading(const std::string&) override
    {
        return std::make_unique<Reader>();
    }
    bool writeLines(const std::string&, const std::vector<std::string>&) override { return false; }
};

TEST(SettingsLoad, ALineThatCannotBeReadEndsTheReadingKeepingWhatCameBefore)
{
    FailingFiles files;
    WindowState state;
    WindowPlacement placement { 1, 2, 3, 4 };

    readSettings(files, path, state, placement);

    EXPECT_EQ(state.text4.get(), "3");
    EXPECT_EQ(state.vScroll4.value(), 13);
}

TEST(SettingsWrite, WritesTheFiveLinesWithCrLfInOrder)
{
    platform::FakeTextFiles files;
    WindowState state;
    state.text4.set("3");

    ASSERT_TRUE(writeSettings(files, path, state, { 2010, 1500, 7740, 4740 }));

    EXPECT_EQ(files.contents[path], "Port=3\r\nTopX=2010\r\nTopY=1500\r\nWinX=7740\r\nWinY=4740\r\n");
}

TEST(SettingsWrite, ValuesAreSingleNumbersWithoutBlankAndPortTextUnchanged)
{
    WindowState state;
    state.text4.set("x7 "); // not a port: written as the field shows it

    auto lines = settingsLines(state, { -150, 0.5f, 1234.5678f, 1e8f }, {});

    std::vector<std::string> expected { "Port=x7 ", "TopX=-150", "TopY=.5", "WinX=1234.568", "WinY=1E+08" };
    EXPECT_EQ(lines, expected);
}

TEST(SettingsWrite, KeepsThePortDeviceLinesOfTheOldFileAfterTheFive)
{
    platform::FakeTextFiles files;
    files.contents[path] = "Port=1\r\nCOM3=/dev/ttyUSB0\r\nTopX=5\r\n; note\r\nCOM16=/dev/ttyS9\r\nCOM2=/dev/pts/4\r\n"
                           "com4=/dev/ttyS1\r\nCOM5=\r\n";
    WindowState state;
    state.text4.set("4");

    ASSERT_TRUE(writeSettings(files, path, state, { 15, 30, 7740, 4740 }));

    EXPECT_EQ(files.contents[path],
        "Port=4\r\nTopX=15\r\nTopY=30\r\nWinX=7740\r\nWinY=4740\r\nCOM3=/dev/ttyUSB0\r\nCOM2=/dev/pts/4\r\n");
    EXPECT_EQ(files.openReaders, 0);
}

TEST(SettingsWrite, AnUnwritableFileIsReportedAndLeftAsItWas)
{
    platform::FakeTextFiles files;
    files.contents[path] = "Port=9\r\n";
    files.unwritable.push_back(path);
    WindowState state;

    EXPECT_FALSE(writeSettings(files, path, state, { 0, 0, 7740, 4740 }));
    EXPECT_EQ(files.contents[path], "Port=9\r\n");
}

TEST(SettingsRoundTrip, ClosingAndStartingAgainRestoresPortAndPlace)
{
    platform::FakeTextFiles files;
    files.contents[path] = "COM7=/dev/ttyACM0\r\n";
    {
        WindowState state;
        state.text4.set("7");
        ASSERT_TRUE(writeSettings(files, path, state, { 2535.5f, 1200, windowWidth, windowHeight }));
    }
    WindowState state;
    auto load = loadWindowSettings(files, path, state, windowWidth, windowHeight, oneScreen());

    EXPECT_EQ(state.text4.get(), "7");
    EXPECT_EQ(state.vScroll4.value(), 9);
    EXPECT_FLOAT_EQ(load.placement.left, 2535.5f);
    EXPECT_FLOAT_EQ(load.placement.top, 1200);
    EXPECT_EQ(readAllLines(files, path).back(), "COM7=/dev/ttyACM0");
}

} // namespace
TEST(PortDevices, SettingsLinesNameDevicesForPorts)
{
    auto devices = korvane::portDevicesFromLines(
        { "Port=3", "COM3=/dev/ttyUSB0", "COM16=/dev/x", "COMx=/dev/y", "COM4=", "COM2=/dev/a", "COM2=/dev/b\r" });
    EXPECT_EQ(korvane::deviceForPort(3, devices), "/dev/ttyUSB0");
    EXPECT_EQ(korvane::deviceForPort(2, devices), "/dev/b");
    EXPECT_EQ(korvane::deviceForPort(1, devices), "/dev/ttyS0");
    EXPECT_EQ(korvane::deviceForPort(4, devices), "/dev/ttyS3");
    EXPECT_EQ(devices.size(), 2u);
}

} // namespace korvane
