/*
 * Keeps queued writes in one string with a deque of their lengths; the device consumes from the
 * front, and taken_ counts bytes of the front write already taken, which stay in the buffer until
 * erased.
 */
#include "platform/write_queue.h"

namespace korvane::platform {

bool WriteQueue::offer(std::string_view bytes)
{
    if (bytes.empty())
        return true;
    // Checked before appending, so one accepted write may carry the size past capacity.
    if (size() >= capacity_) {
        countRefused(bytes.size());
        return false;
    }
    if (taken_ > 0 && taken_ >= bytes_.size() / 2) {
        // Keep the buffer from growing with what was taken long ago.
        bytes_.erase(0, taken_);
        // The front write now starts the buffer: 60 of its 80 bytes taken leaves its length 20.
        lengths_.front() -= taken_;
        taken_ = 0;
    }
    bytes_.append(bytes);
    lengths_.push_back(bytes.size());
    return true;
}

void WriteQueue::countRefused(std::size_t bytes)
{
    ++refusedWrites_;
    refusedBytes_ += bytes;
}

void WriteQueue::took(std::size_t n)
{
    if (n > size())
        n = size();
    while (n > 0) {
        const std::size_t restOfFront = lengths_.front() - taken_;
        if (n < restOfFront) {
            taken_ += n;
            return;
        }
        n -= restOfFront;
        bytes_.erase(0, lengths_.front());
        lengths_.pop_front();
        taken_ = 0;
    }
    if (lengths_.empty()) {
        bytes_.clear();
        taken_ = 0;
    }
}

std::size_t WriteQueue::dropUnbegun()
{
    const std::size_t before = size();
    if (taken_ == 0) {
        clear();
        return before;
    }
    // bytes_ begins with the front write, so cutting to its length keeps only its untaken rest.
    bytes_.resize(lengths_.front());
    lengths_.resize(1);
    return before - size();
}

void WriteQueue::clear()
{
    bytes_.clear();
    lengths_.clear();
    taken_ = 0;
}

} // namespace korvane::platform
