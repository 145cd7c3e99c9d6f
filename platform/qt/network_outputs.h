#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/name_resolver.h"
#include "platform/output_fan_out.h"
#include "platform/posix/datagram_sockets.h"
#include "platform/posix/network_address.h"
#include "platform/posted_calls.h"

namespace korvane::platform {

// The network outputs of a run, as one output: a TCP server for each
// "[ADDR:]PORT" and a UDP sender for each "HOST:PORT", open from the start of
// the run to its end, so that a client may connect at any time. Every UDP
// destination sends through the same socket (one per address family).
//
// An output named by a numeric address opens at once; one named by a host
// name opens when the name has been looked up, which may take seconds, and
// meanwhile the loop goes on. Names are looked up side by side.
class NetworkOutputs {
public:
    // At most this many outputs, TCP servers and UDP destinations together;
    // the rest are left out (see unused()). A TCP server holds its listening
    // socket and up to 16 clients, so 32 of them hold at most 544
    // descriptors: about half of the usual limit of 1024, which leaves the
    // rest to the window, the line, the files and the name lookups. No
    // sensible setup feeds more consumers from one simulated receiver.
    static constexpr std::size_t kMaxOutputs = 32;

    // Opens what it can at once and starts looking up the names. An output
    // that cannot be opened is left out, and errors() says why.
    NetworkOutputs(EventLoop& loop, NameResolver& resolver, const std::vector<std::string>& tcp,
        const std::vector<std::string>& udp);
    ~NetworkOutputs();
    NetworkOutputs(const NetworkOutputs&) = delete;
    NetworkOutputs& operator=(const NetworkOutputs&) = delete;

    // An output that could not be opened: "tcp" or "udp", what the user
    // wrote, and why.
    struct Error {
        std::string kind;
        std::string address;
        std::string reason;
        std::size_t place = 0; // among the outputs wanted, TCP first
    };
    // Complete once settled, in the order the outputs were named, however
    // their lookups ended.
    const std::vector<Error>& errors() const { return errors_; }
    // How many outputs were wanted beyond kMaxOutputs: the last ones named,
    // left out.
    std::size_t unused() const { return unused_; }
    // Every output that opened; their notices come out of its onNotice.
    OutputFanOut& outputs() { return outputs_; }
    const OutputFanOut& outputs() const { return outputs_; }

    // Whether every lookup has ended: each wanted output is open or in errors().
    bool settled() const { return lookups_.empty(); }
    // Raised once from the loop when settled, also when nothing had to be
    // looked up; never after stopLookups().
    std::function<void()> onSettled;
    // Gives up the lookups still under way: their outputs are never opened.
    void stopLookups();

    // What the notices of a UDP destination name it by: "UDP 127.0.0.1:10111".
    static std::string subject(const std::string& kind, const NetworkAddress& address);

private:
    struct Wanted {
        std::string kind; // "tcp" or "udp"
        std::string address;
        std::size_t place;
    };
    void start(const Wanted& wanted);
    void open(const Wanted& wanted, const AddressParse& parsed);
    void lookedUp(const Wanted& wanted, const NameLookup* lookup, const LookedUpName& found);
    void settleWhenDone();

    EventLoop& loop_;
    NameResolver& resolver_;
    std::shared_ptr<DatagramSockets> datagrams_ = std::make_shared<DatagramSockets>();
    OutputFanOut outputs_;
    std::vector<Error> errors_;
    std::size_t unused_ = 0;
    std::vector<std::unique_ptr<NameLookup>> lookups_;
    bool stopped_ = false;
    PostedCalls posted_;
};

} // namespace korvane::platform
