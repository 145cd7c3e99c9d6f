#include "platform/posix/descriptor_message_sink.h"

#include <poll.h>

namespace korvane::platform {

namespace {

constexpr const char* kClearToEnd = "\x1b[K";

std::string terminalLine(const std::string& text)
{
    return "korvane: " + text + "\n";
}

} // namespace

DescriptorMessageSink::DescriptorMessageSink(
    int fd, DescriptorWriter::Kind kind, WriteReadiness& readiness, bool terminal)
    : writer_(fd, readiness, kMaxQueued, kind)
    , terminal_(terminal)
{
    writer_.onFlushed = [this](DescriptorWriter::Flush flushed) { afterFlush(flushed); };
}

DescriptorMessageSink::~DescriptorMessageSink()
{
    writer_.onFlushed = nullptr;
    writer_.stop();
    // The event loop has ended: a short, bounded wait holds up nothing but
    // the program's own end.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kEndDeadline;
    for (;;) {
        if (error_ != 0)
            return;
        afterFlush(writer_.flush());
        writer_.stop();
        if (error_ != 0 || (writer_.queue().empty() && dropped_ == 0))
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return;
        pollfd room { writer_.fd(), POLLOUT, 0 };
        if (::poll(&room, 1, static_cast<int>(left.count())) <= 0)
            return;
    }
}

void DescriptorMessageSink::say(const std::string& text)
{
    if (error_ != 0)
        return;
    DescriptorWriter::Flush flushed;
    // The status line is taken away for the message and shown again below it.
    const std::string line = status_.empty()
        ? terminalLine(text)
        : "\r" + std::string(kClearToEnd) + terminalLine(text) + status_ + kClearToEnd;
    if (!writer_.offer(line, flushed)) {
        ++dropped_;
        return;
    }
    afterFlush(flushed);
}

void DescriptorMessageSink::status(const std::string& text)
{
    if (!terminal_ || error_ != 0 || text == status_ || !writer_.queue().empty())
        return;
    DescriptorWriter::Flush flushed;
    if (!writer_.offer("\r" + text + kClearToEnd, flushed))
        return;
    status_ = text;
    afterFlush(flushed);
}

void DescriptorMessageSink::afterFlush(DescriptorWriter::Flush flushed)
{
    if (flushed.error != 0) {
        error_ = flushed.error;
        writer_.stop();
        writer_.queue().clear();
        return;
    }
    if (dropped_ > 0 && writer_.queue().empty())
        sayDropped();
}

void DescriptorMessageSink::sayDropped()
{
    const std::size_t count = dropped_;
    dropped_ = 0;
    DescriptorWriter::Flush flushed;
    // What waits is nothing now, so the line is taken.
    writer_.offer(terminalLine(std::to_string(count) + (count == 1 ? " line" : " lines")
                      + " dropped: standard error was not read"),
        flushed);
    if (flushed.error != 0) {
        error_ = flushed.error;
        writer_.stop();
        writer_.queue().clear();
    }
}

} // namespace korvane::platform
