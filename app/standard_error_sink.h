#pragma once

#include <memory>
#include <string>

#include "platform/message_sink.h"
#include "platform/posix/descriptor_message_sink.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/stream_message_sink.h"
#include "platform/qt/qt_write_readiness.h"

namespace korvane::app {

// Standard error for the whole run: notices and messages go out through a
// descriptor of its own that never makes the event loop wait (see
// platform::DescriptorMessageSink), and so do Qt's own warnings said on the
// event loop's thread while this lives. Only where no descriptor can be had
// at all (every number taken) are they written as they come.
class StandardErrorSink : public platform::MessageSink {
public:
    // With `terminal`, a status line is kept below the messages.
    explicit StandardErrorSink(bool terminal = false);
    ~StandardErrorSink() override;
    StandardErrorSink(const StandardErrorSink&) = delete;
    StandardErrorSink& operator=(const StandardErrorSink&) = delete;

    void say(const std::string& text) override;
    void status(const std::string& text) override;

private:
    platform::StandardStream stream_;
    std::unique_ptr<platform::QtWriteReadiness> readiness_;
    std::unique_ptr<platform::DescriptorMessageSink> sink_;
    platform::StreamMessageSink direct_;
};

} // namespace korvane::app
