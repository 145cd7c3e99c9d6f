/*
 * Watches the window state's lineOverloaded flag and turns each real change of it into a Began or
 * Ended notice under the key kState. The subject is asked for at the moment of each notice.
 */
#include "app/overload_notices.h"

namespace korvane::app {

OverloadNotices::OverloadNotices(
    WindowState& state, std::function<std::string()> subject, std::function<void(const platform::Notice&)> notify)
    : state_(state)
    , subject_(std::move(subject))
    , notify_(std::move(notify))
    , said_(state.lineOverloaded.get())
{
    subscription_ = state_.subscribe([this](Control control) {
        if (control == Control::LineOverloaded)
            changed();
    });
}

OverloadNotices::~OverloadNotices()
{
    state_.unsubscribe(subscription_);
}

void OverloadNotices::changed()
{
    const bool overloaded = state_.lineOverloaded.get();
    // said_ starts from the flag's value at construction, so an overload already under way is not
    // announced, and a change call that finds the same value says nothing.
    if (overloaded == said_)
        return;
    said_ = overloaded;
    using Kind = platform::Notice::Kind;
    if (overloaded)
        notify_({ Kind::Began, subject_(), "the line takes sentences slower than they come; holding back", kState });
    else
        notify_({ Kind::Ended, subject_(), "the line keeps up again", kState });
}

} // namespace korvane::app
