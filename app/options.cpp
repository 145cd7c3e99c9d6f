/*
 * Turns the command-line arguments into an Options value or an OptionError message. Each argument
 * must start with "--"; its value comes after '=' or from the next argument, and a per-option
 * taker both checks and stores it. Flags, --virtual with its optional link, and valued options are
 * looked up separately. Once every argument is taken, checks across options refuse combinations
 * that cannot run together. usageText holds the help printed for --help.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "app/playback_options.h"
#include "base/text_rules.h"
#include "nmea/position_entry.h"
#include "platform/line_rate.h"
#include "scenario/scenario_time.h"
#include "state/port_pair.h"

namespace korvane::app {
namespace {

// Largest --interval accepted, in milliseconds; the expected-value text and the usage text spell
// out 5000 as well.
constexpr long maxIntervalMs = 5000;

// Parses the whole text as a decimal long: empty text, trailing characters, a leading '+' or
// space, or a value beyond long's range gives nullopt. For example "12" gives 12, while "12x" and
// "+12" give nothing.
std::optional<long> wholeNumber(const std::string& text)
{
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Same as wholeNumber for a double, and also refuses infinity and NaN, which from_chars can read
// from "inf" or "nan".
std::optional<double> decimalNumber(const std::string& text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Accepts a whole number within [min, max] that is a multiple of step. With -2000, 2000, 10:
// "-150" gives -150, "-155" fails on the step (remainder -5), and "2010" fails on max. Every range
// passed here fits in int, so the cast keeps the value.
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
    // Options start at their defaults; each taker fills only the field of its own option.
    Options o;
    // Each option with a value: how it takes the value (false: it does not
    // fit) and what it expects, for the message that names the option.
    struct Taker {
        std::function<bool(const std::string&)> take;
        std::string expected;
    };
    // Builds a taker for a text option: an empty value is refused, any other is stored and the
    // comma operator yields true. A repeated option overwrites the earlier value.
    auto text = [](std::optional<std::string>& into) {
        return [&into](const std::string& v) { return !v.empty() && (into = v, true); };
    };
    // Like text, but each occurrence is appended, so --tcp and --udp can be given several times.
    auto oneMore = [](std::vector<std::string>& into) {
        return [&into](const std::string& v) { return !v.empty() && (into.push_back(v), true); };
    };
    // The option receives inRange's result itself, so a refused value leaves it empty; the default
    // step 1 allows any whole number in range.
    auto whole = [](std::optional<int>& into, long min, long max, long step = 1) {
        return
            [&into, min, max, step](const std::string& v) { return (into = inRange(v, min, max, step)).has_value(); };
    };
    // Built before the table so that the expected text for --baud lists the speeds the platform
    // accepts.
    const std::string lineSpeeds = "one of " + platform::lineSpeedsText() + " baud";
    // Options that take a value, keyed by name without the dashes; each entry pairs its taker with
    // the text shown after "invalid value ... for --name:".
    const std::map<std::string, Taker> withValue = {
        { "port",
            { [&](const std::string& v) { return portNumberFromEntry(v) && (o.port = v, true); },
                "a port number from 1 to 15" } },
        { "device", { text(o.device), "a device path" } },
        // The window's field quietly takes 2500 for a larger value; a command
        // line says what it will not do instead.
        { "interval",
            { [&](const std::string& v) { return inRange(v, 1, maxIntervalMs) && (o.interval = v, true); },
                "milliseconds, a whole number from 1 to 5000" } },
        { "file", { text(o.file), "a file path" } },
        { "lat",
            { [&](const std::string& v) { return (o.latitude = nmea::readableLatitude(v)).has_value(); },
                "N or S followed by ddmm.mmm, e.g. N5352.082" } },
        { "lon",
            { [&](const std::string& v) { return (o.longitude = nmea::readableLongitude(v)).has_value(); },
                "E or W followed by dddmm.mmm, e.g. E01043.120" } },
        { "course", { whole(o.course, 1, 360), "degrees, a whole number from 1 to 360" } },
        { "speed", { whole(o.speed, 0, 250), "km/h, a whole number from 0 to 250" } },
        { "satellites", { whole(o.satellites, 0, 12), "a whole number from 0 to 12" } },
        { "hdop",
            { [&](const std::string& v) {
                 auto x = decimalNumber(v);
                 // HDOP must come in half steps: doubled, it may have no fraction. 2.5 doubles to
                 // 5.0 and passes; 2.3 doubles to 4.6 and fails; 10.5 fails on the range.
                 return x && *x >= 0 && *x <= 10 && std::fmod(*x * 2, 1.0) == 0 && (o.hdop = *x, true);
             },
                "0 to 10 in steps of 0.5" } },
        { "altitude", { whole(o.altitude, -2000, 2000, 10), "metres, -2000 to 2000 in steps of 10" } },
        { "tcp", { oneMore(o.tcp), "[ADDRESS:]PORT, e.g. 10110 or 127.0.0.1:10110" } },
        { "udp", { oneMore(o.udp), "HOST:PORT, e.g. 127.0.0.1:10110" } },
        { "dialect",
            { [&](const std::string& v) { return (o.dialect = nmea::dialectNamed(v)).has_value(); },
                "one of " + nmea::dialectNames() } },
        { "sentences",
            { [&](const std::string& v) { return (o.sentences = nmea::sentenceListNamed(v)).has_value(); },
                "a comma-separated list of " + nmea::sentenceNames() } },
        { "talker",
            { [&](const std::string& v) { return (o.talker = nmea::talkerNamed(v)).has_value(); },
                "one of " + nmea::talkerNames() } },
        { "baud",
            { [&](const std::string& v) {
                 auto n = wholeNumber(v);
                 // A number that is not a line speed, such as 4801, is refused, and the message
                 // lists the speeds.
                 return n && platform::isLineSpeed(*n) && (o.baud = static_cast<int>(*n), true);
             },
                lineSpeeds.c_str() } },
        { "scenario", { text(o.scenario), "a scenario file (TOML)" } },
        { "seed",
            { [&](const std::string& v) {
                 std::uint64_t n = 0;
                 auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                 // Read straight into a 64-bit unsigned value, so any whole number from 0 to
                 // 2^64-1 is a seed; a sign, a fraction or a larger number is refused.
                 return ec == std::errc() && end == v.data() + v.size() && !v.empty() && (o.seed = n, true);
             },
                "a whole number from 0" } },
        { "start-time",
            { [&](const std::string& v) { return (o.startTime = scenario::utcInstant(v)).has_value(); },
                "a UTC time YYYY-MM-DDThh:mm:ssZ, e.g. 2026-03-01T12:00:00Z" } },
        { "count",
            { [&](const std::string& v) {
                 auto n = wholeNumber(v);
                 // No upper limit beyond what long holds; zero and negative counts are refused.
                 return n && *n >= 1 && (o.count = *n, true);
             },
                "a whole number from 1" } },
        { "pace",
            { [&](const std::string& v) { return (o.recordedPace = recordedPaceFrom(v)).has_value(); },
                "recorded or interval" } },
        { "rate",
            { [&](const std::string& v) { return (o.rate = rateFrom(v)).has_value(); },
                "a factor from 0.1 to 1000, or max" } },
        { "from",
            { [&](const std::string& v) { return (o.from = timeOfDayFrom(v)).has_value(); },
                "a recorded UTC time hh:mm:ss" } },
        { "to",
            { [&](const std::string& v) { return (o.to = timeOfDayFrom(v)).has_value(); },
                "a recorded UTC time hh:mm:ss" } },
    };
    // Options that take no value, each setting its bool; --virtual is handled before this table
    // because its value is optional.
    const std::map<std::string, bool*> flags = {
        { "headless", &o.headless },
        { "send", &o.send },
        { "echo", &o.echo },
        { "help", &o.help },
        { "version", &o.version },
        { "list-ports", &o.listPorts },
        { "mark-simulated", &o.markSimulated },
        { "wait-for-consumer", &o.waitForConsumer },
        { "fast", &o.fast },
        { "loop", &o.loop },
        { "retime", &o.retime },
    };

    // Arguments are consumed left to right; a later occurrence of a valued option replaces the
    // earlier one, except --tcp and --udp, which accumulate.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // There are no positional arguments: a bare value or a single-dash form is refused here.
        if (arg.rfind("--", 0) != 0)
            return OptionError { "unexpected argument '" + arg + "'" };
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits at the first '=', so "--virtual=a=b" names the option virtual with the link
        // "a=b".
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // --virtual takes its link only in the '=' form; in "--virtual x", x stays the next
        // argument and is then refused as unexpected.
        if (name == "virtual") {
            o.virtualPort = true;
            if (inlineValue) {
                if (inlineValue->empty())
                    return OptionError { "--virtual=LINK needs a path for the link" };
                o.virtualLink = *inlineValue;
            }
            continue;
        }
        // A flag given a value, as in "--echo=1", is an error rather than the value being ignored.
        if (auto f = flags.find(name); f != flags.end()) {
            if (inlineValue)
                return OptionError { "--" + name + " takes no value" };
            *f->second = true;
            continue;
        }
        // An unknown name is reported with the argument as typed, '=' and value included.
        auto s = withValue.find(name);
        if (s == withValue.end())
            return OptionError { "unknown option '" + arg + "'" };
        // Without '=', the next argument is the value whatever it looks like, so "--file --echo"
        // takes "--echo" as the file path.
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return OptionError { "--" + name + " needs a value" };
            inlineValue = arguments[++i];
        }
        // An empty inline value, as in "--file=", still reaches the taker, and the text takers
        // refuse it.
        if (!s->second.take(*inlineValue))
            return OptionError { "invalid value '" + *inlineValue + "' for --" + name + ": " + s->second.expected };
    }
    // The checks across options run only after every argument is taken, so the order of options on
    // the command line does not matter to them.
    if (o.device && o.virtualPort)
        return OptionError { "--device and --virtual cannot be used together" };
    if (o.echo && !o.headless)
        return OptionError { "--echo works only with --headless" };
    if (o.scenario && o.file)
        return OptionError { "--scenario and --file cannot be used together" };
    // The message names the first of --seed, --start-time and --fast that was given, in that
    // order.
    if (!o.scenario && (o.seed || o.startTime || o.fast))
        return OptionError { std::string(o.seed    ? "--seed"
                                     : o.startTime ? "--start-time"
                                                   : "--fast")
            + " works only with --scenario" };
    if (o.send && o.headless)
        return OptionError { "--send is for the window; --headless sends at once" };
    // An unset --pace counts as not recorded through value_or(false); only --pace recorded, like
    // --loop and --retime, demands --file.
    for (const auto& [given, name] : { std::pair { o.loop, "--loop" }, std::pair { o.retime, "--retime" },
             std::pair { o.recordedPace.value_or(false), "--pace recorded" } })
        if (given && !o.file)
            return OptionError { std::string(name) + " plays a recording: it needs --file (a simulation has none)" };
    // Equal --from and --to are accepted; only --to strictly before --from is refused, and either
    // one alone passes.
    if (o.from && o.to && *o.to < *o.from)
        return OptionError { "--to is before --from: the range would be empty" };
    return o;
}

// Help printed for --help; its ranges are written out by hand and repeat the limits parseOptions
// checks.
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
  --dialect NAME      the simulated cycle: classic (GPS, NMEA 2.x; the
                      default) or nmea-4.11 (GPS, GLONASS, Galileo, BeiDou)
  --sentences LIST    send these sentences in this order, e.g. RMC,GGA,GSA;
                      any of RMC GGA GSA GSV VTG GLL ZDA GNS HDT
  --talker XX         talker of the position sentences: GP GN GL GA GB BD GQ
                      GI II IN (default GP, with nmea-4.11 GN)
  --mark-simulated    mark the stream as simulated: GGA quality 8, mode S
  --tcp [ADDR:]PORT   also serve the stream over TCP to every client that
                      connects (at most 16); the address defaults to
                      127.0.0.1, all interfaces need an explicit 0.0.0.0
  --udp HOST:PORT     also send every sentence as a UDP datagram to HOST
                      (a broadcast address works too); may be repeated
                      (at most 32 outputs, --tcp and --udp together)
  --baud N            the serial line's speed: 4800 (the default), 9600,
                      19200, 38400, 57600 or 115200 baud, 8N1
  --wait-for-consumer send nothing until a consumer is there: a program has
                      opened the virtual port or a TCP client has connected
                      (a device is taken as read from at once); with --send
                      in the window as well
  --scenario FILE     run the scenario FILE (TOML): a route, events and faults
                      on the wire over the simulated receiver (docs/scenarios.md)
  --seed N            the scenario's faults draw from seed N (default 1)
  --start-time TIME   the scenario starts at TIME, YYYY-MM-DDThh:mm:ssZ (UTC);
                      default: now
  --fast              the scenario's time runs as fast as the outputs take it
  --send              (window) start a transmission as if Send were pressed
  --count N           stop after N cycles (simulation) or N lines (playback)
  --pace WHICH        (with --file) interval: one line per interval (the
                      default); recorded: each epoch of the log at its
                      recorded time, its lines back to back
  --rate X            (recorded pace) X times as fast as recorded, 0.1-1000
                      (default 1), or max: as fast as the line takes it
  --loop              (with --file) start the log again after its end, for
                      ever; --count still ends it
  --from HH:MM:SS     (with --file) start at the first epoch at or after this
                      recorded UTC time
  --to HH:MM:SS       (with --file) end after the last epoch at or before it
  --retime            (with --file) rewrite the time and date of GGA, RMC,
                      GLL, ZDA and GNS: the first epoch carries the current
                      UTC time, the rest their recorded offsets
  --echo              (headless) print every sentence sent on standard output
  --list-ports        list ports 1-15 with their devices and whether each can
                      be opened, and the USB serial adapters present
  --help              show this text
  --version           show the version

Port n is /dev/ttyS(n-1) unless Korvane.ini in the working directory holds a
line COMn=DEVICE, e.g. COM3=/dev/ttyUSB0. The window also serves the outputs
named there in lines TCP=[ADDR:]PORT and UDP=HOST:PORT, and runs the line
at the speed of a line Baud=N unless --baud is given. Headless with --tcp
or --udp and no --port, --device or --virtual, the stream goes to the network
alone, for example for gpsd:
  korvane --headless --tcp 10110 &  gpsd -N tcp://127.0.0.1:10110
The window writes its cycle as Korvane.ini's lines Dialect=NAME,
Sentences=LIST, Talker=XX and MarkSimulated=1 say; the options above win.

Exit status (headless): 0 at a normal end or when ended by a signal (SIGTERM,
SIGINT, SIGHUP, SIGQUIT, SIGUSR1), 1 when the port cannot be opened or fails,
the file cannot be read or the echo cannot be written, 2 for a bad option or
a network output that cannot be opened or a scenario file that cannot be
read (nothing is sent then).
)";
}

} // namespace korvane::app
