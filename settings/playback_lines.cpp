/*
 * Collects the seven playback keys through readKeyedLines, the last nonempty line of each key
 * winning. The words are passed on unchecked.
 */
#include "settings/playback_lines.h"

#include "settings/keyed_lines.h"

namespace korvane {

PlaybackLines playbackLinesFrom(const std::vector<std::string>& lines)
{
    PlaybackLines out;
    readKeyedLines(lines,
        {
            { "Pace=", &out.pace },
            { "Rate=", &out.rate },
            { "Loop=", &out.loop },
            { "From=", &out.from },
            { "To=", &out.to },
            { "Retime=", &out.retime },
            { "WaitForConsumer=", &out.waitForConsumer },
        });
    return out;
}

} // namespace korvane
