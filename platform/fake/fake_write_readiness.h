#pragma once

#include "platform/write_readiness.h"

namespace korvane::platform {

// Readiness the test announces: becomeWritable() raises onWritable if the
// descriptor is watched, as the event loop would.
class FakeWriteReadiness : public WriteReadiness {
public:
    void watch(bool on) override { watching_ = on; }
    bool watching() const override { return watching_; }

    bool becomeWritable()
    {
        if (!watching_)
            return false;
        if (onWritable)
            onWritable();
        return true;
    }

private:
    bool watching_ = false;
};

} // namespace korvane::platform
