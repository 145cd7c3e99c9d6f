#include "platform/posix/descriptor_writer.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane::platform {

DescriptorWriter::DescriptorWriter(int fd, WriteReadiness& readiness, std::size_t capacity, Kind kind)
    : fd_(fd)
    , readiness_(readiness)
    , kind_(kind)
    , queue_(capacity)
{
    readiness_.onWritable = [this] {
        const Flush flushed = flush();
        // The handler may destroy this writer: call a copy, touch nothing after.
        auto handler = onFlushed;
        if (handler)
            handler(flushed);
    };
}

DescriptorWriter::~DescriptorWriter()
{
    readiness_.onWritable = nullptr;
    readiness_.watch(false);
}

bool DescriptorWriter::offer(std::string_view bytes, Flush& flushed, bool now)
{
    flushed = {};
    if (!queue_.offer(bytes))
        return false;
    if (now)
        flushed = flush();
    return true;
}

DescriptorWriter::Flush DescriptorWriter::flush()
{
    Flush result;
    while (!queue_.empty()) {
        const std::string_view waiting = queue_.waiting();
        const ssize_t n = kind_ == Kind::Socket
            ? ::send(fd_, waiting.data(), waiting.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
            : ::write(fd_, waiting.data(), waiting.size());
        if (n > 0) {
            queue_.took(static_cast<std::size_t>(n));
            result.took += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        result.error = n < 0 ? errno : EIO;
        break;
    }
    readiness_.watch(!queue_.empty() && result.error == 0);
    return result;
}

void DescriptorWriter::stop()
{
    readiness_.watch(false);
}

} // namespace korvane::platform
