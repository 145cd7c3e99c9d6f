/*
 * Parses a GPX buffer with pugixml, gathers the first route's points or else every track segment's
 * points, and converts each lat and lon into a position. Parse failures and bad points become
 * errors that carry the line found from a byte offset.
 */
#include "scenario/gpx_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <pugixml.hpp>

namespace korvane::scenario {
namespace {

int lineAt(std::string_view text, std::ptrdiff_t offset)
{
    const auto end = text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// A missing attribute reads as an empty string in pugixml, which fails here like trailing text, a
// leading plus or space (from_chars takes neither) or a value beyond the limit.
std::optional<double> degrees(const char* text, double limit)
{
    double value = 0;
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || stop != end || stop == text || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    return value;
}

} // namespace

std::variant<std::vector<receiver::GeoPosition>, ScenarioError> readGpxPoints(
    std::string_view text, const std::string& fileName)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed)
        return ScenarioError { fileName, lineAt(text, parsed.offset), std::string("not GPX: ") + parsed.description() };
    const pugi::xml_node gpx = document.child("gpx");
    if (!gpx)
        return ScenarioError { fileName, 0, "not GPX: no <gpx> element" };

    std::vector<pugi::xml_node> nodes;
    // The route is taken only when its first rte has an rtept; otherwise every trkseg of the first
    // trk is read in document order.
    if (const pugi::xml_node route = gpx.child("rte"); route.child("rtept")) {
        for (pugi::xml_node point : route.children("rtept"))
            nodes.push_back(point);
    } else {
        for (pugi::xml_node segment : gpx.child("trk").children("trkseg"))
            for (pugi::xml_node point : segment.children("trkpt"))
                nodes.push_back(point);
    }
    // Too few points is reported at the line of the gpx element itself.
    if (nodes.size() < 2)
        return ScenarioError { fileName, lineAt(text, gpx.offset_debug()),
            "a route needs at least two points (rtept or trkpt), found " + std::to_string(nodes.size()) };

    std::vector<receiver::GeoPosition> points;
    for (const pugi::xml_node& node : nodes) {
        const auto latitude = degrees(node.attribute("lat").value(), 90);
        const auto longitude = degrees(node.attribute("lon").value(), 180);
        // The first bad point stops the read; no points are returned with the error.
        if (!latitude || !longitude)
            return ScenarioError { fileName, lineAt(text, node.offset_debug()),
                std::string("<") + node.name() + "> needs lat (-90 to 90) and lon (-180 to 180) in degrees" };
        points.push_back({ *latitude, *longitude });
    }
    return points;
}

} // namespace korvane::scenario
