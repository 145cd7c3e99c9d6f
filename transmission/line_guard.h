#pragma once

#include <cstddef>

namespace korvane {

// How far the line may fall behind before whole sentences are held back.
//
// A simulated cycle is 280 to 460 bytes with its line ends (the GSV takes one
// to three messages), up to about a second of line time at 4800 baud. When
// more than the longest cycle still waits in the port, what would be queued
// now reaches the consumer over a cycle late, and at the default 500 ms the
// backlog would grow for ever. So a sentence (or file line) is written only
// while at most this many bytes are pending; the port then never holds more
// than this plus one sentence. The limit must not be below the longest
// cycle, or a cycle written to an empty line would lose its last sentences
// every time.
inline constexpr std::size_t lineBacklogLimit = 500;

// Whether a whole sentence may go to a port that still holds `pendingBytes`.
constexpr bool lineCanTakeSentence(std::size_t pendingBytes)
{
    return pendingBytes <= lineBacklogLimit;
}

} // namespace korvane
