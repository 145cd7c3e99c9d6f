#include "platform/qt/qt_timer.h"

#include <algorithm>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace korvane::platform {

QtTimer::QtTimer()
    : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { expired(); });
}

QtTimer::~QtTimer()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

// A negative interval means the soonest tick; a zero one disarms a timerfd,
// so the soonest is one nanosecond.
void QtTimer::start(int intervalMs)
{
    if (fd_ < 0)
        return;
    const std::int64_t ns = std::max<std::int64_t>(std::int64_t(intervalMs) * 1000000, 1);
    itimerspec due {};
    due.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    due.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    active_ = ::timerfd_settime(fd_, 0, &due, nullptr) == 0;
}

void QtTimer::stop()
{
    if (fd_ < 0)
        return;
    itimerspec off {};
    ::timerfd_settime(fd_, 0, &off, nullptr);
    // A tick that already fired but is not yet read must not arrive later.
    std::uint64_t expirations = 0;
    [[maybe_unused]] auto n = ::read(fd_, &expirations, sizeof expirations);
    active_ = false;
}

void QtTimer::expired()
{
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations || !active_)
        return;
    active_ = false;
    // The handler may destroy this timer: call a copy.
    auto handler = onTick;
    if (handler)
        handler();
}

} // namespace korvane::platform
