#pragma once

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace korvane::platform {

// Writes all of `bytes` to a blocking descriptor (a regular file being
// saved), going on after an interrupted or partial write. False on an error.
inline bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace korvane::platform
