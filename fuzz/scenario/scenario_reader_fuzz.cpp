// Any bytes as a scenario file and, after a NUL byte, the GPX file it may
// name (a scenario never holds a NUL, so the two never mix): reading
// must never crash and gives either a scenario or an error with a message
// and a line within the text; a scenario read then runs for a while, and
// every sentence it puts on the line is whole text without a line end
// inside.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario_reader.h"
#include "scenario/scenario_source.h"

namespace {

void require(bool ok, const char* promise)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

class CheckingLine : public korvane::SentenceLine {
public:
    bool open() const override { return true; }
    bool hasRoomForLine() override { return true; }
    bool hasRoomForCycle() override { return true; }
    bool put(const std::string& sentence) override { return checked(sentence); }
    bool putUnterminated(const std::string& bytes) override { return checked(bytes); }
    bool putAll(const std::vector<std::string>& sentences) override
    {
        for (const auto& sentence : sentences)
            checked(sentence);
        return true;
    }
    std::optional<long> linesLeft() const override { return std::nullopt; }
    void passOn(const std::string&) override { }

private:
    static bool checked(const std::string& text)
    {
        require(!text.empty() && text.front() == '$', "every piece starts a sentence");
        require(text.find_first_of("\r\n") == std::string::npos, "no line end inside a piece");
        return true;
    }
};

int lines(const std::string& text)
{
    int count = 1;
    for (char c : text)
        count += c == '\n';
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvane::scenario;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    const std::string text = bytes.substr(0, nul);
    const std::string gpx = nul == std::string::npos ? "" : bytes.substr(nul + 1);
    // Every path names the same GPX file.
    auto read = readScenario(text, "fuzz.toml", [&](const std::string&, std::string&) { return gpx; });
    if (auto* error = std::get_if<ScenarioError>(&read)) {
        require(!error->what.empty(), "an error says what is wrong");
        const std::string& file = error->file == "fuzz.toml" ? text : gpx;
        require(error->line >= 0 && error->line <= lines(file) + 1, "an error's line is in its file");
        return 0;
    }
    korvane::nmea::SimulatedReceiver receiver;
    ScenarioSource source(receiver, std::get<Scenario>(read), { 1772366400, 7, true }, {});
    CheckingLine line;
    source.nextTickMs(1000);
    for (int tick = 0; tick < 40; ++tick) {
        korvane::SourceStep step = source.tick(line);
        if (step == korvane::SourceStep::Sent)
            step = source.afterSent();
        if (step == korvane::SourceStep::Ended)
            break;
        require(step != korvane::SourceStep::Failed && step != korvane::SourceStep::NotReady, "a scenario runs");
        require(source.nextTickMs(1000) == 0, "a fast run does not wait");
    }
    return 0;
}
