#pragma once

#include <string>

#include "platform/settings_store.h"

namespace korvane::platform {

// The settings file on a POSIX file system.
//
// Only a regular file is read, opened without waiting (a FIFO or a device
// put there is ignored, never opened). Writing replaces the file atomically:
// a new file beside the target, synced and renamed over it. A symbolic link
// is followed and the file it names is replaced in that file's own folder,
// so the link stays a link. The file keeps its mode (and owner, where the
// user may keep it); a new file gets 0666 less the umask. A file the
// effective user may not write is not written; where only the folder is
// closed to the user, the file is rewritten in place, so that a failure
// (a full disk) leaves the old content.
//
// Several programs may save at once: a save holds an exclusive lock
// (flock) on the file from its read to its write, and a read a shared one,
// so neither ever sees half a save and no save is built on a file another
// save is about to replace. A lock held by another program for longer than
// a moment is not waited for: the save is refused, the read goes ahead.
class PosixSettingsStore : public SettingsStore {
public:
    explicit PosixSettingsStore(std::string path);

    std::optional<Content> read() override;
    Written write(const std::string& bytes) override;
    Written update(const Change& change) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace korvane::platform
