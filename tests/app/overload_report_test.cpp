/*
 * Drives a window state's line-overloaded flag through runs of values while an overload report
 * writes to a string stream, then counts what it wrote: one line for each change into or out of
 * overload, nothing for repeats or for an initial clear value, and nothing once the report is
 * destroyed.
 */
#include "app/overload_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace korvane::app {
namespace {

struct Case {
    const char* name;
    std::vector<bool> overloaded; // the line's state, one change after another
    int fallsBehind; // lines saying so
    int keepsUp;
};

// Counts occurrences of what in text, overlapping ones included, because each search resumes one
// character after the last hit: count("aaa", "aa") is 2.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(OverloadReport, SaysEachChangeOfTheLineOnce)
{
    const std::vector<Case> cases {
        { "never", {}, 0, 0 },
        { "falls behind", { true }, 1, 0 },
        { "falls behind and catches up", { true, false }, 1, 1 },
        { "stays behind however often it is set", { true, true, true }, 1, 0 },
        { "twice", { true, false, true, false }, 2, 2 },
        { "clear to begin with says nothing", { false, false }, 0, 0 },
    };
    for (const auto& c : cases) {
        WindowState state;
        std::ostringstream out;
        {
            // The report lives only in this block, so its destructor has run before the flag is
            // flipped below.
            OverloadReport report(state, out);
            for (bool overloaded : c.overloaded)
                state.lineOverloaded.set(overloaded);
        }
        state.lineOverloaded.set(!state.lineOverloaded.get()); // after the report is gone: nothing
        const std::string said = out.str();
        EXPECT_EQ(count(said, "Leitung überlastet"), c.fallsBehind) << c.name << ":\n" << said;
        EXPECT_EQ(count(said, "keeps up again"), c.keepsUp) << c.name << ":\n" << said;
        EXPECT_EQ(count(said, "\n"), c.fallsBehind + c.keepsUp) << c.name << ": one line each";
    }
}

} // namespace
} // namespace korvane::app
