#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "nmea/output_form.h"
#include "settings/output_form_lines.h"

namespace korvane::app {

// Sets the form from the settings file's lines. A value that names nothing
// known leaves its part as it was; the lines are returned as the file
// writes them ("Dialect=nmea-4.1"), for the window to say.
std::vector<std::string> applyOutputFormLines(const OutputFormLines& lines, nmea::OutputForm& form);

// The command line's choices, over whatever the form held.
void applyOutputFormOptions(const Options& options, nmea::OutputForm& form);

} // namespace korvane::app
