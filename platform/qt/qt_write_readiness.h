#pragma once

#include <memory>

#include "platform/write_readiness.h"

class QSocketNotifier;

namespace korvane::platform {

// Readiness to write, from a QSocketNotifier on the Qt event loop.
class QtWriteReadiness : public WriteReadiness {
public:
    explicit QtWriteReadiness(int fd);
    ~QtWriteReadiness() override;
    QtWriteReadiness(const QtWriteReadiness&) = delete;
    QtWriteReadiness& operator=(const QtWriteReadiness&) = delete;

    void watch(bool on) override;
    bool watching() const override;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace korvane::platform
