#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/serial_port.h"

class QSocketNotifier;

namespace korvane::platform {

// A pseudo-terminal that plays the serial line: consumers (gpsd, a chart
// plotter, `cat`) open slavePath() as if it were a receiver's port. The
// slave side is raw at 4800 8N1 and kept open by us, so the terminal lives
// while consumers come and go.
//
// Writes go to the master side without blocking. What the terminal cannot
// take yet waits in a buffer flushed from the event loop. The buffer is
// bounded: once it holds kBufferCap bytes or more, a write is refused whole
// (never cut inside a sentence) and counted in refusedWrites().
// pendingBytes() also counts what the terminal holds unread, so a stalled
// reader shows up there. Whatever a consumer writes to us is discarded.
// Flushing and discarding run from the Qt event loop, so a QCoreApplication
// must exist.
class VirtualSerialPort : public SerialPort {
public:
    static constexpr std::size_t kBufferCap = 16 * 1024;
    static constexpr std::chrono::milliseconds kCloseDeadline { 1000 };
    // What waits unread this long with no consumer reading any of it is
    // dropped, as a line with nothing plugged in would lose it; a consumer
    // that opens the port later then starts with fresh sentences.
    static constexpr std::chrono::milliseconds kUnreadDropAfter { 500 };

    struct Creation {
        std::unique_ptr<VirtualSerialPort> port; // set on success
        std::string error; // why not, otherwise
    };

    // Makes the pseudo-terminal; with a non-empty `link`, also a symbolic
    // link at that path to the slave side, removed again at destruction.
    // Anything already at `link` is left alone unless it is a link into
    // /dev/pts/ (one left by an earlier run).
    static Creation create(const std::string& link = {});

    ~VirtualSerialPort() override;
    VirtualSerialPort(const VirtualSerialPort&) = delete;
    VirtualSerialPort& operator=(const VirtualSerialPort&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    const std::string& linkPath() const { return link_; }

    // The device name is ignored: there is only this terminal.
    bool open(const std::string& device) override;
    bool isOpen() const override { return open_; }
    bool write(std::string_view bytes) override;
    std::size_t pendingBytes() const override;
    // Flushes what the terminal takes within kCloseDeadline, then refuses
    // writes until the next open(). The terminal itself lives on.
    void close() override;

    std::size_t refusedWrites() const { return refusedWrites_; }
    std::size_t refusedBytes() const { return refusedBytes_; }

private:
    VirtualSerialPort(int master, int slave, std::string slavePath);
    bool flush();
    void discardInput();
    void fail(const std::string& reason);
    void removeLink();
    std::size_t unreadByConsumer() const;
    void dropWhatNobodyReads() const;

    int master_;
    int slave_;
    std::string slavePath_;
    std::string link_;
    std::string buffer_;
    bool open_ = false;
    bool broken_ = false;
    std::size_t refusedWrites_ = 0;
    std::size_t refusedBytes_ = 0;
    std::unique_ptr<QSocketNotifier> writable_;
    std::unique_ptr<QSocketNotifier> readable_;
    // Consumer progress, seen from pendingBytes() and write().
    std::size_t writtenToTerminal_ = 0;
    mutable std::size_t droppedUnread_ = 0;
    mutable std::size_t consumedLastSeen_ = 0;
    mutable std::chrono::steady_clock::time_point consumerLastRead_ = std::chrono::steady_clock::now();
};

} // namespace korvane::platform
