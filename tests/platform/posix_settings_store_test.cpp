#include "platform/posix/posix_settings_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// The protection cases must be seen as an ordinary user: to root every file
// is writable. Run as root (as CI does), each case runs in a child that has
// given up root for "nobody"; otherwise in a child as the user running the
// tests. Either way the child reports what it found wrong as text.
constexpr uid_t nobody = 65534;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

// The permission bits in octal, "none" when there is no file.
std::string modeOf(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return "none";
    std::ostringstream s;
    s << std::oct << (st.st_mode & 07777);
    return s.str();
}

std::string leftovers(const std::string& folder)
{
    std::string found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".new-") != std::string::npos)
            found += entry.path().filename().string() + " ";
    return found;
}

// Runs `body` in a child as an ordinary user, in a fresh folder of its own;
// returns what the child reported ("" when all was as expected).
std::string asOrdinaryUser(const std::function<std::string(const std::string& dir)>& body)
{
    int report[2];
    if (::pipe(report) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string problems;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            problems = "could not give up root";
        std::string dir = "/tmp/korvane-settings-XXXXXX";
        if (problems.empty() && ::mkdtemp(dir.data()) == nullptr)
            problems = "no folder";
        if (problems.empty()) {
            // Nothing may leave the child but its report.
            try {
                problems = body(dir);
            } catch (const std::exception& e) {
                problems = std::string("threw: ") + e.what();
            }
            std::error_code ec;
            fs::permissions(dir, fs::perms::owner_all, ec);
            for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
                if (entry.is_directory(ec))
                    fs::permissions(entry.path(), fs::perms::owner_all, ec);
            fs::remove_all(dir, ec);
        }
        [[maybe_unused]] auto n = ::write(report[1], problems.data(), problems.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string problems;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
        problems.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        problems += " (the child did not end normally)";
    return problems;
}

// Collects the differences between what was expected and what was found.
struct Findings {
    std::string text;
    template <typename A, typename B> void same(const char* what, const A& expected, const B& found)
    {
        if (!(expected == found)) {
            std::ostringstream s;
            s << what << ": expected " << expected << ", found " << found << "; ";
            text += s.str();
        }
    }
};

const std::string newBytes = "Port=4\r\nTopX=15\r\n";
const std::string oldBytes = "Port=9\r\n";

struct ProtectionCase {
    const char* name;
    // Sets up the folder; returns the path the store is given.
    std::function<std::string(const std::string& dir)> prepare;
    bool written;
    // Checks the files and links after the write, with the umask in force.
    std::function<void(const std::string& dir, Findings&)> after;
};

void PrintTo(const ProtectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsProtection : public ::testing::TestWithParam<ProtectionCase> { };

TEST_P(SettingsProtection, FilesAndLinksAfterSavingAreAsTheUserMayHaveThem)
{
    const auto& c = GetParam();
    auto problems = asOrdinaryUser([&c](const std::string& dir) {
        Findings f;
        ::umask(077);
        const std::string path = c.prepare(dir);
        auto written = PosixSettingsStore(path).write(newBytes);
        f.same("written", c.written, written.ok);
        if (!written.ok && written.problem.empty())
            f.text += "no reason given; ";
        c.after(dir, f);
        f.same("leftovers", std::string(), leftovers(dir));
        return f.text;
    });
    EXPECT_EQ(problems, "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsProtection,
    ::testing::Values(
        ProtectionCase { "NewFileHonoursTheUmask", [](const std::string& d) { return d + "/Korvane.ini"; }, true,
            [](const std::string& d, Findings& f) {
                f.same("content", newBytes, readFile(d + "/Korvane.ini"));
                f.same("mode", std::string("600"), modeOf(d + "/Korvane.ini"));
            } },
        ProtectionCase { "WritableFileKeepsItsMode",
            [](const std::string& d) {
                writeFile(d + "/Korvane.ini", oldBytes, 0640);
                return d + "/Korvane.ini";
            },
            true,
            [](const std::string& d, Findings& f) {
                f.same("content", newBytes, readFile(d + "/Korvane.ini"));
                f.same("mode", std::string("640"), modeOf(d + "/Korvane.ini"));
            } },
        ProtectionCase { "ReadOnlyFileIsLeftAlone",
            [](const std::string& d) {
                writeFile(d + "/Korvane.ini", oldBytes, 0444);
                return d + "/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("content", oldBytes, readFile(d + "/Korvane.ini"));
                f.same("mode", std::string("444"), modeOf(d + "/Korvane.ini"));
            } },
        ProtectionCase { "LinkIsFollowedAndStaysALink",
            [](const std::string& d) {
                fs::create_directory(d + "/real");
                writeFile(d + "/real/settings.ini", oldBytes, 0604);
                fs::create_symlink("real/settings.ini", d + "/Korvane.ini");
                return d + "/Korvane.ini";
            },
            true,
            [](const std::string& d, Findings& f) {
                f.same("still a link", true, fs::is_symlink(fs::symlink_status(d + "/Korvane.ini")));
                f.same("link target", std::string("real/settings.ini"), fs::read_symlink(d + "/Korvane.ini").string());
                f.same("target content", newBytes, readFile(d + "/real/settings.ini"));
                f.same("target mode", std::string("604"), modeOf(d + "/real/settings.ini"));
                f.same("leftovers beside the target", std::string(), leftovers(d + "/real"));
            } },
        ProtectionCase { "LinkToAReadOnlyFileIsLeftAlone",
            [](const std::string& d) {
                writeFile(d + "/settings.ini", oldBytes, 0444);
                fs::create_symlink(d + "/settings.ini", d + "/Korvane.ini");
                return d + "/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("still a link", true, fs::is_symlink(fs::symlink_status(d + "/Korvane.ini")));
                f.same("target content", oldBytes, readFile(d + "/settings.ini"));
            } },
        ProtectionCase { "DanglingLinkCreatesNothing",
            [](const std::string& d) {
                fs::create_symlink(d + "/gone/settings.ini", d + "/Korvane.ini");
                return d + "/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("link target", d + "/gone/settings.ini", fs::read_symlink(d + "/Korvane.ini").string());
                f.same("nothing created", false, fs::exists(d + "/gone"));
            } },
        ProtectionCase { "FifoIsNeitherOpenedNorReplaced",
            [](const std::string& d) {
                ::mkfifo((d + "/Korvane.ini").c_str(), 0600);
                return d + "/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("still a FIFO", true, fs::is_fifo(fs::symlink_status(d + "/Korvane.ini")));
            } },
        ProtectionCase { "DirectoryIsLeftAlone",
            [](const std::string& d) {
                fs::create_directory(d + "/Korvane.ini");
                return d + "/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("still a directory", true, fs::is_directory(fs::symlink_status(d + "/Korvane.ini")));
            } },
        ProtectionCase { "ClosedFolderWritableFileIsRewrittenInPlace",
            [](const std::string& d) {
                fs::create_directory(d + "/closed");
                writeFile(d + "/closed/Korvane.ini", oldBytes, 0600);
                ::chmod((d + "/closed").c_str(), 0500);
                return d + "/closed/Korvane.ini";
            },
            true,
            [](const std::string& d, Findings& f) {
                f.same("content", newBytes, readFile(d + "/closed/Korvane.ini"));
                f.same("mode", std::string("600"), modeOf(d + "/closed/Korvane.ini"));
            } },
        ProtectionCase { "ClosedFolderReadOnlyFileIsLeftAlone",
            [](const std::string& d) {
                fs::create_directory(d + "/closed");
                writeFile(d + "/closed/Korvane.ini", oldBytes, 0400);
                ::chmod((d + "/closed").c_str(), 0500);
                return d + "/closed/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("content", oldBytes, readFile(d + "/closed/Korvane.ini"));
                f.same("mode", std::string("400"), modeOf(d + "/closed/Korvane.ini"));
            } },
        ProtectionCase { "ClosedFolderWithoutAFileGetsNone",
            [](const std::string& d) {
                fs::create_directory(d + "/closed");
                ::chmod((d + "/closed").c_str(), 0500);
                return d + "/closed/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("nothing created", false, fs::exists(d + "/closed/Korvane.ini"));
            } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsProtection, NewFileTakesWhatTheUmaskLeaves)
{
    for (mode_t mask : { 022u, 027u, 077u }) {
        auto problems = asOrdinaryUser([mask](const std::string& dir) {
            Findings f;
            ::umask(mask);
            f.same("written", true, PosixSettingsStore(dir + "/Korvane.ini").write(newBytes).ok);
            std::ostringstream expected;
            expected << std::oct << (0666 & ~mask);
            f.same("mode", expected.str(), modeOf(dir + "/Korvane.ini"));
            return f.text;
        });
        EXPECT_EQ(problems, "") << "umask " << std::oct << mask;
    }
}

struct ReadCase {
    const char* name;
    std::function<std::string(const std::string& dir)> prepare; // the path to read
    std::optional<std::size_t> size; // nothing: no content at all
    bool cut;
};

TEST(SettingsRead, OnlyARegularFileIsReadAndOnlyItsStart)
{
    using S = SettingsStore;
    const std::vector<ReadCase> cases {
        { "missing", [](const std::string& d) { return d + "/Korvane.ini"; }, std::nullopt, false },
        { "small",
            [](const std::string& d) {
                writeFile(d + "/Korvane.ini", "Port=3\r\n", 0644);
                return d + "/Korvane.ini";
            },
            8, false },
        { "exactly the limit",
            [](const std::string& d) {
                writeFile(d + "/Korvane.ini", std::string(S::kMaxBytes, ';'), 0644);
                return d + "/Korvane.ini";
            },
            S::kMaxBytes, false },
        { "huge",
            [](const std::string& d) {
                writeFile(d + "/Korvane.ini", std::string(8 * S::kMaxBytes, ';'), 0644);
                return d + "/Korvane.ini";
            },
            S::kMaxBytes, true },
        // A FIFO nobody writes to would wait for ever if it were opened.
        { "FIFO without a writer",
            [](const std::string& d) {
                ::mkfifo((d + "/Korvane.ini").c_str(), 0600);
                return d + "/Korvane.ini";
            },
            std::nullopt, false },
        { "link to an endless device", [](const std::string&) { return std::string("/dev/zero"); }, std::nullopt,
            false },
        { "directory", [](const std::string& d) { return d; }, std::nullopt, false },
    };
    for (const auto& c : cases) {
        auto problems = asOrdinaryUser([&c](const std::string& dir) {
            Findings f;
            auto content = PosixSettingsStore(c.prepare(dir)).read();
            f.same("has content", c.size.has_value(), content.has_value());
            if (content && c.size) {
                f.same("size", *c.size, content->bytes.size());
                f.same("cut", c.cut, content->cut);
            }
            return f.text;
        });
        EXPECT_EQ(problems, "") << c.name;
    }
}

} // namespace
} // namespace korvane::platform
