/*
 * Checks that a CloseGroup calls its close callback exactly once, and only after seal() has been
 * called and every callable handed out by member() has been called, in either order; repeated or
 * copied member calls add nothing.
 */
#include "platform/close_group.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace korvane::platform {
namespace {

TEST(CloseGroup, ClosedOnceEveryMemberHasReportedAndTheGroupIsSealed)
{
    struct Case {
        const char* name;
        int members;
        std::vector<int> reports; // member indices, in order; -1 seals
        std::vector<int> closedAfter; // how many `closed` calls after each step
    };
    const Case cases[] = {
        { "none: closed when sealed", 0, { -1 }, { 1 } },
        { "all before the seal", 2, { 0, 1, -1 }, { 0, 0, 1 } },
        { "seal first", 2, { -1, 1, 0 }, { 0, 0, 1 } },
        { "a member twice counts once", 2, { -1, 0, 0, 1 }, { 0, 0, 0, 1 } },
        { "nothing after the end", 1, { -1, 0, 0 }, { 0, 1, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int closed = 0;
        CloseGroup group([&] { ++closed; });
        std::vector<std::function<void()>> members;
        for (int i = 0; i < c.members; ++i)
            members.push_back(group.member());
        for (std::size_t step = 0; step < c.reports.size(); ++step) {
            if (c.reports[step] < 0)
                group.seal();
            else
                members[static_cast<std::size_t>(c.reports[step])]();
            // Checked after every step, so a close that comes early or comes twice is caught at
            // the step that caused it; in "seal first" the close comes at the third step, when
            // member 0 reports last.
            EXPECT_EQ(closed, c.closedAfter[step]) << "after step " << step;
        }
    }
}

TEST(CloseGroup, ACopiedMemberIsStillOneClose)
{
    int closed = 0;
    CloseGroup group([&] { ++closed; });
    auto first = group.member();
    auto copy = first;
    auto second = group.member();
    group.seal();
    first();
    // A copy reports for the same member as its original, so calling it after the original adds
    // nothing.
    copy();
    EXPECT_EQ(closed, 0) << "the second member has not reported";
    second();
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace korvane::platform
