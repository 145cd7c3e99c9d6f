#include "app/echo_stream.h"

#include <cerrno>
#include <unistd.h>

#include "app/echo_output.h"
#include "base/checksum.h"

namespace korvane::app {

EchoStream::EchoStream()
{
    fd_ = platform::openStandardOutputWithoutBlocking();
    if (fd_ < 0)
        return;
    readiness_ = std::make_unique<platform::QtWriteReadiness>(fd_);
    output_ = std::make_unique<platform::EchoOutput>(fd_, *readiness_, loop_, look_, deadline_);
    output_->onNotice = [this](const platform::Notice& notice) {
        if (onNotice)
            onNotice(notice);
    };
    output_->onFailure = [this](const std::string&) {
        if (onFailed)
            onFailed(output_->error());
    };
}

EchoStream::~EchoStream()
{
    output_.reset();
    readiness_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void EchoStream::write(const std::string& sentence)
{
    if (output_) {
        output_->send(text::framed(sentence));
        return;
    }
    if (failed_)
        return;
    const Echo result = echoLine(sentence);
    if (result == Echo::Failed)
        fail(errno);
    else if (result == Echo::Abandoned)
        failed_ = true; // held up by a reader that does not read; the quit signal ends the run
}

void EchoStream::fail(int error)
{
    failed_ = true;
    // Said from the event loop: the failure may show inside a transmission's handler.
    loop_.post([this, error] {
        if (onFailed)
            onFailed(error);
    });
}

void EchoStream::finish(std::function<void()> done)
{
    if (output_) {
        output_->onClosed = std::move(done);
        output_->close();
        return;
    }
    loop_.post(std::move(done));
}

} // namespace korvane::app
