#include "app/runtime.h"

#include <algorithm>
#include <cstring>

#include "app/playback_options.h"
#include "platform/posix/pty_link.h"
#include "platform/problem_texts.h"
#include "settings/port_devices_file.h"
#include "transmission/playback_paced_source.h"

namespace korvane::app {

Runtime::Runtime(const Options& options, RuntimeParts parts)
    : options_(options)
    , parts_(std::move(parts))
    , settings_(parts_.settingsStore, parts_.sink)
    , notices_(std::make_unique<platform::NoticeReport>(parts_.sink, parts_.makeTimer))
{
    TransmissionParts transmissionParts { *parts_.line.port, parts_.timer, parts_.clock, parts_.random, parts_.files,
        parts_.messages, parts_.fileDialog, [this](int port) { return deviceForPort(port); }, parts_.outputs.outputs(),
        &receiver_, parts_.makeSimulationSource };
    // Only a playback the options change is made here; otherwise the
    // transmission plays one line per interval on its own.
    if (const PlaybackPlan plan = playbackPlanFrom(options_); plan.changesPlayback())
        transmissionParts.makePlaybackSource = [this, plan](
                                                   std::unique_ptr<platform::LineStream> stream, ReadingReport report) {
            const std::string path = state_.nmeaFilePath; // the file the transmission just opened
            return std::make_unique<PlaybackPacedSource>(
                plan, std::move(stream), [this, path] { return parts_.files.openLineStream(path); }, parts_.clock,
                std::move(report),
                [this, path](const std::string& notice) { parts_.sink.say(messages::consoleText(path, notice)); });
        };
    transmission_ = std::make_unique<Transmission>(state_, std::move(transmissionParts));
    transmission_->setDeviceOverride(parts_.line.overrideDevice);
    transmission_->setCountLimit(options_.count);
    if (parts_.echo) {
        parts_.echo->onFailed = [this](int error) {
            parts_.sink.say(messages::consoleText("echo on standard output", std::strerror(error)) + "; ending");
            end(1);
        };
    }
    if (!options_.headless || parts_.progressLine) {
        progress_ = std::make_unique<ProgressTracker>(
            ProgressTracker::Parts { state_, parts_.files, parts_.clock, parts_.sink, parts_.makeTimer() },
            parts_.progressLine);
        progress_->setCountLimit(options_.count);
        if (!options_.headless) {
            progress_->onPosition = [this](long line, const std::string& recorded) {
                if (onPlaybackPosition)
                    onPlaybackPosition(line, recorded);
            };
        }
    }
    if (parts_.echo || progress_) {
        transmission_->onSent = [this](const std::string& sentence) {
            if (parts_.echo)
                parts_.echo->write(sentence);
            if (progress_)
                progress_->sent(sentence);
        };
    }
    if (parts_.echo)
        transmission_->onSentPiece = [this](const std::string& piece) { parts_.echo->writePiece(piece); };
    parts_.quitRequests.onQuit = [this](int) {
        if (parts_.watchdog)
            parts_.watchdog->start();
        if (onQuitRequested)
            onQuitRequested();
        else
            end(0);
    };
    if (options_.headless) {
        // Posted: the transmission must not be ended from inside its own handler.
        transmission_->onFinished = [this] {
            const int status = transmission_->lastEnd() == TransmissionEnd::Normal ? 0 : 1;
            parts_.loop.post([this, status] { end(status); });
        };
        // The window shows the line falling behind in its own caption.
        overload_ = std::make_unique<OverloadNotices>(
            state_, [this] { return lineName(); }, [this](const platform::Notice& n) { notices_->report(n); });
    }
    // With a window too: what a client or the echo's reader does shows
    // nowhere else.
    parts_.outputs.onNotice = [this](const platform::Notice& n) { notices_->report(n); };
    if (parts_.echo)
        parts_.echo->onNotice = [this](const platform::Notice& n) { notices_->report(n); };
    // Send pressed in the window while waiting: the wait is over, and a
    // consumer coming after a Stop starts nothing.
    startedSubscription_ = state_.subscribe([this](Control control) {
        if (control == Control::Command4Visible && state_.command4Visible.get())
            waitingForConsumer_ = false;
    });
    // Before the loop runs, so that no consumer arriving is missed.
    parts_.line.port->onConsumerArrived = [this] { consumerArrived(); };
    for (platform::Output* output : parts_.outputs.outputs())
        output->onConsumerArrived = [this] { consumerArrived(); };
}

Runtime::~Runtime()
{
    parts_.quitRequests.onQuit = nullptr;
    parts_.outputs.onNotice = nullptr;
    state_.unsubscribe(startedSubscription_);
    parts_.line.port->onConsumerArrived = nullptr;
    for (platform::Output* output : parts_.outputs.outputs())
        output->onConsumerArrived = nullptr;
    if (parts_.echo) {
        parts_.echo->onFailed = nullptr;
        parts_.echo->onNotice = nullptr;
    }
    // Nothing is followed or said about a window that may have gone.
    onPlaybackPosition = nullptr;
    progress_.reset();
    // The transmission's port outlives it here.
    overload_.reset();
    transmission_.reset();
}

std::string Runtime::deviceForPort(int port)
{
    std::string device = deviceFromSettingsFile(settings_, port);
    if (platform::isPseudoTerminalMaster(device)) {
        // Refused like a device that cannot be opened: the port error follows.
        parts_.sink.say(messages::consoleText(device + " (port " + std::to_string(port) + " in Korvane.ini)",
            "the master side of a pseudo-terminal; nothing written there reaches a consumer"));
        device.clear();
    }
    device_ = device;
    return device;
}

std::string Runtime::lineName() const
{
    if (parts_.line.overrideDevice)
        return *parts_.line.overrideDevice;
    return device_.empty() ? "the line" : device_;
}

void Runtime::start()
{
    const std::string where = whereConsumersAreSeen();
    if (!options_.waitForConsumer || where.empty() || consumerPresent()) {
        parts_.loop.post([this] { transmission_->send(); });
        return;
    }
    waitingForConsumer_ = true;
    parts_.sink.say("waiting for a consumer: sending begins when " + where);
}

// A device's far end cannot be seen: it counts as there, and so the run
// never waits for one.
bool Runtime::consumerPresent() const
{
    if (!options_.networkOnly() && parts_.line.port->consumerPresent())
        return true;
    for (const platform::Output* output : parts_.outputs.outputs())
        if (output->consumerPresent())
            return true;
    return false;
}

// What a consumer arriving looks like, for the person waiting; "" when no
// part of the run can see one come.
std::string Runtime::whereConsumersAreSeen() const
{
    std::string where;
    if (!options_.networkOnly())
        where = "a program opens " + lineName();
    for (const platform::Output* output : parts_.outputs.outputs()) {
        if (output->seesConsumers()) {
            where += std::string(where.empty() ? "" : " or ") + "a TCP client connects";
            break;
        }
    }
    return where;
}

// Raised from the loop by the line or an output.
void Runtime::consumerArrived()
{
    if (!waitingForConsumer_ || ending_)
        return;
    waitingForConsumer_ = false;
    transmission_->send();
}

void Runtime::end(int status)
{
    status_ = std::max(status_, status);
    if (ending_)
        return;
    ending_ = true;
    waitingForConsumer_ = false;
    // The line, the outputs and the echo finish side by side, each within
    // about a second; the transmission first, so that nothing is sent after
    // and the echo is complete.
    closing_ = std::make_unique<platform::CloseGroup>([this] { parts_.loop.exit(status_); });
    transmission_->quit(closing_->member());
    parts_.outputs.close(closing_->member());
    if (parts_.echo)
        parts_.echo->finish(closing_->member());
    closing_->seal();
}

} // namespace korvane::app
