#pragma once

#include <QSerialPort>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/line_rate.h"
#include "platform/serial_port.h"
#include "platform/write_queue.h"

namespace korvane::platform {

// A serial device (a UART, a USB adapter, one end of a null-modem pair, the
// slave side of a pseudo-terminal) driven by QSerialPort at 4800 baud, 8N1,
// no flow control.
//
// Writes wait in a bounded WriteQueue and go out from the event loop. Once it
// holds kQueueCap bytes or more, a write is refused whole and counted.
// pendingBytes() counts what the queue, QSerialPort and the driver
// (TIOCOUTQ) still hold, and at least what a 4800-baud line could not have
// carried away yet: kernels of pseudo-terminals and null-modem programs take
// bytes far faster than any consumer at the far end reads them.
//
// A reader that stops reading is an overloaded line, never a failure: the
// pending count stays high until it reads again. Only the device failing
// (gone, hung up, a write error) closes the port and raises onFailure, from
// the event loop, never from inside a call of ours, so the owner may destroy
// the port in its handler.
//
// close() returns at once; the device closes when it has taken what is
// pending, or at closeDeadline, and then onClosed is raised. open() while such
// a close still drains: on the same device the close ends there (onClosed is
// raised) and the port stays open with nothing lost; on another device the
// old one is closed at once, dropping what it had not taken.
class QtSerialPort : public SerialPort {
public:
    static constexpr std::size_t kQueueCap = 16 * 1024;

    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    bool open(const std::string& device) override;
    bool isOpen() const override;
    bool write(std::string_view bytes) override;
    std::size_t pendingBytes() const override;
    void close() override;

    // A close has begun and the device is still taking what was pending.
    bool isDraining() const override { return draining_; }
    std::size_t refusedWrites() const { return queue_.refusedWrites(); }
    std::size_t refusedBytes() const { return queue_.refusedBytes(); }

private:
    void pump();
    std::size_t heldByDevice() const;
    void checkDrained();
    void finishClose();
    void handleError(QSerialPort::SerialPortError error);
    void fail(const std::string& reason);
    void finishFailure(const std::string& reason);
    void discardInput();
    void closeDevice();

    std::unique_ptr<QSerialPort> port_;
    WriteQueue queue_ { kQueueCap };
    LineRate line_;
    QTimer drainCheck_;
    QTimer drainDeadline_;
    std::string device_;
    bool failing_ = false;
    bool closing_ = false; // inside closeDevice(): its errors say nothing new
    bool draining_ = false;
};

} // namespace korvane::platform
