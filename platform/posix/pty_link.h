#pragma once

#include <string>

namespace korvane::platform {

// A symbolic link that names a pseudo-terminal's slave side under a fixed
// path, for consumers that are set up once with a device name.
//
// Only what is ours is touched. The link is made under a fresh temporary
// name by a call that never overwrites, then moved onto `link` in one step.
// Something already at `link` is replaced only when it is a link into
// /dev/pts/ whose terminal no longer exists (left by a run that did not end
// cleanly): a terminal that exists is held by a live process, which may be
// another Korvane sending there.
//
// "" on success, otherwise why nothing was placed.
std::string placePtyLink(const std::string& link, const std::string& slavePath);

// Removes `link` if it still names `slavePath`; anything else there now
// belongs to someone else and stays.
void removePtyLink(const std::string& link, const std::string& slavePath);

// Whether `path` names the master side of a pseudo-terminal (/dev/ptmx, or
// an old-style /dev/pty?? master). Writing there sends nothing anywhere. The
// device is looked at, never opened.
bool isPseudoTerminalMaster(const std::string& path);

} // namespace korvane::platform
