#include "platform/qt/qt_serial_port.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

// Why `device` cannot be opened, in the system's own words: the serial
// layer words some failures itself. The device is tried once more without
// it (only a device that just failed to open, so no working line is
// touched): what the system says then is the reason. Where the system would
// open it, the serial layer refused a device another program holds (its
// lock file, which it reports as a permission error): that device is busy.
std::string systemReason(const std::string& device, QSerialPort::SerialPortError error, const std::string& text)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return error == QSerialPort::PermissionError ? std::strerror(EBUSY) : text;
}

} // namespace

QtSerialPort::QtSerialPort(int baud)
    : port_(std::make_unique<QSerialPort>())
    , baud_(baud)
    , line_(LineRate::atBaud(baud))
{
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
        [this](QSerialPort::SerialPortError error) { handleError(error); });
    QObject::connect(port_.get(), &QSerialPort::bytesWritten, port_.get(), [this] {
        pump();
        drain_.check();
    });
    QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] { discardInput(); });
}

QtSerialPort::~QtSerialPort()
{
    // Nothing can wait any more: whatever is still pending is given up.
    onClosed = nullptr;
    onFailure = nullptr;
    drain_.cancel();
    if (port_->isOpen()) {
        ::tcflush(port_->handle(), TCOFLUSH);
        closeDevice();
    }
}

bool QtSerialPort::open(const std::string& device, std::string& reason)
{
    if (drain_.active()) {
        if (device == device_ && port_->isOpen() && !failing_) {
            // Send right after Stop: carry on where the last transmission
            // left off, with its last sentences still on their way.
            drain_.cancel();
            reportClosed();
            return true;
        }
        drain_.giveUp();
    }
    if (port_->isOpen())
        return true;
    // Only a character device can be a serial line; this refuses directories
    // and regular files before the serial layer would make a lock file.
    std::error_code ec;
    const auto status = std::filesystem::status(device, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    if (status.type() != std::filesystem::file_type::character) {
        reason = std::strerror(status.type() == std::filesystem::file_type::directory ? EISDIR : ENOTTY);
        return false;
    }

    port_->setPortName(QFile::decodeName(QByteArray::fromStdString(device)));
    port_->setBaudRate(baud_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    // Read-write, so that a vanished device shows up even while we are idle
    // (the read side reports it); whatever the consumer sends is discarded.
    if (!port_->open(QIODevice::ReadWrite)) {
        reason = systemReason(device, port_->error(), port_->errorString().toStdString());
        port_->clearError();
        return false;
    }
    device_ = device;
    failing_ = false;
    queue_.clear();
    line_.reset();
    return true;
}

bool QtSerialPort::isOpen() const
{
    return port_->isOpen() && !failing_ && !drain_.active();
}

bool QtSerialPort::write(std::string_view bytes)
{
    if (bytes.empty())
        return true;
    if (!isOpen()) {
        queue_.countRefused(bytes.size());
        return false;
    }
    if (!queue_.offer(bytes))
        return false;
    line_.sent(bytes.size(), LineRate::Clock::now());
    pump();
    // The device refused it: the port is failing and this write is lost.
    return !failing_;
}

// Hands the queue to QSerialPort once it has written out what it had, so
// that what waits in our queue stays whole writes we could still drop.
void QtSerialPort::pump()
{
    if (failing_ || !port_->isOpen() || queue_.empty() || port_->bytesToWrite() > 0)
        return;
    const std::string_view waiting = queue_.waiting();
    const qint64 n = port_->write(waiting.data(), static_cast<qint64>(waiting.size()));
    if (n < 0) {
        fail("cannot write: " + port_->errorString().toStdString());
        return;
    }
    queue_.took(static_cast<std::size_t>(n));
}

// What QSerialPort and the driver hold for the line: on a real UART the
// kernel queue alone can hold seconds of output at 4800 baud.
std::size_t QtSerialPort::heldByDevice() const
{
    auto held = static_cast<std::size_t>(port_->bytesToWrite());
    int queued = 0;
    if (::ioctl(port_->handle(), TIOCOUTQ, &queued) == 0 && queued > 0)
        held += static_cast<std::size_t>(queued);
    return held;
}

std::size_t QtSerialPort::pendingBytes() const
{
    if (!port_->isOpen() || failing_)
        return 0;
    const std::size_t reported = queue_.size() + heldByDevice();
    return std::max(reported, line_.backlog(LineRate::Clock::now()));
}

void QtSerialPort::close()
{
    if (!port_->isOpen() || drain_.active())
        return;
    if (failing_) {
        // A deliberate close supersedes a failure still waiting to be reported.
        // (finishFailure() sees failing_ cleared and says nothing.)
        failing_ = false;
        closeDevice();
        reportClosed();
        return;
    }
    drain_.begin([this] { return drained(); }, [this](bool drained) { finishClose(drained); });
}

bool QtSerialPort::drained() const
{
    return failing_ || !port_->isOpen() || (queue_.empty() && heldByDevice() == 0);
}

void QtSerialPort::finishClose(bool drained)
{
    failing_ = false;
    if (port_->isOpen()) {
        // What the device has not taken by the deadline is given up, so that
        // closing the descriptor does not wait for it in the kernel.
        if (!drained)
            ::tcflush(port_->handle(), TCOFLUSH);
        closeDevice();
    }
    queue_.clear();
    line_.reset();
    reportClosed();
}

void QtSerialPort::reportClosed()
{
    raiseFromLoop(loop_, onClosed);
}

void QtSerialPort::handleError(QSerialPort::SerialPortError error)
{
    // Errors while opening are answered by open() returning false.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !port_->isOpen() || closing_)
        return;
    const std::string detail = port_->errorString().toStdString();
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
        fail("the device has gone (unplugged or hung up)");
        break;
    case QSerialPort::WriteError:
        fail("cannot write: " + detail);
        break;
    default:
        fail(detail);
        break;
    }
}

void QtSerialPort::fail(const std::string& reason)
{
    if (failing_)
        return;
    failing_ = true;
    // Closing QSerialPort from inside its own error signal is not safe, and
    // the owner may want to destroy us in its handler: finish from the loop.
    if (drain_.active()) {
        // Nothing more will drain: the close is over.
        loop_.post([this] { drain_.giveUp(); });
        return;
    }
    loop_.post([this, reason] { finishFailure(reason); });
}

void QtSerialPort::finishFailure(const std::string& reason)
{
    if (!failing_)
        return;
    failing_ = false;
    closeDevice();
    queue_.clear();
    line_.reset();
    // The handler may destroy this object: call a copy, touch nothing after.
    auto handler = onFailure;
    if (handler)
        handler(reason);
}

void QtSerialPort::closeDevice()
{
    // Closing a vanished device reports errors of its own; they say nothing new.
    closing_ = true;
    port_->close();
    port_->clearError();
    closing_ = false;
}

void QtSerialPort::discardInput()
{
    port_->readAll();
}

} // namespace korvane::platform
