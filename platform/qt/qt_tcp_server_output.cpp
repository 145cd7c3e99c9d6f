#include "platform/qt/qt_tcp_server_output.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix/descriptor_writer.h"
#include "platform/posix/network_address.h"
#include "platform/posix/posix_text_files.h"
#include "platform/qt/qt_write_readiness.h"

namespace korvane::platform {

using Clock = std::chrono::steady_clock;

struct TcpServerOutput::Client {
    enum class Phase { sending, closing, done };

    int fd = -1;
    std::string name;
    Phase phase = Phase::sending;
    // Whole writes waiting for the socket, the front one possibly sent in
    // part; the writer sends what the socket takes when it has room.
    std::unique_ptr<QtWriteReadiness> writable;
    std::unique_ptr<DescriptorWriter> writer;
    WriteQueue& queue() { return writer->queue(); }
    std::size_t queued() { return writer->queue().size(); }
    // Bytes the socket took, and of those the last count seen acknowledged
    // by the client's side: when that stops moving, the client stopped.
    std::uint64_t handed = 0;
    std::uint64_t acknowledged = 0;
    // What the socket last said it had passed on, for a cheap upper bound
    // of what waits.
    std::uint64_t acknowledgedSeen = 0;
    // Where each write still waiting ends, counted from the first byte
    // queued for this client, and how much was queued in all: so the line
    // the client is in the middle of is known, however long it is.
    std::deque<std::uint64_t> writeEnds;
    std::uint64_t offered = 0;
    // Running time (see RunningTime) of the last sign that the client takes.
    RunningTime::Duration lastProgress {};
    Clock::time_point closeBy;
    bool behind = false;
    // It shut its sending side: it may still read, and stays a client until
    // it is seen to have closed (see leftIfGone).
    bool hungUp = false;
    // Its other end is not a socket on this machine: ask no more about it.
    bool remote = false;
    // Its other end is on this machine and was closed.
    bool peerClosed = false;
    std::unique_ptr<QSocketNotifier> readable;
};

// What waits for a client: everything, and what is beyond the line it is
// in the middle of reading.
struct TcpServerOutput::Waiting {
    std::size_t total = 0;
    std::size_t beyondLine = 0;
};

namespace {

constexpr std::chrono::milliseconds kHousekeepingPeriod { 200 };
// Housekeeping looks this often at the latest while the process runs; a
// longer gap between two looks is time in which the process was held.
constexpr std::chrono::milliseconds kLongestLook { 1000 };
constexpr std::chrono::milliseconds kAcceptPause { 100 };
// The longest line a recording may hold, with its CR LF: it is sent whole.
constexpr std::size_t kLongestLine = PosixTextFiles::kMaxStreamLineLength + 2;

std::string systemError(int error)
{
    return std::strerror(error);
}

std::string peerName(int fd)
{
    NetworkAddress peer;
    peer.length = sizeof peer.storage;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer.storage), &peer.length) != 0)
        return "(unknown)";
    return peer.text();
}

// Bytes in the socket's send queue not yet acknowledged by the other side.
std::size_t unacknowledged(int fd)
{
    int n = 0;
    if (::ioctl(fd, SIOCOUTQ, &n) != 0 || n < 0)
        return 0;
    return static_cast<std::size_t>(n);
}

enum class Input { open, hungUp, failed };

// Reads and throws away what the client sent; whether it has hung up (shut
// its sending side; it may still read) or the connection failed. At
// most `blocks` reads a call: a client that talks without pause must not
// keep the event loop here, away from the pacing timer and the line. What
// is left makes the socket readable again on the next turn.
Input drainInput(int fd, std::string& why, int blocks = 4)
{
    std::array<char, 4096> scratch;
    for (int read = 0; read < blocks;) {
        const ssize_t n = ::read(fd, scratch.data(), scratch.size());
        if (n > 0) {
            ++read;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Input::open;
        if (n == 0)
            return Input::hungUp;
        why = systemError(errno);
        return Input::failed;
    }
    return Input::open;
}

std::string kibibytes(std::size_t bytes)
{
    return std::to_string((bytes + 1023) / 1024) + " KiB";
}

std::string seconds(std::chrono::milliseconds ms)
{
    const auto count = ms.count();
    if (count % 1000 == 0)
        return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

} // namespace

TcpServerOutput::TcpServerOutput()
    : TcpServerOutput(Limits {})
{
}

TcpServerOutput::TcpServerOutput(Limits limits)
    : limits_(limits)
    , anchor_(std::make_unique<QObject>())
    , running_(kLongestLook)
{
    housekeeping_ = new QTimer(anchor_.get());
    housekeeping_->setInterval(kHousekeepingPeriod);
    QObject::connect(housekeeping_, &QTimer::timeout, anchor_.get(), [this] { housekeeping(); });
    flushSoon_ = new QTimer(anchor_.get());
    flushSoon_->setSingleShot(true);
    flushSoon_->setInterval(0);
    QObject::connect(flushSoon_, &QTimer::timeout, anchor_.get(), [this] { flushAll(); });
    sweep_ = new QTimer(anchor_.get());
    sweep_->setSingleShot(true);
    sweep_->setInterval(0);
    QObject::connect(sweep_, &QTimer::timeout, anchor_.get(), [this] { sweep(); });
    resumeAccepting_ = new QTimer(anchor_.get());
    resumeAccepting_->setSingleShot(true);
    resumeAccepting_->setInterval(kAcceptPause);
    QObject::connect(resumeAccepting_, &QTimer::timeout, anchor_.get(), [this] { retryAccepting(); });
}

TcpServerOutput::~TcpServerOutput()
{
    // No notices and no callbacks from here: the owner is going away.
    for (auto& client : clients_) {
        client->readable.reset();
        client->writer.reset();
        client->writable.reset();
        if (client->fd >= 0)
            ::close(client->fd);
    }
    clients_.clear();
    delete incoming_;
    if (listener_ >= 0)
        ::close(listener_);
}

bool TcpServerOutput::open(const std::string& text)
{
    if (listener_ >= 0) {
        lastError_ = "already listening";
        return false;
    }
    if (closing_) {
        // The clients of the last run give up what they still wait for.
        for (auto& client : clients_)
            finish(*client);
        drain_.cancel();
        closing_ = false;
        housekeeping_->stop();
        raiseFromLoop(loop_, onClosed);
    }
    const AddressParse parsed = parseListenAddress(text, { .resolveNames = false, .anyPort = true, .resolver = {} });
    if (!parsed) {
        lastError_ = parsed.error;
        return false;
    }
    const NetworkAddress& address = *parsed.address;
    const int fd = ::socket(address.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = "cannot make a socket: " + systemError(errno);
        return false;
    }
    // A port still in TIME_WAIT from the last run may be reused; one that a
    // listener holds is still refused.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        lastError_ = "cannot listen: " + systemError(errno);
        ::close(fd);
        return false;
    }
    NetworkAddress bound;
    bound.length = sizeof bound.storage;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound.storage), &bound.length);
    listener_ = fd;
    port_ = bound.port();
    name_ = "TCP " + bound.text();
    lastError_.clear();
    incoming_ = new QSocketNotifier(fd, QSocketNotifier::Read, anchor_.get());
    QObject::connect(incoming_, &QSocketNotifier::activated, anchor_.get(), [this] { acceptClients(); });
    return true;
}

std::size_t TcpServerOutput::clientCount() const
{
    std::size_t n = 0;
    for (const auto& client : clients_)
        n += client->phase == Client::Phase::sending ? 1 : 0;
    return n;
}

// Accepting, and saying that it cannot, runs while the process may have no
// descriptor left (that is when accept fails with EMFILE, and when it is
// tried again). There the undefined-behaviour sanitizer's vptr check cannot
// be trusted: when a call misses its type cache, it opens a pipe to find out
// whether the object's vtable is readable, and with no descriptor for the
// pipe it reports a live object (the listening socket's notifier, a timer,
// the loop) as one with an invalid vptr. Which calls miss depends on the
// compiler and on what else filled the cache, so the sanitizer build would
// fail on a valid object. The check is left out of these functions only
// (acceptClients, retryAccepting, post); every object they touch is owned
// here and alive while listener_ is open.
#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_RUNS_WITHOUT_DESCRIPTORS __attribute__((no_sanitize("vptr")))
#else
#define KORVANE_RUNS_WITHOUT_DESCRIPTORS
#endif

KORVANE_RUNS_WITHOUT_DESCRIPTORS void TcpServerOutput::retryAccepting()
{
    if (!incoming_)
        return;
    incoming_->setEnabled(true);
    acceptClients();
}

KORVANE_RUNS_WITHOUT_DESCRIPTORS void TcpServerOutput::acceptClients()
{
    while (listener_ >= 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // The connection waits in the backlog; try again shortly
                // rather than be woken for it over and over. Said once when
                // it begins and once when it is over, however long it lasts.
                if (!cannotAccept_) {
                    cannotAccept_ = true;
                    notice(Notice::Kind::Began, "cannot accept clients now: " + systemError(error), "accepting");
                }
                incoming_->setEnabled(false);
                resumeAccepting_->start();
                return;
            }
            if (error == EBADF || error == EINVAL || error == ENOTSOCK || error == EFAULT) {
                fail("the listening socket failed: " + systemError(error));
                return;
            }
            continue; // that connection failed on its way in; the next may not
        }
        if (cannotAccept_) {
            cannotAccept_ = false;
            notice(Notice::Kind::Ended, "accepts clients again", "accepting");
        }
        if (clientCount() >= limits_.clients) {
            ++refused_;
            clientEvent("refused",
                "client " + peerName(fd) + " refused: " + std::to_string(limits_.clients)
                    + " clients are connected already");
            ::close(fd);
            continue;
        }
        addClient(fd);
    }
}

void TcpServerOutput::addClient(int fd)
{
    // Sentences are small and each one should go out when written.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (limits_.sendBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &limits_.sendBuffer, sizeof limits_.sendBuffer);
    auto owned = std::make_unique<Client>();
    Client& client = *owned;
    client.fd = fd;
    client.name = peerName(fd);
    client.readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    client.writable = std::make_unique<QtWriteReadiness>(fd);
    // Bounded by the backlog beyond the line being sent, which may be as
    // long as a recording's longest: a client that lets more wait is
    // disconnected before the queue refuses anything.
    client.writer = std::make_unique<DescriptorWriter>(
        fd, *client.writable, limits_.backlog + kLongestLine + 1, DescriptorWriter::Kind::Socket);
    client.lastProgress = running_.observe(Clock::now());
    client.remote = !limits_.askLocalPeers;
    QObject::connect(client.readable.get(), &QSocketNotifier::activated, anchor_.get(), [this, &client] {
        std::string why;
        switch (drainInput(client.fd, why)) {
        case Input::open:
            return;
        case Input::hungUp:
            // Only its sending side may be shut (a consumer that only
            // reads): it stays until writing to it fails, or, on this
            // machine, until its socket is seen closed. Nothing more will
            // come to read.
            client.hungUp = true;
            client.readable->setEnabled(false);
            if (client.phase == Client::Phase::sending)
                leftIfGone(client);
            return;
        case Input::failed:
            if (client.phase == Client::Phase::sending)
                clientEvent("left", "client " + client.name + " left (" + why + ")");
            finish(client);
            return;
        }
    });
    client.writer->onFlushed = [this, &client](DescriptorWriter::Flush flushed) { afterFlush(client, flushed); };
    clients_.push_back(std::move(owned));
    ++accepted_;
    // Only clients need watching; with none, the output never wakes by itself.
    if (!housekeeping_->isActive())
        housekeeping_->start();
    clientEvent("connected",
        "client " + client.name + " connected (" + std::to_string(clientCount()) + " of "
            + std::to_string(limits_.clients) + ")");
    raiseFromLoop(loop_, onConsumerArrived);
}

void TcpServerOutput::send(std::string_view bytes)
{
    if (listener_ < 0 || bytes.empty())
        return;
    // Indexed: a client that fails here is only marked, never erased, so
    // the vector stays as it is while we walk it.
    bool queued = false;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        if (clients_[i]->phase == Client::Phase::sending) {
            queue(*clients_[i], bytes);
            queued = true;
        }
    }
    // Sent once this turn of the event loop is over, together with whatever
    // else it writes.
    if (queued && !flushSoon_->isActive())
        flushSoon_->start();
}

void TcpServerOutput::queue(Client& client, std::string_view bytes)
{
    DescriptorWriter::Flush unused;
    if (!client.writer->offer(bytes, unused, false)) {
        disconnect(client, "more than " + kibibytes(limits_.backlog) + " waited for it");
        return;
    }
    client.offered += bytes.size();
    client.writeEnds.push_back(client.offered);
    // Asking the socket what it still holds costs a system call, so only
    // when what may wait for the client (counting all that was handed over
    // since the last answer as unacknowledged) could pass a limit.
    const std::size_t atMost = client.queued() + (client.handed - client.acknowledgedSeen);
    if (atMost < std::min(limits_.behind, limits_.backlog))
        return;
    const std::size_t w = waiting(client).beyondLine;
    if (w > limits_.backlog) {
        disconnect(client, "more than " + kibibytes(limits_.backlog) + " waited for it");
    } else if (!client.behind && w >= limits_.behind) {
        client.behind = true;
        notice(Notice::Kind::Began, "client " + client.name + " falls behind (" + kibibytes(w) + " wait for it)",
            "behind " + client.name);
    }
}

void TcpServerOutput::flushAll()
{
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& client = *clients_[i];
        if (client.phase != Client::Phase::done && !client.queue().empty())
            flush(client);
    }
}

// Everything waiting goes in one call: a cycle's sentences written in one
// turn of the event loop cost one system call, not five.
void TcpServerOutput::flush(Client& client)
{
    afterFlush(client, client.writer->flush());
}

void TcpServerOutput::afterFlush(Client& client, DescriptorWriter::Flush flushed)
{
    if (client.phase == Client::Phase::done)
        return;
    client.handed += flushed.took;
    if (flushed.error != 0) {
        if (client.phase == Client::Phase::sending)
            clientEvent("left",
                "client " + client.name + " left (" + (client.hungUp ? "it hung up" : systemError(flushed.error))
                    + ")");
        finish(client);
        return;
    }
    if (client.phase == Client::Phase::closing && client.queue().empty())
        finish(client);
}

// The most that waits for one client still being sent to, counted as the
// limit on a client counts it.
std::size_t TcpServerOutput::backlogBytes()
{
    std::size_t most = 0;
    for (const auto& client : clients_)
        if (client->phase == Client::Phase::sending)
            most = std::max(most, waiting(*client).total);
    return most;
}

// What our queue, our socket and, for a client on this machine, its own
// socket hold for it: all of it waits for the client's program to read it.
TcpServerOutput::Waiting TcpServerOutput::waiting(Client& client)
{
    const std::size_t unacked = unacknowledged(client.fd);
    client.acknowledgedSeen = client.handed - unacked;
    std::size_t unread = 0;
    if (!client.remote) {
        const auto peer = peers_.look(client.fd);
        client.remote = !peer;
        if (peer) {
            unread = std::min<std::uint64_t>(peer->unread, client.acknowledgedSeen);
            client.peerClosed = peer->closed;
        }
    }
    // What its program has read; the write it is in the middle of is the
    // first that ends beyond that.
    const std::uint64_t read = client.acknowledgedSeen - unread;
    while (!client.writeEnds.empty() && client.writeEnds.front() <= read)
        client.writeEnds.pop_front();
    Waiting w;
    w.total = client.queued() + unacked + unread;
    const std::size_t restOfLine = client.writeEnds.empty() ? 0 : client.writeEnds.front() - read;
    w.beyondLine = w.total - std::min(w.total, restOfLine);
    return w;
}

// Whether the client's side has taken anything since we last looked, and
// whether it now counts as stalled or caught up.
void TcpServerOutput::watch(Client& client, RunningTime::Duration now)
{
    const Waiting w = waiting(client);
    if (w.beyondLine > limits_.backlog) {
        disconnect(client, "more than " + kibibytes(limits_.backlog) + " waited for it");
        return;
    }
    // Taking means its side acknowledging: a client whose buffers still
    // have room has not stopped, however slowly its program reads.
    const std::uint64_t acknowledged = client.acknowledgedSeen;
    const bool ourSideEmpty = client.queued() + (client.handed - acknowledged) == 0;
    if (acknowledged != client.acknowledged || ourSideEmpty) {
        client.acknowledged = acknowledged;
        client.lastProgress = now;
    } else if (now - client.lastProgress >= limits_.stall) {
        disconnect(client, "it took nothing for " + seconds(limits_.stall));
        return;
    }
    if (client.hungUp && leftIfGone(client))
        return;
    if (!client.behind && w.beyondLine >= limits_.behind) {
        client.behind = true;
        notice(Notice::Kind::Began,
            "client " + client.name + " falls behind (" + kibibytes(w.beyondLine) + " wait for it)",
            "behind " + client.name);
    } else if (client.behind && w.beyondLine <= limits_.caughtUp) {
        client.behind = false;
        notice(Notice::Kind::Ended, "client " + client.name + " keeps up again", "behind " + client.name);
    }
}

// For a client that shut its sending side: whether it closed altogether,
// and if so, it is said to have left and let go.
bool TcpServerOutput::leftIfGone(Client& client)
{
    // On this machine its socket says so at once. Elsewhere, a client that
    // closed answers what we send with a reset, and our socket then holds
    // the error.
    if (!client.remote)
        waiting(client);
    int error = 0;
    socklen_t length = sizeof error;
    const bool failed = ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0;
    if (!client.peerClosed && !failed)
        return false;
    clientEvent("left", "client " + client.name + " left (it hung up)");
    finish(client);
    return true;
}

void TcpServerOutput::disconnect(Client& client, const std::string& why)
{
    ++disconnected_;
    clientEvent("disconnected", "client " + client.name + " disconnected: " + why);
    // The rest of a sentence it has in part still goes, so that what it
    // received ends with a whole sentence; nothing after that.
    client.queue().dropUnbegun();
    client.phase = Client::Phase::closing;
    client.closeBy = Clock::now() + limits_.closeDeadline;
    if (client.queue().empty())
        finish(client);
}

void TcpServerOutput::finish(Client& client)
{
    if (client.phase == Client::Phase::done)
        return;
    client.phase = Client::Phase::done;
    client.readable->setEnabled(false);
    client.writer->stop();
    // Input left unread would turn the close into a reset, and a reset
    // throws away what the client has not read yet.
    std::string ignored;
    drainInput(client.fd, ignored);
    ::shutdown(client.fd, SHUT_WR);
    ::close(client.fd);
    client.fd = -1;
    client.queue().clear();
    // The notifiers are deleted outside their own signals.
    sweep_->start();
}

void TcpServerOutput::sweep()
{
    std::erase_if(clients_, [](const auto& client) { return client->phase == Client::Phase::done; });
    if (clients_.empty())
        housekeeping_->stop();
    drain_.check();
}

void TcpServerOutput::housekeeping()
{
    const auto now = Clock::now();
    const auto running = running_.observe(now);
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& client = *clients_[i];
        if (client.phase == Client::Phase::sending)
            watch(client, running);
        else if (client.phase == Client::Phase::closing && now >= client.closeBy)
            finish(client);
    }
}

void TcpServerOutput::stopListening()
{
    if (incoming_) {
        // We may be inside its own signal (a failed accept, or a notice
        // handler that closes us): delete it from the event loop.
        incoming_->setEnabled(false);
        incoming_->deleteLater();
        incoming_ = nullptr;
    }
    resumeAccepting_->stop();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

void TcpServerOutput::close()
{
    if (listener_ < 0)
        return;
    stopListening();
    closing_ = true;
    const auto closeBy = Clock::now() + limits_.closeDeadline;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& client = *clients_[i];
        if (client.phase != Client::Phase::sending)
            continue;
        client.phase = Client::Phase::closing;
        client.closeBy = closeBy;
        if (client.queue().empty())
            finish(client);
    }
    drain_.begin([this] { return !anyClientLeft(); }, [this](bool) { endClose(); }, limits_.closeDeadline);
}

bool TcpServerOutput::anyClientLeft() const
{
    return std::any_of(
        clients_.begin(), clients_.end(), [](const auto& client) { return client->phase != Client::Phase::done; });
}

// From the event loop (the draining close finishes from there): what a
// client has not taken by the deadline is given up.
void TcpServerOutput::endClose()
{
    for (auto& client : clients_)
        finish(*client);
    closing_ = false;
    housekeeping_->stop();
    auto handler = onClosed;
    if (handler)
        handler();
}

void TcpServerOutput::fail(const std::string& reason)
{
    stopListening();
    housekeeping_->stop();
    for (auto& client : clients_)
        finish(*client);
    closing_ = false;
    drain_.cancel();
    // Reported from the event loop, so the owner may destroy us in its handler.
    raiseFromLoop(loop_, onFailure, reason);
}

void TcpServerOutput::notice(Notice::Kind kind, const std::string& text, const std::string& state)
{
    post(Notice { kind, name_, text, state });
}

// Clients may come and go by the thousand: their events are of one kind, so
// that a report can count a storm of them rather than say each.
void TcpServerOutput::clientEvent(const std::string& tally, const std::string& text)
{
    post(Notice { Notice::Kind::Event, name_, text, "clients", tally });
}

// Also reached from accepting (see acceptClients).
KORVANE_RUNS_WITHOUT_DESCRIPTORS void TcpServerOutput::post(Notice notice)
{
    loop_.post([this, notice = std::move(notice)] {
        if (onNotice)
            onNotice(notice);
    });
}

} // namespace korvane::platform
