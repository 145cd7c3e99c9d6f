#include "settings/output_form_lines.h"

#include <array>
#include <utility>

namespace korvane {

OutputFormLines outputFormLinesFrom(const std::vector<std::string>& lines)
{
    OutputFormLines form;
    const std::array<std::pair<const char*, std::optional<std::string>*>, 4> keys { {
        { "Dialect=", &form.dialect },
        { "Sentences=", &form.sentences },
        { "Talker=", &form.talker },
        { "MarkSimulated=", &form.markSimulated },
    } };
    for (const auto& line : lines) {
        for (const auto& [key, target] : keys) {
            const std::string k = key;
            if (line.rfind(k, 0) != 0)
                continue;
            std::string value = line.substr(k.size());
            while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                value.pop_back();
            if (!value.empty())
                *target = value;
        }
    }
    return form;
}

} // namespace korvane
