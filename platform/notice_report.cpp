#include "platform/notice_report.h"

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
}

void NoticeReport::report(const Notice& notice)
{
    if (notice.kind == Notice::Kind::Event) {
        sink_.say(messages::consoleText(notice.subject, notice.text));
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
