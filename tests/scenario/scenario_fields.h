#pragma once

#include <string>
#include <vector>

#include "receiver/receiver_model.h"

namespace korvane::scenario::testing {

// The comma-separated fields of a sentence, its checksum left off.
inline std::vector<std::string> fieldsOf(const std::string& sentence)
{
    const std::string body = sentence.substr(0, sentence.rfind('*'));
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = body.find(',', begin);
        fields.push_back(body.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos)
            return fields;
        begin = comma + 1;
    }
}

// The position an RMC or GGA writes, from its fields starting at `at`.
inline receiver::GeoPosition positionOf(const std::vector<std::string>& f, std::size_t at)
{
    const double lat = std::stod(f[at].substr(0, 2)) + std::stod(f[at].substr(2)) / 60;
    const double lon = std::stod(f[at + 2].substr(0, 3)) + std::stod(f[at + 2].substr(3)) / 60;
    return { f[at + 1] == "S" ? -lat : lat, f[at + 3] == "W" ? -lon : lon };
}

// The sentences of one kind ("$GPRMC") of a list.
inline std::vector<std::string> only(const std::vector<std::string>& sentences, const std::string& address)
{
    std::vector<std::string> kept;
    for (const auto& s : sentences)
        if (s.rfind(address, 0) == 0)
            kept.push_back(s);
    return kept;
}

} // namespace korvane::scenario::testing
