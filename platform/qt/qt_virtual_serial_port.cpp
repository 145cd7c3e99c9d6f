#include "platform/qt/qt_virtual_serial_port.h"

#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/pty_link.h"

namespace korvane::platform {
namespace {

std::string systemError(int error)
{
    return std::strerror(error);
}

bool setFlags(int fd, bool nonBlocking)
{
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return false;
    if (!nonBlocking)
        return true;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Raw, so that CR LF reach the consumer unchanged; the speed and framing are
// only for show (a pseudo-terminal has no line) but consumers may look.
bool makeRaw4800(int fd)
{
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    ::cfsetispeed(&tio, B4800);
    ::cfsetospeed(&tio, B4800);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

VirtualSerialPort::Creation VirtualSerialPort::create(const std::string& link)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return { nullptr, "Cannot create a pseudo-terminal: " + systemError(errno) };
    std::array<char, 256> name {};
    std::string problem;
    if (::ptsname_r(master, name.data(), name.size()) != 0)
        problem = "Cannot name the pseudo-terminal: " + systemError(errno);
    else if (!setFlags(master, true) || !setFlags(slave, false) || !makeRaw4800(slave))
        problem = "Cannot set up the pseudo-terminal: " + systemError(errno);
    if (problem.empty() && !link.empty())
        problem = placePtyLink(link, name.data());
    if (!problem.empty()) {
        ::close(master);
        ::close(slave);
        return { nullptr, problem };
    }
    std::unique_ptr<VirtualSerialPort> port(new VirtualSerialPort(master, slave, name.data()));
    port->link_ = link;
    return { std::move(port), {} };
}

VirtualSerialPort::VirtualSerialPort(int master, int slave, std::string slavePath)
    : master_(master)
    , slave_(slave)
    , slavePath_(std::move(slavePath))
    , writable_(std::make_unique<QSocketNotifier>(master, QSocketNotifier::Write))
    , readable_(std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read))
{
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, writable_.get(), [this] { flush(); });
    QObject::connect(readable_.get(), &QSocketNotifier::activated, readable_.get(), [this] { discardInput(); });
}

VirtualSerialPort::~VirtualSerialPort()
{
    close();
    writable_.reset();
    readable_.reset();
    removeLink();
    ::close(master_);
    ::close(slave_);
}

bool VirtualSerialPort::open(const std::string&)
{
    if (broken_)
        return false;
    open_ = true;
    return true;
}

bool VirtualSerialPort::write(std::string_view bytes)
{
    if (bytes.empty())
        return true;
    if (!open_ || buffer_.size() >= kBufferCap) {
        ++refusedWrites_;
        refusedBytes_ += bytes.size();
        return false;
    }
    dropWhatNobodyReads();
    buffer_.append(bytes);
    if (flush() && !buffer_.empty())
        writable_->setEnabled(true);
    return true;
}

std::size_t VirtualSerialPort::pendingBytes() const
{
    dropWhatNobodyReads();
    return buffer_.size() + unreadByConsumer();
}

// Bytes the terminal has taken but no consumer has read yet wait in the
// slave's input queue; our own descriptor can count them.
std::size_t VirtualSerialPort::unreadByConsumer() const
{
    int unread = 0;
    if (::ioctl(slave_, FIONREAD, &unread) != 0 || unread < 0)
        unread = 0;
    return static_cast<std::size_t>(unread);
}

void VirtualSerialPort::dropWhatNobodyReads() const
{
    const auto now = std::chrono::steady_clock::now();
    const std::size_t unread = unreadByConsumer();
    const std::size_t consumed = writtenToTerminal_ - droppedUnread_ - unread;
    if (unread == 0 || consumed != consumedLastSeen_) {
        consumerLastRead_ = now;
    } else if (now - consumerLastRead_ >= kUnreadDropAfter && ::tcflush(slave_, TCIFLUSH) == 0) {
        droppedUnread_ += unread;
        consumerLastRead_ = now;
    }
    consumedLastSeen_ = consumed;
}

void VirtualSerialPort::close()
{
    if (!open_)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kCloseDeadline;
    while (flush() && !buffer_.empty()) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd { master_, POLLOUT, 0 };
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            break;
    }
    // What the terminal could not take in time is given up: a reader that
    // has stalled for a second will not miss it.
    buffer_.clear();
    writable_->setEnabled(false);
    open_ = false;
    if (onClosed)
        onClosed();
}

// Writes what the terminal takes now. False when the terminal has failed.
bool VirtualSerialPort::flush()
{
    while (!buffer_.empty()) {
        const ssize_t n = ::write(master_, buffer_.data(), buffer_.size());
        if (n > 0) {
            buffer_.erase(0, static_cast<std::size_t>(n));
            writtenToTerminal_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail("The pseudo-terminal " + slavePath_ + " refuses writes: " + systemError(errno));
            return false;
        }
        break;
    }
    if (buffer_.empty())
        writable_->setEnabled(false);
    return true;
}

void VirtualSerialPort::discardInput()
{
    std::array<char, 4096> scratch;
    for (;;) {
        const ssize_t n = ::read(master_, scratch.data(), scratch.size());
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of input or an error: the descriptor would stay readable and
        // wake us forever, so stop listening.
        readable_->setEnabled(false);
        return;
    }
}

void VirtualSerialPort::fail(const std::string& reason)
{
    if (broken_)
        return;
    broken_ = true;
    const bool wasOpen = open_;
    open_ = false;
    buffer_.clear();
    writable_->setEnabled(false);
    readable_->setEnabled(false);
    if (!wasOpen)
        return;
    // Reported from the event loop, so the owner may destroy us in its handler.
    QTimer::singleShot(0, writable_.get(), [this, reason] {
        auto handler = onFailure;
        if (handler)
            handler(reason);
    });
}

void VirtualSerialPort::removeLink()
{
    removePtyLink(link_, slavePath_);
}

} // namespace korvane::platform
