#pragma once

// Helpers for the settings store's tests: files read and written whole, and
// a body run as an ordinary user in a fresh folder of its own.

#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::platform::settings_testing {

namespace fs = std::filesystem;

// The protection cases must be seen as an ordinary user: to root every file
// is writable. Run as root (as CI does), each case runs in a child that has
// given up root for "nobody"; otherwise in a child as the user running the
// tests. Either way the child reports what it found wrong as text.
constexpr uid_t nobody = 65534;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

// The permission bits in octal, "none" when there is no file.
inline std::string modeOf(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return "none";
    std::ostringstream s;
    s << std::oct << (st.st_mode & 07777);
    return s.str();
}

inline std::string leftovers(const std::string& folder)
{
    std::string found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".new-") != std::string::npos)
            found += entry.path().filename().string() + " ";
    return found;
}

// Runs `body` in a child as an ordinary user, in a fresh folder of its own;
// returns what the child reported ("" when all was as expected).
inline std::string asOrdinaryUser(const std::function<std::string(const std::string& dir)>& body)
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

} // namespace korvane::platform::settings_testing
