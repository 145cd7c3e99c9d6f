/*
 * Plays a recorded file one line per tick, reading one line ahead so that the run ends right after
 * the last line of a complete file. readAhead holds at most one due line; tick reports it once and
 * then offers it until the line takes it; afterSent reads the next line at once so that End or
 * Error ends the run without another tick.
 */
#include "transmission/playback_source.h"

#include <utility>

namespace korvane {

using Status = platform::LineStream::Status;

namespace {

SourceStep stepWhenNothingIsDue(Status status)
{
    // NotYet (a FIFO not written yet) waits instead of ending.
    switch (status) {
    case Status::End:
        return SourceStep::Ended;
    case Status::Error:
        return SourceStep::Failed;
    default:
        return SourceStep::NotReady;
    }
}

} // namespace

PlaybackSource::PlaybackSource(std::unique_ptr<platform::LineStream> stream, ReadingReport report)
    : stream_(std::move(stream))
    , report_(std::move(report))
{
}

Status PlaybackSource::readAhead()
{
    // End and Error stick: later calls return them without reading again.
    if (due_ || last_ == Status::End || last_ == Status::Error)
        return last_;
    std::string line;
    last_ = stream_->next(line);
    if (last_ == Status::Line) {
        line_ = std::move(line);
        due_ = true;
        reported_ = false;
    }
    return last_;
}

SourceStep PlaybackSource::start()
{
    // An empty file ends before anything is waited for.
    return stepWhenNothingIsDue(readAhead());
}

SourceStep PlaybackSource::tick(SentenceLine& line)
{
    if (!due_)
        readAhead();
    if (!due_)
        return stepWhenNothingIsDue(last_);
    if (!line.hasRoomForLine())
        return SourceStep::NotReady;
    if (!reported_) {
        reported_ = true;
        if (report_)
            report_(nmea::parse(line_));
        // The report runs outside code here and may end the transmission, so the line is checked
        // before the put.
        if (!line.open())
            return SourceStep::NotReady;
    }
    if (!line.put(line_))
        return SourceStep::NotReady;
    due_ = false;
    return SourceStep::Sent;
}

SourceStep PlaybackSource::afterSent()
{
    const Status status = readAhead();
    // A line read now, or NotYet, still counts as Sent, so the run goes on to the next tick.
    return status == Status::End || status == Status::Error ? stepWhenNothingIsDue(status) : SourceStep::Sent;
}

} // namespace korvane
