// The TCP output feeding many clients: what one sentence costs the sending
// thread, and how evenly the cycles reach a reader, with 1 and with 16
// clients connected (and with none, for the cost of the paced loop alone).
//
// The sending side runs as the program will: a Qt event loop, a precise
// timer paced at the interval, five sentences written at each tick. Every
// client is a thread of its own that reads as fast as it can; client 0 also
// timestamps when each cycle's first sentence arrives.
//
//   bench_tcp_fanout [SECONDS_AT_1MS] [SECONDS_AT_100MS]

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/qt/qt_tcp_server_output.h"

namespace {

using Clock = std::chrono::steady_clock;
using korvane::platform::TcpServerOutput;

// One simulated cycle from the initial window state, as the program sends it.
const char* const kCycle[] = {
    "$GPVTG,360.0,T,,M,16,N,30,K*61\r\n",
    "$GPGGA,123519,5352.082,N,01043.120,E,1,04,.5,0,M,3.0,M,,*5D\r\n",
    "$GPRMC,123519,A,5352.082,N,01043.120,E,16,360.0,101004,,*36\r\n",
    "$GPGSV,1,1,20,5,17,9,7,32,112,60,2,36,126,68,69,10,35,19,12*7C\r\n",
    "$GPGSA,A,3,03,02,06,12,,,,,,,,,.5,.5,.5*03\r\n",
};

double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double processCpuSeconds()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Reader {
    std::thread thread;
    std::size_t bytes = 0;
    std::vector<Clock::time_point> cycleArrivals; // client 0 only
};

void readUntilEnd(int fd, Reader& reader, bool timestamp)
{
    std::vector<char> buffer(1 << 16);
    std::string tail; // the end of the last read, so a marker cut in two is still seen
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        const auto now = Clock::now();
        reader.bytes += static_cast<std::size_t>(n);
        if (!timestamp)
            continue;
        std::string seen = tail + std::string(buffer.data(), static_cast<std::size_t>(n));
        // The tail is shorter than the marker, so no marker is counted twice.
        for (std::size_t at = seen.find("$GPVTG"); at != std::string::npos; at = seen.find("$GPVTG", at + 1))
            reader.cycleArrivals.push_back(now);
        tail = seen.substr(seen.size() > 5 ? seen.size() - 5 : 0);
    }
    ::close(fd);
}

int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    return fd;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Runs the event loop until `done` holds, looking every millisecond.
template <typename Condition> void runUntil(Condition done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    if (!done())
        loop.exec();
}

// Runs the event loop for `seconds`, with nothing else waking it.
void runFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(seconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void run(int clients, int intervalMs, int seconds)
{
    TcpServerOutput output;
    if (!output.open("127.0.0.1:0")) {
        std::fprintf(stderr, "%s\n", output.lastError().c_str());
        std::exit(1);
    }
    std::vector<Reader> readers(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i) {
        const int fd = connectTo(output.localPort());
        Reader& reader = readers[static_cast<std::size_t>(i)];
        reader.thread = std::thread([fd, &reader, i] { readUntilEnd(fd, reader, i == 0); });
    }
    runUntil([&] { return output.clientCount() == static_cast<std::size_t>(clients); });

    std::size_t cycles = 0;
    std::size_t bytesPerClient = 0;
    QTimer pacing;
    pacing.setTimerType(Qt::PreciseTimer);
    pacing.setInterval(intervalMs);
    QObject::connect(&pacing, &QTimer::timeout, [&] {
        for (const char* sentence : kCycle) {
            const std::string_view s(sentence);
            output.send(s);
            bytesPerClient += s.size();
        }
        ++cycles;
    });

    const double cpu0 = threadCpuSeconds();
    const double process0 = processCpuSeconds();
    pacing.start();
    runFor(seconds);
    pacing.stop();
    const double cpu = threadCpuSeconds() - cpu0;
    const double process = processCpuSeconds() - process0;

    bool closed = false;
    output.onClosed = [&] { closed = true; };
    output.close();
    runUntil([&] { return closed; });
    for (Reader& reader : readers)
        reader.thread.join();

    std::size_t whole = 0;
    for (const Reader& reader : readers)
        whole += reader.bytes == bytesPerClient ? 1 : 0;
    std::vector<double> periods;
    if (!readers.empty()) {
        const auto& at = readers.front().cycleArrivals;
        for (std::size_t i = 1; i < at.size(); ++i)
            periods.push_back(std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count());
    }
    const double sentences = static_cast<double>(cycles * std::size(kCycle));
    std::printf("| %2d | %3d | %2d | %6zu | %.2f | %.2f | %.3f | %.3f | %.3f | %d/%d | %zu |\n", clients, intervalMs,
        seconds, cycles, cpu / sentences * 1e6, process / sentences * 1e6, percentile(periods, 0.5),
        percentile(periods, 0.99), periods.empty() ? 0.0 : *std::max_element(periods.begin(), periods.end()),
        static_cast<int>(whole), clients, output.disconnectedClients());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int fastSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int slowSeconds = argc > 2 ? std::atoi(argv[2]) : 20;
    // As the program does: wake-ups as close to the timer as the kernel can.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    std::printf("| clients | interval ms | s | cycles | sending thread CPU µs/sentence | process CPU µs/sentence"
                " | period median ms | p99 ms | max ms | clients with every byte | disconnected |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const int interval : { 1, 100 }) {
        for (const int clients : { 0, 1, 16 })
            run(clients, interval, interval == 1 ? fastSeconds : slowSeconds);
    }
    return 0;
}
