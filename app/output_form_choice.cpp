/*
 * Lays two sources over an nmea::OutputForm. applyOutputFormLines reads the settings file's lines
 * and returns the ones it cannot read. applyOutputFormOptions lays the command line's choices over
 * whatever the form already holds.
 */
#include "app/output_form_choice.h"

namespace korvane::app {

std::vector<std::string> applyOutputFormLines(const OutputFormLines& lines, nmea::OutputForm& form)
{
    // Each present line that names nothing known lands here as "Key=value", and its part of the
    // form keeps what it held.
    std::vector<std::string> unreadable;
    if (lines.dialect) {
        if (auto dialect = nmea::dialectNamed(*lines.dialect))
            form.dialect = *dialect;
        else
            unreadable.push_back("Dialect=" + *lines.dialect);
    }
    if (lines.sentences) {
        if (auto sentences = nmea::sentenceListNamed(*lines.sentences))
            form.sentences = *sentences;
        else
            unreadable.push_back("Sentences=" + *lines.sentences);
    }
    if (lines.talker) {
        if (auto talker = nmea::talkerNamed(*lines.talker))
            form.talker = *talker;
        else
            unreadable.push_back("Talker=" + *lines.talker);
    }
    // Only "1" or "0" is read here; "yes" or "true" is returned as unreadable.
    if (lines.markSimulated) {
        if (*lines.markSimulated == "1" || *lines.markSimulated == "0")
            form.markSimulated = *lines.markSimulated == "1";
        else
            unreadable.push_back("MarkSimulated=" + *lines.markSimulated);
    }
    return unreadable;
}

void applyOutputFormOptions(const Options& options, nmea::OutputForm& form)
{
    if (options.dialect)
        form.dialect = *options.dialect;
    if (options.sentences)
        form.sentences = *options.sentences;
    if (options.talker)
        form.talker = *options.talker;
    // The option can only switch marking on, so a command line without it leaves the settings
    // file's choice standing.
    if (options.markSimulated)
        form.markSimulated = true;
}

} // namespace korvane::app
