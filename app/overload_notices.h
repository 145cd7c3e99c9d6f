#pragma once

#include <functional>
#include <string>

#include "platform/notice.h"
#include "state/window_state.h"

namespace korvane::app {

// Without a window nobody sees "Leitung überlastet": turns the line falling
// behind and keeping up again into notices about `subject` (the line's
// device), for as long as the object lives. How often they are said is the
// NoticeReport's business.
class OverloadNotices {
public:
    static constexpr const char* kState = "overload";

    OverloadNotices(
        WindowState& state, std::function<std::string()> subject, std::function<void(const platform::Notice&)> notify);
    ~OverloadNotices();
    OverloadNotices(const OverloadNotices&) = delete;
    OverloadNotices& operator=(const OverloadNotices&) = delete;

private:
    void changed();

    WindowState& state_;
    std::function<std::string()> subject_;
    std::function<void(const platform::Notice&)> notify_;
    bool said_ = false;
    int subscription_ = 0;
};

} // namespace korvane::app
