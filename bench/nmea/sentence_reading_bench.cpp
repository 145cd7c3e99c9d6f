// The reading of one sentence, as the playback step runs it before each line
// goes out (the window then shows the reading).
#include <benchmark/benchmark.h>

#include "nmea/sentence_reading.h"

namespace {

const char* const sentences[] = {
    "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D",
    "$GPVTG,054.7,T,034.4,M,005.5,N,,K*48",
    "$GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,*36",
};
const char* const names[] = { "GGA", "VTG", "RMC" };

void BM_SentenceReading(benchmark::State& run)
{
    const char* sentence = sentences[run.range(0)];
    for (auto _ : run) {
        korvane::nmea::Reading reading = korvane::nmea::parse(sentence);
        benchmark::DoNotOptimize(reading);
    }
    run.SetLabel(names[run.range(0)]);
    run.SetItemsProcessed(run.iterations());
}
BENCHMARK(BM_SentenceReading)->DenseRange(0, 2);

} // namespace
