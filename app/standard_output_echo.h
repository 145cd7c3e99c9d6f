#pragma once

#include <iostream>

#include "app/echo_stream.h"
#include "app/sentence_echo.h"

namespace korvane::app {

// --echo: every sent sentence on standard output, never making the event
// loop wait; its own notices go to standard error.
class StandardOutputEcho : public SentenceEcho {
public:
    StandardOutputEcho()
        : stream_(std::cerr)
    {
        stream_.onFailed = [this](int error) {
            if (onFailed)
                onFailed(error);
        };
    }

    void write(const std::string& sentence) override { stream_.write(sentence); }
    void finish(std::function<void()> done) override { stream_.finish(std::move(done)); }

private:
    EchoStream stream_;
};

} // namespace korvane::app
