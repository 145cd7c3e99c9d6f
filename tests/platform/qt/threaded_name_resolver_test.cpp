// Name lookups on threads of their own, answered on the Qt event loop.
#include "platform/posix/threaded_name_resolver.h"

#include <QTest>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/qt/qt_event_loop.h"
#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

using testing::waitFor;

// A lookup that blocks, as one waiting on a silent name server does, until
// the test opens the gate. Shared with the threads, which may outlive a test
// that gave their lookups up.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int inside = 0; // lookups waiting at the gate now

    LookedUpName pass(const std::string& host)
    {
        std::unique_lock lock(mutex);
        ++inside;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --inside;
        return { "192.0.2." + std::to_string(host.size()), {} };
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    int waiting()
    {
        std::lock_guard lock(mutex);
        return inside;
    }
};

TEST(ThreadedNameResolverTest, LookupsRunSideBySideAndAnswerOnTheLoop)
{
    QtEventLoop loop;
    auto gate = std::make_shared<Gate>();
    ThreadedNameResolver resolver(loop, [gate](const std::string& host) { return gate->pass(host); });
    std::map<std::string, LookedUpName> answers;
    bool answeredOnTheLoop = true;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::unique_ptr<NameLookup>> lookups;
    for (const std::string host : { "a.example", "bb.example", "ccc.example" }) {
        lookups.push_back(resolver.lookUp(host, [&, host](const LookedUpName& found) {
            answeredOnTheLoop = answeredOnTheLoop && std::this_thread::get_id() == mainThread;
            answers[host] = found;
        }));
    }
    // All three wait at once: none waits for another to end.
    EXPECT_TRUE(waitFor([&] { return gate->waiting() == 3; })) << gate->waiting() << " at once";
    EXPECT_TRUE(answers.empty());

    gate->release();
    EXPECT_TRUE(waitFor([&] { return answers.size() == 3; }));
    EXPECT_TRUE(answeredOnTheLoop);
    EXPECT_EQ(answers["a.example"].address, "192.0.2.9");
    EXPECT_EQ(answers["ccc.example"].address, "192.0.2.11");
}

// Hands every post on to the real loop, and tells the test, without turning
// that loop, how many answers the worker threads have posted and how many
// of those have run since.
class CountingLoop : public EventLoop {
public:
    explicit CountingLoop(EventLoop& inner)
        : inner_(inner)
    {
    }
    void post(std::function<void()> work) override
    {
        inner_.post([this, work = std::move(work)] {
            work();
            ++ran_;
        });
        std::lock_guard lock(mutex_);
        ++posted_;
        changed_.notify_all();
    }
    void exit(int status) override { inner_.exit(status); }

    // Blocks the test's thread (the loop stays where it is) until `n` posts
    // were made, or gives up after a while.
    bool waitForPosts(int n)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return posted_ >= n; });
    }
    int posted()
    {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    int ran() const { return ran_; } // on the loop's thread only

private:
    EventLoop& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int posted_ = 0;
    int ran_ = 0;
};

// Each worker thread holds a copy of the lookup function, and with it the
// gate, until it has delivered and ended: when only `owners` hold the gate
// any more, every thread is done.
bool threadsEnded(const std::shared_ptr<Gate>& gate, long owners)
{
    return waitFor([&] { return gate.use_count() == owners; });
}

// A lookup given up is never answered, whether it is given up while its
// thread still waits or after its answer was already posted; the threads
// run on and touch nothing of the owner's.
TEST(ThreadedNameResolverTest, ALookupGivenUpIsNeverAnswered)
{
    QtEventLoop qtLoop;
    CountingLoop loop(qtLoop);
    auto gate = std::make_shared<Gate>();
    ThreadedNameResolver resolver(loop, [gate](const std::string& host) { return gate->pass(host); });
    auto calls = std::make_shared<std::atomic<int>>(0);
    int kept = 0;
    auto givenUpWhileWaiting = resolver.lookUp("early.example", [calls](const LookedUpName&) { ++*calls; });
    auto givenUpAfterThePost = resolver.lookUp("late.example", [calls](const LookedUpName&) { ++*calls; });
    auto keptLookup = resolver.lookUp("kept.example", [&kept](const LookedUpName&) { ++kept; });
    ASSERT_TRUE(waitFor([&] { return gate->waiting() == 3; }));

    // Its thread waits at the closed gate: nothing of it was posted.
    givenUpWhileWaiting.reset();
    EXPECT_EQ(loop.posted(), 0);
    gate->release();
    // The two answers still wanted are posted; the loop has not turned since,
    // so neither has been given yet.
    ASSERT_TRUE(loop.waitForPosts(2)) << loop.posted() << " posted";
    EXPECT_EQ(loop.ran(), 0);
    givenUpAfterThePost.reset();

    // Both posted answers come to the loop: the late one finds no one to give
    // it to, the kept one is given once.
    EXPECT_TRUE(waitFor([&] { return loop.ran() == 2; })) << loop.ran() << " ran";
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(kept, 1) << "answered once";
    // The early lookup's thread ran on to its end and posted nothing.
    EXPECT_TRUE(threadsEnded(gate, 2)) << gate.use_count() << " hold the gate";
    EXPECT_EQ(loop.posted(), 2);
}

// Gone before its thread ends: the lookups and the loop go, the threads end
// later and leave nothing behind (the sanitizer build watches for a use
// after free).
TEST(ThreadedNameResolverTest, TheOwnerAndTheLoopMayGoWhileALookupWaits)
{
    auto gate = std::make_shared<Gate>();
    {
        QtEventLoop loop;
        ThreadedNameResolver resolver(loop, [gate](const std::string& host) { return gate->pass(host); });
        auto lookup = resolver.lookUp("slow.example", [](const LookedUpName&) { ADD_FAILURE() << "answered"; });
        ASSERT_TRUE(waitFor([&] { return gate->waiting() == 1; }));
    }
    gate->release();
    EXPECT_TRUE(waitFor([&] { return gate->waiting() == 0; }));
    // Only the test holds the gate once the thread has delivered and ended.
    EXPECT_TRUE(threadsEnded(gate, 1)) << gate.use_count() << " hold the gate";
}

TEST(ThreadedNameResolverTest, TheSystemResolverFindsLocalhostInTheHostsFile)
{
    const LookedUpName found = lookUpWithSystem("localhost");
    EXPECT_TRUE(found.address == "127.0.0.1" || found.address == "::1") << found.address << found.error;
    QtEventLoop loop;
    ThreadedNameResolver resolver(loop);
    std::vector<LookedUpName> answers;
    auto lookup = resolver.lookUp("localhost", [&](const LookedUpName& a) { answers.push_back(a); });
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0].address, found.address);
}

} // namespace
} // namespace korvane::platform
