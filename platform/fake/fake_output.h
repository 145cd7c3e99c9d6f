#pragma once

#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/output.h"
#include "platform/posted_calls.h"

namespace korvane::platform {

// An output that records what it passes on. Open from the start. While
// `stalled`, what it is sent waits in `backlog` (its consumer reads nothing)
// until unstall(); with `dropAll`, it drops everything, as a sender whose
// network refuses. Callbacks come from the event loop it is given.
class FakeOutput : public Output {
public:
    explicit FakeOutput(EventLoop& loop)
        : posted_(loop)
    {
    }

    void send(std::string_view sentence) override
    {
        if (!open_ || dropAll)
            return;
        ++sends;
        if (stalled)
            backlog += sentence;
        else
            received += sentence;
    }
    bool isOpen() const override { return open_; }
    std::size_t backlogBytes() override { return backlog.size(); }
    void close() override
    {
        if (!open_)
            return;
        open_ = false;
        ++closeCalls;
        closing = true;
        if (!closeLater)
            finishClose();
    }
    // The consumer has taken what waited (or it was given up): closed.
    void finishClose()
    {
        if (!closing)
            return;
        closing = false;
        posted_.post([this] {
            if (onClosed)
                onClosed();
        });
    }
    void unstall()
    {
        stalled = false;
        received += backlog;
        backlog.clear();
    }
    void fail(const std::string& reason)
    {
        open_ = false;
        posted_.post([this, reason] {
            if (onFailure)
                onFailure(reason);
        });
    }
    bool seesConsumers() const override { return watchesClients; }
    bool consumerPresent() const override { return clients > 0; }
    // A client connects, as to a TCP server (reported from the loop).
    void clientConnects()
    {
        ++clients;
        posted_.raise(onConsumerArrived);
    }
    void notice(const Notice& notice)
    {
        posted_.post([this, notice] {
            if (onNotice)
                onNotice(notice);
        });
    }

    std::string received;
    std::string backlog;
    bool stalled = false;
    bool dropAll = false;
    bool closeLater = false;
    bool closing = false;
    int sends = 0;
    int closeCalls = 0;
    bool watchesClients = false; // as a TCP server, not a datagram sender
    int clients = 0;

private:
    bool open_ = true;
    PostedCalls posted_;
};

} // namespace korvane::platform
