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

// A lookup given up is never answered, whether it is given up while its
// thread still waits or after its answer was already posted; the threads
// run on and touch nothing of the owner's.
TEST(ThreadedNameResolverTest, ALookupGivenUpIsNeverAnswered)
{
    QtEventLoop loop;
    auto gate = std::make_shared<Gate>();
    ThreadedNameResolver resolver(loop, [gate](const std::string& host) { return gate->pass(host); });
    auto calls = std::make_shared<std::atomic<int>>(0);
    int kept = 0;
    auto givenUpWhileWaiting = resolver.lookUp("early.example", [calls](const LookedUpName&) { ++*calls; });
    auto givenUpAfterThePost = resolver.lookUp("late.example", [calls](const LookedUpName&) { ++*calls; });
    auto keptLookup = resolver.lookUp("kept.example", [&kept](const LookedUpName&) { ++kept; });
    ASSERT_TRUE(waitFor([&] { return gate->waiting() == 3; }));
    givenUpWhileWaiting.reset();
    gate->release();
    // Without turning the loop, the answers are posted but not yet given.
    for (int n = 0; n < 200 && gate->waiting() > 0; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    givenUpAfterThePost.reset();
    EXPECT_TRUE(waitFor([&] { return kept == 1; }));
    QTest::qWait(30);
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(kept, 1) << "answered once";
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
    QTest::qWait(30);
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
