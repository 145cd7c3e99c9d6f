#include "scenario/scenario_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "receiver/motion.h"
#include "scenario/fix_report.h"

namespace korvane::scenario {
namespace {

// Times are whole milliseconds apart at most; this keeps a sum of intervals
// from missing an event by a rounding.
constexpr double timeTolerance = 1e-6;

} // namespace

float ScenarioSource::FixedRandom::next()
{
    return static_cast<float>(generator_() >> 40) * 0x1.0p-24f;
}

ScenarioSource::ScenarioSource(
    nmea::SimulatedReceiver& receiver, const Scenario& scenario, ScenarioRun run, ReadingReport report)
    : receiver_(receiver)
    , scenario_(scenario)
    , run_(run)
    , report_(std::move(report))
    , clock_(run.startUtc)
    , faults_(scenario.faults, run.seed)
{
    apply(scenario_.start);
    if (scenario_.route) {
        // The route begins at its first point, on its first leg's course.
        route_.emplace(*scenario_.route);
        receiver_.model().position = route_->position();
        receiver_.model().courseDegrees = route_->course();
        route_->onReached = [this](int point) { eventsAtPoint(point); };
        eventsAtPoint(1);
    }
}

void ScenarioSource::apply(const ReceiverValues& values)
{
    nmea::applySettings(values, receiver_);
    if ((values.latitude || values.longitude) && route_)
        route_->jumpTo(receiver_.model().position);
    if (values.fix)
        fix_ = values.fix;
}

void ScenarioSource::apply(const Event& event)
{
    apply(event.set);
    if (event.jump) {
        receiver::ReceiverModel& model = receiver_.model();
        model.position = offsetBy(model.position, event.jump->northMetres, event.jump->eastMetres);
        if (route_)
            route_->jumpTo(model.position);
    }
    if (event.clockStepSeconds)
        clock_.step(*event.clockStepSeconds);
    if (event.stop)
        stopped_ = true;
}

void ScenarioSource::eventsUpTo(double seconds)
{
    const std::vector<Event>& events = scenario_.events;
    for (; nextTimed_ < events.size(); ++nextTimed_) {
        const Event& event = events[nextTimed_];
        if (!event.atSeconds)
            continue;
        if (*event.atSeconds > seconds + timeTolerance)
            break;
        apply(event);
    }
}

void ScenarioSource::eventsAtPoint(int point)
{
    for (const Event& event : scenario_.events)
        if (event.atPoint == point)
            apply(event);
}

void ScenarioSource::move(double seconds)
{
    receiver::ReceiverModel& model = receiver_.model();
    if (!route_) {
        receiver::advance(model, seconds);
        return;
    }
    route_->move(model.speedKmh / 3.6 * seconds);
    model.position = route_->position();
    const double target = route_->course();
    if (const auto rate = scenario_.route->turnRateDegreesPerSecond) {
        // The shorter way round, at most the rate allows.
        const double turn = std::remainder(target - model.courseDegrees, 360.0);
        const double most = *rate * seconds;
        model.courseDegrees = courseFromAzimuth(model.courseDegrees + std::clamp(turn, -most, most));
    } else {
        model.courseDegrees = target;
    }
}

std::vector<WirePiece> ScenarioSource::wirePieces(double seconds)
{
    clock_.setElapsed(seconds);
    std::vector<std::string> sentences = receiver_.cycle(clock_, random_);
    if (fix_)
        reportFix(sentences, *fix_);
    std::vector<WirePiece> pieces;
    for (const std::string& sentence : sentences)
        for (WirePiece& piece : faults_.sentence(sentence, seconds))
            pieces.push_back(std::move(piece));
    return pieces;
}

std::vector<WirePiece> ScenarioSource::throughPauseAndBurst(std::vector<WirePiece> pieces, double seconds)
{
    // Drawn every cycle, so that the faults after do not depend on whether
    // a pause or burst was already under way.
    jitterMs_ = faults_.jitterMs(seconds);
    const int burst = faults_.burstCycles(seconds);
    const int pauseMs = faults_.pauseMs(seconds);
    if (seconds < silentUntil_ - timeTolerance)
        pieces.clear();
    else if (pauseMs > 0) {
        silentUntil_ = seconds + pauseMs / 1000.0;
        pieces.clear();
    }
    if (burstLeft_ > 0) {
        held_.insert(held_.end(), pieces.begin(), pieces.end());
        if (--burstLeft_ > 0)
            return {};
        return std::exchange(held_, {});
    }
    if (burst > 0) {
        held_ = std::move(pieces);
        burstLeft_ = burst - 1;
        return {};
    }
    return pieces;
}

SourceStep ScenarioSource::send(SentenceLine& line, const std::vector<WirePiece>& pieces)
{
    // As the plain simulation: decided once for the whole cycle, and a write
    // the port refuses holds back the rest of it. A cut piece without its
    // line end is never passed on alone: it would gain one.
    bool holding = !pieces.empty() && !run_.fast && !line.hasRoomForCycle();
    for (const WirePiece& piece : pieces) {
        if (!line.open())
            break;
        const bool took = !holding && (piece.lineEnd ? line.put(piece.bytes) : line.putUnterminated(piece.bytes));
        holding = holding || !took;
        if (holding && line.open() && piece.lineEnd)
            line.passOn(piece.bytes);
        if (line.open() && report_)
            report_(nmea::parse(piece.bytes));
    }
    return holding ? SourceStep::HeldBack : SourceStep::Sent;
}

SourceStep ScenarioSource::tick(SentenceLine& line)
{
    if (finished_)
        return SourceStep::Ended;
    if (run_.fast && !line.hasRoomForCycleWithoutHolding())
        return SourceStep::NotReady; // the line must take every cycle; it drains meanwhile
    const double seconds = seconds_;
    eventsUpTo(seconds);
    if (stopped_ || (scenario_.endSeconds && seconds >= *scenario_.endSeconds - timeTolerance)) {
        finished_ = true;
        // A burst still held goes out before the end.
        if (held_.empty())
            return SourceStep::Ended;
        return send(line, std::exchange(held_, {}));
    }
    const bool last = route_ && route_->ended();
    const SourceStep step = send(line, throughPauseAndBurst(wirePieces(seconds), seconds));
    move(intervalMs_ / 1000.0);
    seconds_ += intervalMs_ / 1000.0;
    if (last)
        finished_ = true;
    return step;
}

int ScenarioSource::nextTickMs(int intervalMs)
{
    intervalMs_ = std::max(1, intervalMs);
    return run_.fast ? 0 : std::max(0, intervalMs_ + jitterMs_);
}

} // namespace korvane::scenario
