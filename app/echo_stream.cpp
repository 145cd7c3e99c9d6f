/*
 * Echoes sentences to standard output through a platform::EchoOutput on a descriptor opened
 * without blocking, woken by a write-readiness watcher and two timers on one Qt event loop. If no
 * descriptor can be had, the first echo posts a single onFailed carrying the saved error, and
 * finish still posts its callback. A caller therefore sees the same asynchronous shape either way.
 */
#include "app/echo_stream.h"

#include <cerrno>
#include <unistd.h>

#include "base/checksum.h"
#include "platform/posix/standard_descriptors.h"

namespace korvane::app {

EchoStream::EchoStream()
{
    const platform::StandardStream stream = platform::openStandardStreamWithoutBlocking(STDOUT_FILENO);
    fd_ = stream.fd;
    if (fd_ < 0) {
        // An open that failed with errno left at zero still reports a nonzero error, EBADF.
        openError_ = errno != 0 ? errno : EBADF;
        return;
    }
    readiness_ = std::make_unique<platform::QtWriteReadiness>(fd_);
    output_ = std::make_unique<platform::EchoOutput>(fd_, *readiness_, loop_, look_, deadline_, stream.kind);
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
    // The output goes first, since it refers to the readiness watcher; both use fd_, so the
    // descriptor is closed last.
    output_.reset();
    readiness_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void EchoStream::write(const std::string& sentence)
{
    echo(text::framed(sentence));
}

void EchoStream::writePiece(const std::string& bytes)
{
    echo(bytes);
}

void EchoStream::echo(const std::string& bytes)
{
    if (output_) {
        output_->send(bytes);
        return;
    }
    // Nowhere to echo to (no descriptor left to have one): the run must say
    // so by its status, from the event loop, as any failure of the echo.
    if (failureSaid_)
        return;
    failureSaid_ = true;
    loop_.post([this] {
        if (onFailed)
            onFailed(openError_);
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
