#include "app/echo_output.h"

#include <cerrno>
#include <unistd.h>

#include "app/quit_requested.h"

namespace korvane::app {

Echo echoLine(const std::string& sentence)
{
    // One write of the whole line, so a reader never sees half of it from us.
    std::string line = sentence + '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) {
            if (quitRequested())
                return Echo::Abandoned;
            continue;
        }
        if (n <= 0)
            return Echo::Failed;
        done += static_cast<std::size_t>(n);
    }
    return Echo::Written;
}

} // namespace korvane::app
