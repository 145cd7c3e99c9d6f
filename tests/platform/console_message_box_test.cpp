#include "platform/posix/console_message_box.h"

#include <gtest/gtest.h>
#include <sstream>

namespace korvane::platform {
namespace {

TEST(ConsoleMessageBoxTest, WritesTitleAndTextAndCountsAsClosedAtOnce)
{
    std::ostringstream out;
    ConsoleMessageBox messages(out);
    int closed = 0;

    messages.showCritical("Com-Port richtig?", "Haben sie den richtigen Port gewählt?", [&] { ++closed; });
    EXPECT_EQ(out.str(), "Com-Port richtig?: Haben sie den richtigen Port gewählt?\n");
    EXPECT_EQ(closed, 1);

    messages.showCritical("Datei", "fehlt", nullptr);
    EXPECT_EQ(out.str(), "Com-Port richtig?: Haben sie den richtigen Port gewählt?\nDatei: fehlt\n");
}

} // namespace
} // namespace korvane::platform
