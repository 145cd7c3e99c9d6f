#include "app/standard_error_sink.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace korvane::app {
namespace {

// Where Qt's messages go while a StandardErrorSink lives. Qt may speak from
// any thread; only the event loop's own is routed here, the others (which
// hold up no line) keep Qt's own way.
platform::MessageSink* qtMessagesTo = nullptr;
std::thread::id loopThread;
QtMessageHandler qtOwnHandler = nullptr;

void routeQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A warning about the sink's own notifier, said while it writes, goes
    // Qt's own way rather than round again.
    static bool saying = false;
    if (qtMessagesTo && !saying && type != QtFatalMsg && std::this_thread::get_id() == loopThread) {
        saying = true;
        qtMessagesTo->say(message.toStdString());
        saying = false;
        return;
    }
    if (qtOwnHandler)
        qtOwnHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

StandardErrorSink::StandardErrorSink(bool terminal)
    : stream_(platform::openStandardStreamWithoutBlocking(STDERR_FILENO))
    , direct_(std::cerr, terminal)
{
    if (stream_.fd < 0)
        return;
    readiness_ = std::make_unique<platform::QtWriteReadiness>(stream_.fd);
    sink_ = std::make_unique<platform::DescriptorMessageSink>(stream_.fd, stream_.kind, *readiness_, terminal);
    qtMessagesTo = this;
    loopThread = std::this_thread::get_id();
    qtOwnHandler = qInstallMessageHandler(routeQtMessage);
}

StandardErrorSink::~StandardErrorSink()
{
    if (qtMessagesTo == this) {
        qInstallMessageHandler(qtOwnHandler);
        qtMessagesTo = nullptr;
    }
    sink_.reset();
    readiness_.reset();
    if (stream_.fd >= 0)
        ::close(stream_.fd);
}

void StandardErrorSink::say(const std::string& text)
{
    if (sink_)
        sink_->say(text);
    else
        direct_.say(text);
}

void StandardErrorSink::status(const std::string& text)
{
    if (sink_)
        sink_->status(text);
    else
        direct_.status(text);
}

} // namespace korvane::app
