#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/name_resolver.h"

namespace korvane::platform {

// A resolver the test answers by hand: every lookup waits, as one whose name
// server does not answer would, until the test calls answer(). The answer
// comes from the loop, as the real one's does.
class FakeNameResolver : public NameResolver {
public:
    struct Request {
        std::string host;
        Answer answer;
        bool cancelled = false; // its lookup was destroyed
        bool answered = false;
    };

    explicit FakeNameResolver(EventLoop& loop)
        : loop_(loop)
    {
    }

    std::unique_ptr<NameLookup> lookUp(const std::string& host, Answer answer) override
    {
        auto request = std::make_shared<Request>(Request { host, std::move(answer) });
        requests.push_back(request);
        return std::make_unique<Lookup>(request);
    }

    // Answers the `index`th lookup from the loop, unless it is cancelled by then.
    void answer(std::size_t index, LookedUpName found)
    {
        auto request = requests.at(index);
        request->answered = true;
        loop_.post([request, found = std::move(found)] {
            // A copy: the answer may destroy its lookup, which clears the original.
            if (auto call = request->cancelled ? nullptr : request->answer)
                call(found);
        });
    }

    // Lookups neither answered nor cancelled.
    std::size_t waiting() const
    {
        std::size_t n = 0;
        for (const auto& request : requests)
            n += !request->answered && !request->cancelled;
        return n;
    }

    std::vector<std::shared_ptr<Request>> requests;

private:
    class Lookup : public NameLookup {
    public:
        explicit Lookup(std::shared_ptr<Request> request)
            : request_(std::move(request))
        {
        }
        ~Lookup() override
        {
            request_->cancelled = true;
            request_->answer = nullptr;
        }

    private:
        std::shared_ptr<Request> request_;
    };

    EventLoop& loop_;
};

} // namespace korvane::platform
