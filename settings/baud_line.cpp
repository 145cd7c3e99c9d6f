#include "settings/baud_line.h"

#include <charconv>

#include "platform/line_rate.h"

namespace korvane {

BaudLine baudLineFrom(const std::vector<std::string>& lines)
{
    static const std::string key = "Baud=";
    BaudLine found;
    for (const auto& line : lines) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        long baud = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), baud);
        if (ec == std::errc() && end == value.data() + value.size() && platform::isLineSpeed(baud)) {
            found.baud = static_cast<int>(baud);
            found.invalid.reset();
        } else {
            found.baud.reset();
            found.invalid = value;
        }
    }
    return found;
}

} // namespace korvane
