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

speed_t termiosSpeed(int baud)
{
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B4800;
    }
}

// Raw, so that CR LF reach the consumer unchanged; the speed and framing are
// only for show (a pseudo-terminal has no line) but consumers may look.
bool makeRaw(int fd, int baud)
{
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    ::cfsetispeed(&tio, termiosSpeed(baud));
    ::cfsetospeed(&tio, termiosSpeed(baud));
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// The slave side's settings as the consumer left them (a pseudo-terminal's
// master reads the slave's), as bytes to compare.
std::string terminalSettings(int master)
{
    termios tio {};
    if (::tcgetattr(master, &tio) != 0)
        return {};
    return std::string(reinterpret_cast<const char*>(&tio), sizeof tio);
}

} // namespace

VirtualSerialPort::Creation VirtualSerialPort::create(const std::string& link, int baud)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return { nullptr, "Cannot create a pseudo-terminal: " + systemError(errno) };
    std::array<char, 256> name {};
    std::string problem;
    if (::ptsname_r(master, name.data(), name.size()) != 0)
        problem = "Cannot name the pseudo-terminal: " + systemError(errno);
    else if (!setFlags(master, true) || !setFlags(slave, false) || !makeRaw(slave, baud))
        problem = "Cannot set up the pseudo-terminal: " + systemError(errno);
    if (problem.empty() && !link.empty())
        problem = placePtyLink(link, name.data());
    if (!problem.empty()) {
        ::close(master);
        ::close(slave);
        return { nullptr, problem };
    }
    std::unique_ptr<VirtualSerialPort> port(new VirtualSerialPort(master, slave, name.data(), baud));
    port->link_ = link;
    return { std::move(port), {} };
}

VirtualSerialPort::VirtualSerialPort(int master, int slave, std::string slavePath, int baud)
    : master_(master)
    , slavePath_(std::move(slavePath))
    , lineModel_(LineRate::atBaud(baud))
    , writable_(std::make_unique<QtWriteReadiness>(master))
    , writer_(std::make_unique<DescriptorWriter>(master, *writable_, kBufferCap))
    , readable_(std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read))
{
    // The terminal (and its raw settings) lives as long as the master side;
    // not holding the slave open ourselves is what lets us see whether a
    // consumer has it open.
    ::close(slave);
    writer_->onFlushed = [this](DescriptorWriter::Flush flushed) { afterFlush(flushed); };
    QObject::connect(readable_.get(), &QSocketNotifier::activated, readable_.get(), [this] { discardInput(); });
    // While nobody has the terminal open, look now and then whether someone
    // has opened it, so that what a consumer sends is read from the start.
    consumerWatch_.setInterval(std::chrono::milliseconds(200));
    QObject::connect(&consumerWatch_, &QTimer::timeout, readable_.get(), [this] { noteConsumer(); });
    // From the start too: a consumer may open the terminal before its
    // hang-up was ever seen.
    consumerWatch_.start();
    consumerSettle_.setInterval(kSettleLook);
    QObject::connect(&consumerSettle_, &QTimer::timeout, readable_.get(), [this] { lookAtSettling(); });
}

VirtualSerialPort::~VirtualSerialPort()
{
    onClosed = nullptr;
    onFailure = nullptr;
    drain_.cancel();
    consumerWatch_.stop();
    consumerSettle_.stop();
    writer_.reset();
    writable_.reset();
    readable_.reset();
    removeLink();
    ::close(master_);
}

bool VirtualSerialPort::open(const std::string&, std::string& reason)
{
    if (broken_) {
        reason = "the pseudo-terminal has failed";
        return false;
    }
    open_ = true;
    if (drain_.active()) {
        // Send right after Stop: the earlier close ends here, and what it
        // still had for the consumer goes on.
        drain_.cancel();
        reportClosed();
    }
    return true;
}

bool VirtualSerialPort::write(std::string_view bytes)
{
    if (bytes.empty())
        return true;
    if (!open_) {
        writer_->queue().countRefused(bytes.size());
        return false;
    }
    noteConsumer();
    if (!consumerAttached_) {
        // A line with nothing plugged in: the sentence goes out and is lost.
        return true;
    }
    DescriptorWriter::Flush flushed;
    if (!writer_->offer(bytes, flushed))
        return false;
    // A terminal that fails now has thrown the queue away, this write with it.
    return afterFlush(flushed);
}

std::size_t VirtualSerialPort::pendingBytes() const
{
    if (!consumerAttachedNow())
        return 0;
    return writer_->queue().size() + unreadByConsumer();
}

bool VirtualSerialPort::consumerAttachedNow() const
{
    // The master side hangs up while no one has the slave side open.
    pollfd pfd { master_, POLLOUT, 0 };
    if (::poll(&pfd, 1, 0) < 0)
        return true;
    return (pfd.revents & POLLHUP) == 0;
}

void VirtualSerialPort::noteConsumer()
{
    const bool attached = consumerAttachedNow();
    if (attached && !broken_ && !readable_->isEnabled()) {
        readable_->setEnabled(true);
        consumerWatch_.stop();
    }
    if (consumerAttached_ && !attached)
        dropWhatNobodyWillRead();
    if (!consumerAttached_ && attached && !broken_) {
        settingsSeen_ = terminalSettings(master_);
        quietLooks_ = 0;
        consumerSettle_.start();
    }
    consumerAttached_ = attached;
}

// From the loop, every kSettleLook while a consumer settles: a change of the
// terminal's settings starts the quiet time again. The handler may destroy
// us: a copy is called and nothing touched after.
void VirtualSerialPort::lookAtSettling()
{
    if (broken_ || !consumerAttachedNow()) {
        consumerSettle_.stop();
        return;
    }
    const std::string settings = terminalSettings(master_);
    if (settings != settingsSeen_) {
        settingsSeen_ = settings;
        quietLooks_ = 0;
        return;
    }
    if (++quietLooks_ * kSettleLook < kConsumerSettle)
        return;
    consumerSettle_.stop();
    auto handler = onConsumerArrived;
    if (handler)
        handler();
}

// The consumer has gone. What it left unread (perhaps the rest of a sentence
// it had begun) is thrown away, and so is what still waits for it here, so
// that the next consumer starts with whole, fresh sentences. Nobody has the
// terminal open, so nothing is taken from under a reader.
void VirtualSerialPort::dropWhatNobodyWillRead()
{
    writer_->queue().clear();
    writer_->stop();
    const int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::tcflush(fd, TCIFLUSH);
        ::close(fd);
    }
}

// Bytes the terminal has taken but the consumer has not read yet wait in
// the slave's input queue, which a descriptor of the slave can count. A
// consumer that holds the terminal exclusively (as gpsd does) lets no one
// else open it; then what the terminal took counts as unread until a
// line at the terminal's speed would have carried it, so such a consumer is never fed
// faster than a real receiver's line and its backlog stays bounded.
std::size_t VirtualSerialPort::unreadByConsumer() const
{
    const int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return lineModel_.backlog(LineRate::Clock::now());
    int unread = 0;
    if (::ioctl(fd, FIONREAD, &unread) != 0 || unread < 0)
        unread = 0;
    ::close(fd);
    return static_cast<std::size_t>(unread);
}

void VirtualSerialPort::close()
{
    if (!open_)
        return;
    open_ = false;
    emptySince_.reset();
    drain_.begin([this] { return drained(); }, [this](bool) { finishClose(); });
}

// The close waits until the consumer has read everything, so that the last
// sentences are not lost when the terminal goes away with the program. The
// kernel hands what was written to the consumer's side later, from a worker
// of its own, which a busy machine may hold back for tens of milliseconds:
// until then the count reads zero although nothing was read. So the count
// must stay zero for kEmptyForAClose.
bool VirtualSerialPort::drained()
{
    if (!flush() || !consumerAttachedNow())
        return true;
    if (!writer_->queue().empty() || unreadByConsumer() > 0) {
        emptySince_.reset();
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!emptySince_)
        emptySince_ = now;
    return now - *emptySince_ >= kEmptyForAClose;
}

void VirtualSerialPort::finishClose()
{
    // A reader stalled this long will not miss what it has not even begun;
    // the rest of a sentence it has begun still goes out.
    writer_->queue().dropUnbegun();
    if (writer_->queue().empty())
        writer_->stop();
    reportClosed();
}

void VirtualSerialPort::reportClosed()
{
    raiseFromLoop(loop_, onClosed);
}

// Writes what the terminal takes now. False when the terminal has failed.
bool VirtualSerialPort::flush()
{
    return afterFlush(writer_->flush());
}

bool VirtualSerialPort::afterFlush(DescriptorWriter::Flush flushed)
{
    if (flushed.took > 0)
        lineModel_.sent(flushed.took, LineRate::Clock::now());
    if (flushed.error == EIO) {
        // No consumer any more: nothing waits for these bytes.
        writer_->queue().clear();
        writer_->stop();
        return true;
    }
    if (flushed.error != 0) {
        fail("the pseudo-terminal refuses writes: " + systemError(flushed.error));
        return false;
    }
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
        // No consumer has the terminal open (or it failed): the descriptor
        // stays readable until one does, so stop listening till then.
        readable_->setEnabled(false);
        if (!consumerAttachedNow()) {
            if (consumerAttached_)
                dropWhatNobodyWillRead();
            consumerAttached_ = false;
            consumerWatch_.start();
        }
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
    writer_->queue().clear();
    writer_->stop();
    readable_->setEnabled(false);
    consumerWatch_.stop();
    if (drain_.active()) {
        // Nothing more will drain: the close is over.
        loop_.post([this] { drain_.giveUp(); });
        return;
    }
    if (!wasOpen)
        return;
    // Reported from the event loop, so the owner may destroy us in its handler.
    raiseFromLoop(loop_, onFailure, reason);
}

void VirtualSerialPort::removeLink()
{
    removePtyLink(link_, slavePath_);
}

} // namespace korvane::platform
