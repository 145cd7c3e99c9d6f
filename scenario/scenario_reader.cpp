/*
 * Reads a TOML scenario into `Scenario` values, checking every table and key as it goes. A
 * `Reader` holds the file name and turns each problem into a thrown `Stop` carrying a
 * `ScenarioError` at the offending node's line; `readScenario` catches it, so reading ends at the
 * first problem. `read` takes `[start]`, `[route]` and `[end]` before the events and faults,
 * because `at_point` needs the route and both events and faults are checked against the end. A
 * route comes from inline points or from a GPX file fetched through the caller's `FileText`,
 * relative to the scenario's folder.
 */
#include "scenario/scenario_reader.h"

#include <cmath>
#include <map>
#include <set>
#include <toml++/toml.h>

#include "nmea/coordinate_text.h"
#include "nmea/position_entry.h"
#include "scenario/gpx_reader.h"
#include "scenario/scenario_time.h"

namespace korvane::scenario {
namespace {

// Ends the reading at the first problem; caught in readScenario.
struct Stop {
    // Built complete where it is thrown; `readScenario` returns it unchanged.
    ScenarioError error;
};

// Typed accessors for TOML nodes: each returns a checked value or throws through `fail`, so
// callers never handle a wrong type or an out-of-range value.
class Reader {
public:
    explicit Reader(std::string file)
        : file_(std::move(file))
    {
    }

    [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const
    {
        throw Stop { { file_, static_cast<int>(where.begin.line), what } };
    }

    // Every key of `table` must be one of `known`.
    void onlyKnown(const toml::table& table, const std::string& where, const std::set<std::string>& known) const
    {
        for (auto&& [key, node] : table) {
            // A key with no recorded line falls back to its value's region, so the message still
            // points at a line.
            if (!known.count(std::string(key.str())))
                fail(key.source().begin.line ? key.source() : node.source(),
                    "unknown key '" + std::string(key.str()) + "' in " + where);
        }
    }

    const toml::table& table(const toml::node& node, const std::string& name) const
    {
        if (!node.is_table())
            fail(node.source(), name + " must be a table");
        // Not null here, since the node was just checked to be a table.
        return *node.as_table();
    }

    double number(const toml::node& node, const std::string& name, double min, double max) const
    {
        std::optional<double> value;
        // An integer is taken as a number too, so `hdop = 2` reads as 2.0.
        if (node.is_integer())
            value = static_cast<double>(node.as_integer()->get());
        else if (node.is_floating_point())
            value = node.as_floating_point()->get();
        if (!value)
            fail(node.source(), name + " must be a number");
        // TOML allows inf and nan, which `isfinite` rejects. Both bounds are inclusive: hdop 10
        // passes, 10.5 fails.
        if (!std::isfinite(*value) || *value < min || *value > max)
            fail(node.source(), name + " must be from " + shown(min) + " to " + shown(max));
        return *value;
    }

    int whole(const toml::node& node, const std::string& name, long min, long max) const
    {
        // A float such as 3.0 is refused; only a TOML integer counts.
        if (!node.is_integer())
            fail(node.source(), name + " must be a whole number");
        const auto value = node.as_integer()->get();
        if (value < min || value > max)
            fail(node.source(), name + " must be from " + std::to_string(min) + " to " + std::to_string(max));
        // Every caller's bounds fit in an int, so the cast keeps the checked value.
        return static_cast<int>(value);
    }

    std::string text(const toml::node& node, const std::string& name) const
    {
        if (!node.is_string())
            fail(node.source(), name + " must be a string");
        return node.as_string()->get();
    }

    bool flag(const toml::node& node, const std::string& name) const
    {
        if (!node.is_boolean())
            fail(node.source(), name + " must be true or false");
        return node.as_boolean()->get();
    }

    // "hh:mm:ss" as a string, or a TOML time written bare (00:01:30).
    double time(const toml::node& node, const std::string& name) const
    {
        if (node.is_time()) {
            const toml::time t = node.as_time()->get();
            // For example, 00:01:30 gives 1*60 + 30 = 90 seconds; nanoseconds become the fraction.
            return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.nanosecond / 1e9;
        }
        if (node.is_string()) {
            if (auto seconds = secondsFromStart(node.as_string()->get()))
                return *seconds;
            fail(node.source(), name + " must be a time from the start, \"hh:mm:ss\"");
        }
        // Both paths end in the no-return `fail`, so the function needs no return after it.
        fail(node.source(), name + " must be a time from the start, \"hh:mm:ss\"");
    }

    template <typename T>
    T choice(const toml::node& node, const std::string& name, const std::map<std::string, T>& choices) const
    {
        const std::string value = text(node, name);
        if (auto c = choices.find(value); c != choices.end())
            return c->second;
        std::string names;
        // The map is sorted, so the names come out in key order, e.g. for loop: "no", "restart",
        // "reverse".
        for (const auto& [n, _] : choices)
            names += (names.empty() ? "\"" : ", \"") + n + "\"";
        fail(node.source(), name + " must be one of " + names + ", not \"" + value + "\"");
    }

    receiver::GeoPosition point(const toml::node& node, const std::string& name) const
    {
        const toml::array* pair = node.as_array();
        // `as_array` is null for a value that is not an array, so both a non-list and a list of
        // the wrong length fail here.
        if (!pair || pair->size() != 2)
            fail(node.source(), name + " must be a pair [\"N5352.082\", \"E01043.120\"]");
        const std::string lat = text((*pair)[0], name + "'s latitude");
        const std::string lon = text((*pair)[1], name + "'s longitude");
        // Each half is checked as NMEA text first, then converted to degrees, so a point's error
        // names the half that is wrong.
        const auto readLat = nmea::readableLatitude(lat);
        if (!readLat)
            fail((*pair)[0].source(), name + "'s latitude must be N or S and ddmm.mmm, not \"" + lat + "\"");
        const auto readLon = nmea::readableLongitude(lon);
        if (!readLon)
            fail((*pair)[1].source(), name + "'s longitude must be E or W and dddmm.mmm, not \"" + lon + "\"");
        return { nmea::latitudeDegrees(nmea::splitCoordinate(*readLat)),
            nmea::longitudeDegrees(nmea::splitCoordinate(*readLon)) };
    }

    // A key of the receiver's values; false when `key` is none of them.
    bool receiverValue(const std::string& key, const toml::node& node, ReceiverValues& into) const
    {
        if (key == "lat") {
            const std::string value = text(node, key);
            // Stores what `readableLatitude` returns rather than degrees; a null result both
            // clears the field and fails.
            if (!(into.latitude = nmea::readableLatitude(value)))
                fail(node.source(), "lat must be N or S followed by ddmm.mmm, e.g. \"N5352.082\"");
        } else if (key == "lon") {
            const std::string value = text(node, key);
            if (!(into.longitude = nmea::readableLongitude(value)))
                fail(node.source(), "lon must be E or W followed by dddmm.mmm, e.g. \"E01043.120\"");
        } else if (key == "speed")
            into.speedKmh = whole(node, "speed (km/h)", 0, 250);
        else if (key == "course")
            into.course = whole(node, "course (degrees)", 1, 360);
        else if (key == "satellites")
            into.satellites = whole(node, key, 0, 12);
        else if (key == "hdop")
            into.hdop = number(node, key, 0, 10);
        else if (key == "altitude")
            into.altitudeMetres = whole(node, "altitude (m)", -2000, 2000);
        else if (key == "fix")
            into.fix = choice<FixMode>(node, key,
                { { "none", FixMode::None }, { "2d", FixMode::TwoD }, { "3d", FixMode::ThreeD },
                    { "dgps", FixMode::Dgps } });
        else
            return false;
        // True means the key was one of the receiver's and its value was stored in `into`.
        return true;
    }

    const std::string& file() const { return file_; }

private:
    // Trims the zeros `to_string` adds: 10.0 gives "10.000000", then "10.", then "10"; -1e7 gives
    // "-10000000".
    static std::string shown(double x)
    {
        std::string s = std::to_string(x);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }

    std::string file_;
};

// Must list the same keys `receiverValue` handles; a key in only one of them is refused in
// `[start]`.
const std::set<std::string> receiverKeys = { "lat", "lon", "speed", "course", "satellites", "hdop", "altitude", "fix" };

ReceiverValues readStart(const Reader& r, const toml::table& table)
{
    ReceiverValues values;
    for (auto&& [key, node] : table) {
        const std::string name(key.str());
        if (!receiverKeys.count(name) || !r.receiverValue(name, node, values))
            r.fail(key.source(), "unknown key '" + name + "' in [start]");
    }
    return values;
}

// "routes/harbour.toml" gives "routes/"; a bare "harbour.toml" gives "", leaving a GPX path as
// written. Only '/' counts as a separator.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

Route readRoute(const Reader& r, const toml::table& table, const FileText& readFile)
{
    r.onlyKnown(table, "[route]", { "points", "gpx", "loop", "legs", "turn_rate" });
    Route route;
    const toml::node* points = table.get("points");
    const toml::node* gpx = table.get("gpx");
    // Exactly one source of points: both or neither is an error.
    if (points && gpx)
        r.fail(gpx->source(), "[route] takes points or gpx, not both");
    if (!points && !gpx)
        r.fail(table.source(), "[route] needs points or gpx");
    if (points) {
        const toml::array* list = points->as_array();
        if (!list)
            r.fail(points->source(), "points must be a list of [latitude, longitude] pairs");
        for (std::size_t i = 0; i < list->size(); ++i)
            route.points.push_back(r.point((*list)[i], "point " + std::to_string(i + 1)));
        // Also catches an empty list, which the loop above leaves with no points.
        if (route.points.size() < 2)
            r.fail(points->source(), "a route needs at least two points");
    } else {
        std::string path = r.text(*gpx, "gpx");
        if (path.empty())
            r.fail(gpx->source(), "gpx must name a file");
        // An absolute path is kept; a relative one is joined to the scenario's folder.
        if (path.front() != '/')
            path = folderOf(r.file()) + path;
        std::string reason;
        // A missing `readFile` is treated like a file that cannot be read.
        const auto content = readFile ? readFile(path, reason) : std::nullopt;
        if (!content)
            r.fail(gpx->source(), "gpx: " + path + ": " + (reason.empty() ? "cannot be read" : reason));
        auto read = readGpxPoints(*content, path);
        // A GPX error keeps its own file and line, so it is rethrown unchanged instead of being
        // put at the `gpx` key.
        if (auto* error = std::get_if<ScenarioError>(&read))
            throw Stop { *error };
        route.points = std::get<std::vector<receiver::GeoPosition>>(std::move(read));
    }
    if (const toml::node* loop = table.get("loop"))
        route.loop = r.choice<LoopMode>(*loop, "loop",
            { { "no", LoopMode::No }, { "restart", LoopMode::Restart }, { "reverse", LoopMode::Reverse } });
    if (const toml::node* legs = table.get("legs"))
        route.legs
            = r.choice<LegShape>(*legs, "legs", { { "geodesic", LegShape::Geodesic }, { "rhumb", LegShape::Rhumb } });
    if (const toml::node* rate = table.get("turn_rate")) {
        route.turnRateDegreesPerSecond = r.number(*rate, "turn_rate (degrees per second)", 0, 360);
        // `number` admits 0, so zero is refused here, leaving a rate in (0, 360].
        if (*route.turnRateDegreesPerSecond <= 0)
            r.fail(rate->source(), "turn_rate (degrees per second) must be above 0");
    }
    return route;
}

Event readEvent(const Reader& r, const toml::table& table, const std::optional<Route>& route)
{
    Event event;
    // The event's line is where its `[[event]]` header stands.
    event.line = static_cast<int>(table.source().begin.line);
    // Only keys that change something set this; `at` and `at_point` alone do not.
    bool changes = false;
    for (auto&& [key, node] : table) {
        const std::string name(key.str());
        if (name == "at")
            event.atSeconds = r.time(node, "at");
        else if (name == "at_point") {
            // Relies on `read` having taken `[route]` before the events.
            if (!route)
                r.fail(node.source(), "at_point needs a [route]");
            const int count = static_cast<int>(route->points.size());
            if (!node.is_integer())
                r.fail(node.source(), "at_point must be a whole number");
            const auto index = node.as_integer()->get();
            // With a three-point route, at_point 4 or 0 is refused.
            if (index < 1 || index > count)
                r.fail(node.source(),
                    "at_point " + std::to_string(index) + " is not a point of the route (1 to " + std::to_string(count)
                        + ")");
            event.atPoint = static_cast<int>(index);
        } else if (name == "jump") {
            const toml::table& jump = r.table(node, "jump");
            r.onlyKnown(jump, "jump", { "north_m", "east_m" });
            event.jump = Jump {};
            if (const toml::node* n = jump.get("north_m"))
                event.jump->northMetres = r.number(*n, "north_m", -1e7, 1e7);
            if (const toml::node* e = jump.get("east_m"))
                event.jump->eastMetres = r.number(*e, "east_m", -1e7, 1e7);
            changes = true;
        } else if (name == "clock_step") {
            event.clockStepSeconds = r.number(node, "clock_step (seconds)", -86400.0 * 366, 86400.0 * 366);
            changes = true;
        } else if (name == "stop") {
            event.stop = r.flag(node, "stop");
            changes = true;
        } else if (r.receiverValue(name, node, event.set))
            changes = true;
        else
            r.fail(key.source(), "unknown key '" + name + "' in [[event]]");
    }
    // Equal means both or neither are given; exactly one is required.
    if (event.atSeconds.has_value() == event.atPoint.has_value())
        r.fail(table.source(), "an [[event]] needs either at or at_point");
    if (!changes)
        r.fail(table.source(), "this [[event]] changes nothing");
    return event;
}

Fault readFault(const Reader& r, const toml::table& table)
{
    Fault fault;
    fault.line = static_cast<int>(table.source().begin.line);
    // Member pointers map the eight probability keys onto their fields, each read as 0 to 1.
    const std::map<std::string, double Fault::*> probabilities = { { "checksum", &Fault::checksum },
        { "truncate", &Fault::truncate }, { "truncate_no_crlf", &Fault::truncateUnterminated },
        { "drop", &Fault::drop }, { "duplicate", &Fault::duplicate }, { "garble", &Fault::garble },
        { "burst", &Fault::burst }, { "pause", &Fault::pause } };
    // Tracked separately because 0, the default, is itself a valid time.
    bool from = false, to = false;
    for (auto&& [key, node] : table) {
        const std::string name(key.str());
        if (name == "from") {
            fault.fromSeconds = r.time(node, "from");
            from = true;
        } else if (name == "to") {
            fault.toSeconds = r.time(node, "to");
            to = true;
            // Checked here only when `from` was already seen; the check after the loop covers the
            // other order.
            if (from && fault.toSeconds <= fault.fromSeconds)
                r.fail(node.source(), "to must come after from");
        } else if (auto p = probabilities.find(name); p != probabilities.end())
            fault.*(p->second) = r.number(node, name + " (a probability)", 0, 1);
        else if (name == "jitter_ms")
            fault.jitterMs = r.whole(node, name, 0, 60000);
        else if (name == "burst_cycles")
            fault.burstCycles = r.whole(node, name, 2, 100);
        else if (name == "pause_ms")
            fault.pauseMs = r.whole(node, name, 1, 600000);
        else
            r.fail(key.source(), "unknown key '" + name + "' in [[fault]]");
    }
    if (!from || !to)
        r.fail(table.source(), "a [[fault]] needs from and to");
    if (fault.toSeconds <= fault.fromSeconds)
        r.fail(table.get("to")->source(), "to must come after from");
    return fault;
}

// Calls `each` on every table of a `[[name]]` array; a plain value or a list holding anything but
// tables fails.
template <typename Each> void eachTable(const Reader& r, const toml::node& node, const std::string& name, Each each)
{
    const toml::array* list = node.as_array();
    if (!list || !list->is_array_of_tables())
        r.fail(node.source(), name + " must be written [[" + name + "]]");
    for (const toml::node& element : *list)
        each(*element.as_table());
}

// Order matters: the route must precede the events, and the end must precede both events and
// faults.
Scenario read(const Reader& r, const toml::table& root, const FileText& readFile)
{
    r.onlyKnown(root, "the scenario", { "start", "route", "event", "fault", "end" });
    Scenario scenario;
    if (const toml::node* start = root.get("start"))
        scenario.start = readStart(r, r.table(*start, "[start]"));
    if (const toml::node* route = root.get("route"))
        scenario.route = readRoute(r, r.table(*route, "[route]"), readFile);
    if (const toml::node* end = root.get("end")) {
        const toml::table& table = r.table(*end, "[end]");
        r.onlyKnown(table, "[end]", { "at" });
        if (const toml::node* at = table.get("at"))
            scenario.endSeconds = r.time(*at, "at");
    }
    if (const toml::node* events = root.get("event")) {
        // Time of the last timed event seen; `at_point` events in between leave it alone. For `at`
        // 00:01:00, then `at_point` 2, then `at` 00:00:30, the third fails.
        std::optional<double> last;
        eachTable(r, *events, "event", [&](const toml::table& table) {
            Event event = readEvent(r, table, scenario.route);
            if (event.atSeconds) {
                // Not null: `atSeconds` is only ever set from `at`.
                const toml::source_region& where = table.get("at")->source();
                if (last && *event.atSeconds < *last)
                    r.fail(where, "this event's time comes before the one above it");
                // An event exactly at the end is allowed, whereas a fault starting exactly at the
                // end is refused below.
                if (scenario.endSeconds && *event.atSeconds > *scenario.endSeconds)
                    r.fail(where, "this event comes after the end");
                last = event.atSeconds;
            }
            scenario.events.push_back(std::move(event));
        });
    }
    if (const toml::node* faults = root.get("fault")) {
        eachTable(r, *faults, "fault", [&](const toml::table& table) {
            Fault fault = readFault(r, table);
            // `>=`: a fault window that begins at the end would cover no sentence.
            if (scenario.endSeconds && fault.fromSeconds >= *scenario.endSeconds)
                r.fail(table.get("from")->source(), "this fault starts after the end");
            scenario.faults.push_back(fault);
        });
    }
    return scenario;
}

} // namespace

// Either a full scenario or the first error; nothing partial is returned.
std::variant<Scenario, ScenarioError> readScenario(
    std::string_view text, const std::string& fileName, const FileText& readFile)
{
    const Reader reader(fileName);
    try {
        // toml++ throws `parse_error` on bad syntax; the checks in `read` throw `Stop`.
        const toml::table root = toml::parse(text, fileName);
        return read(reader, root, readFile);
    } catch (const toml::parse_error& e) {
        // Syntax errors carry the parser's own line and description.
        return ScenarioError { fileName, static_cast<int>(e.source().begin.line), std::string(e.description()) };
    } catch (const Stop& stop) {
        return stop.error;
    }
}

} // namespace korvane::scenario
