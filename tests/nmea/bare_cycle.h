/*
 * Shared helper that runs one receiver cycle and returns its sentences without their checksums,
 * failing the test for any sentence whose checksum does not match.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/checksum.h"
#include "nmea/simulated_receiver.h"

namespace korvane::testing {

// The sentences of one cycle without their checksums, each checksum checked.
inline std::vector<std::string> bareCycle(nmea::SimulatedReceiver& receiver, Clock& clock, RandomSource& random)
{
    std::vector<std::string> bare;
    for (const std::string& sentence : receiver.cycle(clock, random)) {
        const auto star = sentence.rfind('*');
        EXPECT_NE(star, std::string::npos) << sentence;
        bare.push_back(sentence.substr(0, star));
        // Comparing the whole rebuilt sentence checks the checksum and its '*' in one step.
        EXPECT_EQ(text::withChecksum(bare.back()), sentence) << "a wrong checksum";
    }
    return bare;
}

} // namespace korvane::testing
