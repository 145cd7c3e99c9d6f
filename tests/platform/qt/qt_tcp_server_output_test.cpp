#include "platform/qt/qt_tcp_server_output.h"

#include <QTest>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;
using testing::numberedSentence;
using testing::waitFor;

// A numbered line of about `length` bytes (a long one, as a recording may hold).
std::string line(int n, std::size_t length = 0)
{
    std::string s = numberedSentence(n);
    if (length > s.size())
        s.insert(7, std::string(length - s.size(), 'x'));
    return s;
}

std::string sentences(int from, int to, std::size_t length = 0)
{
    std::string all;
    for (int n = from; n <= to; ++n)
        all += line(n, length);
    return all;
}

std::size_t openDescriptors()
{
    std::size_t n = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (dir && ::readdir(dir))
        ++n;
    if (dir)
        ::closedir(dir);
    return n;
}

// A consumer on 127.0.0.1, as gpsd or a chart plotter would connect. With a
// small receive buffer, a client that does not read fills up quickly.
class Client {
public:
    explicit Client(std::uint16_t port, int receiveBuffer = 0)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Client() { hangUp(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    const std::string& received() const { return received_; }
    bool ended() const { return ended_; }
    int error() const { return error_; }

    // Reads what has arrived; notes the end of the stream.
    void read()
    {
        char chunk[16384];
        while (fd_ >= 0 && !ended_) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                received_.append(chunk, static_cast<std::size_t>(n));
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                return;
            } else {
                ended_ = true;
                error_ = n < 0 ? errno : 0;
            }
        }
    }

    // Runs the event loop and reads until `want` bytes or the end came.
    void readWhileRunning(std::size_t want, std::chrono::milliseconds patience = 10s)
    {
        waitFor(
            [&] {
                read();
                return received_.size() >= want || ended_;
            },
            patience);
    }

    void send(const std::string& bytes) { (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Shuts the sending side only, as `socat TCP:... - </dev/null` does: it
    // still reads.
    void stopSending() { ::shutdown(fd_, SHUT_WR); }

    // With `reset`, the connection ends with a reset instead of a close.
    void hangUp(bool reset = false)
    {
        if (fd_ < 0)
            return;
        if (reset) {
            const linger abort { 1, 0 };
            ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool connected_ = false;
    bool ended_ = false;
    int error_ = 0;
    std::string received_;
};

// A notice as a person reads it.
std::string said(const Notice& notice)
{
    return notice.subject + ": " + notice.text;
}

struct Listening {
    std::unique_ptr<TcpServerOutput> output;
    std::vector<std::string> notices;
    std::vector<Notice> reported; // the same, as values

    explicit Listening(TcpServerOutput::Limits limits = {})
        : output(std::make_unique<TcpServerOutput>(limits))
    {
        output->onNotice = [this](const Notice& notice) {
            notices.push_back(said(notice));
            reported.push_back(notice);
        };
        EXPECT_TRUE(output->open("127.0.0.1:0")) << output->lastError();
        EXPECT_NE(output->localPort(), 0);
    }
    std::uint16_t port() const { return output->localPort(); }
    std::size_t noticesWith(const std::string& part) const
    {
        return static_cast<std::size_t>(
            std::count_if(notices.begin(), notices.end(), [&](const auto& n) { return n.find(part) != n.npos; }));
    }
    bool waitForClients(std::size_t n)
    {
        return waitFor([&] { return output->clientCount() == n; });
    }
    // As waitForClients, while the stream goes on (a sentence every 20 ms):
    // a client that hung up is known to be gone once writing to it fails.
    bool streamUntilClients(std::size_t n)
    {
        auto next = std::chrono::steady_clock::now();
        return waitFor([&] {
            if (std::chrono::steady_clock::now() >= next) {
                output->send("$GPTXT,01,01,02,stream goes on*00\r\n");
                next += 20ms;
            }
            return output->clientCount() == n;
        });
    }
};

TEST(TcpServerOutputTest, EveryClientGetsEverySentenceFromItsConnectionOnInOrder)
{
    Listening server;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<Client>(server.port()));
    ASSERT_TRUE(server.waitForClients(3));

    for (int n = 1; n <= 300; ++n) {
        if (n == 151) {
            clients.push_back(std::make_unique<Client>(server.port()));
            ASSERT_TRUE(server.waitForClients(4));
        }
        server.output->send(numberedSentence(n));
        if (n % 20 == 0)
            QTest::qWait(1);
    }
    const std::string all = sentences(1, 300);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const std::string want = i < 3 ? all : sentences(151, 300);
        clients[i]->readWhileRunning(want.size());
        EXPECT_EQ(clients[i]->received(), want)
            << "client " << i << ": " << testing::firstDifference(clients[i]->received(), want);
    }
    EXPECT_EQ(server.noticesWith("connected (4 of 16)"), 1u);
    EXPECT_EQ(server.output->disconnectedClients(), 0u);
}

// A run waiting for a consumer starts when the first client connects: the
// server says whether one is there and raises each arrival from the loop.
TEST(TcpServerOutputTest, EachClientConnectingIsRaisedAsAConsumerArriving)
{
    Listening server;
    int arrivals = 0;
    server.output->onConsumerArrived = [&] { ++arrivals; };
    EXPECT_TRUE(server.output->seesConsumers());
    EXPECT_FALSE(server.output->consumerPresent());
    auto first = std::make_unique<Client>(server.port());
    ASSERT_TRUE(waitFor([&] { return arrivals == 1; }));
    EXPECT_TRUE(server.output->consumerPresent());
    Client second(server.port());
    ASSERT_TRUE(waitFor([&] { return arrivals == 2; }));
    first.reset();
    ASSERT_TRUE(server.waitForClients(1));
    EXPECT_TRUE(server.output->consumerPresent());
    EXPECT_EQ(arrivals, 2) << "a client leaving is no arrival";
}

TEST(TcpServerOutputTest, WhatClientsSendIsDiscardedAndCloseDeliversWhatEachStillWaitsFor)
{
    // A small send buffer, so that most of what the slow client is owed
    // waits in our own queue.
    Listening server({ .sendBuffer = 4096 });
    int closed = 0;
    server.output->onClosed = [&] { ++closed; };
    Client talker(server.port());
    // Reads nothing until the output closes: what it is owed waits on our side.
    Client slow(server.port(), 2048);
    ASSERT_TRUE(server.waitForClients(2));

    const std::string junk(4096, '?');
    for (int n = 1; n <= 1500; ++n) {
        server.output->send(numberedSentence(n));
        if (n % 50 == 0) {
            talker.send(junk);
            talker.read();
            QTest::qWait(1);
        }
    }
    const std::string all = sentences(1, 1500);
    // The talker has all it is owed and speaks last: input left unread at
    // the close would turn the close into a reset.
    talker.readWhileRunning(all.size());
    talker.send(junk);
    server.output->close();
    EXPECT_FALSE(server.output->isOpen());
    server.output->send(numberedSentence(9999)); // closed: taken by nobody

    ASSERT_GT(all.size(), 32u * 1024) << "enough to fill the slow client's buffers";
    for (Client* client : { &talker, &slow }) {
        client->readWhileRunning(all.size() + 1);
        EXPECT_EQ(client->received(), all) << testing::firstDifference(client->received(), all);
        // A clean end, not a reset that would have thrown data away.
        EXPECT_TRUE(client->ended());
        EXPECT_EQ(client->error(), 0) << std::strerror(client->error());
    }
    EXPECT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_EQ(server.output->disconnectedClients(), 0u);
}

struct StallCase {
    const char* rule;
    TcpServerOutput::Limits limits;
    int burst; // lines written between two turns of the event loop
    std::size_t length; // of each line; 0 for short sentences
    int pauseMs; // between two bursts
    const char* notice;
};

TEST(TcpServerOutputTest, AClientThatStopsReadingIsDisconnectedWhileAnotherGetsEverySentence)
{
    // The stalled client reads again only once the reader has everything,
    // which on a busy machine may be later than the default close deadline
    // (the writing alone goes on for a second after the disconnect in the
    // third case); the rest of its line must still come then, so the
    // deadline is far away.
    const StallCase cases[] = {
        { "takes nothing for a while", { .stall = 400ms, .closeDeadline = 60s }, 1, 0, 2,
            "disconnected: it took nothing for 400 ms" },
        { "lets too much wait", { .stall = 60s, .closeDeadline = 60s }, 100, 0, 2,
            "disconnected: more than 64 KiB waited for it" },
        // Long lines fill a small send buffer in the middle of a line.
        { "long lines, takes nothing", { .stall = 400ms, .closeDeadline = 60s, .sendBuffer = 4096 }, 1, 500, 20,
            "disconnected: it took nothing for 400 ms" },
        { "long lines, too much waits", { .stall = 60s, .closeDeadline = 60s, .sendBuffer = 4096 }, 3, 1500, 2,
            "disconnected: more than 64 KiB waited for it" },
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.rule);
        Listening server(c.limits);
        Client reader(server.port());
        Client stalled(server.port(), 2048);
        ASSERT_TRUE(server.waitForClients(2));

        int n = 0;
        std::chrono::steady_clock::duration longestWrite {};
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        int afterwards = 0;
        while (afterwards < 50 && std::chrono::steady_clock::now() < giveUp) {
            for (int i = 0; i < c.burst; ++i) {
                const auto start = std::chrono::steady_clock::now();
                server.output->send(line(++n, c.length));
                longestWrite = std::max(longestWrite, std::chrono::steady_clock::now() - start);
            }
            if (server.output->disconnectedClients() > 0)
                afterwards += c.burst;
            reader.read();
            QTest::qWait(c.pauseMs);
        }
        ASSERT_EQ(server.output->disconnectedClients(), 1u)
            << "after " << n << " lines: " << ::testing::PrintToString(server.notices);
        // The notice comes from the loop, after the count.
        EXPECT_TRUE(waitFor([&] { return server.noticesWith(c.notice) == 1; }))
            << ::testing::PrintToString(server.notices);
        EXPECT_EQ(server.output->clientCount(), 1u);
        // Writing never waited for the client that did not read: a write that
        // did would wait until it is dropped, hundreds of milliseconds at the
        // least; the bound leaves room for a busy machine under the sanitizers.
        EXPECT_LT(longestWrite, 250ms);

        const std::string all = sentences(1, n, c.length);
        reader.readWhileRunning(all.size());
        EXPECT_EQ(reader.received(), all) << testing::firstDifference(reader.received(), all);

        // What the stalled client got is the stream's start, whole sentences
        // only, then the end.
        stalled.readWhileRunning(all.size());
        EXPECT_TRUE(stalled.ended());
        const std::string& got = stalled.received();
        EXPECT_GT(got.size(), 0u);
        EXPECT_EQ(got, all.substr(0, got.size())) << testing::firstDifference(got, all);
        EXPECT_TRUE(got.size() >= 2 && got.substr(got.size() - 2) == "\r\n") << got.size() << " bytes";
    }
}

TEST(TcpServerOutputTest, AClientThatOnlyReadsGetsTheStreamUntilItHangsUpAltogether)
{
    // On this machine its socket tells at once that it closed; from
    // elsewhere, only writing to it does.
    for (const bool local : { true, false }) {
        SCOPED_TRACE(local ? "asked at its socket" : "judged as from elsewhere");
        Listening server({ .askLocalPeers = local });
        Client listener(server.port());
        listener.stopSending();
        ASSERT_TRUE(server.waitForClients(1));
        for (int n = 1; n <= 40; ++n) {
            server.output->send(numberedSentence(n));
            QTest::qWait(5); // its end of input is seen between two sentences
        }
        const std::string all = sentences(1, 40);
        listener.readWhileRunning(all.size());
        EXPECT_EQ(listener.received(), all) << testing::firstDifference(listener.received(), all);
        EXPECT_FALSE(listener.ended());
        EXPECT_EQ(server.output->clientCount(), 1u);
        EXPECT_EQ(server.noticesWith(" left "), 0u) << ::testing::PrintToString(server.notices);

        // Gone for good, and said how it left.
        listener.hangUp();
        if (local)
            ASSERT_TRUE(server.waitForClients(0));
        else
            ASSERT_TRUE(server.streamUntilClients(0));
        EXPECT_TRUE(waitFor([&] { return server.noticesWith("left (it hung up)") == 1; }))
            << ::testing::PrintToString(server.notices);
        EXPECT_EQ(server.output->disconnectedClients(), 0u);
    }
}

// A recording may hold a line far longer than the backlog: the line goes
// out whole to a client that reads, and the ones after it too.
TEST(TcpServerOutputTest, ALineLongerThanTheBacklogReachesAReadingClientWhole)
{
    const std::size_t lengths[] = { 100 * 1024, 1024 * 1024 + 2 };
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        Listening server;
        Client reader(server.port());
        ASSERT_TRUE(server.waitForClients(1));
        std::string all;
        for (int n = 1; n <= 30; ++n) {
            const std::string l = line(n, n % 10 == 5 ? length : 0);
            server.output->send(l);
            all += l;
            // It reads as it goes, so that only the long line itself
            // waits for it.
            reader.readWhileRunning(all.size(), 2s);
        }
        EXPECT_EQ(reader.received().size(), all.size());
        EXPECT_TRUE(reader.received() == all) << testing::firstDifference(reader.received(), all);
        EXPECT_EQ(server.output->disconnectedClients(), 0u) << ::testing::PrintToString(server.notices);
        EXPECT_EQ(server.output->clientCount(), 1u);
    }
}

// Consumers on this machine that never read: their kernel takes all that
// comes and grows their buffers, so our side sees every byte acknowledged.
// What they hold unread counts all the same: each is dropped once 64 KiB
// wait for it, and the places they held are free again.
TEST(TcpServerOutputTest, IdleClientsOnThisMachineAreDroppedOnceTheBacklogWaitsInTheirBuffers)
{
    // No stall rule within the test's time: only the backlog can drop them.
    Listening server({ .stall = 600s });
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 16; ++i)
        idle.push_back(std::make_unique<Client>(server.port()));
    ASSERT_TRUE(server.waitForClients(16));

    // A cycle of about 700 bytes every 10 ms, as a fast interval gives: the
    // backlog is reached after about a second.
    const std::string cycle = sentences(1, 24);
    ASSERT_GT(cycle.size(), 600u);
    std::size_t sent = 0;
    const bool dropped = waitFor(
        [&] {
            server.output->send(cycle);
            sent += cycle.size();
            QTest::qWait(10);
            return server.output->disconnectedClients() == 16;
        },
        20s);
    ASSERT_TRUE(dropped) << server.output->disconnectedClients() << " dropped after " << sent << " bytes";
    EXPECT_LT(sent, 64u * 1024 * 3) << "dropped well after the backlog";
    EXPECT_TRUE(waitFor([&] { return server.noticesWith("disconnected: more than 64 KiB waited for it") == 16; }))
        << ::testing::PrintToString(server.notices);

    // The next consumer gets a place at once.
    Client next(server.port());
    ASSERT_TRUE(server.waitForClients(1));
    server.output->send(numberedSentence(1));
    next.readWhileRunning(numberedSentence(1).size());
    EXPECT_EQ(next.received(), numberedSentence(1));
    EXPECT_EQ(server.output->refusedClients(), 0u);
}

TEST(TcpServerOutputTest, AClientFallingBehindIsReportedAndSoIsItsCatchingUp)
{
    Listening server({ .stall = 60s, .behind = 8 * 1024, .caughtUp = 1024, .sendBuffer = 4096 });
    Client late(server.port(), 2048);
    ASSERT_TRUE(server.waitForClients(1));
    // The client's arrival is said from the loop too: wait for it first, so
    // that what follows counts only what send() could have said.
    ASSERT_TRUE(waitFor([&] { return server.notices.size() == 1; })) << ::testing::PrintToString(server.notices);
    const std::string all = sentences(1, 1000);
    for (int n = 1; n <= 1000; ++n)
        server.output->send(numberedSentence(n));
    EXPECT_TRUE(server.notices.size() == 1) << "notices come from the event loop, not from inside send()";
    EXPECT_TRUE(waitFor([&] { return server.noticesWith("falls behind") == 1; }))
        << ::testing::PrintToString(server.notices);
    EXPECT_EQ(server.noticesWith("keeps up again"), 0u);

    late.readWhileRunning(all.size());
    EXPECT_EQ(late.received(), all) << testing::firstDifference(late.received(), all);
    EXPECT_TRUE(waitFor([&] { return server.noticesWith("keeps up again") == 1; }))
        << ::testing::PrintToString(server.notices);
    EXPECT_EQ(server.output->disconnectedClients(), 0u);

    // Falling behind is a state that a report pairs up and counts by its
    // name; the client's arrival is an event of the kind "clients", which a
    // report counts when they come in storms.
    std::vector<Notice::Kind> kinds;
    std::vector<std::string> states;
    for (const auto& notice : server.reported) {
        kinds.push_back(notice.kind);
        states.push_back(notice.state);
    }
    EXPECT_EQ(kinds, (std::vector { Notice::Kind::Event, Notice::Kind::Began, Notice::Kind::Ended }));
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], "clients");
    EXPECT_EQ(server.reported[0].tally, "connected");
    EXPECT_EQ(states[1].rfind("behind 127.0.0.1:", 0), 0u) << states[1];
    EXPECT_EQ(states[2], states[1]);
}

TEST(TcpServerOutputTest, TheSeventeenthClientIsRefusedAtOnceAndTheOthersKeepFlowing)
{
    Listening server;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 16; ++i)
        clients.push_back(std::make_unique<Client>(server.port()));
    ASSERT_TRUE(server.waitForClients(16));

    Client extra(server.port());
    ASSERT_TRUE(waitFor([&] { return server.output->refusedClients() == 1; }));
    EXPECT_TRUE(waitFor([&] { return server.noticesWith("refused: 16 clients are connected already") == 1; }))
        << ::testing::PrintToString(server.notices);
    for (int n = 1; n <= 20; ++n)
        server.output->send(numberedSentence(n));
    extra.readWhileRunning(1);
    EXPECT_TRUE(extra.ended());
    EXPECT_EQ(extra.received(), "");

    const std::string first = sentences(1, 20);
    for (auto& client : clients) {
        client->readWhileRunning(first.size());
        EXPECT_EQ(client->received(), first);
    }

    // A place that comes free is taken by the next one to come.
    clients.front()->hangUp();
    ASSERT_TRUE(server.waitForClients(15));
    Client next(server.port());
    ASSERT_TRUE(server.waitForClients(16));
    server.output->send(numberedSentence(21));
    next.readWhileRunning(numberedSentence(21).size());
    EXPECT_EQ(next.received(), numberedSentence(21));
    EXPECT_EQ(server.output->refusedClients(), 1u);
}

// Out of descriptors, connections wait in the listening socket's queue. That
// is said once when it begins and once when it is over, not at every try,
// and the waiting clients are taken as soon as descriptors come free.
TEST(TcpServerOutputTest, RunningOutOfDescriptorsIsSaidOnceAndAcceptingResumesWhenTheyComeFree)
{
    Listening server;
    // The clients' sockets exist before the descriptors run out; connecting
    // needs none.
    struct Sockets {
        int fds[3];
        Sockets()
        {
            for (int& fd : fds)
                fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        }
        ~Sockets()
        {
            for (int fd : fds)
                ::close(fd);
        }
    } owned;
    const auto& sockets = owned.fds;
    // Descriptors used up to a lowered limit, and given back however the
    // test ends, so that the tests after it still have theirs.
    struct Scarcity {
        rlimit before {};
        std::vector<int> fillers;
        Scarcity()
        {
            ::getrlimit(RLIMIT_NOFILE, &before);
            rlimit tight = before;
            tight.rlim_cur = openDescriptors() + 16;
            ::setrlimit(RLIMIT_NOFILE, &tight);
            for (int fd; (fd = ::dup(0)) >= 0;)
                fillers.push_back(fd);
        }
        void end()
        {
            for (int fd : fillers)
                ::close(fd);
            fillers.clear();
            ::setrlimit(RLIMIT_NOFILE, &before);
        }
        ~Scarcity() { end(); }
    } scarcity;
    ASSERT_EQ(errno, EMFILE);
    ASSERT_LT(scarcity.fillers.size(), 64u) << "the limit was not lowered";

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int fd : sockets) {
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    ASSERT_TRUE(waitFor([&] { return server.noticesWith("cannot accept clients now: Too many open files") == 1; }))
        << ::testing::PrintToString(server.notices);
    // Many tries later (one every 100 ms), still the one line.
    QTest::qWait(700);
    EXPECT_EQ(server.notices.size(), 1u) << ::testing::PrintToString(server.notices);
    EXPECT_EQ(server.output->clientCount(), 0u);

    scarcity.end();
    EXPECT_TRUE(server.waitForClients(3));
    EXPECT_TRUE(waitFor([&] { return server.noticesWith("accepts clients again") == 1; }))
        << ::testing::PrintToString(server.notices);
    ASSERT_GE(server.reported.size(), 2u);
    EXPECT_EQ(server.reported[0].kind, Notice::Kind::Began);
    EXPECT_EQ(server.reported[1].kind, Notice::Kind::Ended);
    EXPECT_EQ(server.reported[0].state, "accepting");
    EXPECT_EQ(server.reported[1].state, "accepting");
    server.output->send(numberedSentence(1));
    for (int fd : sockets) {
        EXPECT_EQ(testing::readWhileRunning(fd, numberedSentence(1).size(), 5s), numberedSentence(1));
    }
}

TEST(TcpServerOutputTest, ANoticeHandlerMayCloseTheOutput)
{
    // Headless may end on a notice; the refusal comes from inside the
    // accepting code, which must not use what the close took away.
    Listening server({ .clients = 1 });
    int closed = 0;
    server.output->onClosed = [&] { ++closed; };
    server.output->onNotice = [&](const Notice& notice) {
        server.notices.push_back(said(notice));
        if (notice.text.find("refused") != std::string::npos)
            server.output->close();
    };
    Client first(server.port());
    ASSERT_TRUE(server.waitForClients(1));
    server.output->send(numberedSentence(1));
    Client second(server.port());
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_FALSE(server.output->isOpen());
    first.readWhileRunning(numberedSentence(1).size() + 1);
    EXPECT_EQ(first.received(), numberedSentence(1));
    EXPECT_TRUE(first.ended());
    QTest::qWait(10);
}

TEST(TcpServerOutputTest, AThousandClientsComingAndGoingLeaveNoDescriptorBehind)
{
    Listening server;
    const std::size_t before = openDescriptors();
    int n = 0;
    for (int round = 0; round < 100; ++round) {
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 10; ++i)
            clients.push_back(std::make_unique<Client>(server.port()));
        ASSERT_TRUE(waitFor([&] { return server.output->acceptedClients() == std::size_t(round + 1) * 10; }))
            << "round " << round;
        server.output->send(numberedSentence(++n));
        for (int i = 0; i < 10; ++i) {
            // Some talk, some read, some reset the connection.
            if (i % 3 == 0)
                clients[i]->send("hello\r\n");
            if (i % 3 == 1)
                clients[i]->readWhileRunning(numberedSentence(n).size());
            clients[i]->hangUp(i % 3 == 2);
        }
        ASSERT_TRUE(server.waitForClients(0)) << "round " << round;
    }
    EXPECT_EQ(server.output->acceptedClients(), 1000u);
    EXPECT_EQ(server.output->refusedClients(), 0u);
    EXPECT_TRUE(waitFor([&] { return openDescriptors() == before; }))
        << openDescriptors() << " descriptors open, " << before << " before";
}

TEST(TcpServerOutputTest, OpeningSaysClearlyWhyItCannotListen)
{
    Listening first;
    int closed = 0;
    TcpServerOutput second;
    second.onClosed = [&] { ++closed; };
    second.send(numberedSentence(1));

    const std::string taken = "127.0.0.1:" + std::to_string(first.port());
    const std::pair<std::string, std::string> cases[] = {
        { taken, "cannot listen: Address already in use" },
        { "127.0.0.1:http", "\"http\" is not a port number" },
        { "localhost:10110", "give a numeric address" },
        { "::1:10110", "an IPv6 address needs brackets" },
    };
    for (const auto& [text, why] : cases) {
        EXPECT_FALSE(second.open(text)) << text;
        EXPECT_NE(second.lastError().find(why), std::string::npos) << text << ": " << second.lastError();
        // Whoever says it names the output; the reason does not again.
        EXPECT_EQ(second.lastError().find("TCP"), std::string::npos) << second.lastError();
        EXPECT_EQ(second.lastError().find(taken), std::string::npos) << second.lastError();
        EXPECT_FALSE(second.isOpen()) << text;
    }
    second.close();
    EXPECT_EQ(closed, 0) << "closing what never opened raises nothing";

    // Once the first lets go of the port, it can be had.
    first.output->close();
    ASSERT_TRUE(second.open(taken)) << second.lastError();
    EXPECT_EQ(second.localPort(), first.port());
    second.close();
    EXPECT_EQ(closed, 0) << "onClosed comes from the event loop, not from inside close()";
    EXPECT_TRUE(waitFor([&] { return closed == 1; }));
}

} // namespace
} // namespace korvane::platform
