#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nmea/sentence_reading.h"
#include "scenario/scenario_source.h"
#include "transmission/sentence_source.h"

namespace korvane::scenario::testing {

// A line that takes everything (or nothing, when full) and keeps the bytes
// exactly as they would be on the wire.
class RecordingLine : public SentenceLine {
public:
    bool open() const override { return true; }
    bool hasRoomForLine() override { return room; }
    bool hasRoomForCycle() override { return room; }
    bool put(const std::string& sentence) override
    {
        if (!room)
            return false;
        wire += sentence + "\r\n";
        sent.push_back(sentence);
        return true;
    }
    bool putUnterminated(const std::string& bytes) override
    {
        if (!room)
            return false;
        wire += bytes;
        sent.push_back(bytes);
        return true;
    }
    bool putAll(const std::vector<std::string>& sentences) override
    {
        if (!room)
            return false;
        for (const auto& sentence : sentences)
            put(sentence);
        return true;
    }
    std::optional<long> linesLeft() const override { return std::nullopt; }
    void passOn(const std::string& sentence) override { passedOn.push_back(sentence); }

    bool room = true;
    std::string wire;
    std::vector<std::string> sent;
    std::vector<std::string> passedOn;
};

// Runs a source as the transmission would, until it ends or `ticks` ran,
// at `intervalMs`; returns the waits it asked for.
inline std::vector<int> runSource(SentenceSource& source, SentenceLine& line, int intervalMs, int ticks = 100000)
{
    std::vector<int> waits;
    waits.push_back(source.nextTickMs(intervalMs));
    for (int i = 0; i < ticks; ++i) {
        SourceStep step = source.tick(line);
        if (step == SourceStep::Sent)
            step = source.afterSent();
        if (step == SourceStep::Ended || step == SourceStep::Failed)
            break;
        if (step == SourceStep::NotReady)
            continue;
        waits.push_back(source.nextTickMs(intervalMs));
    }
    return waits;
}

} // namespace korvane::scenario::testing
