#pragma once

#include <ostream>

#include "state/window_state.h"

namespace korvane::app {

// Without a window nobody sees "Leitung überlastet": says on a stream, once,
// when the line falls behind and once when it keeps up again, for as long as
// the object lives.
class OverloadReport {
public:
    OverloadReport(WindowState& state, std::ostream& out);
    ~OverloadReport();
    OverloadReport(const OverloadReport&) = delete;
    OverloadReport& operator=(const OverloadReport&) = delete;

private:
    void changed();

    WindowState& state_;
    std::ostream& out_;
    bool said_ = false;
    int subscription_ = 0;
};

} // namespace korvane::app
