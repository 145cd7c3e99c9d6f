#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/name_resolver.h"

namespace korvane::platform {

// Looks each name up on a thread of its own with the system's resolver
// (getaddrinfo), so that several names take as long as the slowest, not
// their sum, and the loop never waits for one.
//
// getaddrinfo cannot be interrupted, so a lookup is never stopped: one that
// is cancelled (its NameLookup destroyed) runs on, detached, and its answer
// is thrown away. The thread and the lookup share only a small handle: the
// thread posts its answer to the loop only while the handle says the lookup
// is wanted, under the handle's lock, so a cancelled lookup never touches the
// loop or its owner again. A program may therefore end while a lookup waits
// on a name server; the thread ends with the process.
//
// `loop` must take post() from any thread (QtEventLoop does) and outlive
// every NameLookup made here.
class ThreadedNameResolver : public NameResolver {
public:
    using LookUpNow = std::function<LookedUpName(const std::string& host)>;

    // `lookUpNow` does the lookup itself on the worker thread and may block;
    // the system's resolver unless given.
    explicit ThreadedNameResolver(EventLoop& loop, LookUpNow lookUpNow = {});

    std::unique_ptr<NameLookup> lookUp(const std::string& host, Answer answer) override;

private:
    EventLoop& loop_;
    LookUpNow lookUpNow_;
};

// The system's resolver (getaddrinfo), preferring IPv4; blocks.
LookedUpName lookUpWithSystem(const std::string& host);

} // namespace korvane::platform
