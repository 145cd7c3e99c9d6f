#pragma once

#include "app/echo_stream.h"
#include "app/sentence_echo.h"

namespace korvane::app {

// --echo: every sent sentence on standard output, never making the event
// loop wait; its notices go where the run's other notices go.
class StandardOutputEcho : public SentenceEcho {
public:
    StandardOutputEcho()
    {
        stream_.onFailed = [this](int error) {
            if (onFailed)
                onFailed(error);
        };
        stream_.onNotice = [this](const platform::Notice& notice) {
            if (onNotice)
                onNotice(notice);
        };
    }

    void write(const std::string& sentence) override { stream_.write(sentence); }
    void finish(std::function<void()> done) override { stream_.finish(std::move(done)); }

private:
    EchoStream stream_;
};

} // namespace korvane::app
