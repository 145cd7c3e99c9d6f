/*
 * Tests the POSIX text reader and writer. Reading splits a file on LF or CR LF, keeps lone CRs and
 * any other bytes, and cuts lines longer than the cap into pieces of the cap. The fake reader must
 * split the same way. Unreadable paths give no reader, and a very large file is read with flat
 * memory. writeLines replaces a file with CR LF lines through a temporary that is renamed over it,
 * and a failed write leaves the old file and no temporary behind.
 */
#include "platform/posix/posix_text_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fake/fake_text_files.h"
#include "tests/support/qt_test_support.h"

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The reader's longest piece of a line; the cap cases below build their lines around it.
constexpr std::size_t kCap = PosixTextFiles::kMaxLineLength;

// n copies of one byte, e.g. run(3) is "xxx"; used to reach buffer and cap sizes exactly.
std::string run(std::size_t n, char c = 'x')
{
    return std::string(n, c);
}

// An empty line still comes back as a present value, so only the end of the file stops the loop.
Lines readAll(LineReader& reader)
{
    Lines lines;
    while (auto line = reader.readLine())
        lines.push_back(*line);
    return lines;
}

// One file's bytes and the lines the reader must give for them; name becomes the test's suffix.
struct ReadCase {
    const char* name;
    std::string content;
    Lines lines;
};

// The case's name stands for it in test listings.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PosixTextFilesReadTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(PosixTextFilesReadTest, SplitsIntoLines)
{
    TempDir dir;
    writeFile(dir.file("log.nmea"), GetParam().content);
    PosixTextFiles files;
    auto reader = files.openForReading(dir.file("log.nmea"));
    ASSERT_TRUE(reader);
    const Lines lines = readAll(*reader);
    // Sizes are compared first so the indexing below stays in range; lines are compared with
    // EXPECT_TRUE so binary bytes are not printed, only their count.
    ASSERT_EQ(lines.size(), GetParam().lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == GetParam().lines[i]) << "line " << i << " has " << lines[i].size() << " bytes";
    // The end stays the end.
    EXPECT_FALSE(reader->readLine());
}

INSTANTIATE_TEST_SUITE_P(Contents, PosixTextFilesReadTest,
    ::testing::Values(ReadCase { "Lf", "$GPGGA,1\n$GPRMC,2\n", { "$GPGGA,1", "$GPRMC,2" } },
        ReadCase { "CrLf", "$GPGGA,1\r\n$GPRMC,2\r\n", { "$GPGGA,1", "$GPRMC,2" } },
        ReadCase { "Mixed", "a\r\nb\nc\r\n", { "a", "b", "c" } }, ReadCase { "NoFinalLineEnd", "a\r\nb", { "a", "b" } },
        ReadCase { "Empty", "", {} }, ReadCase { "OnlyLf", "\n", { "" } },
        ReadCase { "BlankLines", "\r\n\n\r\n", { "", "", "" } },
        ReadCase {
            "AnyBytes", std::string("a\0b\xff\xfe\xc3\n\x01", 8), { std::string("a\0b\xff\xfe\xc3", 6), "\x01" } },
        ReadCase { "LoneCrIsPartOfTheLine", "a\rb\r\nc\r\r\nd\r", { "a\rb", "c\r", "d\r" } },
        ReadCase { "CrLfAcrossTheReadBuffer", run(PosixTextFiles::kReadBufferSize - 1) + "\r\nb\r\n",
            { run(PosixTextFiles::kReadBufferSize - 1), "b" } },
        ReadCase { "ManyLinesOverSeveralBuffers",
            [] {
                std::string text;
                // Odd i end in CR LF and even i in LF, so both endings cross many buffer
                // boundaries.
                for (int i = 0; i < 30000; ++i)
                    text += "$GPTST," + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
                return text;
            }(),
            [] {
                Lines lines;
                for (int i = 0; i < 30000; ++i)
                    lines.push_back("$GPTST," + std::to_string(i));
                return lines;
            }() },
        // A line longer than the cap comes in pieces of the cap.
        ReadCase { "ExactlyTheCap", run(kCap) + "\r\nb", { run(kCap), "b" } },
        ReadCase { "OneOverTheCap", run(kCap) + "y\n", { run(kCap), "y" } },
        ReadCase { "CapThenLoneCrAtTheEnd", run(kCap) + "\r", { run(kCap), "\r" } },
        ReadCase { "CapThenLoneCrInside", run(kCap) + "\ry\r\nz", { run(kCap), "\ry", "z" } },
        ReadCase { "TwoPiecesAndARest", run(2 * kCap + 5), { run(kCap), run(kCap), run(5) } }),
    [](const auto& info) { return std::string(info.param.name); });

// The transmission's tests read files through the fake: it must split them
// exactly as the real reader does, or they would assert bytes never sent.
TEST(PosixTextFilesTest, TheFakeSplitsLinesAsTheRealReaderDoes)
{
    // Lone CRs at the end, CR CR LF and bytes above 0x7f are where two splitters would most easily
    // disagree.
    const std::string contents[] = { "$GPGGA,1\r\n$GPRMC,2\n", "a\r\nb", "", "\n", "\r\n\n\r\n",
        std::string("a\0b\xff\n\x01", 6), "a\rb\r\nc\r\r\nd\r", "\r", "x\r\r" };
    for (const auto& content : contents) {
        TempDir dir;
        writeFile(dir.file("log.nmea"), content);
        PosixTextFiles real;
        FakeTextFiles fake;
        fake.contents["log.nmea"] = content;
        auto realReader = real.openForReading(dir.file("log.nmea"));
        auto fakeReader = fake.openForReading("log.nmea");
        ASSERT_TRUE(realReader && fakeReader);
        EXPECT_EQ(readAll(*fakeReader), readAll(*realReader)) << ::testing::PrintToString(content);
    }
}

TEST(PosixTextFilesTest, WhatCannotBeReadGivesNoReader)
{
    TempDir dir;
    PosixTextFiles files;
    EXPECT_EQ(files.openForReading(dir.file("missing.nmea")), nullptr);
    // A directory exists but cannot be read as lines, so it also gives no reader.
    EXPECT_EQ(files.openForReading(dir.path().string()), nullptr);
}

TEST(PosixTextFilesTest, ReadingAHugeFileKeepsMemoryFlat)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine; memory is measured in the plain build";
#endif
    TempDir dir;
    const std::string path = dir.file("long-trip.nmea");
    std::string block;
    for (int i = 0; i < 10000; ++i)
        block += "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    constexpr int kBlocks = 128; // about 90 MB
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kBlocks; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);

    PosixTextFiles files;
    auto reader = files.openForReading(path);
    ASSERT_TRUE(reader);
    long count = 0;
    while (reader->readLine())
        ++count;

    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(count, 10000L * kBlocks);
    // ru_maxrss is the peak resident size in KiB; growth under 8 MiB, against a file of about 90
    // MB, means the reader never holds the file whole.
    const long grownKiB = after.ru_maxrss - before.ru_maxrss;
    EXPECT_LT(grownKiB, 8 * 1024) << "peak memory grew by " << grownKiB << " KiB";
}

TEST(PosixTextFilesTest, WriteLinesReplacesTheFileWithCrLfLines)
{
    TempDir dir;
    const std::string path = dir.file("Korvane.ini");
    PosixTextFiles files;

    // The UTF-8 bytes of the umlaut must be written and read back unchanged.
    ASSERT_TRUE(files.writeLines(path, { "COM3=/dev/ttyUSB0", "", "Ort=Lüneburg" }));
    EXPECT_EQ(readFile(path), "COM3=/dev/ttyUSB0\r\n\r\nOrt=Lüneburg\r\n");
    auto reader = files.openForReading(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(readAll(*reader), (Lines { "COM3=/dev/ttyUSB0", "", "Ort=Lüneburg" }));

    // A shorter file leaves nothing of the longer one; the mode is kept.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(files.writeLines(path, { "Port=2" }));
    EXPECT_EQ(readFile(path), "Port=2\r\n");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replacement keeps the mode set on the old file rather than taking a new file's default.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(files.writeLines(path, {}));
    EXPECT_EQ(readFile(path), "");
    // Only the target is left in the directory: the temporary was renamed away, not copied and
    // kept.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "temporary file left";
}

TEST(PosixTextFilesTest, AFailedWriteReturnsFalseAndLeavesNoTrace)
{
    TempDir dir;
    PosixTextFiles files;
    // A missing parent directory fails before anything is written.
    EXPECT_FALSE(files.writeLines(dir.file("no-such-dir/Korvane.ini"), { "Port=1" }));

    // The target is a directory: everything works up to the final rename.
    fs::create_directory(dir.file("Korvane.ini"));
    EXPECT_FALSE(files.writeLines(dir.file("Korvane.ini"), { "Port=1" }));
    // The failed rename leaves the directory where it was.
    EXPECT_TRUE(fs::is_directory(dir.file("Korvane.ini")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "temporary file left";
}

TEST(PosixTextFilesTest, AnUnwritableDirectoryKeepsTheOldFile)
{
    // Root ignores the directory's permission bits, so the write could succeed and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may write into read-only directories";
    TempDir dir;
    const std::string path = dir.file("Korvane.ini");
    writeFile(path, "Port=3\r\n");
    // With the directory at 0555 no temporary can be created beside the file, so the write fails
    // and the old content must survive.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

    PosixTextFiles files;
    EXPECT_FALSE(files.writeLines(path, { "Port=4" }));
    EXPECT_EQ(readFile(path), "Port=3\r\n");
}

} // namespace
} // namespace korvane::platform
