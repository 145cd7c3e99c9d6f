/*
 * Runs platform::NetworkOutputs on its own Qt loop and threaded resolver, relaying its notices.
 * close stops pending lookups first, then hands `closed` to the outputs' onClosed and closes them.
 */
#include "app/network_outputs.h"

namespace korvane::app {

NetworkOutputs::NetworkOutputs(const std::vector<std::string>& tcp, const std::vector<std::string>& udp)
    : network_(loop_, resolver_, tcp, udp)
{
    network_.outputs().onNotice = [this](const platform::Notice& notice) {
        if (onNotice)
            onNotice(notice);
    };
}

void NetworkOutputs::close(std::function<void()> closed)
{
    network_.stopLookups();
    network_.outputs().onClosed = std::move(closed);
    network_.outputs().close();
}

} // namespace korvane::app
