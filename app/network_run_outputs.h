/*
 * Adapts a borrowed NetworkOutputs to RunOutputs: outputs and close pass straight through, and
 * notices are relayed to this object's onNotice. The destructor clears that relay so the outputs
 * stop calling into this object. The referenced NetworkOutputs must outlive it.
 */
#pragma once

#include "app/network_outputs.h"
#include "app/run_outputs.h"

namespace korvane::app {

// The network servers and senders of a run as its further outputs.
class NetworkRunOutputs : public RunOutputs {
public:
    explicit NetworkRunOutputs(NetworkOutputs& outputs)
        : outputs_(outputs)
    {
        outputs_.setOnNotice([this](const platform::Notice& notice) {
            if (onNotice)
                onNotice(notice);
        });
    }
    ~NetworkRunOutputs() override { outputs_.setOnNotice(nullptr); }
    NetworkRunOutputs(const NetworkRunOutputs&) = delete;
    NetworkRunOutputs& operator=(const NetworkRunOutputs&) = delete;

    std::vector<platform::Output*> outputs() const override { return outputs_.outputs(); }
    void close(std::function<void()> closed) override { outputs_.close(std::move(closed)); }

private:
    NetworkOutputs& outputs_;
};

} // namespace korvane::app
