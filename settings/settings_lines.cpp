/*
 * Splits the settings file's bytes into lines, ending each line at CR, LF or CR LF.
 */
#include "settings/settings_lines.h"

namespace korvane {

std::vector<std::string> splitSettingsLines(const platform::SettingsStore::Content& content)
{
    std::vector<std::string> lines;
    const std::string& bytes = content.bytes;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            if (!content.cut)
                lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
        // A CR followed directly by LF is one line end; without this skip, every CR LF would add
        // an empty line.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

} // namespace korvane
