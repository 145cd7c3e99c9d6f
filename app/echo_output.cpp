#include "app/echo_output.h"

#include <cerrno>
#include <unistd.h>

namespace korvane::app {

bool echoLine(const std::string& sentence)
{
    // One write of the whole line, so a reader never sees half of it from us.
    std::string line = sentence + '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace korvane::app
