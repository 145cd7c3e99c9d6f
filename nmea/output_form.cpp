/*
 * Translates between the names a user types and the dialects and sentence types, and picks the
 * defaults a form leaves open. Each name table serves both directions, lookup by name and name by
 * value, and also the comma-separated lists of valid names. The default sentence list and talker
 * follow the dialect unless the form sets them.
 */
#include "nmea/output_form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <type_traits>
#include <utility>

namespace korvane::nmea {
namespace {

// Dialect names are matched exactly, with no case folding.
constexpr std::array<std::pair<Dialect, std::string_view>, 2> dialects { {
    { Dialect::Classic, "classic" },
    { Dialect::Nmea411, "nmea-4.11" },
} };

// This order is only the order sentenceNames lists them in, not the order of output.
constexpr std::array<std::pair<SentenceType, std::string_view>, 9> types { {
    { SentenceType::Rmc, "RMC" },
    { SentenceType::Gga, "GGA" },
    { SentenceType::Gsa, "GSA" },
    { SentenceType::Gsv, "GSV" },
    { SentenceType::Vtg, "VTG" },
    { SentenceType::Gll, "GLL" },
    { SentenceType::Zda, "ZDA" },
    { SentenceType::Gns, "GNS" },
    { SentenceType::Hdt, "HDT" },
} };

// The talkers consumers are known to expect of a position source: the
// satellite systems alone or combined, and the integrated instrumentation
// and navigation of a ship's bridge.
constexpr std::array<std::string_view, 10> talkers { "GP", "GN", "GL", "GA", "GB", "BD", "GQ", "GI", "II", "IN" };

// Joins with ", ": pair tables give their name member, the talker list its strings as they are.
template <typename List> std::string joined(const List& list)
{
    std::string out;
    for (const auto& item : list) {
        if (!out.empty())
            out += ", ";
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string_view>)
            out += item;
        else
            out += item.second;
    }
    return out;
}

// The cast to unsigned char keeps std::toupper defined for characters above 127.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::vector<SentenceType> sentencesOf(const OutputForm& form)
{
    // A list set in the form wins as given, with its order and any repeats.
    if (!form.sentences.empty())
        return form.sentences;
    if (form.dialect == Dialect::Nmea411)
        // As current multi-constellation receivers send them: the fix
        // first, then what it was made of, and the plain position last.
        return { SentenceType::Rmc, SentenceType::Vtg, SentenceType::Gga, SentenceType::Gns, SentenceType::Gsa,
            SentenceType::Gsv, SentenceType::Gll };
    return { SentenceType::Vtg, SentenceType::Gga, SentenceType::Rmc, SentenceType::Gsv, SentenceType::Gsa };
}

std::string positionTalker(const OutputForm& form)
{
    if (form.talker)
        return *form.talker;
    return form.dialect == Dialect::Nmea411 ? "GN" : "GP";
}

std::optional<Dialect> dialectNamed(std::string_view name)
{
    for (const auto& [dialect, known] : dialects)
        if (name == known)
            return dialect;
    return std::nullopt;
}

// Case is folded but spaces are not trimmed, so "rmc,Gga" gives {Rmc, Gga} while "RMC, GGA",
// "RMC," and "" all fail, because " GGA" and "" are not names. One unknown name rejects the whole
// list.
std::optional<std::vector<SentenceType>> sentenceListNamed(std::string_view list)
{
    std::vector<SentenceType> out;
    while (true) {
        const auto comma = list.find(',');
        const std::string name = upper(list.substr(0, comma));
        const auto found
            = std::find_if(types.begin(), types.end(), [&](const auto& type) { return type.second == name; });
        if (found == types.end())
            return std::nullopt;
        out.push_back(found->first);
        if (comma == std::string_view::npos)
            return out;
        list.remove_prefix(comma + 1);
    }
}

// Only the listed talkers are accepted, and only in upper case.
std::optional<std::string> talkerNamed(std::string_view name)
{
    if (std::find(talkers.begin(), talkers.end(), name) == talkers.end())
        return std::nullopt;
    return std::string(name);
}

std::string_view dialectName(Dialect dialect)
{
    for (const auto& [known, name] : dialects)
        if (known == dialect)
            return name;
    // An empty name for a value missing from the table.
    return "";
}

std::string_view sentenceName(SentenceType type)
{
    for (const auto& [known, name] : types)
        if (known == type)
            return name;
    return "";
}

std::string dialectNames()
{
    return joined(dialects);
}

std::string sentenceNames()
{
    return joined(types);
}

std::string talkerNames()
{
    return joined(talkers);
}

} // namespace korvane::nmea
