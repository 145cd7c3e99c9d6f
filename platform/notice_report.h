#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_sink.h"
#include "platform/notice.h"
#include "platform/timer.h"

namespace korvane::platform {

// Says notices to a person at a terminal without flooding it. An event is
// said at once; events of a kind that comes in storms (one that names its
// kind, such as clients connecting and leaving) are said at once only up to
// kEventsAtOnce a period, and the rest counted and said in one line when
// the period is over, one line a period for as long as the storm lasts. A
// state (a line or client falling behind, datagrams refused)
// is said when it begins and when it ends, but at most one line per state
// and subject each period: what happens meanwhile is counted and said when
// the period is over, with the state as it is then. A line that flips
// between keeping up and falling behind with every sentence so costs one
// line every few seconds, not two per sentence.
class NoticeReport {
public:
    static constexpr int kPeriodMs = 5000;
    static constexpr int kEventsAtOnce = 5;

    // `makeTimer` gives a fresh single-shot timer for each state's quiet period.
    NoticeReport(MessageSink& sink, std::function<std::unique_ptr<Timer>()> makeTimer, int periodMs = kPeriodMs);
    ~NoticeReport();
    NoticeReport(const NoticeReport&) = delete;
    NoticeReport& operator=(const NoticeReport&) = delete;

    void report(const Notice& notice);
    // How many states are remembered: those on, or said within a period.
    std::size_t trackedStates() const { return states_.size(); }
    // How many kinds of event are remembered: those within a period.
    std::size_t trackedEventKinds() const { return bursts_.size(); }

private:
    struct State {
        bool on = false; // as the last notice left it
        bool saidOn = false; // as the last line said it
        long began = 0; // Began notices since the last line
        std::string beganText;
        std::string endedText;
        std::unique_ptr<Timer> quiet; // running while no line may be said
    };
    struct Burst {
        int saidAtOnce = 0; // this period
        std::vector<std::pair<std::string, long>> counted; // tally, how many; in order of first coming
        std::string lastText;
        std::unique_ptr<Timer> period; // running while events are counted
    };
    using Key = std::pair<std::string, std::string>; // subject, state

    void reportEvent(const Notice& notice);
    void forgetWhatIsOver();
    void periodOver(const Key& key);
    void burstPeriodOver(const Key& key);
    void say(const Key& key, State& s, bool withCount);

    MessageSink& sink_;
    std::function<std::unique_ptr<Timer>()> makeTimer_;
    int periodMs_;
    std::map<Key, State> states_;
    std::map<Key, Burst> bursts_;
};

} // namespace korvane::platform
