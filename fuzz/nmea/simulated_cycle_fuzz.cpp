// Simulated cycles from any model, clock and text entered for the position:
// what goes on the line is always a clean sentence with its checksum, the
// satellites of GGA, GSV and GSA agree, the GGA and RMC write the position
// fields the receiver keeps in the full form, on the globe, and those fields
// can always be entered again. A wall clock stepping back moves nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/checksum.h"
#include "nmea/position_entry.h"
#include "nmea/simulated_receiver.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_random_source.h"
#include "receiver/motion.h"

namespace {

void require(bool ok, const char* promise, std::string_view about)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s: \"%.*s\"\n", promise, static_cast<int>(about.size()), about.data());
        std::abort();
    }
}

std::vector<std::string_view> fieldsOf(std::string_view sentence)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = sentence.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(sentence.substr(start, comma - start));
    fields.push_back(sentence.substr(start));
    return fields;
}

// ddmm.mmmm (`degreeDigits` 2) or dddmm.mmmm (3): digits, a point, four digits.
bool isFullForm(std::string_view field, std::size_t degreeDigits)
{
    if (field.size() != degreeDigits + 7 || field[degreeDigits + 2] != '.')
        return false;
    for (std::size_t i = 0; i < field.size(); ++i)
        if (i != degreeDigits + 2 && (field[i] < '0' || field[i] > '9'))
            return false;
    return true;
}

void checkLine(const std::string& line, std::string_view type)
{
    require(line.substr(0, 6) == std::string("$GP") + std::string(type), "the sentences come in their order", line);
    for (char c : line)
        require(c >= 0x20 && c <= 0x7e, "only printable ASCII goes on the line", line);
    const auto star = line.rfind('*');
    require(star == line.size() - 3 && korvane::text::withChecksum(line.substr(0, star)) == line,
        "every sentence carries its checksum", line);
    if (type == "GGA" || type == "RMC") {
        const auto f = fieldsOf(std::string_view(line).substr(0, star));
        const std::size_t lat = type == "GGA" ? 2 : 3;
        require(f.size() > lat + 3, "the position fields are there", line);
        require(isFullForm(f[lat], 2) && (f[lat + 1] == "N" || f[lat + 1] == "S"), "a full-form latitude", line);
        require(isFullForm(f[lat + 2], 3) && (f[lat + 3] == "E" || f[lat + 3] == "W"), "a full-form longitude", line);
        require(f[lat] <= std::string_view("9000.0000"), "no latitude beyond a pole", line);
        require(f[lat + 2] <= std::string_view("18000.0000"), "no longitude beyond 180", line);
    }
}

int number(std::string_view field)
{
    return field.empty() ? -1 : std::atoi(std::string(field).c_str());
}

// What GGA, GSV and GSA of one cycle say about the satellites.
struct Satellites {
    int used = -1; // the GGA's count
    bool fix = false;
    int announced = -1; // the GSV's count in view
    std::set<int> inView;
    std::set<int> listed; // the GSA's
};

void collect(const std::string& line, std::string_view type, Satellites& s)
{
    const auto f = fieldsOf(std::string_view(line).substr(0, line.rfind('*')));
    if (type == "GGA") {
        s.used = number(f.at(7));
        s.fix = f.at(6) != "0";
    } else if (type == "GSV") {
        s.announced = number(f.at(3));
        require((f.size() - 4) % 4 == 0, "whole satellite blocks", line);
        for (std::size_t b = 4; b + 3 < f.size(); b += 4) {
            const int prn = number(f[b]);
            require(prn >= 1 && prn <= 32 && s.inView.insert(prn).second, "distinct satellites 1 to 32", line);
            require(number(f[b + 1]) >= 0 && number(f[b + 1]) <= 90, "elevation 0 to 90", line);
            require(number(f[b + 2]) >= 0 && number(f[b + 2]) <= 359, "azimuth 0 to 359", line);
            require(f[b + 3].empty() || (number(f[b + 3]) >= 0 && number(f[b + 3]) <= 99), "signal 0 to 99", line);
        }
    } else if (type == "GSA") {
        for (std::size_t slot = 3; slot < 15; ++slot)
            if (!f.at(slot).empty())
                require(s.inView.count(number(f[slot])) && s.listed.insert(number(f[slot])).second,
                    "the GSA lists distinct satellites in view", line);
        require(static_cast<int>(s.listed.size()) == (s.fix ? s.used : 0), "the GSA lists the GGA's count", line);
        require(std::atof(std::string(f.at(15)).c_str()) >= std::atof(std::string(f.at(16)).c_str()),
            "PDOP is at least HDOP", line);
        require(s.announced == static_cast<int>(s.inView.size()) && s.announced >= s.used,
            "the count in view is what the GSV lists, and at least the GGA's", line);
    }
}

} // namespace

// Bytes 0-5: satellites, HDOP, altitude, course (two bytes), speed, each
// within the window's range; 6-8: the clock's second, minute and hour; 9:
// cycles (1 to 3), whether a fix at 23:59:59 came before, and (bits 3-7) how
// many seconds the wall clock steps back before each cycle; 10-17: the
// random numbers. The rest, split at the first newline, is the text entered
// for the latitude and the longitude; what cannot be read is not entered.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0; };
    korvane::nmea::SimulatedReceiver receiver;
    korvane::receiver::ReceiverModel& model = receiver.model();
    model.satellitesInUse = static_cast<int>(byte(0) % 13);
    model.hdop = (byte(1) % 21) / 2.0;
    model.altitudeMetres = -10.0 * (static_cast<int>(byte(2) * 401 / 256) - 200);
    model.courseDegrees = (byte(3) | byte(4) << 8) % 360 + 1;
    model.speedKmh = byte(5) % 251;
    korvane::platform::FakeClock clock({ 2024, 2, 29, static_cast<int>(byte(8) % 24), static_cast<int>(byte(7) % 60),
        static_cast<int>(byte(6) % 60) });
    clock.secondsPerReading = 1;
    const int cycles = static_cast<int>(byte(9) % 3) + 1;
    std::vector<float> randoms;
    for (std::size_t i = 10; i < 18; ++i)
        randoms.push_back(static_cast<float>(byte(i)) / 256.0f);
    korvane::platform::ScriptedRandomSource random(randoms);
    if (byte(9) & 4) {
        korvane::platform::FakeClock lastMinute({ 2024, 2, 28, 23, 59, 59 });
        receiver.cycle(lastMinute, random);
    }

    const std::string_view fields
        = size > 18 ? std::string_view(reinterpret_cast<const char*>(data) + 18, size - 18) : std::string_view();
    const auto newline = fields.find('\n');
    if (auto latitude = korvane::nmea::readableLatitude(fields.substr(0, newline)))
        receiver.enterLatitude(korvane::nmea::splitCoordinate(*latitude));
    if (newline != std::string_view::npos)
        if (auto longitude = korvane::nmea::readableLongitude(fields.substr(newline + 1)))
            receiver.enterLongitude(korvane::nmea::splitCoordinate(*longitude));

    // The receiver moves by the monotonic time alone, whatever the wall
    // clock does: the same steps taken beside it must end exactly where it
    // is, with the same course (turned over a pole).
    const int wallStepBack = static_cast<int>(byte(9) >> 3);
    std::optional<double> lastFixAt;
    if (byte(9) & 4)
        lastFixAt = 0.0; // the fix at 23:59:59 read a clock of its own, at 0
    korvane::receiver::Track beside { model.position, model.courseDegrees };
    for (int cycle = 0; cycle < cycles; ++cycle) {
        clock.stepWallClock(-wallStepBack);
        const double at = clock.monotonicSeconds();
        if (lastFixAt && at > *lastFixAt)
            beside = korvane::receiver::travelled(
                beside.position, model.speedKmh / 3600.0 * (at - *lastFixAt), beside.courseDegrees);
        lastFixAt = at;
        const std::vector<std::string> sent = receiver.cycle(clock, random);
        require(model.position == beside.position && model.courseDegrees == beside.courseDegrees,
            "the receiver moves by the time that passed, not the time shown", sent[1]);
        require(std::fabs(model.position.latitude) <= 90 && std::fabs(model.position.longitude) <= 180,
            "the position stays on the globe", sent[1]);
        Satellites satellites;
        // VTG, GGA, RMC, one to three GSV messages, GSA.
        require(sent.size() >= 5 && sent.size() <= 7, "five to seven sentences a cycle", sent.back());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const std::string_view type = i < 3 ? std::string_view("VTGGGARMC").substr(i * 3, 3)
                : i + 1 < sent.size()           ? std::string_view("GSV")
                                                : std::string_view("GSA");
            checkLine(sent[i], type);
            collect(sent[i], type, satellites);
        }
        const korvane::nmea::Position kept = receiver.positionFields();
        const std::string position = kept.latitude.field + "," + kept.latitude.hemisphere + "," + kept.longitude.field
            + "," + kept.longitude.hemisphere + ",";
        require(sent[1].find("," + position) == 13 && sent[2].find("," + position) == 15,
            "GGA and RMC write the fields the receiver keeps", sent[1]);
        require(korvane::nmea::readableLatitude(korvane::nmea::joined(kept.latitude)).has_value(),
            "the latitude written can be entered again", kept.latitude.field);
        require(korvane::nmea::readableLongitude(korvane::nmea::joined(kept.longitude)).has_value(),
            "the longitude written can be entered again", kept.longitude.field);
    }
    return 0;
}
