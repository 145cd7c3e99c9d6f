#pragma once

#include <memory>
#include <string>
#include <unistd.h>

#include "platform/message_sink.h"
#include "platform/posix/descriptor_message_sink.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/stream_message_sink.h"
#include "platform/qt/qt_write_readiness.h"

namespace korvane::app {

// Standard error for the whole run: notices and messages go out through a
// descriptor of its own that never makes the event loop wait (see
// platform::DescriptorMessageSink). Only where no descriptor can be had at
// all (every number taken) are they written as they come.
class StandardErrorSink : public platform::MessageSink {
public:
    StandardErrorSink()
        : stream_(platform::openStandardStreamWithoutBlocking(STDERR_FILENO))
    {
        if (stream_.fd < 0)
            return;
        readiness_ = std::make_unique<platform::QtWriteReadiness>(stream_.fd);
        sink_ = std::make_unique<platform::DescriptorMessageSink>(stream_.fd, stream_.kind, *readiness_);
    }
    ~StandardErrorSink() override
    {
        sink_.reset();
        readiness_.reset();
        if (stream_.fd >= 0)
            ::close(stream_.fd);
    }
    StandardErrorSink(const StandardErrorSink&) = delete;
    StandardErrorSink& operator=(const StandardErrorSink&) = delete;

    void say(const std::string& text) override
    {
        if (sink_)
            sink_->say(text);
        else
            direct_.say(text);
    }

private:
    platform::StandardStream stream_;
    std::unique_ptr<platform::QtWriteReadiness> readiness_;
    std::unique_ptr<platform::DescriptorMessageSink> sink_;
    platform::StreamMessageSink direct_;
};

} // namespace korvane::app
