/*
 * Table-driven tests of `parseListenAddress` and `parseDestination`, which return an
 * `AddressParse`. It is truthy with an address whose `text()` is its canonical form, or else it
 * carries an error that quotes the typed text. `AddressRules` decide whether port 0 is allowed and
 * whether host names are resolved, through a resolver callback. `hostNameToLookUp` says which name
 * a text would need looked up first, and `answerOf` turns a looked-up result into such a resolver.
 * The last test checks that the parsed storage and length are laid out as a socket address for the
 * socket calls.
 */
#include "platform/posix/network_address.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

namespace korvane::platform {
namespace {

// Selects which of the two parsers `parseAs` calls, because listen and destination texts follow
// different rules.
enum class Kind { listen, destination };

struct Case {
    Kind kind;
    const char* text;
    // Null means the case expects a failure, and `error` is checked instead.
    const char* address; // the parsed address as text, or nullptr
    // Only a fragment is needed, because `check` tests it by substring.
    const char* error; // a part of the error, when there is no address
};

AddressParse parseAs(Kind kind, const char* text, const AddressRules& rules = {})
{
    return kind == Kind::listen ? parseListenAddress(text, rules) : parseDestination(text, rules);
}

// On success, checks the canonical text and that no error is left. On failure, checks for the
// expected fragment and for the whole input in double quotes.
void check(const Case& c, const AddressRules& rules = {})
{
    const AddressParse got = parseAs(c.kind, c.text, rules);
    if (c.address) {
        ASSERT_TRUE(got) << c.text << ": " << got.error;
        EXPECT_EQ(got.address->text(), c.address) << c.text;
        EXPECT_TRUE(got.error.empty()) << c.text;
    } else {
        ASSERT_FALSE(got) << c.text << " parsed as " << got.address->text();
        EXPECT_NE(got.error.find(c.error), std::string::npos) << c.text << ": " << got.error;
        // The user sees what they typed in the message.
        EXPECT_NE(got.error.find(std::string("\"") + c.text + "\""), std::string::npos) << got.error;
    }
}

TEST(NetworkAddressTest, NumericAddressesParseOrSayWhatIsWrong)
{
    const Case cases[] = {
        { Kind::listen, "10110", "127.0.0.1:10110", nullptr },
        { Kind::listen, "0.0.0.0:10110", "0.0.0.0:10110", nullptr },
        { Kind::listen, "192.168.1.5:1", "192.168.1.5:1", nullptr },
        { Kind::listen, "127.0.0.1:65535", "127.0.0.1:65535", nullptr },
        { Kind::listen, "[::1]:10110", "[::1]:10110", nullptr },
        { Kind::listen, "[::]:2000", "[::]:2000", nullptr },
        { Kind::destination, "127.0.0.1:10111", "127.0.0.1:10111", nullptr },
        { Kind::destination, "255.255.255.255:10111", "255.255.255.255:10111", nullptr },
        { Kind::destination, "[fe80::1]:9", "[fe80::1]:9", nullptr },

        { Kind::listen, "", nullptr, "no address given" },
        { Kind::listen, "0", nullptr, "\"0\" is not a port number (1 to 65535)" },
        { Kind::listen, "65536", nullptr, "\"65536\" is not a port number" },
        { Kind::listen, "123456", nullptr, "\"123456\" is not a port number" },
        { Kind::listen, "abc", nullptr, "\"abc\" is not a port number" },
        { Kind::listen, "127.0.0.1:-5", nullptr, "\"-5\" is not a port number" },
        { Kind::listen, "127.0.0.1:10x", nullptr, "\"10x\" is not a port number" },
        { Kind::listen, " 10110", nullptr, "is not a port number" },
        { Kind::listen, "127.0.0.1:", nullptr, "the port is missing" },
        { Kind::listen, ":10110", nullptr, "the address before ':' is empty" },
        { Kind::listen, "300.1.2.3:10110", nullptr, "\"300.1.2.3\" is not an IPv4 address" },
        { Kind::listen, "1.2.3:10110", nullptr, "\"1.2.3\" is not an IPv4 address" },
        { Kind::listen, "::1:10110", nullptr, "an IPv6 address needs brackets" },
        { Kind::listen, "[::1:10110", nullptr, "a '[' without its ']'" },
        { Kind::listen, "[::1]10110", nullptr, "the port is missing after ']'" },
        { Kind::listen, "[::1]", nullptr, "the port is missing after ']'" },
        { Kind::listen, "[127.0.0.1]:10110", nullptr, "\"127.0.0.1\" is not an IPv6 address" },
        { Kind::listen, "host name:1", nullptr, "\"host name\" is neither an IP address nor a host name" },
        { Kind::listen, "a..b:1", nullptr, "is neither an IP address nor a host name" },
        { Kind::listen, "localhost:10110", nullptr, "\"localhost\" is a name; give a numeric address" },
        { Kind::destination, "10111", nullptr, "give the host as well as the port, as in 127.0.0.1:10111" },
        { Kind::destination, "127.0.0.1:0", nullptr, "\"0\" is not a port number" },
        { Kind::destination, "127.0.0.1:99999", nullptr, "\"99999\" is not a port number" },
    };
    for (const Case& c : cases)
        check(c);
}

TEST(NetworkAddressTest, PortZeroOnlyWhenAnyPortIsAllowed)
{
    // `anyPort` lets port 0 through, for example so the system picks a listening port.
    const AddressRules anyPort { .resolveNames = false, .anyPort = true, .resolver = {} };
    check({ Kind::listen, "0", "127.0.0.1:0", nullptr }, anyPort);
    check({ Kind::listen, "[::1]:0", "[::1]:0", nullptr }, anyPort);
    // With `anyPort` the range quoted in the error widens to 0 to 65535.
    check({ Kind::listen, "65536", nullptr, "\"65536\" is not a port number (0 to 65535)" }, anyPort);
}

TEST(NetworkAddressTest, NamesAreLookedUpOnlyWhenAskedAndAFailedLookupSaysWhy)
{
    std::vector<std::string> asked;
    // The fake resolver records every host it is asked for; only "plotter.local" resolves.
    const AddressRules rules { .resolveNames = true, .anyPort = false, .resolver = [&](const std::string& host) {
                                  asked.push_back(host);
                                  if (host == "plotter.local") {
                                      // Its port 1 does not reach the result: the port comes from
                                      // the parsed text, as 10111 and 2000 below show.
                                      NetworkAddress a = *parseDestination("10.0.0.7:1").address;
                                      return Resolution { a, {} };
                                  }
                                  // The failure reason is expected word for word after "does not
                                  // resolve: ".
                                  return Resolution { std::nullopt, "Name or service not known" };
                              } };
    check({ Kind::destination, "plotter.local:10111", "10.0.0.7:10111", nullptr }, rules);
    check({ Kind::listen, "plotter.local:2000", "10.0.0.7:2000", nullptr }, rules);
    check({ Kind::destination, "nowhere.example:10111", nullptr,
              "the name \"nowhere.example\" does not resolve: Name or service not known" },
        rules);
    // Numeric addresses and malformed names never reach the resolver.
    check({ Kind::destination, "127.0.0.1:5", "127.0.0.1:5", nullptr }, rules);
    // A malformed name is refused before the resolver is called.
    check({ Kind::destination, "bad name!:5", nullptr, "is neither an IP address nor a host name" }, rules);
    // Three calls in all: both "plotter.local" checks and "nowhere.example"; the numeric address
    // and the malformed name are absent.
    EXPECT_EQ(asked, (std::vector<std::string> { "plotter.local", "plotter.local", "nowhere.example" }));
}

// Which texts need a lookup before they can be opened, and the parse after
// it with what the lookup found.
TEST(NetworkAddressTest, ALookupIsNeededOnlyForAWellFormedTextNamingItsHostByName)
{
    const struct {
        const char* text;
        bool listen;
        // An empty string means the text needs no lookup, either because it is numeric or because
        // it is refused first.
        const char* name; // to look up; "" for none
    } cases[] = {
        { "plotter.local:10111", false, "plotter.local" }, { "feeder.example:2000", true, "feeder.example" },
        { "127.0.0.1:10111", false, "" }, { "[::1]:10111", false, "" }, { "10110", true, "" },
        { "plotter.local:99999", false, "" }, // the bad port is said without a lookup
        { "plotter.local", false, "" }, { "bad name!:5", false, "" },
        { "10111", false, "" }, // a destination needs its host
    };
    // A name is returned only for a well-formed text whose host is a name and whose port is valid.
    // "plotter.local:99999" gives "" because the port error comes first.
    for (const auto& c : cases)
        EXPECT_EQ(
            hostNameToLookUp(c.text, c.listen, { .resolveNames = true, .anyPort = false, .resolver = {} }), c.name)
            << c.text;
    // The default rules leave `resolveNames` off, so no name is ever returned.
    EXPECT_EQ(hostNameToLookUp("plotter.local:10111", false), "") << "names are not looked up unless asked";

    // Builds rules whose resolver always answers with `found`, a pair of address text and error.
    const auto answered = [](const LookedUpName& found) {
        return AddressRules { .resolveNames = true, .anyPort = false, .resolver = answerOf(found) };
    };
    check({ Kind::destination, "plotter.local:10111", "192.0.2.7:10111", nullptr }, answered({ "192.0.2.7", {} }));
    // An IPv6 answer is shown in brackets, here on a listen address.
    check({ Kind::listen, "plotter.local:2000", "[2001:db8::7]:2000", nullptr }, answered({ "2001:db8::7", {} }));
    check({ Kind::destination, "nowhere.example:10111", nullptr,
              "the name \"nowhere.example\" does not resolve: Temporary failure in name resolution" },
        answered({ {}, "Temporary failure in name resolution" }));
}

TEST(NetworkAddressTest, TheSystemResolverFindsLocalhostInTheHostsFile)
{
    const AddressParse got
        = parseDestination("localhost:10111", { .resolveNames = true, .anyPort = false, .resolver = {} });
    ASSERT_TRUE(got) << got.error;
    const std::string text = got.address->text();
    EXPECT_TRUE(text == "127.0.0.1:10111" || text == "[::1]:10111") << text;
}

TEST(NetworkAddressTest, TheAddressIsReadyForTheSocketCalls)
{
    // A bare port gives a listen address on loopback.
    const NetworkAddress v4 = *parseListenAddress("10110").address;
    ASSERT_EQ(v4.family(), AF_INET);
    ASSERT_EQ(v4.length, sizeof(sockaddr_in));
    const auto* in = reinterpret_cast<const sockaddr_in*>(&v4.storage);
    // The stored port is in network byte order, so `ntohs` gives back 10110.
    EXPECT_EQ(ntohs(in->sin_port), 10110);
    EXPECT_EQ(ntohl(in->sin_addr.s_addr), INADDR_LOOPBACK);

    const NetworkAddress v6 = *parseDestination("[::1]:7").address;
    ASSERT_EQ(v6.family(), AF_INET6);
    ASSERT_EQ(v6.length, sizeof(sockaddr_in6));
    // `port()` returns host byte order, while the storage keeps network order.
    EXPECT_EQ(v6.port(), 7);
}

} // namespace
} // namespace korvane::platform
