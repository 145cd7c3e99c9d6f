/*
 * Tests how PosixSettingsStore's write and read treat files, links, FIFOs, folders and
 * permissions, all prepared inside a directory given to each case. Each case body goes to
 * asOrdinaryUser together with that directory and returns the text its Findings gathered, and the
 * test expects that text to be empty. The protection cases check whether the write succeeded, that
 * a refusal gives a reason, and the resulting content, modes and links. They also check that no
 * stray files remain. The umask test checks the mode of a new file. The read cases check which
 * paths yield content and when reading stops at kMaxBytes.
 */
#include "platform/posix/posix_settings_store.h"

#include <gtest/gtest.h>

#include "as_ordinary_user.h"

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

using namespace settings_testing;

// The two contents differ, so reading the file back shows whether the write took place.
const std::string newBytes = "Port=4\r\nTopX=15\r\n";
const std::string oldBytes = "Port=9\r\n";

struct ProtectionCase {
    const char* name;
    // Sets up the folder; returns the path the store is given.
    std::function<std::string(const std::string& dir)> prepare;
    // Whether write() is expected to report ok.
    bool written;
    // Checks the files and links after the write, with the umask in force.
    std::function<void(const std::string& dir, Findings&)> after;
};

// GoogleTest calls this to print a parameter, so failure messages show the case name instead of
// the struct's raw bytes.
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
        // A refused write must always say why.
        if (!written.ok && written.problem.empty())
            f.text += "no reason given; ";
        c.after(dir, f);
        // The write must leave nothing extra in the folder, whether it succeeded or was refused.
        f.same("leftovers", std::string(), leftovers(dir));
        return f.text;
    });
    EXPECT_EQ(problems, "") << c.name;
}

// The last argument names each instance after ProtectionCase::name, so the names must stay letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsProtection,
    ::testing::Values(
        ProtectionCase { "NewFileHonoursTheUmask", [](const std::string& d) { return d + "/Korvane.ini"; }, true,
            [](const std::string& d, Findings& f) {
                f.same("content", newBytes, readFile(d + "/Korvane.ini"));
                // 0666 & ~077 = 0600.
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
                // 0640 is kept, where a newly created file would have had 600 under this umask.
                f.same("mode", std::string("640"), modeOf(d + "/Korvane.ini"));
            } },
        ProtectionCase { "ReadOnlyFileIsLeftAlone",
            [](const std::string& d) {
                // The folder is writable, so the new content could be put in by replacing the
                // file, but a read-only file must still be refused.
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
                // A relative link: the write must reach real/settings.ini while the link keeps its
                // own text.
                fs::create_symlink("real/settings.ini", d + "/Korvane.ini");
                return d + "/Korvane.ini";
            },
            true,
            [](const std::string& d, Findings& f) {
                f.same("still a link", true, fs::is_symlink(fs::symlink_status(d + "/Korvane.ini")));
                f.same("link target", std::string("real/settings.ini"), fs::read_symlink(d + "/Korvane.ini").string());
                f.same("target content", newBytes, readFile(d + "/real/settings.ini"));
                // 0604 survives even though 0604 & ~077 would be 0600.
                f.same("target mode", std::string("604"), modeOf(d + "/real/settings.ini"));
                // Any temporary file the write makes beside the target must be gone as well.
                f.same("leftovers beside the target", std::string(), leftovers(d + "/real"));
            } },
        ProtectionCase { "LinkToAReadOnlyFileIsLeftAlone",
            [](const std::string& d) {
                writeFile(d + "/settings.ini", oldBytes, 0444);
                // An absolute link to a read-only target is refused just as the target itself
                // would be.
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
                // The link's target folder does not exist, and the write must create neither that
                // folder nor the file.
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
                // The write must not open the FIFO and must not replace it with a regular file.
                return d + "/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("still a FIFO", true, fs::is_fifo(fs::symlink_status(d + "/Korvane.ini")));
            } },
        ProtectionCase { "DirectoryIsLeftAlone",
            [](const std::string& d) {
                // A directory standing at the settings path must be refused and left in place.
                fs::create_directory(d + "/Korvane.ini");
                return d + "/Korvane.ini";
            },
            false,
            [](const std::string& d, Findings& f) {
                f.same("still a directory", true, fs::is_directory(fs::symlink_status(d + "/Korvane.ini")));
            } },
        ProtectionCase { "ClosedFolderWritableFileIsRewrittenInPlace",
            [](const std::string& d) {
                // With mode 0500 nothing can be created inside the folder, so the only way to save
                // is to rewrite the existing file.
                fs::create_directory(d + "/closed");
                writeFile(d + "/closed/Korvane.ini", oldBytes, 0600);
                ::chmod((d + "/closed").c_str(), 0500);
                return d + "/closed/Korvane.ini";
            },
            true,
            [](const std::string& d, Findings& f) {
                f.same("content", newBytes, readFile(d + "/closed/Korvane.ini"));
                // 600 is the file's own mode, kept by rewriting it in place.
                f.same("mode", std::string("600"), modeOf(d + "/closed/Korvane.ini"));
            } },
        ProtectionCase { "ClosedFolderReadOnlyFileIsLeftAlone",
            [](const std::string& d) {
                fs::create_directory(d + "/closed");
                // Mode 0400 on the file and 0500 on the folder leave no way to write at all.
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
                // With no file and a folder that cannot take a new one, the write must fail and
                // create nothing.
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
    // Each mask is tried in its own asOrdinaryUser run, so each gets a fresh directory.
    for (mode_t mask : { 022u, 027u, 077u }) {
        auto problems = asOrdinaryUser([mask](const std::string& dir) {
            Findings f;
            ::umask(mask);
            f.same("written", true, PosixSettingsStore(dir + "/Korvane.ini").write(newBytes).ok);
            std::ostringstream expected;
            // The expected mode is written in octal to match modeOf: 022 gives 644, 027 gives 0666
            // & ~027 = 640, and 077 gives 600.
            expected << std::oct << (0666 & ~mask);
            f.same("mode", expected.str(), modeOf(dir + "/Korvane.ini"));
            return f.text;
        });
        EXPECT_EQ(problems, "") << "umask " << std::oct << mask;
    }
}

// One read expectation: the path the case prepares, and what read() should return for it.
struct ReadCase {
    const char* name;
    std::function<std::string(const std::string& dir)> prepare; // the path to read
    // The expected byte count, or nothing when read() should give no content.
    std::optional<std::size_t> size; // nothing: no content at all
    // Whether the content should be marked as cut off at kMaxBytes.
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
                // A file of exactly kMaxBytes is read whole and not marked cut.
                writeFile(d + "/Korvane.ini", std::string(S::kMaxBytes, ';'), 0644);
                return d + "/Korvane.ini";
            },
            S::kMaxBytes, false },
        { "huge",
            [](const std::string& d) {
                // A file of eight times kMaxBytes yields its first kMaxBytes only, with cut set.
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
    // The cases include a FIFO with no writer, /dev/zero and a directory. Each must give no
    // content and must return rather than block or read without end.
    for (const auto& c : cases) {
        auto problems = asOrdinaryUser([&c](const std::string& dir) {
            Findings f;
            auto content = PosixSettingsStore(c.prepare(dir)).read();
            f.same("has content", c.size.has_value(), content.has_value());
            // Size and cut are compared only when both the result and the expectation have
            // content; a mismatch in presence is already recorded above.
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
