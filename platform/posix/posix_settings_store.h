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
// closed to the user, the file is rewritten in place.
class PosixSettingsStore : public SettingsStore {
public:
    explicit PosixSettingsStore(std::string path);

    std::optional<Content> read() override;
    Written write(const std::string& bytes) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace korvane::platform
