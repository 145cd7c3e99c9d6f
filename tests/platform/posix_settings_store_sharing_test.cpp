// Korvane.ini shared: several programs saving at once while another reads,
// and a save on a full disk. A reader or a saver sees the old file or the
// new one, never a mix, and a save that cannot complete leaves the old file.

#include "platform/posix/posix_settings_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "as_ordinary_user.h"

namespace korvane::platform {
namespace {

using namespace settings_testing;

// The only form the shared file ever has when whole: a window's port, the
// COM lines a user wrote by hand, and a count of the saves so far.
std::string version(int port, int saves)
{
    return "Port=" + std::to_string(port) + "\r\nCOM3=/dev/ttyUSB0\r\nSaves=" + std::to_string(saves)
        + "\r\nCOM5=/dev/ttyUSB1\r\n";
}

// The count of saves in a whole file; nothing for a torn one.
std::optional<int> savesIn(const std::optional<SettingsStore::Content>& content)
{
    static const std::regex whole("Port=[0-9]+\r\nCOM3=/dev/ttyUSB0\r\nSaves=([0-9]+)\r\nCOM5=/dev/ttyUSB1\r\n");
    std::smatch match;
    if (!content || content->cut || !std::regex_match(content->bytes, match, whole))
        return std::nullopt;
    return std::stoi(match[1].str());
}

// Runs `body` in a child process; its status is what `body` returns.
template <typename Body> pid_t spawn(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    return child;
}

int exitCodeOf(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// True once the other end of `fd` is closed; never waits.
bool closedByOtherEnd(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll(&p, 1, 0) > 0;
}

struct SharingCase {
    const char* name;
    mode_t folderMode; // writable: saved by rename; 0555: rewritten in place
};

// Windows that end together each save once, while another program reads
// the file again and again; five such rounds. Each save must see the file
// whole and count on from the save before it, so that after all rounds the
// count is the number of saves that said they saved, and no read ever sees
// a torn file.
TEST(SettingsSharing, SavesAtOnceNeitherTearTheFileNorLoseEachOther)
{
    constexpr int savers = 12;
    constexpr int rounds = 5;
    const SharingCase cases[] = {
        { "writable folder: saved by rename", 0755 },
        { "closed folder, writable file: rewritten in place", 0555 },
    };
    for (const auto& c : cases) {
        auto problems = asOrdinaryUser([&c](const std::string& dir) {
            Findings f;
            const std::string folder = dir + "/shared";
            const std::string path = folder + "/Korvane.ini";
            ::mkdir(folder.c_str(), 0755);
            writeFile(path, version(0, 0), 0666);
            ::chmod(folder.c_str(), c.folderMode);

            int stop[2];
            if (::pipe(stop) != 0)
                return std::string("no pipe");
            // 0: every read whole; 1: a torn one seen; 2: nothing read.
            const pid_t reader = spawn([&] {
                ::close(stop[1]);
                PosixSettingsStore store(path);
                int reads = 0;
                while (!closedByOtherEnd(stop[0])) {
                    if (!savesIn(store.read()))
                        return 1;
                    ++reads;
                }
                return reads > 0 ? 0 : 2;
            });
            ::close(stop[0]);

            int refusedInAll = 0;
            for (int round = 0; round < rounds; ++round) {
                int start[2];
                if (::pipe(start) != 0)
                    return std::string("no pipe");
                std::vector<pid_t> children;
                // 0: saved on a whole file; 1: was given a torn one; 2: refused.
                for (int id = 1; id <= savers; ++id) {
                    children.push_back(spawn([&, id] {
                        ::close(start[1]);
                        char go;
                        [[maybe_unused]] auto n = ::read(start[0], &go, 1); // all start together
                        bool torn = false;
                        auto written = PosixSettingsStore(path).update([&](const auto& now) {
                            const auto saves = savesIn(now);
                            torn = !saves;
                            return version(id, saves.value_or(-1000) + 1);
                        });
                        if (!written.ok)
                            std::fprintf(stderr, "save refused: %s\n", written.problem.c_str());
                        return torn ? 1 : written.ok ? 0 : 2;
                    }));
                }
                ::close(start[0]);
                ::close(start[1]);
                int torn = 0;
                int refused = 0;
                for (pid_t child : children) {
                    const int code = exitCodeOf(child);
                    torn += code == 1;
                    refused += code != 0 && code != 1;
                }
                f.same(("round " + std::to_string(round) + ": saves given a torn file").c_str(), 0, torn);
                // The lock is passed on: however slow the machine, saves
                // get through in every round.
                f.same(("round " + std::to_string(round) + ": some saves get through").c_str(), true, refused < savers);
                refusedInAll += refused;
            }
            // A save may be refused when the lock is not had within its
            // bounded wait (a slow machine, twelve at once): that is said,
            // never silent, and every save that said it saved is counted.
            ::close(stop[1]);
            f.same("reader", 0, exitCodeOf(reader));
            const auto final = PosixSettingsStore(path).read();
            f.same("saves counted", savers * rounds - refusedInAll, savesIn(final).value_or(-1));
            f.same("mode", std::string("666"), modeOf(path));
            f.same("leftovers", std::string(), leftovers(folder));
            return f.text;
        });
        EXPECT_EQ(problems, "") << c.name;
    }
}

// A save on a full disk: a small tmpfs, mounted in a mount namespace of the
// test's own, filled to the last page. Setting it up needs root; the save
// itself runs as an ordinary user, to whom a closed folder is closed.
struct FullDiskCase {
    const char* name;
    mode_t folderMode;
    std::size_t newSize;
    bool saved;
};

constexpr std::size_t pageSize = 4096;

std::string contentOfSize(std::size_t size, char fill)
{
    std::string bytes = "Port=3\r\n";
    bytes += std::string(size - bytes.size() - 2, fill);
    return bytes + "\r\n";
}

// Runs the case in a child; "" when all was as expected, "skip: why" when
// no full disk could be made here.
std::string saveOnAFullDisk(const FullDiskCase& c)
{
    if (::geteuid() != 0)
        return "skip: mounting a small tmpfs needs root";
    std::string mountPoint = "/tmp/korvane-full-XXXXXX";
    if (::mkdtemp(mountPoint.data()) == nullptr)
        return "no folder";
    int report[2];
    if (::pipe(report) != 0)
        return "no pipe";
    const pid_t child = spawn([&] {
        ::close(report[0]);
        auto say = [&](const std::string& text) {
            [[maybe_unused]] auto n = ::write(report[1], text.data(), text.size());
            return 0;
        };
        if (::unshare(CLONE_NEWNS) != 0)
            return say(std::string("skip: no mount namespace of our own: ") + std::strerror(errno));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            return say(std::string("skip: cannot mount a tmpfs: ") + std::strerror(errno));
        const std::string folder = mountPoint + "/settings";
        const std::string path = folder + "/Korvane.ini";
        const std::string oldBytes = contentOfSize(pageSize, 'o');
        ::mkdir(folder.c_str(), 0755);
        writeFile(path, oldBytes, 0666);
        // Every page taken.
        const int filler = ::open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string page(pageSize, 'f');
        while (::write(filler, page.data(), page.size()) > 0) { }
        const int fillError = errno;
        ::close(filler);
        if (fillError != ENOSPC)
            return say(std::string("the tmpfs did not fill: ") + std::strerror(fillError));
        ::chmod(folder.c_str(), c.folderMode);
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            return say("could not give up root");

        Findings f;
        const std::string newBytes = contentOfSize(c.newSize, 'n');
        const auto written = PosixSettingsStore(path).write(newBytes);
        f.same("saved", c.saved, written.ok);
        if (!written.ok && written.problem.find(std::strerror(ENOSPC)) == std::string::npos)
            f.text += "the reason is not the full disk: " + written.problem + "; ";
        const std::string now = readFile(path);
        if (now != (c.saved ? newBytes : oldBytes))
            f.text += "the file is neither left nor saved whole: " + std::to_string(now.size()) + " bytes, "
                + (now.rfind(oldBytes.substr(0, 12), 0) == 0 ? "old" : "new") + " at its start; ";
        f.same("mode", std::string("666"), modeOf(path));
        f.same("leftovers", std::string(), leftovers(folder));
        return say(f.text);
    });
    ::close(report[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    if (exitCodeOf(child) != 0)
        text += " (the child did not end normally)";
    ::rmdir(mountPoint.c_str()); // the tmpfs went with the child's namespace
    return text;
}

TEST(SettingsSharing, ASaveThatDoesNotFitOnAFullDiskLeavesTheOldFile)
{
    const FullDiskCase cases[] = {
        { "closed folder, one byte longer", 0555, pageSize + 1, false },
        { "closed folder, a page longer", 0555, 2 * pageSize, false },
        { "closed folder, shorter: fits in the file's own page", 0555, pageSize - 100, true },
        { "writable folder, one byte longer", 0777, pageSize + 1, false },
        { "writable folder, shorter: a new file needs a page", 0777, pageSize - 100, false },
    };
    for (const auto& c : cases) {
        const std::string problems = saveOnAFullDisk(c);
        if (problems.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << problems.substr(6);
        EXPECT_EQ(problems, "") << c.name;
    }
}

} // namespace
} // namespace korvane::platform
