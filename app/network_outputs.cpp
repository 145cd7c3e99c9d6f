#include "app/network_outputs.h"

#include "platform/posix/udp_output.h"
#include "platform/qt/qt_tcp_server_output.h"

namespace korvane::app {

namespace {

// What the user typed may name a host; it is looked up once, here.
platform::AddressRules userInput()
{
    platform::AddressRules rules;
    rules.resolveNames = true;
    return rules;
}

} // namespace

NetworkOutputs::NetworkOutputs(
    const std::vector<std::string>& tcp, const std::vector<std::string>& udp, std::ostream& notices)
    : notices_(notices)
{
    for (const auto& address : tcp)
        open<platform::TcpServerOutput>("tcp", address, platform::parseListenAddress(address, userInput()));
    for (const auto& address : udp)
        open<platform::UdpOutput>("udp", address, platform::parseDestination(address, userInput()));
}

template <typename Output>
void NetworkOutputs::open(const std::string& kind, const std::string& address, const platform::AddressParse& parsed)
{
    if (!parsed) {
        errors_.push_back({ kind, address, parsed.error });
        return;
    }
    auto output = std::make_unique<Output>();
    if (!output->open(parsed.address->text())) {
        errors_.push_back({ kind, address, output->lastError() });
        return;
    }
    // The TCP server names itself in what it says; datagrams need a name.
    const std::string name = (kind == "tcp" ? "TCP " : "UDP ") + parsed.address->text();
    const std::string prefix = kind == "tcp" ? "korvane: " : "korvane: " + name + ": ";
    output->onNotice = [this, prefix](const std::string& notice) { notices_ << prefix << notice << std::endl; };
    add(std::move(output), name);
}

NetworkOutputs::~NetworkOutputs()
{
    for (auto& output : outputs_) {
        output->onClosed = nullptr;
        output->onFailure = nullptr;
    }
}

void NetworkOutputs::add(std::unique_ptr<platform::SerialPort> output, const std::string& name)
{
    // A failed output ends nothing: the line and the other outputs go on.
    output->onFailure = [this, name](const std::string& reason) {
        notices_ << "korvane: " << name << " has stopped: " << reason << std::endl;
    };
    output->onClosed = [this] { oneClosed(); };
    outputs_.push_back(std::move(output));
}

std::vector<platform::SerialPort*> NetworkOutputs::ports() const
{
    std::vector<platform::SerialPort*> ports;
    for (const auto& output : outputs_)
        ports.push_back(output.get());
    return ports;
}

void NetworkOutputs::close(std::function<void()> closed)
{
    if (closing_)
        return;
    closing_ = true;
    closed_ = std::move(closed);
    stillOpen_ = outputs_.size() + 1; // one more, so that none finishes while we go round
    for (auto& output : outputs_) {
        if (output->isOpen())
            output->close();
        else
            oneClosed();
    }
    oneClosed();
}

void NetworkOutputs::oneClosed()
{
    if (!closing_ || stillOpen_ == 0)
        return;
    if (--stillOpen_ == 0 && closed_)
        closed_();
}

} // namespace korvane::app
