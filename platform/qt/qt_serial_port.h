#pragma once

#include <QSerialPort>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/draining_close.h"
#include "platform/line_rate.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_timer.h"
#include "platform/serial_line.h"
#include "platform/write_queue.h"

namespace korvane::platform {

// A serial device (a UART, a USB adapter, one end of a null-modem pair, the
// slave side of a pseudo-terminal) driven by QSerialPort at the speed it was
// made for (4800 baud unless told otherwise, see kLineSpeeds), 8N1, no flow
// control.
//
// Writes wait in a bounded WriteQueue and go out from the event loop. Once it
// holds kQueueCap bytes or more, a write is refused whole and counted.
// QSerialPort keeps a write buffer of its own and writes it out whenever the
// device is writable; the queue is handed to it only once it has written out
// everything it had, so QSerialPort is this port's non-blocking writer and
// holds at most the queue's contents at one hand-over, while what still
// waits here stays whole writes that can be dropped.
//
// pendingBytes() counts what the queue, QSerialPort and the driver
// (TIOCOUTQ) still hold, and at least what a line at that speed could not have
// carried away yet: kernels of pseudo-terminals and null-modem programs take
// bytes far faster than any consumer at the far end reads them.
//
// A reader that stops reading is an overloaded line, never a failure: the
// pending count stays high until it reads again. Only the device failing
// (gone, hung up, a write error) closes the port and raises onFailure.
//
// close() returns at once; the device closes when it has taken what is
// pending, or at closeDeadline, and then onClosed is raised. open() while such
// a close still drains: on the same device the close ends there (onClosed is
// raised) and the port stays open with nothing lost; on another device the
// old one is closed at once, dropping what it had not taken.
class QtSerialPort : public SerialLine {
public:
    static constexpr std::size_t kQueueCap = 16 * 1024;

    // `baud` is one of kLineSpeeds (line_rate.h).
    explicit QtSerialPort(int baud = kDefaultLineSpeed);
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    bool open(const std::string& device, std::string& reason) override;
    bool isOpen() const override;
    bool write(std::string_view bytes) override;
    std::size_t pendingBytes() const override;
    std::size_t refusedWrites() const override { return queue_.refusedWrites(); }
    void close() override;
    bool isDraining() const override { return drain_.active(); }

    std::size_t refusedBytes() const { return queue_.refusedBytes(); }
    int baud() const { return baud_; }

private:
    void pump();
    std::size_t heldByDevice() const;
    bool drained() const;
    void finishClose(bool drained);
    void handleError(QSerialPort::SerialPortError error);
    void fail(const std::string& reason);
    void finishFailure(const std::string& reason);
    void discardInput();
    void closeDevice();
    void reportClosed();

    std::unique_ptr<QSerialPort> port_;
    WriteQueue queue_ { kQueueCap };
    int baud_;
    LineRate line_;
    QtTimer drainLook_;
    QtTimer drainDeadline_;
    DrainingClose drain_ { drainLook_, drainDeadline_ };
    QtEventLoop loop_;
    std::string device_;
    bool failing_ = false;
    bool closing_ = false; // inside closeDevice(): its errors say nothing new
};

} // namespace korvane::platform
