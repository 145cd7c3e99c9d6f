#include "platform/posix/network_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace korvane::platform {
namespace {

// A non-empty error means the split failed and the other fields must not be used.
struct Split {
    std::string host; // empty when the text gave none
    std::string port;
    bool bracketed = false;
    std::string error;
};

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// For example, "[::1]:10110" gives host "::1", port "10110" and bracketed. "10110" gives only a
// port. "a:b:c" fails, because a bare IPv6 address cannot be told apart from its port.
Split split(std::string_view text)
{
    Split s;
    if (text.empty()) {
        s.error = "no address given";
        return s;
    }
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            s.error = "a '[' without its ']'";
            return s;
        }
        // "[::1]" and "[::1]x" fail here. "[::1]:" passes with an empty port, which parsePort then
        // reports as missing.
        if (close + 1 >= text.size() || text[close + 1] != ':') {
            s.error = "the port is missing after ']' (write [ADDRESS]:PORT)";
            return s;
        }
        s.host = text.substr(1, close - 1);
        s.port = text.substr(close + 2);
        s.bracketed = true;
        return s;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        // With no colon, the whole text is the port and the host stays empty. parse then either
        // fills in the host or demands one.
        s.port = text;
        return s;
    }
    if (text.find(':', colon + 1) != std::string_view::npos) {
        s.error = "an IPv6 address needs brackets, as in [::1]:10110";
        return s;
    }
    s.host = text.substr(0, colon);
    s.port = text.substr(colon + 1);
    if (s.host.empty())
        s.error = "the address before ':' is empty";
    return s;
}

// The port number, or an error text.
std::optional<std::uint16_t> parsePort(const std::string& text, bool anyPort, std::string& error)
{
    // Allowing at most five digits keeps stoul from throwing. "70000" passes the digit test but
    // fails the range test, giving "\"70000\" is not a port number (1 to 65535)". "0" passes only
    // with anyPort.
    const bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long value = digits ? std::stoul(text) : 0;
    const unsigned long lowest = anyPort ? 0 : 1;
    if (!digits || value < lowest || value > 65535) {
        error = (text.empty() ? std::string("the port is missing") : quoted(text) + " is not a port number") + " ("
            + std::to_string(lowest) + " to 65535)";
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// Any family other than AF_INET is handled as IPv6. The port is left at zero for setPort to fill
// in.
std::optional<NetworkAddress> numeric(const std::string& host, int family)
{
    NetworkAddress a;
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
        if (::inet_pton(AF_INET, host.c_str(), &in->sin_addr) != 1)
            return std::nullopt;
        in->sin_family = AF_INET;
        a.length = sizeof(sockaddr_in);
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
        if (::inet_pton(AF_INET6, host.c_str(), &in6->sin6_addr) != 1)
            return std::nullopt;
        in6->sin6_family = AF_INET6;
        a.length = sizeof(sockaddr_in6);
    }
    return a;
}

void setPort(NetworkAddress& a, std::uint16_t port)
{
    if (a.family() == AF_INET)
        reinterpret_cast<sockaddr_in*>(&a.storage)->sin_port = htons(port);
    else
        reinterpret_cast<sockaddr_in6*>(&a.storage)->sin6_port = htons(port);
}

// Letters, digits and hyphens in dot-separated labels of 1 to 63 characters.
bool isHostName(const std::string& host)
{
    // 253 characters is the limit for a whole name. label counts the characters of the current
    // label, so ".." or a leading "." gives an empty label and is rejected. Underscores are
    // accepted as well.
    if (host.empty() || host.size() > 253)
        return false;
    std::size_t label = 0;
    for (const char c : host) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        const bool allowed
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed || ++label > 63)
            return false;
    }
    // A trailing dot, as in "example.com.", is accepted.
    return label > 0 || host.back() == '.';
}

// The address of the host part, or an error text.
std::optional<NetworkAddress> hostAddress(const Split& s, const AddressRules& rules, std::string& error)
{
    if (s.bracketed) {
        auto address = numeric(s.host, AF_INET6);
        if (!address)
            error = quoted(s.host) + " is not an IPv6 address";
        return address;
    }
    if (auto address = numeric(s.host, AF_INET))
        return address;
    if (s.host.find_first_not_of("0123456789.") == std::string::npos) {
        error = quoted(s.host) + " is not an IPv4 address";
        return std::nullopt;
    }
    if (!isHostName(s.host)) {
        error = quoted(s.host) + " is neither an IP address nor a host name";
        return std::nullopt;
    }
    if (!rules.resolveNames) {
        error = quoted(s.host) + " is a name; give a numeric address such as 127.0.0.1";
        return std::nullopt;
    }
    // A resolver set in the rules replaces getaddrinfo. hostNameToLookUp and answerOf depend on
    // this.
    Resolution r = rules.resolver ? rules.resolver(s.host) : resolveWithSystem(s.host);
    if (!r.address)
        error = "the name " + quoted(s.host) + " does not resolve: " + r.error;
    return r.address;
}

// The order of checks means text errors come first, then the port, then the host. A bad port is
// therefore reported without any name lookup being made.
AddressParse parse(std::string_view text, bool hostRequired, const AddressRules& rules)
{
    const auto fail = [&](const std::string& why) { return AddressParse { std::nullopt, quoted(text) + ": " + why }; };
    Split s = split(text);
    if (!s.error.empty())
        return fail(s.error);
    if (s.host.empty() && hostRequired)
        return fail("give the host as well as the port, as in 127.0.0.1:" + s.port);
    std::string error;
    const auto port = parsePort(s.port, rules.anyPort, error);
    if (!port)
        return fail(error);
    // A listen address given as a port alone binds to loopback only.
    if (s.host.empty())
        s.host = "127.0.0.1";

    std::optional<NetworkAddress> address = hostAddress(s, rules, error);
    if (!address)
        return fail(error);
    // The port is written last, over whatever port the numeric or resolved address came with.
    setPort(*address, *port);
    return { address, {} };
}

} // namespace

// A default NetworkAddress has family 0 and gives port 0.
std::uint16_t NetworkAddress::port() const
{
    if (family() == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    if (family() == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    return 0;
}

// The buffer is zeroed, so an unknown family gives an empty string.
std::string NetworkAddress::host() const
{
    char host[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, host, sizeof host);
    else if (family() == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, host, sizeof host);
    return host;
}

std::string NetworkAddress::text() const
{
    char host[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(port());
    }
    if (family() == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(port());
    }
    return "(no address)";
}

AddressParse parseListenAddress(std::string_view text, const AddressRules& rules)
{
    return parse(text, false, rules);
}

AddressParse parseDestination(std::string_view text, const AddressRules& rules)
{
    return parse(text, true, rules);
}

// The SOCK_DGRAM hint keeps getaddrinfo from listing each address once per socket type. The first
// loop takes the first IPv4 entry. The second runs only when none was found and takes the first
// IPv6 entry. The size check guards the memcpy, and the list is freed once the address is copied.
Resolution resolveWithSystem(const std::string& host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0)
        return { std::nullopt, status == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(status) };
    const addrinfo* pick = nullptr;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && !pick)
            pick = a;
    }
    for (const addrinfo* a = found; a && !pick; a = a->ai_next) {
        if (a->ai_family == AF_INET6)
            pick = a;
    }
    Resolution r;
    if (pick && pick->ai_addrlen <= sizeof(sockaddr_storage)) {
        NetworkAddress a;
        std::memcpy(&a.storage, pick->ai_addr, pick->ai_addrlen);
        a.length = pick->ai_addrlen;
        r.address = a;
    } else {
        r.error = "no IPv4 or IPv6 address";
    }
    ::freeaddrinfo(found);
    return r;
}

// A numeric host never reaches the resolver, and a parse that fails returns empty, so a name comes
// back only for well-formed text naming a host. The placeholder is AF_INET so that setPort has a
// valid family to write into. The lambda captures name by reference and is used only inside this
// call.
std::string hostNameToLookUp(std::string_view text, bool listen, const AddressRules& rules)
{
    // The parse itself decides; a resolver that only notes the name stands in
    // for the lookup.
    std::string name;
    if (!rules.resolveNames)
        return name;
    AddressRules noting = rules;
    noting.resolver = [&name](const std::string& host) {
        name = host;
        NetworkAddress placeholder;
        placeholder.storage.ss_family = AF_INET;
        placeholder.length = sizeof(sockaddr_in);
        return Resolution { placeholder, {} };
    };
    const AddressParse parsed = listen ? parseListenAddress(text, noting) : parseDestination(text, noting);
    return parsed ? name : std::string();
}

// found is copied into the resolver, so the resolver may outlive the caller's value. It ignores
// the host it is asked for. An empty address replays found.error, and otherwise the address is
// tried as IPv4 and then as IPv6.
Resolver answerOf(const LookedUpName& found)
{
    return [found](const std::string&) {
        if (found.address.empty())
            return Resolution { std::nullopt, found.error };
        for (const int family : { AF_INET, AF_INET6 }) {
            if (auto address = numeric(found.address, family))
                return Resolution { address, {} };
        }
        return Resolution { std::nullopt, quoted(found.address) + " is not an IP address" };
    };
}

} // namespace korvane::platform
