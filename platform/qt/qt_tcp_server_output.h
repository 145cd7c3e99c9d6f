#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draining_close.h"
#include "platform/output.h"
#include "platform/posix/descriptor_writer.h"
#include "platform/posix/local_peer_queue.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_timer.h"
#include "platform/running_time.h"

class QObject;
class QSocketNotifier;
class QTimer;

namespace korvane::platform {

// NMEA over TCP: a listening socket, and every client that connects gets
// every sentence written from then on, whole, in order, as written (CR LF
// included). What clients send is read and thrown away.
//
// No client ever holds the stream back. A write is queued for each client
// and sent when the current turn of the event loop is over, together with
// whatever else that turn wrote (a cycle of sentences costs one system call
// a client); what a socket cannot take yet waits in that client's queue.
// A client that lets more than Limits::backlog wait beyond the line it is
// in the middle of (a line may be as long as a recording's longest), or
// takes nothing for Limits::stall while something waits for it, is
// disconnected with a notice. What waits counts our queue, what its side
// has not acknowledged and, for a client on this machine, what its own
// socket holds unread. The stall is measured in time in which this process
// ran: a stop of ours (SIGSTOP, Ctrl-Z) is not the client's fault. Sentences
// already queued for it are given up, except the rest of one it has
// received in part, which it gets within Limits::closeDeadline if it reads
// again. A client that shuts its sending side stays a client until writing
// to it fails.
//
// One more client than Limits::clients is accepted and closed at once.
// Notices (clients arriving, leaving, refused, disconnected, as events of
// the kind "clients" with that word as their tally; falling behind
// and catching up as a state "behind CLIENT"; being unable to accept as the
// state "accepting") go to onNotice. onFailure is raised only when the
// listening socket itself fails. Sockets are watched,
// and every callback raised, from the Qt event loop, so a QCoreApplication
// must exist.
class TcpServerOutput : public Output {
public:
    struct Limits {
        std::size_t clients = 16;
        std::size_t backlog = 64 * 1024;
        std::chrono::milliseconds stall { 5000 };
        std::chrono::milliseconds closeDeadline { 1000 };
        // A client falls behind when this much waits for it, and keeps up
        // again when no more than `caughtUp` does.
        std::size_t behind = 16 * 1024;
        std::size_t caughtUp = 4 * 1024;
        // The kernel's send buffer for each client, in bytes; 0 keeps the
        // system's own (which grows by itself on fast links).
        int sendBuffer = 0;
        // Whether a client on this machine is asked about at its own socket
        // (what it holds unread, whether it closed); when not, every client
        // is judged as one elsewhere would be.
        bool askLocalPeers = true;
    };

    explicit TcpServerOutput(Limits limits);
    TcpServerOutput();
    ~TcpServerOutput() override;
    TcpServerOutput(const TcpServerOutput&) = delete;
    TcpServerOutput& operator=(const TcpServerOutput&) = delete;

    // Listens on a numeric "[ADDR:]PORT" (see parseListenAddress; port 0
    // picks a free one, see localPort()). False with lastError() when the
    // text does not parse or the port is in use.
    bool open(const std::string& text);
    bool isOpen() const override { return listener_ >= 0; }
    // The most that waits for one client (here and in its socket), as the
    // backlog limit counts it.
    std::size_t backlogBytes() override;
    // Hands the sentence to every client.
    void send(std::string_view sentence) override;
    // Stops listening at once; each client gets what waits for it within
    // Limits::closeDeadline, then onClosed is raised.
    void close() override;
    bool seesConsumers() const override { return true; }
    bool consumerPresent() const override { return clientCount() > 0; }

    const std::string& lastError() const { return lastError_; }
    std::uint16_t localPort() const { return port_; }
    // Clients that get sentences now.
    std::size_t clientCount() const;
    // Since construction: clients accepted, refused, and disconnected by us.
    std::size_t acceptedClients() const { return accepted_; }
    std::size_t refusedClients() const { return refused_; }
    std::size_t disconnectedClients() const { return disconnected_; }

private:
    struct Client;
    struct Waiting;

    void acceptClients();
    void retryAccepting();
    void addClient(int fd);
    void queue(Client& client, std::string_view bytes);
    void flush(Client& client);
    void afterFlush(Client& client, DescriptorWriter::Flush flushed);
    void flushAll();
    void discardInput(Client& client);
    Waiting waiting(Client& client);
    void watch(Client& client, RunningTime::Duration now);
    bool leftIfGone(Client& client);
    void disconnect(Client& client, const std::string& why);
    void finish(Client& client);
    void sweep();
    void housekeeping();
    void stopListening();
    bool anyClientLeft() const;
    void endClose();
    void fail(const std::string& reason);
    void notice(Notice::Kind kind, const std::string& text, const std::string& state = {});
    void clientEvent(const std::string& tally, const std::string& text);
    void post(Notice notice);

    Limits limits_;
    std::unique_ptr<QObject> anchor_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::string name_;
    std::string lastError_;
    QSocketNotifier* incoming_ = nullptr; // a child of anchor_
    QTimer* housekeeping_ = nullptr;
    QTimer* flushSoon_ = nullptr;
    QTimer* sweep_ = nullptr;
    QTimer* resumeAccepting_ = nullptr;
    std::vector<std::unique_ptr<Client>> clients_;
    LocalPeerQueue peers_;
    RunningTime running_;
    bool cannotAccept_ = false;
    bool closing_ = false;
    QtTimer drainLook_;
    QtTimer drainDeadline_;
    DrainingClose drain_ { drainLook_, drainDeadline_ };
    QtEventLoop loop_;
    std::size_t accepted_ = 0;
    std::size_t refused_ = 0;
    std::size_t disconnected_ = 0;
};

} // namespace korvane::platform
