/*
 * Collects every TCP= and UDP= line in file order. It has its own copy of the key matching, which,
 * unlike valueAfterKey, treats an empty value as no line at all.
 */
#include "settings/output_lines.h"

#include <optional>

namespace korvane {

namespace {

std::optional<std::string> valueOf(const std::string& line, const std::string& key)
{
    if (line.rfind(key, 0) != 0)
        return std::nullopt;
    std::string value = line.substr(key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
        value.pop_back();
    // So "TCP=" or "TCP=  " is not an output, and isOutputLine reports false for it.
    if (value.empty())
        return std::nullopt;
    return value;
}

} // namespace

OutputLines outputLinesFrom(const std::vector<std::string>& lines)
{
    OutputLines outputs;
    for (const auto& line : lines) {
        // Every matching line is kept, not only the last, so two TCP= lines give two entries.
        if (auto tcp = valueOf(line, "TCP="))
            outputs.tcp.push_back(*tcp);
        else if (auto udp = valueOf(line, "UDP="))
            outputs.udp.push_back(*udp);
    }
    return outputs;
}

bool isOutputLine(const std::string& line)
{
    return valueOf(line, "TCP=") || valueOf(line, "UDP=");
}

} // namespace korvane
