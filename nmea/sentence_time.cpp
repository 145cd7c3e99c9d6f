/*
 * Reads and rewrites the UTC time and date inside the timed sentences GGA, RMC, GLL, ZDA and GNS
 * of any two-letter talker. Both public functions classify the line, split off a trailing "*hh"
 * checksum, cut the body at every comma, and take the time and date field indexes from the kind's
 * layout. sentenceTime refuses a line whose star lacks a matching two-digit checksum; otherwise it
 * returns the milliseconds of the day, with a day count when a valid date is present. retimed puts
 * a new time and date into the fields that already hold one and recomputes the checksum.
 */
#include "nmea/sentence_time.h"

#include <array>
#include <cstdint>
#include <vector>

#include "base/checksum.h"

namespace korvane::nmea {
namespace {

enum class Timed { None, Gga, Rmc, Gll, Zda, Gns };

// Where the time (and date) fields are, counted in commas from the address.
struct Layout {
    // Field indexes count the address as field 0; -1 means the kind has no such field.
    int time = -1;
    int rmcDate = -1; // ddmmyy
    int zdaDay = -1; // dd, mm, yyyy in three fields from here
};

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

Timed timedKind(std::string_view s)
{
    // The address must be "$", two upper-case talker letters and a type, followed by a comma; "$P"
    // proprietary sentences are excluded.
    if (s.size() < 7 || s[0] != '$' || s[6] != ',' || s[1] == 'P' || !isUpper(s[1]) || !isUpper(s[2]))
        return Timed::None;
    const std::string_view type = s.substr(3, 3);
    if (type == "GGA")
        return Timed::Gga;
    if (type == "RMC")
        return Timed::Rmc;
    if (type == "GLL")
        return Timed::Gll;
    if (type == "ZDA")
        return Timed::Zda;
    if (type == "GNS")
        return Timed::Gns;
    return Timed::None;
}

Layout layoutOf(Timed kind)
{
    switch (kind) {
    case Timed::Gga:
    case Timed::Gns:
        // GGA and GNS hold the time at field 1. RMC holds the time at 1 and ddmmyy at 9. GLL holds
        // the time at 5, after the four position fields. ZDA holds the time at 1 and day, month
        // and year at 2 to 4.
        return { 1, -1, -1 };
    case Timed::Rmc:
        return { 1, 9, -1 };
    case Timed::Gll:
        return { 5, -1, -1 };
    case Timed::Zda:
        return { 1, -1, 2 };
    case Timed::None:
        break;
    }
    return {};
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The sentence's body (from "$" up to "*") and the checksum it gives, when it
// gives one as two hex digits at its very end.
struct Framing {
    std::string_view body;
    std::optional<std::uint8_t> given;
    bool hasStar = false;
};

Framing framingOf(std::string_view s)
{
    // The last star counts, so any earlier star stays inside the body.
    const auto star = s.rfind('*');
    if (star == std::string_view::npos)
        return { s, std::nullopt, false };
    Framing f { s.substr(0, star), std::nullopt, true };
    // Exactly two characters must follow the star: "*5D\r\n" or "*5" leave the checksum unread
    // while hasStar is still set.
    if (s.size() == star + 3) {
        const int hi = hexValue(s[star + 1]);
        const int lo = hexValue(s[star + 2]);
        if (hi >= 0 && lo >= 0)
            f.given = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return f;
}

// The start and length of each comma-separated field of the body.
std::vector<std::string_view> fieldsOf(std::string_view body)
{
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        const auto comma = body.find(',', from);
        if (comma == std::string_view::npos) {
            // The remainder after the last comma is the last field, so n commas always give n + 1
            // fields, empty ones included.
            fields.push_back(body.substr(from));
            return fields;
        }
        fields.push_back(body.substr(from, comma - from));
        from = comma + 1;
    }
}

bool allDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

int number(std::string_view digits)
{
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// "hhmmss" with any number of decimals.
std::optional<long long> timeOfDay(std::string_view f)
{
    if (f.size() < 6 || !allDigits(f.substr(0, 6)))
        return std::nullopt;
    const int h = number(f.substr(0, 2)), m = number(f.substr(2, 2)), s = number(f.substr(4, 2));
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    long long ms = 0;
    if (f.size() > 6) {
        // A point with no decimals, as in "123519.", reads as zero milliseconds.
        if (f[6] != '.' || (f.size() > 7 && !allDigits(f.substr(7))))
            return std::nullopt;
        const std::string_view decimals = f.substr(7);
        int scale = 100;
        // Only three decimals count, truncated: "123519.4567" gives 456 ms, for 45319456 ms of the
        // day.
        for (std::size_t i = 0; i < decimals.size() && i < 3; ++i, scale /= 10)
            ms += (decimals[i] - '0') * scale;
    }
    return ((h * 60LL + m) * 60 + s) * 1000 + ms;
}

bool validDate(int y, int m, int d)
{
    // Years before 1900 are refused on top of the civil date check.
    return y >= 1900 && isCivilDate(y, m, d);
}

std::optional<long long> dateOf(const std::vector<std::string_view>& fields, const Layout& layout)
{
    if (layout.rmcDate >= 0 && static_cast<std::size_t>(layout.rmcDate) < fields.size()) {
        const std::string_view f = fields[layout.rmcDate];
        if (f.size() != 6 || !allDigits(f))
            return std::nullopt;
        const int yy = number(f.substr(4, 2));
        // Two-digit years: receivers of the 1980s and 90s still exist in logs.
        const int y = yy >= 80 ? 1900 + yy : 2000 + yy;
        const int m = number(f.substr(2, 2)), d = number(f.substr(0, 2));
        return validDate(y, m, d) ? std::optional(daysFromCivil(y, m, d)) : std::nullopt;
    }
    // ZDA needs all three fields, exactly two, two and four digits wide.
    if (layout.zdaDay >= 0 && static_cast<std::size_t>(layout.zdaDay + 2) < fields.size()) {
        const std::string_view d = fields[layout.zdaDay], m = fields[layout.zdaDay + 1], y = fields[layout.zdaDay + 2];
        if (d.size() != 2 || m.size() != 2 || y.size() != 4 || !allDigits(d) || !allDigits(m) || !allDigits(y))
            return std::nullopt;
        return validDate(number(y), number(m), number(d))
            ? std::optional(daysFromCivil(number(y), number(m), number(d)))
            : std::nullopt;
    }
    return std::nullopt;
}

std::string digits(long long value, int width)
{
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    // Pads with zeros to the width and keeps only the last width digits: 7 at width 3 is "007",
    // and 2004 at width 2 is "04".
    return s.substr(s.size() - static_cast<std::size_t>(width));
}

// A time field of the same shape as `was`: as many decimals, truncated.
std::string timeField(std::string_view was, long long msOfDay)
{
    // The seconds are written anew; the decimals keep the old field's count, truncated, with zeros
    // past the milliseconds: "123519.00" with 45319456 ms gives "123519.45".
    const long long secondsOfDay = msOfDay / 1000;
    std::string out = digits(secondsOfDay / 3600, 2) + digits(secondsOfDay / 60 % 60, 2) + digits(secondsOfDay % 60, 2);
    if (was.size() > 6) {
        out += '.';
        const std::size_t decimals = was.size() - 7;
        const std::string ms = digits(msOfDay % 1000, 3);
        for (std::size_t i = 0; i < decimals; ++i)
            out += i < 3 ? ms[i] : '0';
    }
    return out;
}

} // namespace

std::optional<SentenceTime> sentenceTime(std::string_view line)
{
    const Timed kind = timedKind(line);
    if (kind == Timed::None)
        return std::nullopt;
    const Framing framing = framingOf(line);
    if (framing.hasStar && (!framing.given || *framing.given != text::checksum(framing.body)))
        return std::nullopt;
    const auto fields = fieldsOf(framing.body);
    const Layout layout = layoutOf(kind);
    if (static_cast<std::size_t>(layout.time) >= fields.size())
        return std::nullopt;
    const auto ms = timeOfDay(fields[layout.time]);
    if (!ms)
        return std::nullopt;
    return SentenceTime { *ms, dateOf(fields, layout) };
}

std::string retimed(std::string_view line, long long utcMs)
{
    const Timed kind = timedKind(line);
    if (kind == Timed::None)
        return std::string(line);
    const Framing framing = framingOf(line);
    auto fields = fieldsOf(framing.body);
    const Layout layout = layoutOf(kind);
    // Division truncates toward zero, so a negative remainder is moved into the previous day: -1
    // ms gives the last millisecond of the day before day 0.
    long long day = utcMs / msPerDay;
    long long msOfDay = utcMs % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --day;
    }
    const CivilDate date = civilFromDays(day);

    std::vector<std::string> rewritten(fields.begin(), fields.end());
    auto set = [&](int index, const std::string& value) {
        // Only existing, non-empty fields are rewritten, so an empty time or date stays empty and
        // a -1 index changes nothing.
        if (index >= 0 && static_cast<std::size_t>(index) < rewritten.size() && !rewritten[index].empty())
            rewritten[index] = value;
    };
    // The length check comes first because fields[layout.time] is read before set can test the
    // index.
    if (static_cast<std::size_t>(layout.time) < fields.size())
        set(layout.time, timeField(fields[layout.time], msOfDay));
    set(layout.rmcDate, digits(date.day, 2) + digits(date.month, 2) + digits(date.year % 100, 2));
    if (layout.zdaDay >= 0) {
        set(layout.zdaDay, digits(date.day, 2));
        set(layout.zdaDay + 1, digits(date.month, 2));
        set(layout.zdaDay + 2, digits(date.year, 4));
    }
    std::string body;
    for (std::size_t i = 0; i < rewritten.size(); ++i) {
        if (i > 0)
            body += ',';
        body += rewritten[i];
    }
    if (!framing.hasStar)
        return body;
    if (!framing.given) // a checksum that is no checksum stays as it was
        return body + std::string(line.substr(framing.body.size()));
    // A wrong checksum stays wrong by the same bits.
    const std::uint8_t error = *framing.given ^ text::checksum(framing.body);
    const std::uint8_t sum = text::checksum(body) ^ error;
    static constexpr char hex[] = "0123456789ABCDEF";
    return body + '*' + hex[sum >> 4] + hex[sum & 0x0f];
}

} // namespace korvane::nmea
