/*
 * Tests that OverloadNotices turns changes of lineOverloaded into notices. It gives Began when the
 * line falls behind and Ended when it catches up. A set that leaves the value unchanged gives
 * nothing, and so does any change after the object is destroyed.
 */
#include "app/overload_notices.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::app {
namespace {

using Kind = platform::Notice::Kind;

TEST(OverloadNotices, EachChangeOfTheLineIsOneNoticeAboutItsDevice)
{
    struct Case {
        const char* name;
        std::vector<bool> overloaded; // the line's state, one change after another
        std::vector<Kind> notices;
    };
    // Three sets of true give one Began, because Field::set notifies only when the value really
    // changes; false from the start stays silent for the same reason.
    const std::vector<Case> cases {
        { "never", {}, {} },
        { "falls behind", { true }, { Kind::Began } },
        { "falls behind and catches up", { true, false }, { Kind::Began, Kind::Ended } },
        { "stays behind however often it is set", { true, true, true }, { Kind::Began } },
        { "twice", { true, false, true, false }, { Kind::Began, Kind::Ended, Kind::Began, Kind::Ended } },
        { "clear to begin with says nothing", { false, false }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowState state;
        std::vector<platform::Notice> said;
        {
            // The inner braces end the object's life, so the toggle after them checks that it
            // stops listening. The subject callback supplies the device path that each notice
            // carries.
            OverloadNotices notices(
                state, [] { return "/dev/pts/7"; }, [&](const auto& n) { said.push_back(n); });
            for (bool overloaded : c.overloaded)
                state.lineOverloaded.set(overloaded);
        }
        state.lineOverloaded.set(!state.lineOverloaded.get()); // after the object is gone: nothing
        ASSERT_EQ(said.size(), c.notices.size());
        for (std::size_t i = 0; i < said.size(); ++i) {
            EXPECT_EQ(said[i].kind, c.notices[i]);
            EXPECT_EQ(said[i].subject, "/dev/pts/7");
            EXPECT_EQ(said[i].state, OverloadNotices::kState) << "Began and Ended pair up";
            EXPECT_FALSE(said[i].text.empty());
            EXPECT_EQ(said[i].text.find("Leitung"), std::string::npos) << "English on the console";
        }
    }
}

} // namespace
} // namespace korvane::app
