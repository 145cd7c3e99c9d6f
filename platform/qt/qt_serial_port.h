#pragma once

#include <QSerialPort>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace korvane::platform {

// A serial device (a UART, a USB adapter, the slave side of a pseudo-terminal)
// driven by QSerialPort at 4800 baud, 8N1, no flow control.
//
// Writes are queued in QSerialPort and go out from the event loop. The queue
// is bounded: once it holds kQueueCap bytes or more, a write is refused whole
// (never cut inside a sentence) and counted in refusedWrites(). Callers are
// expected to hold back long before that, watching pendingBytes().
//
// When the device fails under an open port (unplugged, other end gone, writes
// refused, or no write progress for stallTimeout while bytes wait), the port
// closes itself and raises onFailure from the event loop, never from inside a
// call of ours, so the owner may destroy the port in its handler.
class QtSerialPort : public SerialPort {
public:
    static constexpr std::size_t kQueueCap = 16 * 1024;
    static constexpr std::chrono::milliseconds kDefaultStallTimeout { 5000 };
    static constexpr std::chrono::milliseconds kCloseDeadline { 1000 };

    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    bool open(const std::string& device) override;
    bool isOpen() const override;
    bool write(std::string_view bytes) override;
    std::size_t pendingBytes() const override;
    void close() override;

    void setStallTimeout(std::chrono::milliseconds timeout);
    std::size_t refusedWrites() const { return refusedWrites_; }
    std::size_t refusedBytes() const { return refusedBytes_; }

private:
    void handleError(QSerialPort::SerialPortError error);
    void noteProgress();
    void checkStall();
    void fail(const std::string& reason);
    void finishFailure(const std::string& reason);
    void discardInput();
    void closeDevice();

    std::unique_ptr<QSerialPort> port_;
    QTimer stallTimer_;
    std::string device_;
    bool failing_ = false;
    bool closing_ = false;
    std::size_t refusedWrites_ = 0;
    std::size_t refusedBytes_ = 0;
};

} // namespace korvane::platform
