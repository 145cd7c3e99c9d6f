/*
 * Opens the run's TCP servers and UDP senders from the addresses the user gave, looking up host
 * names first. The constructor numbers each wanted output by place, TCP first, cuts the list to
 * kMaxOutputs and starts each one. A numeric address or a parse mistake goes straight to open(); a
 * host name starts a lookup kept in lookups_ until lookedUp() parses with its answer and opens.
 * open() either adds the output to the fan-out or records an Error. settleWhenDone() runs after
 * the constructor and after each answer, and posts onSettled when no lookup is left, with the
 * errors sorted back into the order named.
 */
#include "platform/qt/network_outputs.h"

#include <algorithm>

#include "platform/posix/udp_output.h"
#include "platform/qt/qt_tcp_server_output.h"

namespace korvane::platform {

namespace {

// What the user typed may name a host.
AddressRules userInput()
{
    AddressRules rules;
    rules.resolveNames = true;
    return rules;
}

AddressParse parse(const std::string& kind, const std::string& address, const AddressRules& rules)
{
    // Only "tcp" takes the listen form "[ADDR:]PORT"; any other kind is parsed as a destination.
    return kind == "tcp" ? parseListenAddress(address, rules) : parseDestination(address, rules);
}

} // namespace

NetworkOutputs::NetworkOutputs(
    EventLoop& loop, NameResolver& resolver, const std::vector<std::string>& tcp, const std::vector<std::string>& udp)
    : loop_(loop)
    , resolver_(resolver)
    , outputs_(loop)
    , posted_(loop)
{
    std::vector<Wanted> wanted;
    for (const auto& address : tcp)
        wanted.push_back({ "tcp", address, wanted.size() });
    for (const auto& address : udp)
        wanted.push_back({ "udp", address, wanted.size() });
    // Place is given before cutting: 30 TCP and 5 UDP addresses make 35 wanted, so unused_ becomes
    // 3 and the last 3 UDP ones are left out.
    if (wanted.size() > kMaxOutputs) {
        unused_ = wanted.size() - kMaxOutputs;
        wanted.resize(kMaxOutputs);
    }
    for (const auto& w : wanted)
        start(w);
    settleWhenDone();
}

NetworkOutputs::~NetworkOutputs() = default;

void NetworkOutputs::start(const Wanted& wanted)
{
    const std::string name = hostNameToLookUp(wanted.address, wanted.kind == "tcp", userInput());
    if (name.empty()) {
        // A numeric address, or a mistake the parse names; nothing to wait for.
        AddressRules rules = userInput();
        // The resolver is set to a fixed answer rather than a real lookup, since this path never
        // waits.
        rules.resolver = answerOf({ {}, "not looked up" });
        open(wanted, parse(wanted.kind, wanted.address, rules));
        return;
    }
    // The answer finds its lookup by the lookup's address, known only once
    // it is made.
    auto handle = std::make_shared<const NameLookup*>(nullptr);
    auto made = resolver_.lookUp(
        name, [this, wanted, handle](const LookedUpName& found) { lookedUp(wanted, *handle, found); });
    *handle = made.get();
    lookups_.push_back(std::move(made));
}

void NetworkOutputs::lookedUp(const Wanted& wanted, const NameLookup* lookup, const LookedUpName& found)
{
    AddressRules rules = userInput();
    rules.resolver = answerOf(found);
    open(wanted, parse(wanted.kind, wanted.address, rules));
    // Destroyed after its answer has been given: the lookup is over.
    std::erase_if(lookups_, [lookup](const auto& l) { return l.get() == lookup; });
    settleWhenDone();
}

void NetworkOutputs::open(const Wanted& wanted, const AddressParse& parsed)
{
    // A parse failure is recorded under the wanted output's place and nothing is opened.
    if (!parsed) {
        errors_.push_back({ wanted.kind, wanted.address, parsed.error, wanted.place });
        return;
    }
    std::unique_ptr<Output> output;
    std::string error;
    if (wanted.kind == "tcp") {
        auto server = std::make_unique<TcpServerOutput>();
        if (!server->open(parsed.address->text()))
            error = server->lastError();
        output = std::move(server);
    } else {
        // Every UDP sender gets the same datagrams_, so all destinations send through the shared
        // sockets.
        auto sender = std::make_unique<UdpOutput>(loop_, datagrams_);
        if (!sender->open(parsed.address->text()))
            error = sender->lastError();
        output = std::move(sender);
    }
    // An output whose open failed is discarded when it goes out of scope here; only its error is
    // kept.
    if (!error.empty()) {
        errors_.push_back({ wanted.kind, wanted.address, error, wanted.place });
        return;
    }
    outputs_.add(std::move(output), subject(wanted.kind, *parsed.address));
}

std::string NetworkOutputs::subject(const std::string& kind, const NetworkAddress& address)
{
    return (kind == "tcp" ? "TCP " : "UDP ") + address.text();
}

void NetworkOutputs::settleWhenDone()
{
    // Waiting lookups mean a later answer will call this again; after stopLookups() nothing is
    // posted.
    if (!lookups_.empty() || stopped_)
        return;
    // Errors arrive in the order lookups answer: a name at place 0 failing after a numeric address
    // at place 2 leaves 2 before 0, and sorting by place restores 0, 2.
    std::stable_sort(errors_.begin(), errors_.end(), [](const Error& a, const Error& b) { return a.place < b.place; });
    // posted_ drops the call if this object is destroyed first, and stopped_ is checked again
    // because stopLookups() may come between posting and running.
    posted_.post([this] {
        if (!stopped_ && onSettled)
            onSettled();
    });
}

void NetworkOutputs::stopLookups()
{
    // Set before clearing, so nothing that runs after this reports the outputs as settled.
    stopped_ = true;
    lookups_.clear();
}

} // namespace korvane::platform
