#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nmea/sentence_reading.h"

namespace korvane {

// The line a source puts its sentences on, as the transmission offers it.
class SentenceLine {
public:
    virtual ~SentenceLine() = default;
    // False once the transmission has ended under the source (Quit, a
    // device failure): the source then does nothing more.
    virtual bool open() const = 0;
    // Whether the line may take one more whole line of a file, or a whole
    // simulated cycle, now; when it may not, the window is told that the
    // line is overloaded.
    virtual bool hasRoomForLine() = 0;
    virtual bool hasRoomForCycle() = 0;
    // The same for a source that waits for room rather than hold its cycle
    // back (a scripted run as fast as the line takes it): the line counts as
    // behind only once it has been for a while, as for a played line.
    virtual bool hasRoomForCycleWithoutHolding() { return hasRoomForCycle(); }
    // How many bytes of a recording sent as fast as the line takes it may be
    // handed to the line now, in whole lines, without asking again (asking
    // costs a port a look at the kernel's buffers); 0 when none.
    virtual std::size_t roomForBurst() { return hasRoomForLine() ? 1 : 0; }
    // Hands `sentence` (without CR LF) to the port. True when the port took
    // it whole; only then is it logged, passed on and given to the other
    // outputs. When the port refused it, nothing of it is on the line.
    virtual bool put(const std::string& sentence) = 0;
    // As put, but without the CR LF: a sentence cut short on the wire (a
    // scripted fault), which the next line then runs on from.
    virtual bool putUnterminated(const std::string& bytes) = 0;
    // Hands several sentences to the port in one write, all or none. When
    // all were taken, each is logged, passed on and given to the other
    // outputs as after put(); true then, while the transmission goes on.
    virtual bool putAll(const std::vector<std::string>& sentences) = 0;
    // How many more lines go out before the count limit ends the
    // transmission; nothing when there is no limit.
    virtual std::optional<long> linesLeft() const = 0;
    // A simulated sentence the line did not take (its cycle held back): the
    // other outputs (network clients) still get it, since the serial line's
    // backlog must never hold them back.
    virtual void passOn(const std::string& sentence) = 0;
};

// Where a source tells what each of its sentences says, as it reads it.
using ReadingReport = std::function<void(const nmea::Reading&)>;

// What one pacing tick of a source came to.
enum class SourceStep {
    Sent, // a whole cycle or line went out; it counts
    HeldBack, // the line was too busy: this cycle (or the rest of it) is dropped whole
    NotReady, // nothing went out, and what is due must wait: ask again soon
    Ended, // the source has nothing more; nothing went out
    Failed, // the source cannot go on (a read error); nothing went out
};

// Where a transmission's sentences come from: the simulated receiver or a
// recorded file. The transmission paces it, counts what it sent and ends it.
class SentenceSource {
public:
    virtual ~SentenceSource() = default;
    // Called once the transmission runs; Ended or Failed end it at once.
    virtual SourceStep start() { return SourceStep::NotReady; }
    // The pacing interval has passed (or, after NotReady, a short wait).
    virtual SourceStep tick(SentenceLine& line) = 0;
    // After Sent: Ended or Failed when nothing can follow; otherwise Sent.
    virtual SourceStep afterSent() { return SourceStep::Sent; }
    // After Sent: how many lines that step sent, each counting on its own
    // (a batch of a recording sent as fast as the line takes it). A cycle
    // counts once.
    virtual long linesSent() { return 1; }
    // How long until the next tick, once the transmission has started and
    // after each Sent or HeldBack step. A source with its own timeline (a
    // recording at its recorded pace, a scripted run) decides it; 0 means as
    // soon as the loop is free again. By default, the pacing interval.
    virtual int nextTickMs(int intervalMs) { return intervalMs; }
    // After Sent: whether the next line is due already (the rest of an
    // epoch, a recording sent as fast as the line takes it). It is then
    // ticked at once, in the same turn of the loop, up to a bound that keeps
    // the loop answering; each line still counts on its own.
    virtual bool moreDueNow() { return false; }
    // After NotReady: how long until the next tick. By default the short
    // retry the transmission offers; a source that knows when its next line
    // is due says so.
    virtual int notReadyDelayMs(int retryMs) { return retryMs; }
};

} // namespace korvane
