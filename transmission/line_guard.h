#pragma once

#include <cstddef>

namespace korvane {

// How far the line may fall behind before whole sentences are held back.
//
// A simulated cycle is about 280 bytes with its line ends, a little more than
// half a second of line time at 4800 baud. When more than that still waits in
// the port, what would be queued now reaches the consumer over a cycle late,
// and at the default 500 ms the backlog would grow for ever. So a sentence
// (or file line) is written only while at most this many bytes are pending;
// the port then never holds more than this plus one sentence.
inline constexpr std::size_t lineBacklogLimit = 300;

// Whether a whole sentence may go to a port that still holds `pendingBytes`.
constexpr bool lineCanTakeSentence(std::size_t pendingBytes)
{
    return pendingBytes <= lineBacklogLimit;
}

// A simulated cycle goes out whole or not at all: a consumer gets every
// sentence of the cycles it gets, not cycles without their last sentences.
// It starts only while the port holds at most this many bytes, so that its
// last sentence, 280 to 460 bytes later (the GSV takes one to three
// messages), still reaches a consumer at 4800 baud (480 bytes a second)
// within the ports' close deadline: a Stop or Quit right after a cycle then
// never cuts its last sentence.
inline constexpr std::size_t cycleBacklogLimit = 100;

constexpr bool lineCanTakeCycle(std::size_t pendingBytes)
{
    return pendingBytes <= cycleBacklogLimit;
}

} // namespace korvane
