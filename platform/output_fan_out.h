#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/close_group.h"
#include "platform/event_loop.h"
#include "platform/output.h"
#include "platform/posted_calls.h"

namespace korvane::platform {

// Several outputs as one: every sentence goes to each of them, in the order
// they were added. Each keeps its own backlog, so one that stalls holds back
// none of the others. Their notices come out of the fan-out's onNotice as
// they are, and so does a consumer arriving at any of them; an output that fails is said as a notice too (its subject,
// "has stopped: REASON") and ends nothing: the others go on. close() closes them all and raises onClosed once the last
// one has closed.
class OutputFanOut : public Output {
public:
    explicit OutputFanOut(EventLoop& loop)
        : posted_(loop)
    {
    }
    ~OutputFanOut() override;
    OutputFanOut(const OutputFanOut&) = delete;
    OutputFanOut& operator=(const OutputFanOut&) = delete;

    // Takes an open output; `subject` names it in the notice of a failure.
    void add(std::unique_ptr<Output> output, const std::string& subject);
    std::size_t size() const { return outputs_.size(); }
    bool empty() const { return outputs_.empty(); }
    std::vector<Output*> members() const;

    // To every output still open.
    void send(std::string_view sentence) override;
    // Until close().
    bool isOpen() const override { return !closing_; }
    void close() override;
    // A consumer of any of them is one of the whole: a TCP client connecting
    // to any server raises onConsumerArrived.
    bool seesConsumers() const override;
    bool consumerPresent() const override;
    // The most that waits in any of them.
    std::size_t backlogBytes() override;

private:
    PostedCalls posted_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unique_ptr<CloseGroup> closes_;
    bool closing_ = false;
};

} // namespace korvane::platform
