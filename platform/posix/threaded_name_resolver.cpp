#include "platform/posix/threaded_name_resolver.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/posix/network_address.h"

namespace korvane::platform {
namespace {

// What the worker thread and the lookup's owner share.
struct Handle {
    std::mutex mutex;
    EventLoop* loop; // null once the lookup is cancelled
    NameResolver::Answer answer; // touched on the loop's thread only
};

// Gives `found` to the owner from the loop, unless it was cancelled first:
// either before the post (the loop is left alone) or after it (the call finds
// no answer to give).
void deliver(const std::shared_ptr<Handle>& handle, LookedUpName found)
{
    std::lock_guard lock(handle->mutex);
    if (!handle->loop)
        return;
    handle->loop->post([handle, found = std::move(found)] {
        NameResolver::Answer answer;
        {
            std::lock_guard lock(handle->mutex);
            if (!handle->loop)
                return;
            handle->loop = nullptr; // given once
            answer = std::move(handle->answer);
        }
        if (answer)
            answer(found);
    });
}

class ThreadedLookup : public NameLookup {
public:
    explicit ThreadedLookup(std::shared_ptr<Handle> handle)
        : handle_(std::move(handle))
    {
    }
    ~ThreadedLookup() override
    {
        NameResolver::Answer dropped;
        std::lock_guard lock(handle_->mutex);
        handle_->loop = nullptr;
        // Destroyed outside the lock: what it holds may do anything.
        dropped = std::move(handle_->answer);
    }

private:
    std::shared_ptr<Handle> handle_;
};

} // namespace

ThreadedNameResolver::ThreadedNameResolver(EventLoop& loop, LookUpNow lookUpNow)
    : loop_(loop)
    , lookUpNow_(lookUpNow ? std::move(lookUpNow) : LookUpNow(lookUpWithSystem))
{
}

std::unique_ptr<NameLookup> ThreadedNameResolver::lookUp(const std::string& host, Answer answer)
{
    auto handle = std::make_shared<Handle>();
    handle->loop = &loop_;
    handle->answer = std::move(answer);
    try {
        std::thread([handle, host, lookUpNow = lookUpNow_] { deliver(handle, lookUpNow(host)); }).detach();
    } catch (const std::system_error& e) {
        // No thread to spare: said like any lookup that failed, from the loop.
        deliver(handle, { {}, std::string("cannot start the lookup: ") + e.what() });
    }
    return std::make_unique<ThreadedLookup>(std::move(handle));
}

LookedUpName lookUpWithSystem(const std::string& host)
{
    const Resolution found = resolveWithSystem(host);
    if (!found.address)
        return { {}, found.error };
    return { found.address->host(), {} };
}

} // namespace korvane::platform
