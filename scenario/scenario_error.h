#pragma once

#include <string>

namespace korvane::scenario {

// What is wrong with a scenario or a file it names, and where.
struct ScenarioError {
    std::string file;
    int line = 0; // 1-based; 0 when the whole file is meant
    std::string what;

    // "harbour.toml:12: what is wrong", or "harbour.gpx: what is wrong".
    std::string text() const { return file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what; }
};

} // namespace korvane::scenario
