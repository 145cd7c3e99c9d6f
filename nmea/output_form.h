#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the simulated receiver writes its cycle: which NMEA dialect, which
// sentences in which order, the talker of its position sentences, and
// whether it marks the stream as simulated. The values are what the command
// line and Korvane.ini name; a name that is not known reads as nothing, and
// the caller says what it expected with the lists below.
namespace korvane::nmea {

enum class Dialect {
    Classic, // GPS alone, NMEA 2.x: $GPVTG, $GPGGA, $GPRMC, $GPGSV, $GPGSA
    Nmea411, // several constellations, NMEA 4.11: GN position, GSV per system, GSA per system
};

enum class SentenceType { Rmc, Gga, Gsa, Gsv, Vtg, Gll, Zda, Gns, Hdt };

struct OutputForm {
    Dialect dialect = Dialect::Classic;
    // In the order given; empty: the dialect's own cycle.
    std::vector<SentenceType> sentences;
    // Of the position sentences (all but GSA and GSV); none: the dialect's.
    std::optional<std::string> talker;
    // GGA quality 8 and mode indicator "S" while there is a fix.
    bool markSimulated = false;

    bool operator==(const OutputForm&) const = default;
};

// The sentences a cycle sends, in order: the form's own list or the dialect's.
std::vector<SentenceType> sentencesOf(const OutputForm& form);
// "GP" for the classic dialect, "GN" for several constellations, or the form's.
std::string positionTalker(const OutputForm& form);

// "classic", "nmea-4.11".
std::optional<Dialect> dialectNamed(std::string_view name);
// "RMC,GGA,GSA": each a known type, at least one; upper or lower case.
std::optional<std::vector<SentenceType>> sentenceListNamed(std::string_view list);
// Two upper-case letters from the known talkers ("GP", "GN", "II", ...).
std::optional<std::string> talkerNamed(std::string_view name);

std::string_view dialectName(Dialect dialect);
std::string_view sentenceName(SentenceType type);

// The valid values, comma-separated, for a message.
std::string dialectNames();
std::string sentenceNames();
std::string talkerNames();

} // namespace korvane::nmea
