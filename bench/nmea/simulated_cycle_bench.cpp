// One whole simulated cycle: five sentences built with their checksums from
// the receiver's model, and each read, as the transmission's simulation does
// (without the port).
#include <benchmark/benchmark.h>

#include "nmea/sentence_reading.h"
#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/posix/seeded_random_source.h"

namespace {

void BM_SimulatedCycle(benchmark::State& run)
{
    korvane::nmea::SimulatedReceiver receiver;
    korvane::platform::FakeClock clock;
    korvane::platform::SeededRandomSource random;
    std::size_t cycles = 0;
    for (auto _ : run) {
        clock.advanceSeconds(1); // every GGA moves the position by one second
        for (const auto& sentence : receiver.cycle(clock, random)) {
            korvane::nmea::Reading reading = korvane::nmea::parse(sentence);
            benchmark::DoNotOptimize(reading);
        }
        // Back to the start now and then, so that a long run does not end up
        // at the pole.
        if (++cycles % 1024 == 0) {
            receiver.enterLatitude({ 'N', "5352.082" });
            receiver.enterLongitude({ 'E', "01043.120" });
        }
    }
    run.SetItemsProcessed(run.iterations() * 5);
}
BENCHMARK(BM_SimulatedCycle);

} // namespace
