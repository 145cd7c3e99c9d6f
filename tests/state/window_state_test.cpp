#include <gtest/gtest.h>

#include <vector>

#include "state/port_pair.h"
#include "state/window_state.h"

using korvane::Control;
using korvane::WindowState;

namespace {

TEST(WindowState, ScrollBarOutsideItsRangeFailsAndKeepsItsValue)
{
    WindowState s;
    std::vector<Control> heard;
    s.subscribe([&](Control c) { heard.push_back(c); });
    EXPECT_FALSE(s.vScroll3.set(201));
    EXPECT_FALSE(s.vScroll3.set(-201));
    EXPECT_FALSE(s.hScroll1.set(-1));
    EXPECT_EQ(s.vScroll3.value(), 0);
    EXPECT_TRUE(s.vScroll3.set(0)); // its own value: no notification
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(s.vScroll3.set(-200));
    EXPECT_EQ(heard, std::vector<Control> { Control::VScroll3 });
}

TEST(PortPair, FieldAndArrowsKeepEachOtherInStep)
{
    WindowState s;
    s.text4.set("7");
    EXPECT_EQ(s.vScroll4.value(), 9);
    s.vScroll4.set(s.vScroll4.value() - 1); // upper arrow
    EXPECT_EQ(s.text4.get(), "8");
    s.vScroll4.set(1);
    EXPECT_EQ(s.text4.get(), "15");
    s.vScroll4.set(15);
    EXPECT_EQ(s.text4.get(), "1");
    s.text4.set("2.5"); // 16 - 2.5 = 13.5 rounds to 14, which writes "2" back
    EXPECT_EQ(s.vScroll4.value(), 14);
    EXPECT_EQ(s.text4.get(), "2");
}

TEST(PortPair, AnEntryThatIsNoPortLeavesTheArrowsWhereTheyAre)
{
    for (const char* entry : { "", "0", "16", "abc", "99999999" }) {
        WindowState s;
        s.text4.set("4");
        s.text4.set(entry);
        EXPECT_EQ(s.vScroll4.value(), 12) << '"' << entry << '"';
        EXPECT_EQ(s.text4.get(), entry);
    }
}

// An entry names the port its leading number rounds to (half to even); one
// that rounds outside 1 to 15 names none and takes the port error path.
TEST(PortPair, AnEntryNamesThePortItsLeadingNumberRoundsTo)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "3", 3 },
        { "3a", 3 },
        { "3,", 3 },
        { "2.5", 2 },
        { "3.5", 4 },
        { "0", std::nullopt },
        { "16", std::nullopt },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "1", 1 },
        { "15", 15 },
        { " 3 ", 3 },
        { "+3", 3 },
        { "007", 7 },
        { "1 5", 1 },
        { "0.5", std::nullopt },
        { "0.6", 1 },
        { "14.5", 14 },
        { "15.5", std::nullopt },
        { "-1", std::nullopt },
        { "1E1", 10 },
        { ".", std::nullopt },
        { "9999999999", std::nullopt },
    };
    for (const auto& [entry, port] : cases)
        EXPECT_EQ(korvane::portNumberFromEntry(entry), port) << '"' << entry << '"';
}

// Whatever the field holds, the arrows stand where the port it names puts
// them, so the number shown and the port opened never disagree.
TEST(PortPair, TheArrowsAgreeWithThePortAnEntryNames)
{
    for (const char* entry : { "3a", "3,", "2.5", "3.5", "14.5", "0.6" }) {
        WindowState s;
        s.text4.set(entry);
        auto port = korvane::portNumberFromEntry(entry);
        ASSERT_TRUE(port) << '"' << entry << '"';
        EXPECT_EQ(16 - s.vScroll4.value(), *port) << '"' << entry << '"';
        EXPECT_EQ(korvane::portNumberFromEntry(s.text4.get()), port) << '"' << entry << '"';
    }
}

TEST(WindowState, LogKeepsTheNewest800Characters)
{
    WindowState s;
    s.text1.set(std::string(800, 'o'));
    std::string line = std::string(70, 's') + "\r\n";
    s.prependToLog(line);
    EXPECT_EQ(s.text1.get().size(), 800u);
    EXPECT_EQ(s.text1.get(), line + std::string(728, 'o'));
}

} // namespace
