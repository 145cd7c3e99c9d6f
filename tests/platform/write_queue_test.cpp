/*
 * Checks WriteQueue, a byte queue that takes or refuses whole writes against a capacity and hands
 * bytes out from its front. A table of step runs drives one fresh queue of capacity 10 per case
 * and compares the waiting bytes, size, emptiness, whether the front write is partly taken, and
 * the refusal counters. A second test checks what dropUnbegun returns and that countRefused adds
 * to the same counters. A third feeds 500 sentences through while taking uneven amounts, to show
 * that no byte is lost, repeated or reordered.
 */
#include "platform/write_queue.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane::platform {
namespace {

// A run of steps against a queue of capacity 10, and what must hold after.
struct Step {
    // Each step calls one queue method: offer, took, dropUnbegun or clear.
    enum Kind { Offer, Take, DropUnbegun, Clear } kind;
    std::string bytes; // for Offer
    std::size_t n = 0; // for Take
    // What offer must return; false marks a write the queue has to refuse.
    bool accepted = true; // for Offer
};

// The state expected once all steps ran; size and empty are checked against the length of waiting.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string waiting;
    // True when the first waiting write has had some, but not all, of its bytes taken.
    bool frontBegun;
    // Refused writes and their bytes summed, e.g. refusing "abc" and "de" gives 2 and 5.
    std::size_t refusedWrites;
    std::size_t refusedBytes;
};

// Step builders keep the case table short; fields a step does not use stay 0, empty or true.
Step offer(std::string bytes, bool accepted = true)
{
    return { Step::Offer, std::move(bytes), 0, accepted };
}
Step take(std::size_t n)
{
    return { Step::Take, {}, n, true };
}
Step dropUnbegun()
{
    return { Step::DropUnbegun, {}, 0, true };
}
Step clear()
{
    return { Step::Clear, {}, 0, true };
}

// The cases pin down the rule: a write is taken whole while fewer than 10 bytes wait, so 9 waiting
// plus 6 offered leaves 15, and it is refused whole once 10 wait.
const Case cases[] = {
    { "writes wait in order", { offer("ab"), offer("cde") }, "abcde", false, 0, 0 },
    { "an empty write is taken and holds nothing", { offer(""), offer("a") }, "a", false, 0, 0 },
    { "below capacity a write is taken whole, even past it", { offer("123456789"), offer("abcdef") }, "123456789abcdef",
        false, 0, 0 },
    { "at capacity a write is refused whole and counted",
        { offer("1234567890"), offer("abc", false), offer("de", false) }, "1234567890", false, 2, 5 },
    { "taking makes room again", { offer("1234567890"), take(4), offer("ab") }, "567890ab", true, 0, 0 },
    { "taking part of a write begins it", { offer("abc"), offer("def"), take(1) }, "bcdef", true, 0, 0 },
    { "taking a write exactly leaves the next one unbegun", { offer("abc"), offer("def"), take(3) }, "def", false, 0,
        0 },
    { "taking across writes", { offer("abc"), offer("def"), offer("gh"), take(4) }, "efgh", true, 0, 0 },
    { "taking more than waits empties the queue", { offer("abc"), take(9), offer("x") }, "x", false, 0, 0 },
    { "dropping keeps the rest of a begun write", { offer("abc"), offer("def"), take(1), dropUnbegun() }, "bc", true, 0,
        0 },
    { "dropping with nothing begun drops all", { offer("abc"), offer("def"), dropUnbegun() }, "", false, 0, 0 },
    { "after a drop the begun write finishes and new ones follow",
        { offer("abc"), offer("def"), take(2), dropUnbegun(), take(1), offer("gh") }, "gh", false, 0, 0 },
    { "clearing drops a begun write too", { offer("abc"), take(1), clear(), offer("d") }, "d", false, 0, 0 },
    { "many small takes keep the order", { offer("abcd"), take(1), take(1), offer("ef"), take(1), take(1), take(1) },
        "f", true, 0, 0 },
};

TEST(WriteQueueTest, KeepsWholeWritesBoundedAndInOrder)
{
    for (const Case& c : cases) {
        // A fresh queue for each case, so no case sees another's bytes or counters.
        WriteQueue queue(10);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Offer:
                EXPECT_EQ(queue.offer(step.bytes), step.accepted) << c.name << ": offer " << step.bytes;
                break;
            case Step::Take:
                // took removes n bytes from the front, across write boundaries; taking more than
                // waits empties the queue.
                queue.took(step.n);
                break;
            case Step::DropUnbegun:
                queue.dropUnbegun();
                break;
            case Step::Clear:
                queue.clear();
                break;
            }
        }
        EXPECT_EQ(std::string(queue.waiting()), c.waiting) << c.name;
        EXPECT_EQ(queue.size(), c.waiting.size()) << c.name;
        EXPECT_EQ(queue.empty(), c.waiting.empty()) << c.name;
        EXPECT_EQ(queue.frontBegun(), c.frontBegun) << c.name;
        EXPECT_EQ(queue.refusedWrites(), c.refusedWrites) << c.name;
        EXPECT_EQ(queue.refusedBytes(), c.refusedBytes) << c.name;
    }
}

TEST(WriteQueueTest, DropReportsWhatItDroppedAndRefusalsOfThePortCount)
{
    WriteQueue queue(100);
    queue.offer("$GPGGA*00\r\n");
    queue.offer("$GPRMC*00\r\n");
    queue.offer("$GPVTG*00\r\n");
    queue.took(3);
    // Each sentence is 11 bytes; taking 3 begins the first, so the 22 bytes of the two unbegun
    // ones are dropped and 8 remain.
    EXPECT_EQ(queue.dropUnbegun(), 22u);
    EXPECT_EQ(std::string(queue.waiting()), "GGA*00\r\n");
    // countRefused adds one write and its byte count to the refusal counters, as a refused offer
    // does.
    queue.countRefused(7);
    EXPECT_EQ(queue.refusedWrites(), 1u);
    EXPECT_EQ(queue.refusedBytes(), 7u);
}

// A device taking odd amounts at a time gets every byte once, in order,
// however the writes and takes interleave.
TEST(WriteQueueTest, ADeviceTakingOddAmountsGetsEveryByteOnceInOrder)
{
    // A capacity of 1 MiB is far above what ever waits here, so every offer must be taken.
    WriteQueue queue(1 << 20);
    std::string expected;
    std::string received;
    for (int i = 0; i < 500; ++i) {
        const std::string sentence = "$S" + std::to_string(i) + "\r\n";
        ASSERT_TRUE(queue.offer(sentence));
        expected += sentence;
        // (i * 7) % 13 cycles through 0 to 12, so some takes are empty and others cut a sentence
        // or span several.
        const std::size_t n = static_cast<std::size_t>((i * 7) % 13);
        const std::string_view waiting = queue.waiting();
        // The view is copied before took(n) moves the front; substr stops at the end when n
        // exceeds what waits.
        received += waiting.substr(0, n);
        queue.took(n);
    }
    // Whatever is left after the loop is collected and taken, so the queue ends empty.
    received += queue.waiting();
    queue.took(queue.size());
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(queue.empty());
}

} // namespace
} // namespace korvane::platform
