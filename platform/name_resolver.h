#pragma once

#include <functional>
#include <memory>
#include <string>

namespace korvane::platform {

// What looking a host name up found: its numeric address ("192.0.2.7",
// "2001:db8::7"), or why there is none.
struct LookedUpName {
    std::string address; // empty when the name did not resolve
    std::string error;
};

// A lookup under way. Destroying it cancels it: its answer is never given,
// whether or not the lookup itself has ended.
class NameLookup {
public:
    virtual ~NameLookup() = default;
};

// Looks host names up without holding the event loop: a name server that
// does not answer may take many seconds, and the program must still react to
// a quit request or a click meanwhile. Lookups run side by side.
class NameResolver {
public:
    using Answer = std::function<void(const LookedUpName&)>;

    virtual ~NameResolver() = default;

    // Starts looking `host` up and returns at once. `answer` is called once,
    // from the event loop, unless the lookup is destroyed first.
    virtual std::unique_ptr<NameLookup> lookUp(const std::string& host, Answer answer) = 0;
};

} // namespace korvane::platform
