/*
 * Writes a line to the given stream each time the window state's lineOverloaded flag actually
 * changes, one when it sets and one when it clears; std::endl flushes each at once.
 */
#include "app/overload_report.h"

namespace korvane::app {

OverloadReport::OverloadReport(WindowState& state, std::ostream& out)
    : state_(state)
    , out_(out)
    , said_(state.lineOverloaded.get())
{
    subscription_ = state_.subscribe([this](Control control) {
        if (control == Control::LineOverloaded)
            changed();
    });
}

OverloadReport::~OverloadReport()
{
    state_.unsubscribe(subscription_);
}

void OverloadReport::changed()
{
    const bool overloaded = state_.lineOverloaded.get();
    // Starting from the flag's value at construction means an overload already present is never
    // reported.
    if (overloaded == said_)
        return;
    said_ = overloaded;
    if (overloaded)
        out_ << "korvane: Leitung überlastet: the line takes sentences slower than they come; holding back"
             << std::endl;
    else
        out_ << "korvane: the line keeps up again" << std::endl;
}

} // namespace korvane::app
