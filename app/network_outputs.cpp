#include "app/network_outputs.h"

namespace korvane::app {

NetworkOutputs::NetworkOutputs(
    const std::vector<std::string>& tcp, const std::vector<std::string>& udp, std::ostream& notices)
    : network_(loop_, tcp, udp)
{
    network_.outputs().onNotice = [&notices](const platform::Notice& notice) {
        notices << "korvane: " << notice.subject << ": " << notice.text << std::endl;
    };
}

void NetworkOutputs::close(std::function<void()> closed)
{
    network_.outputs().onClosed = std::move(closed);
    network_.outputs().close();
}

} // namespace korvane::app
