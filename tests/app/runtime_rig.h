#pragma once

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "app/scenario_setup.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_event_loop.h"
#include "platform/fake/fake_file_dialog.h"
#include "platform/fake/fake_message_sink.h"
#include "platform/fake/fake_output.h"
#include "platform/fake/fake_quit_requests.h"
#include "platform/fake/fake_random_source.h"
#include "platform/fake/fake_serial_port.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_shutdown_watchdog.h"
#include "platform/fake/fake_text_files.h"
#include "platform/fake/fake_timer.h"
#include "platform/posix/console_message_box.h"

namespace korvane::testing {

// What happened to the parts of a run, in order.
using Log = std::vector<std::string>;

// A port that notes its close; its callbacks come from the run's loop.
class LoggedPort : public platform::FakeSerialPort {
public:
    LoggedPort(Log& log, platform::EventLoop& loop)
        : FakeSerialPort(loop)
        , log_(log)
    {
    }
    void close() override
    {
        if (isOpen())
            log_.push_back("line closes");
        FakeSerialPort::close();
    }

private:
    Log& log_;
};

// Network outputs whose close finishes when the test says (or at once).
class FakeOutputs : public app::RunOutputs {
public:
    explicit FakeOutputs(Log& log)
        : log_(log)
    {
    }
    std::vector<platform::Output*> outputs() const override { return members; }
    void close(std::function<void()> closed) override
    {
        log_.push_back("outputs close");
        ++closeCalls;
        closed_ = std::move(closed);
        if (!closeLater)
            finishClose();
    }
    void finishClose()
    {
        if (auto f = std::move(closed_)) {
            closed_ = nullptr;
            f();
        }
    }

    bool closeLater = false;
    int closeCalls = 0;
    std::vector<platform::Output*> members; // none unless a test adds some

private:
    Log& log_;
    std::function<void()> closed_;
};

class FakeEcho : public app::SentenceEcho {
public:
    explicit FakeEcho(Log& log)
        : log_(log)
    {
    }
    void write(const std::string& sentence) override
    {
        written.push_back(sentence);
        echoed += sentence + "\r\n";
    }
    void writePiece(const std::string& bytes) override
    {
        written.push_back(bytes);
        echoed += bytes;
    }
    void finish(std::function<void()> done) override
    {
        log_.push_back("echo finishes");
        ++finishCalls;
        done_ = std::move(done);
        if (!finishLater)
            finished();
    }
    void finished()
    {
        if (auto f = std::move(done_)) {
            done_ = nullptr;
            f();
        }
    }

    std::vector<std::string> written;

    std::string echoed; // as a reader of the echo gets it
    bool finishLater = false;
    int finishCalls = 0;

private:
    Log& log_;
    std::function<void()> done_;
};

// One headless run (--device /dev/ttyUSB0 --echo) over fakes.
struct RuntimeRig {
    Log log;
    platform::FakeTimer timer;
    platform::FakeClock clock;
    platform::ScriptedRandomSource random { { 0.25f, 0.5f, 0.75f } };
    platform::FakeTextFiles files;
    platform::FakeSettingsStore store;
    platform::FakeMessageSink sink;
    platform::FakeEventLoop loop;
    platform::ConsoleMessageBox messages { sink, loop };
    platform::FakeFileDialog dialog;
    LoggedPort* port = nullptr; // owned by the run
    FakeOutputs outputs { log };
    // For a test to add to `outputs.members`: a server that sees its
    // clients come, and a datagram sender that cannot.
    platform::FakeOutput tcp { loop };
    platform::FakeOutput udp { loop };
    FakeEcho echo { log };
    platform::FakeQuitRequests quit;
    platform::FakeShutdownWatchdog watchdog;
    std::vector<platform::FakeTimer*> noticeTimers; // and the progress's
    bool progressLine = false; // standard error is a terminal
    std::unique_ptr<app::Runtime> runtime;

    // `before` sets up the parts before the run is made; `makeSimulationSource`
    // makes a scenario's source.
    explicit RuntimeRig(app::Options options = headless(), std::function<void(RuntimeRig&)> before = nullptr,
        app::SimulationSourceMaker makeSimulationSource = {})
    {
        app::SerialLine line;
        auto owned = std::make_unique<LoggedPort>(log, loop);
        port = owned.get();
        line.port = std::move(owned);
        line.overrideDevice = options.device;
        if (before)
            before(*this);
        runtime = std::make_unique<app::Runtime>(options,
            app::RuntimeParts { timer, clock, random, files, store, messages, dialog, std::move(line), outputs,
                options.echo ? &echo : nullptr, quit, &watchdog, loop, sink,
                [this] {
                    auto t = std::make_unique<platform::FakeTimer>();
                    noticeTimers.push_back(t.get());
                    return t;
                },
                progressLine, std::move(makeSimulationSource) });
        loop.onExit = [this](int status) { log.push_back("exit " + std::to_string(status)); };
    }

    static app::Options headless()
    {
        app::Options options;
        options.headless = true;
        options.device = "/dev/ttyUSB0";
        options.echo = true;
        return options;
    }

    // Turns the loop until the run exits (at most `limit` times).
    void runToExit(int limit = 1000)
    {
        for (int i = 0; i < limit && loop.exits == 0; ++i) {
            port->drain();
            timer.fire();
            loop.runPending();
        }
    }
};

} // namespace korvane::testing
