#include "settings/playback_lines.h"

#include <utility>

namespace korvane {

PlaybackLines playbackLinesFrom(const std::vector<std::string>& lines)
{
    PlaybackLines out;
    const std::pair<const char*, std::optional<std::string>*> keys[] = {
        { "Pace=", &out.pace },
        { "Rate=", &out.rate },
        { "Loop=", &out.loop },
        { "From=", &out.from },
        { "To=", &out.to },
        { "Retime=", &out.retime },
    };
    for (const auto& line : lines) {
        for (const auto& [key, into] : keys) {
            const std::string k = key;
            if (line.rfind(k, 0) != 0)
                continue;
            std::string value = line.substr(k.size());
            while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                value.pop_back();
            if (!value.empty())
                *into = value;
        }
    }
    return out;
}

} // namespace korvane
