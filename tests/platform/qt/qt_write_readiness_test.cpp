/*
 * Fills a non-blocking pipe until it takes no more, watches its write end through
 * QtWriteReadiness, and checks two things: onWritable fires only once a reader drains the pipe,
 * and it fires no more after the handler calls watch(false).
 */
#include "platform/qt/qt_write_readiness.h"

#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

TEST(QtWriteReadinessTest, SaysWhenAFullPipeHasRoomAgainOnlyWhileWatched)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    const std::string block(4096, 'x');
    // Writes until the kernel refuses, so the pipe has no room left when watching starts.
    while (::write(fds[1], block.data(), block.size()) > 0) { }
    QtWriteReadiness readiness(fds[1]);
    int writable = 0;
    readiness.onWritable = [&] {
        ++writable;
        readiness.watch(false);
    };
    EXPECT_FALSE(readiness.watching());
    readiness.watch(true);
    QTest::qWait(30);
    EXPECT_EQ(writable, 0) << "a full pipe has no room";

    char sink[65536];
    while (::read(fds[0], sink, sizeof sink) > 0) { }
    EXPECT_TRUE(testing::waitFor([&] { return writable == 1; }));
    QTest::qWait(30);
    EXPECT_EQ(writable, 1) << "not watched any more";
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
} // namespace korvane::platform
