#pragma once

#include <functional>

namespace korvane::platform {

// Watches one descriptor for room to write. While watched, onWritable is
// raised from the event loop each time the descriptor can take more.
class WriteReadiness {
public:
    virtual ~WriteReadiness() = default;
    virtual void watch(bool on) = 0;
    virtual bool watching() const = 0;

    std::function<void()> onWritable;
};

} // namespace korvane::platform
