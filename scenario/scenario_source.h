#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "base/random_source.h"
#include "nmea/simulated_receiver.h"
#include "scenario/route_follower.h"
#include "scenario/scenario.h"
#include "scenario/scenario_clock.h"
#include "scenario/wire_faults.h"
#include "transmission/sentence_source.h"

namespace korvane::scenario {

// How a scenario runs.
struct ScenarioRun {
    std::int64_t startUtc = 0; // the receiver's clock at the start
    std::uint64_t seed = 1; // for the faults
    bool fast = false; // no waiting: the scenario's time runs as fast as the line takes it
};

// A scenario on the line: the simulated receiver's cycle every interval of
// the scenario's own time (cycle n is at n x interval from the start), its
// values set by the scenario's start and events, moved along its route, its
// sentences put through the faults. The run ends at the end's time, at a
// stop, or once the last point of a route that does not loop is reached
// (the cycle at that point still goes out).
//
// The pacing interval is the one the transmission asks the next wait for.
// Fast, the waits are 0; a line with no room for a cycle then makes it wait
// (NotReady) rather than losing it, so a fast run gives the same bytes
// whatever the consumer. At the pace of the interval, a cycle the line has
// no room for is held back whole, as the plain simulation does, and its
// time passes all the same.
//
// The receiver keeps what the scenario made of it when the run ends; the
// window's controls follow it through the readings.
class ScenarioSource : public SentenceSource {
public:
    ScenarioSource(nmea::SimulatedReceiver& receiver, const Scenario& scenario, ScenarioRun run, ReadingReport report);

    SourceStep tick(SentenceLine& line) override;
    SourceStep afterSent() override { return finished_ ? SourceStep::Ended : SourceStep::Sent; }
    int nextTickMs(int intervalMs) override;

private:
    // The receiver's random numbers (the GGA's age of corrections): a fixed
    // sequence, independent of the seed, which is for the faults alone.
    class FixedRandom : public RandomSource {
    public:
        float next() override;

    private:
        std::mt19937_64 generator_ { 20 };
    };

    void apply(const ReceiverValues& values);
    void apply(const Event& event);
    void eventsUpTo(double seconds);
    void eventsAtPoint(int point);
    void move(double seconds);
    std::vector<WirePiece> wirePieces(double seconds);
    std::vector<WirePiece> throughPauseAndBurst(std::vector<WirePiece> pieces, double seconds);
    SourceStep send(SentenceLine& line, const std::vector<WirePiece>& pieces);

    nmea::SimulatedReceiver& receiver_;
    Scenario scenario_;
    ScenarioRun run_;
    ReadingReport report_;
    ScenarioClock clock_;
    FixedRandom random_;
    WireFaults faults_;
    std::optional<RouteFollower> route_;
    std::optional<FixMode> fix_;
    std::size_t nextTimed_ = 0; // the first event by time not applied yet
    double seconds_ = 0; // the scenario's time of the next cycle
    int intervalMs_ = 500;
    int jitterMs_ = 0;
    double silentUntil_ = -1; // a pause: nothing goes out before this time
    int burstLeft_ = 0; // cycles still to hold before a burst goes out
    std::vector<WirePiece> held_;
    bool stopped_ = false;
    bool finished_ = false;
};

} // namespace korvane::scenario
