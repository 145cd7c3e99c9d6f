/*
 * Checks that QtEventLoop::post only queues work, that the Qt loop runs it in posting order, and
 * that queued work is dropped with the loop.
 */
#include "platform/qt/qt_event_loop.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

TEST(QtEventLoopTest, RunsPostedWorkFromTheLoopInOrderAndDropsItWithTheLoop)
{
    std::string ran;
    {
        QtEventLoop loop;
        loop.post([&] { ran += "a"; });
        loop.post([&] { ran += "b"; });
        EXPECT_EQ(ran, "") << "nothing runs inside post()";
        EXPECT_TRUE(testing::waitFor([&] { return ran == "ab"; }));
    }
    auto loop = std::make_unique<QtEventLoop>();
    loop->post([&] { ran += "late"; });
    // The loop is destroyed before any waiting, so "late" must never be appended.
    loop.reset();
    QTest::qWait(20);
    EXPECT_EQ(ran, "ab");
}

} // namespace
} // namespace korvane::platform
