#include "transmission/transmission.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/checksum.h"
#include "state/port_pair.h"
#include "transmission/burst_room.h"
#include "transmission/file_choice.h"
#include "transmission/line_guard.h"
#include "transmission/pacing_interval.h"
#include "transmission/playback_source.h"
#include "transmission/sentence_source.h"
#include "transmission/simulation_source.h"
#include "transmission/transmission_messages.h"
#include "transmission/transmission_phase.h"

namespace korvane {

using Phase = TransmissionPhase;

struct Transmission::Impl : SentenceLine {
    Impl(Transmission& owner, WindowState& state, TransmissionParts parts);
    ~Impl() override;

    // Every event goes through here, so that no exception leaves it. The
    // line and the timer report from the event loop, never from inside a
    // call of ours, so none of their events arrives while another is
    // handled; so do the message box and the file dialog. Only the owner's
    // onSent may call back into us from inside a call of ours.
    void handle(const std::function<void()>& body);
    void unexpected(const std::string& what) noexcept;

    void send();
    void stop();
    void tick();
    void quit(std::function<void()> closed);
    void chooseFile(const std::optional<std::string>& path);
    void lineFailed(const std::string& reason);
    void lineClosed();

    // SentenceLine, for the running source.
    bool open() const override { return underWay(); }
    bool hasRoomForLine() override { return roomWhen(lineCanTakeSentence(parts.port.pendingBytes()), false); }
    bool hasRoomForCycle() override { return roomWhen(lineCanTakeCycle(parts.port.pendingBytes()), true); }
    bool hasRoomForCycleWithoutHolding() override
    {
        return roomWhen(lineCanTakeCycle(parts.port.pendingBytes()), false);
    }
    std::size_t roomForBurst() override
    {
        std::size_t room = burst.room(parts.port.pendingBytes(), parts.clock.monotonicSeconds());
        for (platform::Output* output : parts.outputs)
            if (room > 0 && output->backlogBytes() > BurstRoom::maxOutputBacklog)
                return 0; // the line is not behind: an output is, and says so itself
        roomWhen(room > 0, false);
        return room;
    }
    bool roomWhen(bool room, bool wholeCycle);
    // The line was behind (or took a sentence): lineOverloaded as the rule says.
    void lineBehind(bool wholeCycle);
    void lineTookSentence();
    bool put(const std::string& sentence) override { return write(sentence, text::framed(sentence)); }
    bool putUnterminated(const std::string& bytes) override { return write(bytes, bytes); }
    bool write(const std::string& sentence, const std::string& line);
    bool putAll(const std::vector<std::string>& sentences) override;
    std::optional<long> linesLeft() const override
    {
        if (!countLimit)
            return std::nullopt;
        return std::max(0L, std::max(1L, *countLimit) - done);
    }
    // After the port took `line` (framed): log it, pass it on and tell.
    void took(const std::string& sentence, const std::string& line);
    void passOn(const std::string& sentence) override;

    bool underWay() const { return phase == Phase::Running || phase == Phase::Stopping; }
    // Whether transmission `s` is still the one under way: the owner's
    // onSent may quit it (and even send again) in the middle of a tick.
    bool stillUnderWay(unsigned s) const { return underWay() && session == s; }
    void enter(Phase next);
    bool startSource(const std::string& path);
    // True when the source has its next line due at once and may be ticked
    // again in this turn.
    bool afterStep(SourceStep step, bool mayGoOn);
    void finish();
    void endWithError(TransmissionEnd kind, platform::Problem problem);
    void fileFailed();
    void acknowledge(unsigned s);
    void release();
    void becomeIdleOnceClosed();

    Transmission& owner;
    WindowState& state;
    TransmissionParts parts;

    Phase phase = Phase::Idle;
    // Counts transmissions. A message box or file dialog answers long after
    // it was opened, perhaps after Quit or a later Send, and onSent may quit
    // in the middle of a tick: comparing the session tells such a late
    // answer from one about the transmission running now.
    unsigned session = 0;
    int intervalMs = 500;
    std::unique_ptr<SentenceSource> source;
    OverloadRule overload;
    bool simulation = true;
    std::string playbackPath;
    std::optional<long> countLimit;
    long done = 0;
    std::optional<std::string> deviceOverride;
    std::string device; // the one this transmission opened, for its problems
    TransmissionEnd lastEnd = TransmissionEnd::None;
    // Closes handed to the line whose onClosed has not come yet. The phase
    // cannot say it: Quit turns Idle at once, and an error's message may be
    // read before or after the line has closed. There may be two: a Send
    // after Quit opens the line, which ends that close, but its onClosed
    // comes from the loop, perhaps only after this transmission has handed
    // the line a close of its own.
    int closesUnreported = 0;
    // The error message of this transmission has been read (Acknowledging).
    bool acknowledged = false;
    // Send was pressed while the line still closed (Closing).
    bool sendWhenClosed = false;
    // Quit's callbacks, waiting for the line to close.
    std::vector<std::function<void()>> whenClosed;
    // Callbacks that may outlive this object (a message box or file dialog
    // still open) check it before touching anything.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    // The simulated receiver when the parts bring none.
    nmea::SimulatedReceiver ownReceiver;
    // How much a recording sent as fast as the line takes it may hand over.
    BurstRoom burst;
};

namespace {

// How soon a source that is not ready (the line busy, the next line of a
// FIFO not written yet) is asked again. Nothing tells us when the port has
// drained or a pipe has data, so it is asked on a short timer; a wait is
// never longer than the pacing interval.
int retryDelayMs(int intervalMs)
{
    return std::clamp(intervalMs, 1, 50);
}

// How many lines a source with more due at once sends in one turn of the
// loop before the loop handles its other events (the line's, the outputs',
// a quit).
constexpr int maxLinesPerTurn = 512;

} // namespace

Transmission::Impl::Impl(Transmission& o, WindowState& s, TransmissionParts p)
    : owner(o)
    , state(s)
    , parts(std::move(p))
{
    parts.timer.onTick = [this] { handle([this] { tick(); }); };
    parts.port.onFailure = [this](const std::string& reason) { handle([this, reason] { lineFailed(reason); }); };
    parts.port.onClosed = [this] { handle([this] { lineClosed(); }); };
}

Transmission::Impl::~Impl()
{
    parts.timer.onTick = nullptr;
    parts.port.onFailure = nullptr;
    parts.port.onClosed = nullptr;
    if (phase != Phase::Idle) {
        try {
            release();
        } catch (...) {
        }
    }
}

void Transmission::Impl::handle(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        unexpected(e.what());
    } catch (...) {
        unexpected("an exception of unknown kind");
    }
}

void Transmission::Impl::unexpected(const std::string& what) noexcept
{
    try {
        if (underWay()) {
            endWithError(TransmissionEnd::UnexpectedError, { platform::Problem::Kind::Unexpected, {}, what, true });
            return;
        }
        release();
        parts.messages.showProblem({ platform::Problem::Kind::Unexpected, {}, what, false }, [] {});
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

void Transmission::Impl::enter(Phase next)
{
    phase = next;
    showPhase(state, phase, simulation);
}

void Transmission::Impl::send()
{
    if (phase == Phase::Closing) {
        sendWhenClosed = true; // the port is still writing out the last one
        return;
    }
    if (phase != Phase::Idle)
        return; // Send is hidden while a transmission runs
    ++session;
    done = 0;
    burst.reset();
    acknowledged = false;
    // The mode is fixed here: a file chosen during a simulation plays from
    // the next transmission on.
    playbackPath = state.nmeaFilePath;
    simulation = playbackPath.empty();
    state.vtgSeen = false;
    overload.reset();
    enter(Phase::Running);

    const auto portNumber = portNumberFromEntry(state.text4.get());
    parts.port.close();
    device.clear();
    if (portNumber)
        device = deviceOverride ? *deviceOverride : parts.deviceForPort ? parts.deviceForPort(*portNumber) : "";
    // Why the line did not open, in the system's words ("No such file or
    // directory"); the window shows its own German text for it.
    std::string reason;
    if (device.empty() || !parts.port.open(device, reason)) {
        if (device.empty())
            reason = "names no device";
        endWithError(TransmissionEnd::PortError,
            { platform::Problem::Kind::PortNotOpened, device.empty() ? "port " + state.text4.get() : device, reason });
        return;
    }
    // An open() that ended a close still draining raises that close's
    // onClosed, from the loop, while this transmission runs.

    const PacingInterval interval = pacingIntervalFromEntry(state.text5.get());
    intervalMs = interval.milliseconds;
    if (interval.shownInField)
        state.text5.set(*interval.shownInField);

    if (!startSource(playbackPath))
        return;
    const SourceStep first = source->start();
    if (first == SourceStep::Ended)
        finish(); // an empty file: nothing to send
    else if (first == SourceStep::Failed)
        fileFailed();
    else
        parts.timer.start(std::max(0, source->nextTickMs(intervalMs)));
}

bool Transmission::Impl::startSource(const std::string& path)
{
    ReadingReport report = [this](const nmea::Reading& reading) {
        if (owner.onReading)
            owner.onReading(reading);
    };
    if (simulation) {
        nmea::SimulatedReceiver& receiver = parts.receiver ? *parts.receiver : ownReceiver;
        source = parts.makeSimulationSource
            ? parts.makeSimulationSource(receiver, parts.clock, parts.random, std::move(report))
            : std::make_unique<SimulationSource>(receiver, parts.clock, parts.random, std::move(report));
        return true;
    }
    std::string reason;
    auto stream = parts.files.openLineStream(path, reason);
    if (!stream) {
        endWithError(TransmissionEnd::FileError, { platform::Problem::Kind::FileNotOpened, path, reason });
        return false;
    }
    source = parts.makePlaybackSource ? parts.makePlaybackSource(std::move(stream), std::move(report))
                                      : std::make_unique<PlaybackSource>(std::move(stream), std::move(report));
    return true;
}

void Transmission::Impl::stop()
{
    // The running wait is not cut short: one more cycle or line goes out
    // after the next tick, and the transmission ends then.
    if (phase == Phase::Running)
        enter(Phase::Stopping);
}

void Transmission::Impl::tick()
{
    if (!underWay())
        return; // a tick that was already due when the transmission ended
    overload.look(parts.clock.monotonicSeconds());
    state.lineOverloaded.set(overload.shown());
    const unsigned s = session;
    for (int inTurn = 1;; ++inTurn) {
        const SourceStep step = source->tick(*this);
        if (!stillUnderWay(s) || !afterStep(step, inTurn < maxLinesPerTurn))
            return;
    }
}

bool Transmission::Impl::afterStep(SourceStep step, bool mayGoOn)
{
    switch (step) {
    case SourceStep::Sent:
        done += std::max(1L, source->linesSent());
        if (phase == Phase::Stopping || (countLimit && done >= std::max(1L, *countLimit))) {
            finish();
            return false;
        }
        step = source->afterSent();
        if (step != SourceStep::Sent)
            return afterStep(step, false);
        if (mayGoOn && source->moreDueNow())
            return true;
        break;
    case SourceStep::HeldBack:
        if (phase == Phase::Stopping) {
            finish();
            return false;
        }
        break;
    case SourceStep::NotReady:
        // Stop does not wait for a line that cannot go out yet.
        if (phase == Phase::Stopping) {
            finish();
            return false;
        }
        parts.timer.start(std::max(0, source->notReadyDelayMs(retryDelayMs(intervalMs))));
        return false;
    case SourceStep::Ended:
        finish();
        return false;
    case SourceStep::Failed:
        fileFailed();
        return false;
    }
    // Started only now, so the period is the interval plus the cycle's time.
    parts.timer.start(std::max(0, source->nextTickMs(intervalMs)));
    return false;
}

bool Transmission::Impl::roomWhen(bool room, bool wholeCycle)
{
    if (!room)
        lineBehind(wholeCycle);
    return room;
}

void Transmission::Impl::lineBehind(bool wholeCycle)
{
    overload.behind(parts.clock.monotonicSeconds(), wholeCycle);
    state.lineOverloaded.set(overload.shown());
}

void Transmission::Impl::lineTookSentence()
{
    overload.took(parts.clock.monotonicSeconds());
    state.lineOverloaded.set(overload.shown());
}

bool Transmission::Impl::write(const std::string& sentence, const std::string& line)
{
    const unsigned s = session;
    if (!parts.port.write(line)) {
        // Refused whole: nothing of it is on the line, so nothing is logged.
        // A line that failed refuses too, but is not behind: it says so
        // from the loop, and that ends the run.
        // A refused simulated sentence holds back the rest of its cycle.
        if (parts.port.isOpen())
            lineBehind(simulation);
        return false;
    }
    lineTookSentence();
    burst.handed(line.size());
    took(sentence, line);
    return stillUnderWay(s);
}

bool Transmission::Impl::putAll(const std::vector<std::string>& sentences)
{
    const unsigned s = session;
    std::vector<std::string> lines;
    std::string joined;
    for (const auto& sentence : sentences) {
        lines.push_back(text::framed(sentence));
        joined += lines.back();
    }
    if (!parts.port.write(joined)) {
        if (parts.port.isOpen())
            lineBehind(false);
        return false;
    }
    lineTookSentence();
    burst.handed(joined.size());
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        took(sentences[i], lines[i]);
        if (!stillUnderWay(s))
            return false;
    }
    return true;
}

void Transmission::Impl::took(const std::string& sentence, const std::string& line)
{
    for (platform::Output* output : parts.outputs)
        output->send(line);
    state.prependToLog(line);
    const bool piece = line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0;
    if (piece) {
        if (owner.onSentPiece)
            owner.onSentPiece(line);
    } else if (owner.onSent) {
        owner.onSent(sentence);
    }
}

void Transmission::Impl::passOn(const std::string& sentence)
{
    const std::string line = text::framed(sentence);
    for (platform::Output* output : parts.outputs)
        output->send(line);
}

void Transmission::Impl::quit(std::function<void()> closed)
{
    if (closed)
        whenClosed.push_back(std::move(closed));
    ++session; // whatever is still under way or on screen is void now
    sendWhenClosed = false;
    enter(Phase::Idle);
    try {
        release();
    } catch (...) {
    }
    if (closesUnreported == 0)
        lineClosed();
}

void Transmission::Impl::chooseFile(const std::optional<std::string>& path)
{
    if (!path || path->empty())
        return; // cancelled: the earlier choice, if any, stands
    chooseNmeaFile(state, *path);
}

void Transmission::Impl::lineFailed(const std::string& reason)
{
    if (!underWay())
        return; // closing or already ended: nothing left to end
    endWithError(TransmissionEnd::DeviceFailure, { platform::Problem::Kind::DeviceFailed, device, reason });
}

void Transmission::Impl::lineClosed()
{
    if (closesUnreported > 0)
        --closesUnreported;
    if (closesUnreported > 0)
        return; // an earlier close's report: the line still drains
    auto callbacks = std::move(whenClosed);
    whenClosed.clear();
    for (auto& closed : callbacks)
        closed();
    becomeIdleOnceClosed();
}

void Transmission::Impl::finish()
{
    lastEnd = TransmissionEnd::Normal;
    enter(Phase::Closing);
    release();
    becomeIdleOnceClosed();
}

void Transmission::Impl::endWithError(TransmissionEnd kind, platform::Problem problem)
{
    lastEnd = kind;
    enter(Phase::Acknowledging);
    release();
    // The window turns idle only once the message has been read.
    std::weak_ptr<int> token = lifetime;
    const unsigned s = session;
    parts.messages.showProblem(problem, [this, token, s] {
        if (!token.expired())
            handle([this, s] { acknowledge(s); });
    });
}

void Transmission::Impl::fileFailed()
{
    endWithError(TransmissionEnd::FileError, { platform::Problem::Kind::FileNotReadable, playbackPath, {} });
}

void Transmission::Impl::acknowledge(unsigned s)
{
    if (phase != Phase::Acknowledging || session != s)
        return;
    acknowledged = true;
    becomeIdleOnceClosed();
}

void Transmission::Impl::becomeIdleOnceClosed()
{
    const bool ended = phase == Phase::Closing || (phase == Phase::Acknowledging && acknowledged);
    if (!ended || closesUnreported > 0)
        return;
    enter(Phase::Idle);
    if (owner.onFinished)
        owner.onFinished();
    if (sendWhenClosed && phase == Phase::Idle) {
        sendWhenClosed = false;
        send();
    }
}

void Transmission::Impl::release()
{
    parts.timer.stop();
    source.reset();
    // The line writes out what is still pending (bounded) and then reports
    // that it has closed; nothing here waits for it.
    if (parts.port.isOpen()) {
        ++closesUnreported;
        parts.port.close();
    }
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
    impl_->handle([this, &closed] { impl_->quit(std::move(closed)); });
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
