/*
 * Collects the four output-form keys through readKeyedLines. A key with no nonempty line stays
 * empty, and no value is checked here.
 */
#include "settings/output_form_lines.h"

#include "settings/keyed_lines.h"

namespace korvane {

OutputFormLines outputFormLinesFrom(const std::vector<std::string>& lines)
{
    OutputFormLines form;
    readKeyedLines(lines,
        {
            { "Dialect=", &form.dialect },
            { "Sentences=", &form.sentences },
            { "Talker=", &form.talker },
            { "MarkSimulated=", &form.markSimulated },
        });
    return form;
}

} // namespace korvane
