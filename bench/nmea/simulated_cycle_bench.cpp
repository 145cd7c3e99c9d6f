// One whole simulated cycle: five sentences built, each given its checksum and
// evaluated, as the transmission's send operation does (without the port).
#include <benchmark/benchmark.h>

#include "base/checksum.h"
#include "nmea/auswerten.h"
#include "nmea/simulated_cycle.h"
#include "platform/fake/fake_clock.h"
#include "platform/posix/seeded_random_source.h"
#include "state/window_state.h"

namespace {

void BM_SimulatedCycle(benchmark::State& run)
{
    korvane::WindowState state;
    state.simulating = true;
    korvane::platform::FakeClock clock;
    korvane::platform::SeededRandomSource random;
    const auto send = [&state] {
        state.currentSentence = korvane::text::withChecksum(state.currentSentence);
        korvane::nmea::auswerten(state);
    };
    std::size_t cycles = 0;
    for (auto _ : run) {
        clock.advanceSeconds(1); // every GGA moves the position by one second
        korvane::nmea::simulatedCycle(state, clock, random, send);
        benchmark::DoNotOptimize(state.currentSentence.data());
        // Back to the start now and then, so that a long run does not end up
        // at the pole.
        if (++cycles % 1024 == 0) {
            state.text2.set("N5352.082");
            state.text3.set("E01043.120");
        }
    }
    run.SetItemsProcessed(run.iterations() * 5);
}
BENCHMARK(BM_SimulatedCycle);

} // namespace
