// Posting work to the event loop, as the fakes and PostedCalls do it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fake/fake_event_loop.h"
#include "platform/posted_calls.h"

namespace korvane::platform {
namespace {

TEST(FakeEventLoop, RunsPostedWorkInOrderOnlyWhenTurnedAndWhatItPostsInTheSameTurn)
{
    FakeEventLoop loop;
    std::string ran;
    loop.post([&] {
        ran += "a";
        // Posted during the run, yet it runs in the same runPending call, after "b".
        loop.post([&] { ran += "c"; });
    });
    loop.post([&] { ran += "b"; });
    EXPECT_EQ(ran, "") << "nothing runs inside post()";
    EXPECT_EQ(loop.pending(), 2u);
    // runPending returns how many calls it ran: three, counting the one posted during the turn.
    EXPECT_EQ(loop.runPending(), 3);
    EXPECT_EQ(ran, "abc");
    EXPECT_EQ(loop.runPending(), 0);
}

TEST(FakeEventLoop, WorkThatAlwaysPostsMoreIsAFault)
{
    FakeEventLoop loop;
    std::function<void()> again = [&] { loop.post(again); };
    loop.post(again);
    // runPending(100) throws runtime_error rather than running forever on work that keeps posting
    // itself.
    EXPECT_THROW(loop.runPending(100), std::runtime_error);
}

TEST(PostedCalls, WhatIsStillDueWhenTheOwnerGoesIsDropped)
{
    struct Case {
        const char* name;
        bool destroy;
        std::string expected;
    };
    const Case cases[] = {
        { "kept", false, "12" },
        { "owner gone", true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEventLoop loop;
        std::string ran;
        auto calls = std::make_unique<PostedCalls>(loop);
        calls->post([&] { ran += "1"; });
        calls->post([&] { ran += "2"; });
        // Destroying the PostedCalls before the loop turns drops both posted calls, so neither
        // runs.
        if (c.destroy)
            calls.reset();
        loop.runPending();
        EXPECT_EQ(ran, c.expected);
    }
}

} // namespace
} // namespace korvane::platform
