/*
 * Checks that playbackLinesFrom picks the playback keys out of raw settings lines, and that
 * writeSettings rewrites its own keys while keeping every playback line where it stood.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_settings_store.h"
#include "settings/playback_lines.h"
#include "settings/settings_file.h"
#include "state/window_state.h"

namespace korvane {
namespace {

TEST(PlaybackLines, NameHowTheWindowPlaysARecording)
{
    // Key names match exactly, so "rate=3" and "Looping=1" are ignored, and so is the commented ";
    // Loop=1". A trailing "\r" or space is trimmed from values.
    const PlaybackLines lines = playbackLinesFrom({ "Port=3", "Pace=interval", "Pace=recorded\r", "Rate=10 ",
        "Loop=", "From=08:14:20", "To=08:15:00", "Retime=1", "; Loop=1", "rate=3", "Looping=1", "WaitForConsumer=1" });
    EXPECT_EQ(lines.pace, "recorded") << "the last line of a key counts";
    EXPECT_EQ(lines.rate, "10");
    EXPECT_EQ(lines.loop, std::nullopt) << "an empty value and other keys are no Loop line";
    EXPECT_EQ(lines.from, "08:14:20");
    EXPECT_EQ(lines.to, "08:15:00");
    EXPECT_EQ(lines.retime, "1");
    EXPECT_EQ(lines.waitForConsumer, "1");
}

TEST(PlaybackLines, AreKeptInPlaceWhenTheWindowSaves)
{
    platform::FakeSettingsStore store;
    store.content = "Port=1\r\nPace=recorded\r\nTopX=5\r\nRate=max\r\nLoop=1\r\nFrom=08:14:20\r\nTo=08:15:00\r\n"
                    "Retime=1\r\n";
    WindowState state;
    state.text4.set("4");
    // The four numbers become TopX, TopY, WinX and WinY, and text4 becomes the Port value. The
    // existing Port and TopX lines are rewritten in place.
    ASSERT_TRUE(writeSettings(store, state, { 15, 30, 7740, 4740 }).ok);
    EXPECT_EQ(store.content,
        "Port=4\r\nPace=recorded\r\nTopX=15\r\nTopY=30\r\nWinX=7740\r\nWinY=4740\r\nRate=max\r\nLoop=1\r\n"
        "From=08:14:20\r\nTo=08:15:00\r\nRetime=1\r\n")
        << "each playback line stays where it was; the missing settings follow the last one present";
    const PlaybackLines again = playbackLinesFrom(readAllLines(store));
    EXPECT_EQ(again.pace, "recorded");
    EXPECT_EQ(again.rate, "max");
}

} // namespace
} // namespace korvane
