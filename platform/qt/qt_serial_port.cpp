#include "platform/qt/qt_serial_port.h"

#include <QDeadlineTimer>
#include <QFile>
#include <filesystem>
#include <sys/ioctl.h>

namespace korvane::platform {

QtSerialPort::QtSerialPort()
    : port_(std::make_unique<QSerialPort>())
{
    stallTimer_.setSingleShot(true);
    stallTimer_.setInterval(kDefaultStallTimeout);

    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
        [this](QSerialPort::SerialPortError error) { handleError(error); });
    QObject::connect(port_.get(), &QSerialPort::bytesWritten, port_.get(), [this] { noteProgress(); });
    QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] { discardInput(); });
    QObject::connect(&stallTimer_, &QTimer::timeout, port_.get(), [this] { checkStall(); });
}

QtSerialPort::~QtSerialPort()
{
    close();
}

bool QtSerialPort::open(const std::string& device)
{
    close();
    // Only a character device can be a serial line; this refuses directories
    // and regular files before the serial layer would make a lock file.
    std::error_code ec;
    if (!std::filesystem::is_character_file(device, ec))
        return false;

    port_->setPortName(QFile::decodeName(QByteArray::fromStdString(device)));
    port_->setBaudRate(QSerialPort::Baud4800);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    // Read-write, so that a vanished device shows up even while we are idle
    // (the read side reports it); whatever the consumer sends is discarded.
    if (!port_->open(QIODevice::ReadWrite)) {
        port_->clearError();
        return false;
    }
    device_ = device;
    failing_ = false;
    stallTimer_.stop();
    return true;
}

bool QtSerialPort::isOpen() const
{
    return port_->isOpen() && !failing_;
}

bool QtSerialPort::write(std::string_view bytes)
{
    if (bytes.empty())
        return true;
    if (!isOpen() || static_cast<std::size_t>(port_->bytesToWrite()) >= kQueueCap) {
        ++refusedWrites_;
        refusedBytes_ += bytes.size();
        return false;
    }
    const bool wasIdle = port_->bytesToWrite() == 0;
    if (port_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
        fail("Auf " + device_ + " kann nicht geschrieben werden: " + port_->errorString().toStdString());
        return false;
    }
    if (wasIdle)
        stallTimer_.start();
    return true;
}

std::size_t QtSerialPort::pendingBytes() const
{
    if (!port_->isOpen())
        return 0;
    auto pending = static_cast<std::size_t>(port_->bytesToWrite());
    // What the driver still holds for the line counts too: on a real UART the
    // kernel queue alone can hold seconds of output at 4800 baud.
    int queued = 0;
    if (::ioctl(port_->handle(), TIOCOUTQ, &queued) == 0 && queued > 0)
        pending += static_cast<std::size_t>(queued);
    return pending;
}

void QtSerialPort::close()
{
    if (!port_->isOpen())
        return;
    if (!failing_) {
        // QSerialPort drops its queue on close, so the last sentences would
        // never reach the line. Waiting blocks on the descriptor only.
        QDeadlineTimer deadline(kCloseDeadline);
        while (!failing_ && port_->bytesToWrite() > 0 && !deadline.hasExpired()) {
            if (!port_->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
                break;
        }
    }
    // A deliberate close supersedes a failure still waiting to be reported.
    failing_ = false;
    stallTimer_.stop();
    closeDevice();
    if (onClosed)
        onClosed();
}

void QtSerialPort::setStallTimeout(std::chrono::milliseconds timeout)
{
    stallTimer_.setInterval(timeout);
}

void QtSerialPort::handleError(QSerialPort::SerialPortError error)
{
    // Errors while opening are answered by open() returning false; a timeout
    // only ends a bounded wait in close().
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !port_->isOpen() || closing_)
        return;
    const std::string detail = port_->errorString().toStdString();
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
        fail("Die Verbindung zu " + device_ + " ist abgerissen (Gerät entfernt?).");
        break;
    case QSerialPort::WriteError:
        fail("Auf " + device_ + " kann nicht geschrieben werden: " + detail);
        break;
    default:
        fail("Fehler an " + device_ + ": " + detail);
        break;
    }
}

void QtSerialPort::noteProgress()
{
    if (port_->bytesToWrite() > 0)
        stallTimer_.start();
    else
        stallTimer_.stop();
}

void QtSerialPort::checkStall()
{
    if (isOpen() && port_->bytesToWrite() > 0) {
        const auto seconds = std::chrono::duration<double>(stallTimer_.intervalAsDuration()).count();
        fail(device_ + " nimmt seit " + QString::number(seconds, 'g', 3).toStdString() + " s keine Daten mehr an.");
    }
}

void QtSerialPort::fail(const std::string& reason)
{
    if (failing_)
        return;
    failing_ = true;
    stallTimer_.stop();
    // Closing QSerialPort from inside its own error signal is not safe, and
    // the owner may want to destroy us in its handler: finish from the loop.
    QTimer::singleShot(0, port_.get(), [this, reason] { finishFailure(reason); });
}

void QtSerialPort::finishFailure(const std::string& reason)
{
    if (!failing_)
        return;
    failing_ = false;
    closeDevice();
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
