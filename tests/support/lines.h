#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::testing {

enum class LineEnds {
    // What goes on the line: every line ends in CR LF. A trailing piece
    // without it is a fault and comes back marked, so that comparisons fail.
    CrLf,
    // A recorded file as an independent reader sees it: split at LF, a CR
    // before it dropped, no line after a final line end.
    LfWithOptionalCr,
};

// The one line splitter of the tests.
inline std::vector<std::string> splitLines(std::string_view text, LineEnds ends)
{
    std::vector<std::string> lines;
    const std::string_view separator = ends == LineEnds::CrLf ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(separator, start);
        if (end == std::string_view::npos) {
            std::string rest(text.substr(start));
            if (ends == LineEnds::CrLf)
                rest += "<no CR LF>";
            else if (!rest.empty() && rest.back() == '\r')
                rest.pop_back();
            lines.push_back(rest);
            break;
        }
        std::string line(text.substr(start, end - start));
        if (ends == LineEnds::LfWithOptionalCr && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + separator.size();
    }
    return lines;
}

} // namespace korvane::testing
