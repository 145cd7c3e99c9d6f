#include "platform/posix/echo_output.h"

#include <cerrno>
#include <cstring>

namespace korvane::platform {

EchoOutput::EchoOutput(
    int fd, WriteReadiness& readiness, EventLoop& loop, Timer& look, Timer& deadline, DescriptorWriter::Kind kind)
    : writer_(fd, readiness, kMaxQueued, kind)
    , drain_(look, deadline)
    , posted_(loop)
{
    writer_.onFlushed = [this](DescriptorWriter::Flush flushed) {
        afterFlush(flushed);
        drain_.check();
    };
}

EchoOutput::~EchoOutput() = default;

void EchoOutput::send(std::string_view sentence)
{
    if (!open_ || error_ != 0)
        return;
    if (sentence.size() >= 2 && sentence.substr(sentence.size() - 2) == "\r\n")
        sentence.remove_suffix(2);
    std::string line(sentence);
    line += '\n';
    DescriptorWriter::Flush flushed;
    if (!writer_.offer(line, flushed)) {
        ++dropped_;
        if (!dropping_) {
            dropping_ = true;
            notice(Notice::Kind::Began, "does not keep up; echoed lines are dropped");
        }
        return;
    }
    afterFlush(flushed);
}

void EchoOutput::afterFlush(DescriptorWriter::Flush flushed)
{
    if (flushed.error != 0) {
        fail(flushed.error);
        return;
    }
    if (dropping_ && writer_.queue().empty()) {
        dropping_ = false;
        // A total, not this spell's share: spells that come and go faster
        // than they are said are told together with the last one's text.
        notice(Notice::Kind::Ended, "keeps up again (" + std::to_string(dropped_) + " echoed lines dropped so far)");
    }
}

void EchoOutput::fail(int error)
{
    if (error_ != 0)
        return;
    error_ = error;
    writer_.stop();
    writer_.queue().clear();
    posted_.raise(onFailure, std::string(std::strerror(error)));
}

void EchoOutput::close()
{
    if (!open_)
        return;
    open_ = false;
    drain_.begin([this] { return error_ != 0 || writer_.queue().empty(); },
        [this](bool) {
            // A reader stalled this long gets nothing more.
            writer_.stop();
            auto handler = onClosed;
            if (handler)
                handler();
        },
        kCloseDeadline);
}

void EchoOutput::notice(Notice::Kind kind, const std::string& text)
{
    posted_.post([this, notice = Notice { kind, "standard output", text, "dropping" }] {
        if (onNotice)
            onNotice(notice);
    });
}

} // namespace korvane::platform
