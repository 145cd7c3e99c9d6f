#include "app/echo_stream.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/echo_output.h"

namespace korvane::app {

namespace {

// A pipe or terminal on standard output, opened anew without blocking; -1
// where that is not possible, and standard output is then written as it is.
int openStandardOutputWithoutBlocking()
{
    struct stat st { };
    if (::fstat(STDOUT_FILENO, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return -1;
    return ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

} // namespace

EchoStream::EchoStream(std::ostream& notices)
    : notices_(notices)
    , anchor_(std::make_unique<QObject>())
{
    const int fd = openStandardOutputWithoutBlocking();
    if (fd < 0)
        return;
    fd_ = fd;
    ownFd_ = true;
    writable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { flush(); });
}

EchoStream::~EchoStream()
{
    writable_.reset();
    if (ownFd_)
        ::close(fd_);
}

void EchoStream::write(const std::string& sentence)
{
    if (failed_)
        return;
    if (!ownFd_) {
        const Echo result = echoLine(sentence);
        if (result == Echo::Failed)
            fail(errno);
        else if (result == Echo::Abandoned)
            failed_ = true; // held up by a reader that does not read; the quit signal ends the run
        return;
    }
    std::string line = sentence + '\n';
    if (queued_ + line.size() > kMaxQueued) {
        ++dropped_;
        if (!dropping_) {
            dropping_ = true;
            notices_ << "korvane: standard output does not keep up; echoed lines are dropped" << std::endl;
        }
        return;
    }
    queued_ += line.size();
    queue_.push_back(std::move(line));
    flush();
}

void EchoStream::flush()
{
    while (!queue_.empty()) {
        const std::string& front = queue_.front();
        const ssize_t n = ::write(fd_, front.data() + frontWritten_, front.size() - frontWritten_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            fail(n < 0 ? errno : EIO);
            return;
        }
        frontWritten_ += static_cast<std::size_t>(n);
        if (frontWritten_ == front.size()) {
            queued_ -= front.size();
            queue_.pop_front();
            frontWritten_ = 0;
        }
    }
    if (queue_.empty() && dropping_) {
        dropping_ = false;
        notices_ << "korvane: standard output keeps up again (" << dropped_ << " echoed lines dropped)" << std::endl;
    }
    if (writable_)
        writable_->setEnabled(!queue_.empty());
    if (queue_.empty() && done_)
        finished();
}

void EchoStream::fail(int error)
{
    failed_ = true;
    queue_.clear();
    queued_ = 0;
    if (writable_)
        writable_->setEnabled(false);
    // Said from the event loop: the failure may show inside a transmission's handler.
    QTimer::singleShot(0, anchor_.get(), [this, error] {
        if (onFailed)
            onFailed(error);
    });
    if (done_)
        finished();
}

void EchoStream::finish(std::function<void()> done)
{
    done_ = std::move(done);
    if (queue_.empty() || failed_) {
        finished();
        return;
    }
    deadline_ = std::make_unique<QTimer>();
    deadline_->setSingleShot(true);
    QObject::connect(deadline_.get(), &QTimer::timeout, [this] { finished(); });
    deadline_->start(500);
}

void EchoStream::finished()
{
    auto done = std::move(done_);
    done_ = nullptr;
    if (deadline_)
        deadline_->stop();
    if (done)
        done();
}

} // namespace korvane::app
