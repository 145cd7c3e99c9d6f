#include "app/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "base/text_rules.h"
#include "nmea/position_entry.h"
#include "state/port_pair.h"

namespace korvane::app {
namespace {

constexpr long maxIntervalMs = 5000;

std::optional<long> wholeNumber(const std::string& text)
{
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(const std::string& text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> inRange(const std::string& text, long min, long max, long step = 1)
{
    auto value = wholeNumber(text);
    if (!value || *value < min || *value > max || *value % step != 0)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

std::variant<Options, OptionError> parseOptions(const std::vector<std::string>& arguments)
{
    Options o;
    using Setter = std::function<std::optional<std::string>(const std::string&)>; // error text or nothing
    auto bad = [](const std::string& name, const std::string& value, const std::string& expected) {
        return std::optional<std::string>("invalid value '" + value + "' for --" + name + ": " + expected);
    };
    const std::map<std::string, Setter> withValue = {
        { "port",
            [&](const std::string& v) {
                if (!portNumberFromEntry(v))
                    return bad("port", v, "a port number from 1 to 15");
                o.port = v;
                return std::optional<std::string>();
            } },
        { "device",
            [&](const std::string& v) {
                if (v.empty())
                    return bad("device", v, "a device path");
                o.device = v;
                return std::optional<std::string>();
            } },
        { "interval",
            [&](const std::string& v) {
                // The window's field quietly takes 2500 for a larger value; a
                // command line says what it will not do instead.
                if (!inRange(v, 1, maxIntervalMs))
                    return bad("interval", v, "milliseconds, a whole number from 1 to 5000");
                o.interval = v;
                return std::optional<std::string>();
            } },
        { "file",
            [&](const std::string& v) {
                if (v.empty())
                    return bad("file", v, "a file path");
                o.file = v;
                return std::optional<std::string>();
            } },
        { "lat",
            [&](const std::string& v) {
                o.latitude = nmea::readableLatitude(v);
                if (!o.latitude)
                    return bad("lat", v, "N or S followed by ddmm.mmm, e.g. N5352.082");
                return std::optional<std::string>();
            } },
        { "lon",
            [&](const std::string& v) {
                o.longitude = nmea::readableLongitude(v);
                if (!o.longitude)
                    return bad("lon", v, "E or W followed by dddmm.mmm, e.g. E01043.120");
                return std::optional<std::string>();
            } },
        { "course",
            [&](const std::string& v) {
                if (!(o.course = inRange(v, 1, 360)))
                    return bad("course", v, "degrees, a whole number from 1 to 360");
                return std::optional<std::string>();
            } },
        { "speed",
            [&](const std::string& v) {
                if (!(o.speed = inRange(v, 0, 250)))
                    return bad("speed", v, "km/h, a whole number from 0 to 250");
                return std::optional<std::string>();
            } },
        { "satellites",
            [&](const std::string& v) {
                if (!(o.satellites = inRange(v, 0, 12)))
                    return bad("satellites", v, "a whole number from 0 to 12");
                return std::optional<std::string>();
            } },
        { "hdop",
            [&](const std::string& v) {
                auto x = decimalNumber(v);
                if (!x || *x < 0 || *x > 10 || std::fmod(*x * 2, 1.0) != 0)
                    return bad("hdop", v, "0 to 10 in steps of 0.5");
                o.hdop = *x;
                return std::optional<std::string>();
            } },
        { "altitude",
            [&](const std::string& v) {
                if (!(o.altitude = inRange(v, -2000, 2000, 10)))
                    return bad("altitude", v, "metres, -2000 to 2000 in steps of 10");
                return std::optional<std::string>();
            } },
        { "tcp",
            [&](const std::string& v) {
                if (v.empty())
                    return bad("tcp", v, "[ADDRESS:]PORT, e.g. 10110 or 127.0.0.1:10110");
                o.tcp.push_back(v);
                return std::optional<std::string>();
            } },
        { "udp",
            [&](const std::string& v) {
                if (v.empty())
                    return bad("udp", v, "HOST:PORT, e.g. 127.0.0.1:10110");
                o.udp.push_back(v);
                return std::optional<std::string>();
            } },
        { "count",
            [&](const std::string& v) {
                auto n = wholeNumber(v);
                if (!n || *n < 1)
                    return bad("count", v, "a whole number from 1");
                o.count = *n;
                return std::optional<std::string>();
            } },
    };
    const std::map<std::string, bool*> flags = {
        { "headless", &o.headless },
        { "send", &o.send },
        { "echo", &o.echo },
        { "help", &o.help },
        { "version", &o.version },
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.rfind("--", 0) != 0)
            return OptionError { "unexpected argument '" + arg + "'" };
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "virtual") {
            o.virtualPort = true;
            if (inlineValue) {
                if (inlineValue->empty())
                    return OptionError { "--virtual=LINK needs a path for the link" };
                o.virtualLink = *inlineValue;
            }
            continue;
        }
        if (auto f = flags.find(name); f != flags.end()) {
            if (inlineValue)
                return OptionError { "--" + name + " takes no value" };
            *f->second = true;
            continue;
        }
        auto s = withValue.find(name);
        if (s == withValue.end())
            return OptionError { "unknown option '" + arg + "'" };
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return OptionError { "--" + name + " needs a value" };
            inlineValue = arguments[++i];
        }
        if (auto error = s->second(*inlineValue))
            return OptionError { *error };
    }
    if (o.device && o.virtualPort)
        return OptionError { "--device and --virtual cannot be used together" };
    if (o.echo && !o.headless)
        return OptionError { "--echo works only with --headless" };
    if (o.send && o.headless)
        return OptionError { "--send is for the window; --headless sends at once" };
    return o;
}

std::string usageText()
{
    return R"(Usage: korvane [options]
Feeds NMEA 0183 sentences to a serial port: a simulated receiver, or a
recorded log played back line by line.

Without --headless the window opens; with it, a transmission starts at once
and runs to its end.

  --headless          no window; send at once, run to the end
  --port N            port number 1-15, as typed in the port field
  --device PATH       send to this device instead of the port's own
  --virtual[=LINK]    create a pseudo-terminal, send there and print its path;
                      with =LINK also make a symbolic link LINK to it
  --interval MS       pacing interval in milliseconds, 1-5000
  --file PATH         play this NMEA file instead of simulating
  --lat TEXT          latitude as typed in the window, e.g. N5352.082
  --lon TEXT          longitude as typed in the window, e.g. E01043.120
  --course DEG        course 1-360
  --speed KMH         speed 0-250 km/h
  --satellites N      satellites in use 0-12
  --hdop X            HDOP 0-10 in steps of 0.5
  --altitude M        altitude -2000 to 2000 m in steps of 10
  --tcp [ADDR:]PORT   also serve the stream over TCP to every client that
                      connects (at most 16); the address defaults to
                      127.0.0.1, all interfaces need an explicit 0.0.0.0
  --udp HOST:PORT     also send every sentence as a UDP datagram to HOST
                      (a broadcast address works too); may be repeated
  --send              (window) start a transmission as if Send were pressed
  --count N           stop after N cycles (simulation) or N lines (playback)
  --echo              (headless) print every sentence sent on standard output
  --help              show this text
  --version           show the version

Port n is /dev/ttyS(n-1) unless Korvane.ini in the working directory holds a
line COMn=DEVICE, e.g. COM3=/dev/ttyUSB0. The window also serves the outputs
named there in lines TCP=[ADDR:]PORT and UDP=HOST:PORT. Headless with --tcp
or --udp and no --port, --device or --virtual, the stream goes to the network
alone, for example for gpsd:
  korvane --headless --tcp 10110 &  gpsd -N tcp://127.0.0.1:10110

Exit status (headless): 0 at a normal end or when ended by a signal (SIGTERM,
SIGINT, SIGHUP, SIGQUIT, SIGUSR1), 1 when the port cannot be opened or fails,
the file cannot be read or the echo cannot be written, 2 for a bad option or
a network output that cannot be opened (nothing is sent then).
)";
}

} // namespace korvane::app
