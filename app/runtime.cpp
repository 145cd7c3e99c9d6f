#include "app/runtime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include <QCoreApplication>
#include <QTimer>

#include "app/echo_stream.h"
#include "platform/posix/pty_link.h"
#include "settings/port_devices_file.h"
#include "settings/settings_file.h"

namespace korvane::app {

Runtime::Runtime(const Options& options, SerialLine line, NetworkOutputs& outputs, platform::MessageBox& messages,
    platform::FileDialog& dialog)
    : options_(options)
    , fileStore_(settingsFileName)
    , settings_(fileStore_)
    , line_(std::move(line))
    , outputs_(outputs)
{
    auto deviceForPort = [this](int port) {
        std::string device = deviceFromSettingsFile(settings_, port);
        if (!platform::isPseudoTerminalMaster(device))
            return device;
        // Refused like a device that cannot be opened: the port error follows.
        std::cerr << "korvane: " << device << " (port " << port
                  << " in Korvane.ini) is the master side of a pseudo-terminal; nothing written there reaches a "
                     "consumer"
                  << std::endl;
        return std::string();
    };
    transmission_ = std::make_unique<Transmission>(state_,
        TransmissionParts {
            *line_.port, timer_, clock_, random_, files_, messages, dialog, deviceForPort, outputs_.outputs() });
    transmission_->setDeviceOverride(line_.overrideDevice);
    transmission_->setCountLimit(options_.count);
    if (options_.echo) {
        echo_ = std::make_unique<EchoStream>(std::cerr);
        echo_->onFailed = [this](int error) {
            std::cerr << "korvane: the echo on standard output failed (" << std::strerror(error) << "); ending"
                      << std::endl;
            end(1);
        };
        transmission_->onSent = [this](const std::string& sentence) { echo_->write(sentence); };
    }
    if (options_.headless) {
        // Deferred: the transmission must not be ended from inside its own handler.
        transmission_->onFinished = [this] {
            const int status = transmission_->lastEnd() == TransmissionEnd::Normal ? 0 : 1;
            QTimer::singleShot(0, QCoreApplication::instance(), [this, status] { end(status); });
        };
        overloadReport_ = std::make_unique<OverloadReport>(state_, std::cerr);
    }
}

Runtime::~Runtime() = default;

void Runtime::end(int status)
{
    status_ = std::max(status_, status);
    if (ending_)
        return;
    ending_ = true;
    // The line, the network and the echo finish side by side, each within
    // about a second.
    stillClosing_ = 3;
    auto oneClosed = [this] {
        if (--stillClosing_ == 0)
            QCoreApplication::exit(status_);
    };
    outputs_.close(oneClosed);
    // Nothing is sent after quit(), so the echo is complete from here on.
    transmission_->quit(oneClosed);
    if (echo_)
        echo_->finish(oneClosed);
    else
        oneClosed();
}

} // namespace korvane::app
