/*
 * Checks placePtyLink, removePtyLink and isPseudoTerminalMaster against real pseudo-terminals from
 * openpty and a fresh temporary folder for each case. Each case first puts something at the link's
 * path. It then checks that placePtyLink puts our link there only when the path holds nothing or
 * the link into /dev/pts that the test calls stale. Anything else is left exactly as found, and
 * the returned problem names the path. removePtyLink is checked to delete the link only while it
 * still names our terminal.
 */
#include "platform/posix/pty_link.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pty.h>
#include <sstream>
#include <unistd.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// A pseudo-terminal held open for as long as the object lives.
class Terminal {
public:
    Terminal()
    {
        // openpty is given no length for name, so this zero-filled buffer must be large enough for
        // any slave path it writes.
        std::array<char, 256> name {};
        if (::openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        path_ = name.data();
    }
    // The slave's path names a live terminal only while these descriptors stay open.
    ~Terminal()
    {
        ::close(master_);
        ::close(slave_);
    }
    // Copies would close the same two descriptors twice.
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

class Folder {
public:
    Folder()
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own writable
        // buffer is passed.
        std::string pattern = (fs::temp_directory_path() / "korvane-link-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~Folder()
    {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of a destructor.
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What is at a path, as a line: "nothing", "file: <content>", "link: <target>".
std::string whatIsAt(const std::string& path)
{
    // symlink_status does not follow the link, so a link whose target is gone still reports as a
    // link, not as "nothing".
    auto status = fs::symlink_status(path);
    if (!fs::exists(status))
        return "nothing";
    if (fs::is_symlink(status))
        return "link: " + fs::read_symlink(path).string();
    if (fs::is_regular_file(status))
        return "file: " + readFile(path);
    // Directories, devices and the like all land here.
    return "other";
}

// One situation at the link's path before placePtyLink runs; name labels any failure.
struct LinkCase {
    const char* name;
    // Puts something at the link's path; returns what must be there after, or
    // "" when our link must be there.
    std::function<std::string(const std::string& link, const Folder& dir, const Terminal& busy)> prepare;
};

TEST(PtyLink, TouchesOnlyWhatIsOurs)
{
    const std::vector<LinkCase> cases {
        { "nothing there", [](const std::string&, const Folder&, const Terminal&) { return std::string(); } },
        { "a stale link into /dev/pts",
            [](const std::string& link, const Folder&, const Terminal&) {
                fs::create_symlink("/dev/pts/4711", link);
                return std::string();
            } },
        { "a link to a terminal in use (a running instance's)",
            [](const std::string& link, const Folder&, const Terminal& busy) {
                fs::create_symlink(busy.path(), link);
                // A non-empty expectation means placePtyLink must refuse and leave this link to
                // the busy terminal in place.
                return "link: " + busy.path();
            } },
        { "a regular file",
            [](const std::string& link, const Folder&, const Terminal&) {
                std::ofstream(link) << "keep me\n";
                return std::string("file: keep me\n");
            } },
        { "a link elsewhere",
            [](const std::string& link, const Folder&, const Terminal&) {
                fs::create_symlink("/etc/hostname", link);
                return std::string("link: /etc/hostname");
            } },
    };
    // Each case gets its own folder and terminals, so nothing from one case is seen by the next.
    for (const auto& c : cases) {
        Folder dir;
        Terminal ours;
        Terminal busy;
        const std::string link = dir.file("gps0");
        const std::string expected = c.prepare(link, dir, busy);

        // An empty string means success; otherwise the text must contain the link's path.
        const std::string problem = placePtyLink(link, ours.path());

        if (expected.empty()) {
            EXPECT_EQ(problem, "") << c.name;
            EXPECT_EQ(whatIsAt(link), "link: " + ours.path()) << c.name;
        } else {
            EXPECT_NE(problem.find(link), std::string::npos) << c.name << ": " << problem;
            EXPECT_EQ(whatIsAt(link), expected) << c.name;
        }
        // Counting entries catches any temporary file left beside the link.
        std::size_t entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
        EXPECT_EQ(entries, expected == "nothing" ? 0u : 1u) << c.name << ": nothing else is left in the folder";
    }
}

// Files already sit at link.new-<pid> and its -0 and -1 forms; placePtyLink must still succeed
// without touching any of them.
TEST(PtyLink, AForeignFileUnderTheTemporaryNameSurvives)
{
    Folder dir;
    Terminal ours;
    const std::string link = dir.file("gps0");
    fs::create_symlink("/dev/pts/4711", link);
    const std::string pid = std::to_string(::getpid());
    const std::vector<std::string> foreign { link + ".new-" + pid, link + ".new-" + pid + "-0",
        link + ".new-" + pid + "-1" };
    for (const auto& name : foreign)
        std::ofstream(name) << "someone else's\n";

    EXPECT_EQ(placePtyLink(link, ours.path()), "");

    EXPECT_EQ(whatIsAt(link), "link: " + ours.path());
    for (const auto& name : foreign)
        EXPECT_EQ(whatIsAt(name), "file: someone else's\n") << name;
}

TEST(PtyLink, RemovesOnlyALinkThatStillNamesOurTerminal)
{
    Folder dir;
    Terminal ours;
    const std::string link = dir.file("gps0");
    struct Case {
        const char* name;
        std::function<void()> replace; // what happened to the link meanwhile
        std::string after;
    };
    const std::vector<Case> cases {
        { "still ours", [] {}, "nothing" },
        { "replaced by another link",
            [&] {
                fs::remove(link);
                fs::create_symlink("/dev/pts/4711", link);
            },
            "link: /dev/pts/4711" },
        { "replaced by a file",
            [&] {
                fs::remove(link);
                std::ofstream(link) << "new\n";
            },
            "file: new\n" },
    };
    // The error_code form of remove ignores a missing link, so every case starts from nothing and
    // places a fresh link.
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove(link, ec);
        ASSERT_EQ(placePtyLink(link, ours.path()), "") << c.name;
        // replace changes the link between placing and removing, and removePtyLink must delete it
        // only if it still names ours.
        c.replace();
        removePtyLink(link, ours.path());
        EXPECT_EQ(whatIsAt(link), c.after) << c.name;
    }
}

// Only the two ptmx paths count as a master; the slave path, an ordinary device, a regular file
// and a missing path do not.
TEST(PtyLink, KnowsAMasterSideFromEverythingElse)
{
    Terminal terminal;
    Folder dir;
    std::ofstream(dir.file("plain")) << "x";
    const std::vector<std::pair<std::string, bool>> cases {
        { "/dev/ptmx", true },
        { "/dev/pts/ptmx", true },
        { terminal.path(), false },
        { "/dev/null", false },
        { dir.file("plain"), false },
        { dir.file("missing"), false },
    };
    for (const auto& [path, master] : cases)
        EXPECT_EQ(isPseudoTerminalMaster(path), master) << path;
}

} // namespace
} // namespace korvane::platform
