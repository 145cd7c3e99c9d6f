#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace korvane::platform {

// The settings file, read and written whole. It is small by nature, so only
// its first kMaxBytes are ever read: a huge or endless file costs no more
// than a small one.
class SettingsStore {
public:
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    struct Content {
        std::string bytes; // at most kMaxBytes
        bool cut = false; // the file went on beyond kMaxBytes
    };

    struct Written {
        bool ok = false;
        std::string problem; // why not, in one line, when !ok
    };

    virtual ~SettingsStore() = default;

    // Nothing when there is no regular file to read: none at all, or a FIFO,
    // a device or a directory, which are never opened in a way that waits.
    virtual std::optional<Content> read() = 0;

    // Replaces the file's content with `bytes`, honouring its protection:
    // a file the user may not write, or one that is not a regular file, is
    // left as it is.
    virtual Written write(const std::string& bytes) = 0;

    // What a save makes of the file as it is now (nothing: no file to read).
    using Change = std::function<std::string(const std::optional<Content>& now)>;

    // Reads the file and writes what `change` makes of it, as write() does,
    // with no other save in between: each save builds on the one before it,
    // whole. A store nobody else shares simply reads, then writes.
    virtual Written update(const Change& change) { return write(change(read())); }
};

} // namespace korvane::platform
