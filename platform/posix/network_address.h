#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>

#include "platform/name_resolver.h"

namespace korvane::platform {

// An IPv4 or IPv6 address with a port, ready for bind() or sendto().
struct NetworkAddress {
    sockaddr_storage storage {};
    socklen_t length = 0;

    int family() const { return storage.ss_family; }
    std::uint16_t port() const;
    // The address alone, numeric, without brackets: "127.0.0.1", "::1".
    std::string host() const;
    // Numeric and parseable again: "127.0.0.1:10110", "[::1]:10110".
    std::string text() const;
};

// Either an address or the reason there is none, worded for the user.
struct AddressParse {
    std::optional<NetworkAddress> address;
    std::string error;

    explicit operator bool() const { return address.has_value(); }
};

// Looks a host name up; the numeric address, or the error in `error`.
struct Resolution {
    std::optional<NetworkAddress> address;
    std::string error;
};
using Resolver = std::function<Resolution(const std::string& host)>;

struct AddressRules {
    // Host names are looked up only when this is set. A lookup may wait on a
    // name server for seconds, so the event loop's thread never makes one:
    // the name is looked up elsewhere first (hostNameToLookUp, a
    // NameResolver) and the parse after it is given the answer (answerOf).
    // The outputs themselves take numeric addresses only.
    bool resolveNames = false;
    // Port 0 (the system picks a free one) is allowed only when set.
    bool anyPort = false;
    // How names are looked up; the system's resolver, which blocks, when empty.
    Resolver resolver;
};

// "[ADDR:]PORT" for a listening socket; the address defaults to 127.0.0.1,
// so listening on every interface needs an explicit 0.0.0.0 or [::].
AddressParse parseListenAddress(std::string_view text, const AddressRules& rules = {});

// "HOST:PORT" for datagrams; the host may be a broadcast address.
AddressParse parseDestination(std::string_view text, const AddressRules& rules = {});

// The system's resolver (getaddrinfo), preferring IPv4.
Resolution resolveWithSystem(const std::string& host);

// The host name in `text` when it must be looked up before the address is
// known: the text is otherwise well formed for parseListenAddress (`listen`)
// or parseDestination under `rules`, and names its host by name. Empty for a
// numeric address and for a mistake, which the parse itself then names.
std::string hostNameToLookUp(std::string_view text, bool listen, const AddressRules& rules = {});

// A resolver that gives what a lookup made beforehand found, for the parse
// after it.
Resolver answerOf(const LookedUpName& found);

} // namespace korvane::platform
