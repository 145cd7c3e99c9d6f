#include "transmission/transmission.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/checksum.h"
#include "nmea/auswerten.h"
#include "nmea/simulated_cycle.h"
#include "state/port_pair.h"
#include "transmission/file_choice.h"
#include "transmission/line_guard.h"
#include "transmission/pacing_interval.h"
#include "transmission/playback_file.h"
#include "transmission/transmission_messages.h"

namespace korvane {

namespace {

enum class Phase {
    Idle,
    Running, // waiting for the next tick, or handling one
    Acknowledging, // ended by an error whose message is still on screen
};

enum class Mode { Simulation, Playback };

} // namespace

struct Transmission::Impl {
    Impl(Transmission& owner, WindowState& state, TransmissionParts parts);
    ~Impl();

    // Every event goes through here: no exception leaves it, and a port
    // failure reported while it runs is dealt with once it has unwound, so
    // nothing is torn down under a handler that is still using it.
    void handle(const std::function<void()>& body);
    void endOnPendingFailure();
    void unexpected(const std::string& what) noexcept;

    void send();
    void stop();
    void tick();
    void quit();
    void chooseFile(const std::optional<std::string>& path);
    void portFailed(const std::string& reason);

    // Whether transmission `s` is still going and nothing has failed under it.
    bool alive(unsigned s) const { return phase == Phase::Running && session == s && !pendingFailure; }

    void waitForTick();
    void sendSentence(unsigned s);
    void playLine(unsigned s);
    void deliverCurrentSentence(unsigned s);
    void countOne();
    void finish();
    void endWithError(TransmissionEnd kind, const std::string& title, const std::string& text);
    void acknowledge(unsigned s);
    void release();

    Transmission& owner;
    WindowState& state;
    TransmissionParts parts;

    Phase phase = Phase::Idle;
    Mode mode = Mode::Simulation;
    unsigned session = 0;
    int intervalMs = 500;
    std::unique_ptr<PlaybackFile> file;
    std::optional<long> countLimit;
    long done = 0;
    std::optional<std::string> deviceOverride;
    int depth = 0;
    std::optional<std::string> pendingFailure;
    TransmissionEnd lastEnd = TransmissionEnd::None;
    // Callbacks that may outlive this object (a message box or file dialog
    // still open) check it before touching anything.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

Transmission::Impl::Impl(Transmission& o, WindowState& s, TransmissionParts p)
    : owner(o)
    , state(s)
    , parts(std::move(p))
{
    parts.timer.onTick = [this] { handle([this] { tick(); }); };
    parts.port.onFailure = [this](const std::string& reason) { portFailed(reason); };
}

Transmission::Impl::~Impl()
{
    parts.timer.onTick = nullptr;
    parts.port.onFailure = nullptr;
    if (phase == Phase::Running) {
        try {
            release();
        } catch (...) {
        }
    }
}

void Transmission::Impl::handle(const std::function<void()>& body)
{
    ++depth;
    try {
        body();
    } catch (const std::exception& e) {
        unexpected(e.what());
    } catch (...) {
        unexpected("unbekannte Ausnahme");
    }
    --depth;
    if (depth == 0 && pendingFailure)
        handle([this] { endOnPendingFailure(); });
}

void Transmission::Impl::endOnPendingFailure()
{
    if (!pendingFailure)
        return;
    const std::string reason = std::move(*pendingFailure);
    pendingFailure.reset();
    if (phase == Phase::Running)
        endWithError(TransmissionEnd::DeviceFailure, messages::deviceFailureTitle, messages::deviceFailureText(reason));
}

void Transmission::Impl::unexpected(const std::string& what) noexcept
{
    try {
        if (phase == Phase::Running) {
            endWithError(TransmissionEnd::UnexpectedError, messages::unexpectedErrorTitle,
                messages::unexpectedErrorText(what, true));
            return;
        }
        release();
        parts.messages.showCritical(messages::unexpectedErrorTitle, messages::unexpectedErrorText(what, false), [] {});
    } catch (...) {
        // A part failed again while ending: at least leave nothing running.
        phase = Phase::Idle;
        ++session;
        try {
            release();
        } catch (...) {
        }
    }
}

void Transmission::Impl::send()
{
    if (phase != Phase::Idle)
        return; // Send is hidden while a transmission runs
    const unsigned s = ++session;
    phase = Phase::Running;
    pendingFailure.reset();
    done = 0;
    state.sendingActive = true;
    state.simulating = false;
    state.vtgSeen = false;
    state.command2Visible.set(false);
    state.command4Visible.set(true);

    const auto portNumber = portNumberFromEntry(state.text4.get());
    parts.port.close();
    std::string device;
    if (portNumber)
        device = deviceOverride ? *deviceOverride : parts.deviceForPort ? parts.deviceForPort(*portNumber) : "";
    if (device.empty() || !parts.port.open(device)) {
        endWithError(TransmissionEnd::PortError, messages::portErrorTitle, messages::portErrorText);
        return;
    }
    if (!alive(s))
        return;

    const PacingInterval interval = pacingIntervalFromEntry(state.text5.get());
    intervalMs = interval.milliseconds;
    if (interval.shownInField)
        state.text5.set(*interval.shownInField);

    // The mode is fixed here: a file chosen during a simulation plays from
    // the next transmission on.
    if (state.nmeaFilePath.empty()) {
        mode = Mode::Simulation;
        state.simulating = true;
    } else {
        mode = Mode::Playback;
        const std::string path = state.nmeaFilePath;
        file = PlaybackFile::open(parts.files, path);
        if (!file) {
            endWithError(TransmissionEnd::FileError, messages::fileErrorTitle, messages::fileErrorText(path));
            return;
        }
        auto first = file->takeLine();
        if (!first) {
            finish(); // an empty file: nothing to send
            return;
        }
        state.currentSentence = std::move(*first);
    }
    if (alive(s))
        waitForTick();
}

void Transmission::Impl::stop()
{
    // The running wait is not cut short: one more cycle or line goes out
    // after the next tick, and the transmission ends then.
    state.sendingActive = false;
    state.command4Visible.set(false);
}

void Transmission::Impl::tick()
{
    if (phase != Phase::Running)
        return; // a tick that was already under way when the transmission ended
    const unsigned s = session;
    state.timerElapsed = true;
    if (mode == Mode::Simulation)
        nmea::simulatedCycle(state, parts.clock, parts.random, [this, s] {
            if (alive(s))
                sendSentence(s);
        });
    else
        playLine(s);
    if (!alive(s))
        return;
    countOne();
    if (!state.sendingActive || (mode == Mode::Playback && file->atEnd())) {
        finish();
        return;
    }
    if (mode == Mode::Simulation)
        state.simulating = true;
    else
        state.currentSentence = *file->takeLine();
    // Started only now, so the period is the interval plus the cycle's time.
    waitForTick();
}

void Transmission::Impl::quit()
{
    phase = Phase::Idle;
    ++session; // whatever is still under way or on screen is void now
    pendingFailure.reset();
    try {
        release();
    } catch (...) {
    }
}

void Transmission::Impl::chooseFile(const std::optional<std::string>& path)
{
    if (!path || path->empty())
        return; // cancelled: the earlier choice, if any, stands
    chooseNmeaFile(state, *path);
}

void Transmission::Impl::portFailed(const std::string& reason)
{
    if (phase != Phase::Running)
        return; // closing or already ended: nothing left to end
    pendingFailure = reason;
    if (depth == 0)
        handle([this] { endOnPendingFailure(); });
}

void Transmission::Impl::waitForTick()
{
    state.timerElapsed = false;
    parts.timer.start(intervalMs);
}

void Transmission::Impl::sendSentence(unsigned s)
{
    state.currentSentence = text::withChecksum(state.currentSentence);
    deliverCurrentSentence(s);
    if (alive(s))
        nmea::auswerten(state);
}

void Transmission::Impl::playLine(unsigned s)
{
    nmea::auswerten(state);
    if (alive(s))
        deliverCurrentSentence(s);
}

void Transmission::Impl::deliverCurrentSentence(unsigned s)
{
    if (!lineCanTakeSentence(parts.port.pendingBytes())) {
        state.lineOverloaded.set(true);
        return;
    }
    state.lineOverloaded.set(false);
    const std::string sentence = state.currentSentence;
    const std::string line = text::framed(sentence);
    const bool accepted = parts.port.write(line);
    if (!alive(s))
        return; // the write failed; the failure ends the transmission
    if (!accepted) {
        // Refused whole: nothing of it is on the line, so nothing is logged.
        state.lineOverloaded.set(true);
        return;
    }
    state.prependToLog(line);
    if (owner.onSent)
        owner.onSent(sentence);
}

void Transmission::Impl::countOne()
{
    ++done;
    if (countLimit && done >= std::max(1L, *countLimit))
        stop();
}

void Transmission::Impl::finish()
{
    phase = Phase::Idle;
    lastEnd = TransmissionEnd::Normal;
    release();
    state.lineOverloaded.set(false);
    state.command2Visible.set(true);
    state.command4Visible.set(false);
    if (owner.onFinished)
        owner.onFinished();
}

void Transmission::Impl::endWithError(TransmissionEnd kind, const std::string& title, const std::string& text)
{
    phase = Phase::Acknowledging;
    lastEnd = kind;
    release();
    // The window turns idle only once the message has been read.
    std::weak_ptr<int> token = lifetime;
    const unsigned s = session;
    parts.messages.showCritical(title, text, [this, token, s] {
        if (!token.expired())
            handle([this, s] { acknowledge(s); });
    });
}

void Transmission::Impl::acknowledge(unsigned s)
{
    if (phase != Phase::Acknowledging || session != s)
        return;
    phase = Phase::Idle;
    state.simulating = false;
    state.sendingActive = false;
    state.lineOverloaded.set(false);
    state.command4Visible.set(false);
    state.command2Visible.set(true);
    if (owner.onFinished)
        owner.onFinished();
}

void Transmission::Impl::release()
{
    parts.timer.stop();
    file.reset();
    // Writes out what is still pending (bounded) before closing.
    parts.port.close();
}

Transmission::Transmission(WindowState& state, TransmissionParts parts)
    : impl_(std::make_unique<Impl>(*this, state, std::move(parts)))
{
}

Transmission::~Transmission() = default;

void Transmission::send()
{
    impl_->handle([this] { impl_->send(); });
}

void Transmission::stop()
{
    impl_->handle([this] { impl_->stop(); });
}

void Transmission::loadFile()
{
    Impl& impl = *impl_;
    impl.handle([&impl] {
        std::weak_ptr<int> token = impl.lifetime;
        impl.parts.fileDialog.showOpen(
            messages::fileDialogTitle, messages::fileDialogFilter, [&impl, token](std::optional<std::string> path) {
                if (!token.expired())
                    impl.handle([&] { impl.chooseFile(path); });
            });
    });
}

void Transmission::quit(std::function<void()> closed)
{
    impl_->quit();
    // The port closes synchronously today: it has drained by now.
    if (closed)
        closed();
}

bool Transmission::running() const
{
    return impl_->phase != Phase::Idle;
}

TransmissionEnd Transmission::lastEnd() const
{
    return impl_->lastEnd;
}

void Transmission::setCountLimit(std::optional<long> count)
{
    impl_->countLimit = count;
}

void Transmission::setDeviceOverride(std::optional<std::string> device)
{
    impl_->deviceOverride = std::move(device);
}

} // namespace korvane
