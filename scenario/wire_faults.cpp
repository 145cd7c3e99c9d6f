/*
 * Applies a scenario's wire faults to each sentence and each cycle, drawing from one seeded 64-bit
 * Mersenne Twister. The first fault whose window covers the time decides. Outside every window
 * nothing is drawn. Inside a window, a sentence always takes nine draws, then may be dropped, or
 * in this order be given a wrong checksum, have a byte garbled, be cut, and be duplicated. Each
 * cycle method takes exactly one draw inside a window.
 */
#include "scenario/wire_faults.h"

#include <cstdio>

#include "base/checksum.h"

namespace korvane::scenario {
namespace {

// A whole number in [0, n) from a uniform draw.
std::size_t pick(double u, std::size_t n)
{
    // Rounding can push the product up to n when u is just below 1, and the clamp keeps the result
    // below n. For example, with n = 255, u = 0.5 gives 127.
    const auto k = static_cast<std::size_t>(u * static_cast<double>(n));
    return k < n ? k : n - 1;
}

} // namespace

WireFaults::WireFaults(std::vector<Fault> faults, std::uint64_t seed)
    : faults_(std::move(faults))
    , generator_(seed)
{
}

const Fault* WireFaults::at(double seconds) const
{
    for (const Fault& fault : faults_)
        if (fault.covers(seconds))
            return &fault;
    return nullptr;
}

double WireFaults::uniform()
{
    // Shifting off the low 11 bits leaves 53 bits, the width of a double's significand, and
    // scaling by 2^-53 maps them exactly onto [0, 1).
    return static_cast<double>(generator_() >> 11) * 0x1.0p-53;
}

std::vector<WirePiece> WireFaults::sentence(const std::string& sentence, double seconds)
{
    const Fault* fault = at(seconds);
    if (!fault)
        return { { sentence, true } };
    // Every draw is made whatever the earlier ones gave.
    double u[9];
    for (double& x : u)
        x = uniform();
    // A drop returns nothing, but all nine draws have already been taken, so later sentences see
    // the same sequence.
    if (u[0] < fault->drop)
        return {};
    std::string bytes = sentence;
    const std::size_t star = bytes.rfind('*');
    // body is the length up to the "*", or the whole text when there is none, so the garble and
    // the cut never reach the checksum field.
    const std::size_t body = star == std::string::npos ? bytes.size() : star;
    // Only a sentence ending in "*" and two characters gets a wrong checksum. Adding 1 to 255 to
    // the true sum modulo 256 never gives the true sum back: a sum of 0x4A with a pick of 0 gives
    // 0x4B.
    if (u[1] < fault->checksum && star != std::string::npos && star + 3 == bytes.size()) {
        // Any other of the 255 values.
        const unsigned wrong = (text::checksum(bytes.substr(0, star)) + 1 + pick(u[2], 255)) % 256;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", wrong);
        bytes.replace(star + 1, 2, hex);
    }
    if (u[3] < fault->garble && body > 1) {
        // A byte after the "$" and before the "*" becomes another printable
        // one that is neither: the checksum no longer fits.
        const std::size_t where = 1 + pick(u[4], body - 1);
        // Starts at a random byte from '!' to '~' and steps forward, wrapping from '~' to '!',
        // past the old byte, "$" and "*". For example, an old byte 'A' with a start of 'A' gives
        // 'B'.
        char replacement = static_cast<char>('!' + pick(u[5], 94));
        while (replacement == bytes[where] || replacement == '$' || replacement == '*')
            replacement = replacement == '~' ? '!' : static_cast<char>(replacement + 1);
        bytes[where] = replacement;
    }
    bool lineEnd = true;
    // The one draw u[6] chooses between two cuts. Below truncateUnterminated the piece loses its
    // CR LF; in the next band, of width truncate, it keeps it. With 0.1 and 0.2, u = 0.05 cuts
    // without a line end, u = 0.25 cuts with one, and u = 0.35 leaves the sentence whole.
    if ((u[6] < fault->truncateUnterminated || u[6] - fault->truncateUnterminated < fault->truncate) && body > 1) {
        // Within the text before the "*": the cut sentence has no checksum.
        lineEnd = u[6] >= fault->truncateUnterminated;
        // Keeps between 1 and body - 1 bytes, so the "$" always stays and the "*" never does.
        bytes.resize(1 + pick(u[7], body - 1));
    }
    std::vector<WirePiece> pieces { { bytes, lineEnd } };
    // The copy is of the piece already faulted, so both pieces carry the same changes.
    if (u[8] < fault->duplicate)
        pieces.push_back(pieces.front());
    return pieces;
}

int WireFaults::jitterMs(double seconds)
{
    const Fault* fault = at(seconds);
    if (!fault)
        return 0;
    const double u = uniform();
    // Picking among 2j + 1 values and subtracting j gives -j to +j. For example, with jitterMs 50
    // and u = 0.5, pick(0.5, 101) = 50 and the shift is 0. The draw is taken even when jitterMs is
    // 0, which keeps the count of draws fixed.
    return fault->jitterMs == 0 ? 0 : static_cast<int>(pick(u, 2 * fault->jitterMs + 1)) - fault->jitterMs;
}

int WireFaults::burstCycles(double seconds)
{
    const Fault* fault = at(seconds);
    if (!fault)
        return 0;
    return uniform() < fault->burst ? fault->burstCycles : 0;
}

int WireFaults::pauseMs(double seconds)
{
    const Fault* fault = at(seconds);
    if (!fault)
        return 0;
    return uniform() < fault->pause ? fault->pauseMs : 0;
}

} // namespace korvane::scenario
