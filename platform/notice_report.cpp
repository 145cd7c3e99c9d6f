#include "platform/notice_report.h"

#include <algorithm>

#include "platform/problem_texts.h"

namespace korvane::platform {

NoticeReport::NoticeReport(MessageSink& sink, std::function<std::unique_ptr<Timer>()> makeTimer, int periodMs)
    : sink_(sink)
    , makeTimer_(std::move(makeTimer))
    , periodMs_(periodMs)
{
}

NoticeReport::~NoticeReport()
{
    // The timers' handlers refer to this object.
    for (auto& [key, state] : states_)
        if (state.quiet)
            state.quiet->onTick = nullptr;
    for (auto& [key, burst] : bursts_)
        if (burst.period)
            burst.period->onTick = nullptr;
}

void NoticeReport::report(const Notice& notice)
{
    if (notice.kind == Notice::Kind::Event) {
        if (notice.state.empty())
            sink_.say(messages::consoleText(notice.subject, notice.text));
        else
            reportEvent(notice);
        return;
    }
    forgetWhatIsOver();
    const Key key { notice.subject, notice.state };
    auto found = states_.find(key);
    // A state that never began has nothing to end.
    if (notice.kind == Notice::Kind::Ended && (found == states_.end() || (!found->second.on && !found->second.saidOn)))
        return;
    State& s = states_[key];
    if (!s.quiet) {
        s.quiet = makeTimer_();
        s.quiet->onTick = [this, key] { periodOver(key); };
    }
    if (notice.kind == Notice::Kind::Began) {
        s.on = true;
        ++s.began;
        s.beganText = notice.text;
    } else {
        s.on = false;
        s.endedText = notice.text;
    }
    if (!s.quiet->isActive())
        say(key, s, false);
}

void NoticeReport::reportEvent(const Notice& notice)
{
    forgetWhatIsOver();
    const Key key { notice.subject, notice.state };
    Burst& b = bursts_[key];
    if (!b.period) {
        b.period = makeTimer_();
        b.period->onTick = [this, key] { burstPeriodOver(key); };
    }
    if (!b.period->isActive()) {
        b.saidAtOnce = 0;
        b.period->start(periodMs_);
    }
    if (b.saidAtOnce < kEventsAtOnce) {
        ++b.saidAtOnce;
        sink_.say(messages::consoleText(notice.subject, notice.text));
        return;
    }
    auto found = std::find_if(
        b.counted.begin(), b.counted.end(), [&](const auto& entry) { return entry.first == notice.tally; });
    if (found == b.counted.end())
        b.counted.emplace_back(notice.tally, 1);
    else
        ++found->second;
    b.lastText = notice.text;
}

// "in the last 5 s: 120 more clients connected, 119 left; the last: client
// 127.0.0.1:40112 left (it hung up)". While events keep coming, the next
// period says nothing at once, only its own count at its end.
void NoticeReport::burstPeriodOver(const Key& key)
{
    Burst& b = bursts_[key];
    if (b.counted.empty())
        return;
    const long seconds = (periodMs_ + 999) / 1000;
    std::string text = "in the last " + std::to_string(seconds) + " s:";
    bool first = true;
    for (const auto& [tally, count] : b.counted) {
        text += (first ? " " : ", ") + std::to_string(count);
        if (first)
            text += " more " + key.second;
        if (!tally.empty())
            text += " " + tally;
        first = false;
    }
    text += "; the last: " + b.lastText;
    sink_.say(messages::consoleText(key.first, text));
    b.counted.clear();
    b.saidAtOnce = kEventsAtOnce;
    b.period->start(periodMs_);
}

// A state that is over, was said to be over and has had its quiet period
// behaves as one never seen. Forgotten, so that states named after what
// comes and goes (a TCP client) do not pile up over a long run. Not from a
// timer's own tick: that would destroy the timer inside it.
void NoticeReport::forgetWhatIsOver()
{
    std::erase_if(states_, [](const auto& entry) {
        const State& s = entry.second;
        return !s.on && !s.saidOn && s.began == 0 && !(s.quiet && s.quiet->isActive());
    });
    std::erase_if(bursts_, [](const auto& entry) {
        const Burst& b = entry.second;
        return b.counted.empty() && !(b.period && b.period->isActive());
    });
}

void NoticeReport::periodOver(const Key& key)
{
    State& s = states_[key];
    // Nothing happened since the last line: the next change is said at once.
    if (s.began == 0 && s.on == s.saidOn)
        return;
    say(key, s, true);
}

void NoticeReport::say(const Key& key, State& s, bool withCount)
{
    std::string text = s.on ? s.beganText : s.endedText;
    if (withCount && s.began > 0) {
        const long seconds = (periodMs_ + 999) / 1000;
        text += " (" + key.second + " began "
            + (s.began == 1 ? std::string("once") : std::to_string(s.began) + " times") + " in the last "
            + std::to_string(seconds) + " s)";
    }
    sink_.say(messages::consoleText(key.first, text));
    s.saidOn = s.on;
    s.began = 0;
    s.quiet->start(periodMs_);
}

} // namespace korvane::platform
