#pragma once

#include "platform/posix/descriptor_writer.h"

namespace korvane::platform {

// Opens /dev/null onto any of descriptors 0, 1 and 2 that is closed. Run
// first thing, before anything else is opened: otherwise the first file or
// terminal opened would take the free number, and what is printed for the
// user would go there as data.
void openMissingStandardDescriptors();

// A descriptor of our own onto standard output or standard error, and how
// to write to it so that a write never waits for whoever reads it.
struct StandardStream {
    int fd = -1; // ours to close; -1: the descriptor could not be had (errno says why)
    DescriptorWriter::Kind kind = DescriptorWriter::Kind::Stream;
};

// `standardFd` (1 or 2) as a descriptor whose writes never wait, whatever it
// is, leaving the shell's own descriptor and its flags as they were:
//  - a pipe, FIFO or terminal is opened anew without blocking, so a reader
//    that stalls (or Ctrl-S on the terminal) costs a write EAGAIN, not a wait;
//  - a socket is written with send(MSG_DONTWAIT), which waits for nothing
//    without touching the flags the other holders of the socket see;
//  - a regular file (or a block device) never makes a write wait for a
//    reader, so it is written as it is, at the offset the shell shares.
// Where a pipe or terminal cannot be opened anew (no /proc), the descriptor
// itself is made non-blocking: the line must never wait for a message.
StandardStream openStandardStreamWithoutBlocking(int standardFd);

} // namespace korvane::platform
