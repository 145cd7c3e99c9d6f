#include "platform/qt/network_outputs.h"

#include <memory>

#include "platform/posix/udp_output.h"
#include "platform/qt/qt_tcp_server_output.h"

namespace korvane::platform {

namespace {

// What the user typed may name a host; it is looked up once, here.
AddressRules userInput()
{
    AddressRules rules;
    rules.resolveNames = true;
    return rules;
}

std::unique_ptr<TcpServerOutput> make(EventLoop&, TcpServerOutput*)
{
    return std::make_unique<TcpServerOutput>();
}

std::unique_ptr<UdpOutput> make(EventLoop& loop, UdpOutput*)
{
    return std::make_unique<UdpOutput>(loop);
}

} // namespace

NetworkOutputs::NetworkOutputs(
    EventLoop& loop, const std::vector<std::string>& tcp, const std::vector<std::string>& udp)
    : outputs_(loop)
{
    for (const auto& address : tcp)
        open<TcpServerOutput>(loop, "tcp", address, parseListenAddress(address, userInput()));
    for (const auto& address : udp)
        open<UdpOutput>(loop, "udp", address, parseDestination(address, userInput()));
}

template <typename Kind>
void NetworkOutputs::open(
    EventLoop& loop, const std::string& kind, const std::string& address, const AddressParse& parsed)
{
    if (!parsed) {
        errors_.push_back({ kind, address, parsed.error });
        return;
    }
    auto output = make(loop, static_cast<Kind*>(nullptr));
    if (!output->open(parsed.address->text())) {
        errors_.push_back({ kind, address, output->lastError() });
        return;
    }
    const std::string subject = (kind == "tcp" ? "TCP " : "UDP ") + parsed.address->text();
    outputs_.add(std::move(output), subject);
}

} // namespace korvane::platform
