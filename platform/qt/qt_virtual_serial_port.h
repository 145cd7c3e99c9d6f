#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <QTimer>

#include "platform/draining_close.h"
#include "platform/line_rate.h"
#include "platform/posix/descriptor_writer.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_write_readiness.h"
#include "platform/serial_line.h"
#include "platform/write_queue.h"

class QSocketNotifier;

namespace korvane::platform {

// A pseudo-terminal that plays the serial line: consumers (gpsd, a chart
// plotter, `cat`) open slavePath() as if it were a receiver's port. The
// slave side is raw 8N1 at the speed asked for (4800 baud unless told
// otherwise); the terminal lives as long as this object, while consumers
// come and go. A consumer opening the terminal where none had it open is
// raised as onConsumerArrived once it has settled: once the terminal's
// settings have stayed as they are for kConsumerSettle. A consumer may set
// the terminal up, try other speeds and empty its input at each (gpsd
// probes for two or three seconds that way); what is sent after it settled
// reaches it.
//
// With no consumer attached, the line is one with nothing plugged in: every
// write is accepted and goes nowhere, and nothing counts as pending. When a
// consumer leaves, what it left unread is thrown away, so the next one starts
// with whole, fresh sentences.
//
// With a consumer attached, writes go to the master side without blocking;
// what the terminal cannot take yet waits in a bounded WriteQueue flushed
// by the shared DescriptorWriter (a write is refused whole once it holds
// kBufferCap bytes). pendingBytes() is exactly what that consumer has not read yet: our
// queue plus the terminal's unread input. A consumer that stops reading is an
// overloaded line, never a failure. Whatever a consumer writes to us is
// discarded. Flushing and discarding run from the Qt event loop, so a
// QCoreApplication must exist.
//
// close() returns at once and waits, from the event loop, until the consumer
// has read everything (or has gone, or closeDeadline has passed), then raises
// onClosed; writes are refused from close() on. open() during that wait ends
// it (onClosed is raised) and carries on with nothing lost.
class VirtualSerialPort : public SerialLine {
public:
    static constexpr std::size_t kBufferCap = 16 * 1024;
    static constexpr std::chrono::milliseconds kConsumerSettle { 1500 };
    static constexpr std::chrono::milliseconds kSettleLook { 100 };
    // How long the consumer's side must look empty before a close counts
    // the last bytes as read: see drained().
    static constexpr std::chrono::milliseconds kEmptyForAClose { 100 };

    struct Creation {
        std::unique_ptr<VirtualSerialPort> port; // set on success
        std::string error; // why not, otherwise
    };

    // Makes the pseudo-terminal; with a non-empty `link`, also a symbolic
    // link at that path to the slave side, removed again at destruction.
    // Anything already at `link` is left alone unless it is a link into
    // /dev/pts/ (one left by an earlier run). `baud` is one of kLineSpeeds
    // (line_rate.h): the terminal's speed and the pace of its line model.
    static Creation create(const std::string& link = {}, int baud = kDefaultLineSpeed);

    ~VirtualSerialPort() override;
    VirtualSerialPort(const VirtualSerialPort&) = delete;
    VirtualSerialPort& operator=(const VirtualSerialPort&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    const std::string& linkPath() const { return link_; }

    // The device name is ignored: there is only this terminal.
    bool open(const std::string& device, std::string& reason) override;
    bool isOpen() const override { return open_; }
    bool write(std::string_view bytes) override;
    std::size_t pendingBytes() const override;
    std::size_t refusedWrites() const override { return writer_->queue().refusedWrites(); }
    void close() override;
    bool consumerPresent() const override { return consumerAttachedNow(); }
    // A close has begun and waits for the consumer to read what it holds.
    bool isDraining() const override { return drain_.active(); }

    std::size_t refusedBytes() const { return writer_->queue().refusedBytes(); }

private:
    VirtualSerialPort(int master, int slave, std::string slavePath, int baud);
    bool flush();
    bool afterFlush(DescriptorWriter::Flush flushed);
    void discardInput();
    void fail(const std::string& reason);
    void removeLink();
    bool consumerAttachedNow() const;
    void noteConsumer();
    void lookAtSettling();
    void dropWhatNobodyWillRead();
    std::size_t unreadByConsumer() const;
    bool drained();
    void finishClose();
    void reportClosed();

    int master_;
    std::string slavePath_;
    std::string link_;
    // What the terminal took, leaving at a serial line's pace: the count of
    // unread bytes where the consumer's side cannot be looked at.
    LineRate lineModel_;
    bool open_ = false;
    bool broken_ = false;
    bool consumerAttached_ = false; // as last seen by write()
    std::optional<std::chrono::steady_clock::time_point> emptySince_; // during a close
    std::unique_ptr<QtWriteReadiness> writable_;
    std::unique_ptr<DescriptorWriter> writer_;
    std::unique_ptr<QSocketNotifier> readable_;
    QtTimer drainLook_;
    QtTimer drainDeadline_;
    DrainingClose drain_ { drainLook_, drainDeadline_ };
    QTimer consumerWatch_;
    QTimer consumerSettle_; // looks at the settings while a consumer settles
    std::string settingsSeen_; // the terminal's settings at the last look
    int quietLooks_ = 0;
    QtEventLoop loop_;
};

} // namespace korvane::platform
