#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_rate.h"
#include "platform/posted_calls.h"
#include "platform/serial_line.h"

namespace korvane::testing {

// A line whose consumer reads 480 bytes a second from the moment a byte is
// written: what it holds is what that reader has not read yet. Every
// sentence's arrival (its last byte read) is worked out as it is written.
class LineReadAt480 : public platform::SerialLine {
public:
    using Clock = platform::LineRate::Clock;
    using Seconds = std::chrono::duration<double>;

    struct Arrival {
        std::string sentence; // without CR LF
        Clock::time_point written;
        Clock::time_point read;
    };

    LineReadAt480(platform::EventLoop& loop, const Clock::time_point& now)
        : posted_(loop)
        , now_(now)
    {
    }

    bool open(const std::string&, std::string&) override { return open_ = true; }
    bool isOpen() const override { return open_; }
    bool write(std::string_view bytes) override
    {
        if (!open_)
            return false;
        rate_.sent(bytes.size(), now_);
        freeAt_ = std::max(freeAt_, now_)
            + std::chrono::duration_cast<Clock::duration>(Seconds(double(bytes.size()) / 480.0));
        written += bytes;
        arrivals.push_back({ std::string(bytes.substr(0, bytes.size() - 2)), now_, freeAt_ });
        return true;
    }
    std::size_t pendingBytes() const override { return rate_.backlog(now_); }
    std::size_t refusedWrites() const override { return 0; }
    void close() override
    {
        if (!open_)
            return;
        open_ = false;
        closedAt = now_;
        posted_.post([this] {
            if (onClosed)
                onClosed();
        });
    }
    bool isDraining() const override { return false; }

    // When the reader will have read everything written so far.
    Clock::time_point allReadAt() const { return freeAt_; }

    std::string written;
    std::vector<Arrival> arrivals;
    Clock::time_point closedAt {};

private:
    platform::PostedCalls posted_;
    const Clock::time_point& now_;
    platform::LineRate rate_;
    Clock::time_point freeAt_ {};
    bool open_ = false;
};

} // namespace korvane::testing
