#pragma once

#include <string>

namespace korvane::platform {

// Something an output or a line has to tell a person: a client that came or
// went, a backlog that began or ended. Outputs report notices as values; one
// place decides how often, and in which language, they are said.
struct Notice {
    enum class Kind {
        Event, // happened once: a client connected, a client was dropped
        Began, // a state that lasts began: falling behind, datagrams refused
        Ended, // that state is over
    };
    Kind kind = Kind::Event;
    // What it is about, as the user named it or the system shows it:
    // "TCP 127.0.0.1:10110", "UDP 127.0.0.1:10111", "/dev/pts/7".
    std::string subject;
    // English, lower case, no full stop: "client 127.0.0.1:40112 dropped: 64 KiB behind".
    std::string text;
    // A state notice names its state, so that Began and Ended pair up and a
    // repeat can be counted: "overload", "refused". An event that may come
    // in storms (clients connecting and leaving) names its kind in plural,
    // "clients", so that a storm is counted rather than said line by line,
    // and says in `tally` what happened, for the count: "connected", "left".
    std::string state;
    std::string tally {};
};

} // namespace korvane::platform
