#pragma once

#include <string>
#include <vector>

namespace korvane::testing {

// The comma-separated fields of a sentence, the type first:
// "$GPGGA,123519,,N" -> { "$GPGGA", "123519", "", "N" }.
inline std::vector<std::string> fieldsOf(const std::string& sentence)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        auto comma = sentence.find(',', start);
        fields.push_back(sentence.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

} // namespace korvane::testing
