#include "platform/output_fan_out.h"

#include <algorithm>
#include <utility>

namespace korvane::platform {

OutputFanOut::~OutputFanOut()
{
    for (auto& output : outputs_) {
        output->onClosed = nullptr;
        output->onFailure = nullptr;
        output->onNotice = nullptr;
        output->onConsumerArrived = nullptr;
    }
}

void OutputFanOut::add(std::unique_ptr<Output> output, const std::string& subject)
{
    output->onNotice = [this](const Notice& notice) {
        if (onNotice)
            onNotice(notice);
    };
    // Already raised from the loop by the member.
    output->onConsumerArrived = [this] {
        if (onConsumerArrived)
            onConsumerArrived();
    };
    // A failed output ends nothing: the line and the other outputs go on.
    output->onFailure = [this, subject](const std::string& reason) {
        if (onNotice)
            onNotice(Notice { Notice::Kind::Event, subject, "has stopped: " + reason, {} });
    };
    outputs_.push_back(std::move(output));
}

std::vector<Output*> OutputFanOut::members() const
{
    std::vector<Output*> members;
    for (const auto& output : outputs_)
        members.push_back(output.get());
    return members;
}

bool OutputFanOut::seesConsumers() const
{
    for (const auto& output : outputs_)
        if (output->seesConsumers())
            return true;
    return false;
}

bool OutputFanOut::consumerPresent() const
{
    for (const auto& output : outputs_)
        if (output->isOpen() && output->consumerPresent())
            return true;
    return false;
}

std::size_t OutputFanOut::backlogBytes()
{
    std::size_t most = 0;
    for (const auto& output : outputs_)
        if (output->isOpen())
            most = std::max(most, output->backlogBytes());
    return most;
}

void OutputFanOut::send(std::string_view sentence)
{
    if (closing_)
        return;
    for (auto& output : outputs_)
        output->send(sentence);
}

void OutputFanOut::close()
{
    if (closing_)
        return;
    closing_ = true;
    // Said from the loop even when no output was open to wait for.
    closes_ = std::make_unique<CloseGroup>([this] { posted_.raise(onClosed); });
    for (auto& output : outputs_) {
        if (!output->isOpen())
            continue;
        output->onClosed = closes_->member();
        output->close();
    }
    closes_->seal();
}

} // namespace korvane::platform
