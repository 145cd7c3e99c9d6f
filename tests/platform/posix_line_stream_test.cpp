#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fake/fake_text_files.h"
#include "platform/line_splitter.h"
#include "platform/posix/posix_text_files.h"

namespace korvane::platform {
namespace {

using Status = LineStream::Status;
using Lines = std::vector<std::string>;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-stream-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void writeFile(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc)
{
    std::ofstream out(path, std::ios::binary | mode);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every line up to the end; a status other than Line or End is written into
// the lines as "<status>", so that a comparison shows where it came.
Lines readToEnd(LineStream& stream)
{
    Lines lines;
    std::string line;
    for (int guard = 0; guard < 100000; ++guard) {
        const Status status = stream.next(line);
        if (status == Status::End)
            return lines;
        if (status == Status::Line)
            lines.push_back(line);
        else {
            lines.push_back(status == Status::NotYet ? "<not yet>" : "<error>");
            return lines;
        }
    }
    lines.push_back("<no end>");
    return lines;
}

std::string run(std::size_t n)
{
    return std::string(n, 'x');
}

struct LineEndCase {
    std::string content;
    Lines lines;
};

// A line ends at CR LF, at LF or at a lone CR, and no line is cut, however
// long; the fake used by the transmission's tests splits alike.
TEST(PosixLineStream, SplitsAFileAtEveryKindOfLineEnd)
{
    constexpr std::size_t buffer = PosixTextFiles::kReadBufferSize;
    const LineEndCase cases[] = {
        { "$GPGGA,1\n$GPRMC,2\n", { "$GPGGA,1", "$GPRMC,2" } },
        { "$GPGGA,1\r\n$GPRMC,2\r\n", { "$GPGGA,1", "$GPRMC,2" } },
        { "$GPGGA,1\r$GPRMC,2\r", { "$GPGGA,1", "$GPRMC,2" } },
        { "M3\rM4", { "M3", "M4" } },
        { "a\r\nb\nc\rd", { "a", "b", "c", "d" } },
        { "a\n\nb\r\n\r\nc\r\rd", { "a", "", "b", "", "c", "", "d" } },
        { "\r\n\n\r", { "", "", "" } },
        { "a\n\rb", { "a", "", "b" } },
        { "", {} },
        { std::string("a\0b\xff\n\x01", 6), { std::string("a\0b\xff", 4), "\x01" } },
        { run(buffer - 1) + "\r\nb\r\n", { run(buffer - 1), "b" } },
        { run(buffer) + "\r\nb", { run(buffer), "b" } },
        { run(64 * 1024 + 1) + "\r\n$GPGGA,after\r\n", { run(64 * 1024 + 1), "$GPGGA,after" } },
        { run(300 * 1024) + "\n" + run(200 * 1024) + "\n", { run(300 * 1024), run(200 * 1024) } },
        // Many buffers' worth, the line ends falling anywhere in them.
        { [] {
             std::string text;
             for (int i = 0; i < 30000; ++i)
                 text += "$GPTST," + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
             return text;
         }(),
            [] {
                Lines lines;
                for (int i = 0; i < 30000; ++i)
                    lines.push_back("$GPTST," + std::to_string(i));
                return lines;
            }() },
    };
    for (const auto& c : cases) {
        const std::string shown = ::testing::PrintToString(c.content.substr(0, 40));
        TempDir dir;
        writeFile(dir.file("log.nmea"), c.content);
        PosixTextFiles real;
        auto stream = real.openLineStream(dir.file("log.nmea"));
        ASSERT_TRUE(stream) << shown;
        EXPECT_EQ(readToEnd(*stream), c.lines) << shown;
        std::string line;
        EXPECT_EQ(stream->next(line), Status::End) << "the end stays the end: " << shown;

        if (c.content.size() > FakeTextFiles::kMaxStreamLineLength)
            continue;
        FakeTextFiles fake;
        fake.contents["log.nmea"] = c.content;
        auto fakeStream = fake.openLineStream("log.nmea");
        ASSERT_TRUE(fakeStream);
        EXPECT_EQ(readToEnd(*fakeStream), c.lines) << "fake: " << shown;
    }
}

TEST(PosixLineStream, ALineTooLongToHoldIsAReadErrorNotPieces)
{
    TempDir dir;
    writeFile(dir.file("log.nmea"), "$GPGGA,1\r\n" + run(PosixTextFiles::kMaxStreamLineLength + 1) + "\r\nlast\r\n");
    PosixTextFiles files;
    auto stream = files.openLineStream(dir.file("log.nmea"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(readToEnd(*stream), (Lines { "$GPGGA,1", "<error>" }));

    writeFile(dir.file("max.nmea"), run(PosixTextFiles::kMaxStreamLineLength) + "\nlast");
    stream = files.openLineStream(dir.file("max.nmea"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(readToEnd(*stream), (Lines { run(PosixTextFiles::kMaxStreamLineLength), "last" }));
}

// A recording of a long trip plays through the fixed buffer: memory does not
// grow with the file.
TEST(PosixLineStream, PlayingAHugeFileKeepsMemoryFlat)
{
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
    auto stream = files.openLineStream(path);
    ASSERT_TRUE(stream);
    long count = 0;
    std::string line;
    Status status;
    while ((status = stream->next(line)) == Status::Line)
        ++count;

    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(status, Status::End);
    EXPECT_EQ(count, 10000L * kBlocks);
    const long grownKiB = after.ru_maxrss - before.ru_maxrss;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine: there the file is
    // still played whole, but its memory is measured in the plain build.
    (void)grownKiB;
#else
    EXPECT_LT(grownKiB, 8 * 1024) << "peak memory grew by " << grownKiB << " KiB";
#endif
}

TEST(PosixLineStream, WhatCannotBeOpenedOrReadIsSaidSo)
{
    TempDir dir;
    PosixTextFiles files;
    EXPECT_EQ(files.openLineStream(dir.file("missing.nmea")), nullptr);
    EXPECT_EQ(files.openLineStream(std::filesystem::temp_directory_path().string()), nullptr);

    // Opens fine, but every read fails.
    auto memory = files.openLineStream("/proc/self/mem");
    ASSERT_TRUE(memory);
    EXPECT_EQ(readToEnd(*memory), Lines { "<error>" });
}

// Log rotation: the file shrinks under the reader after the first line was
// taken (the whole file is in the reader's buffer by then).
TEST(PosixLineStream, AFileThatShrinksOrGrowsSendsNoCutLine)
{
    struct Case {
        const char* name;
        std::string atOpen;
        void (*change)(const std::string& path);
        Lines lines;
    };
    const Case cases[] = {
        { "untouched: the last line without an end goes out", "l1\nl2\nend", [](const std::string&) {},
            { "l1", "l2", "end" } },
        { "truncated: complete lines read before still go out", "l1\nl2\ncut",
            [](const std::string& p) { ::truncate(p.c_str(), 0); }, { "l1", "l2" } },
        { "truncated and rewritten shorter", "l1\nl2\ncut", [](const std::string& p) { writeFile(p, "new\n"); },
            { "l1", "l2" } },
        { "grown by half a line after opening", "l1\nl2\n",
            [](const std::string& p) { writeFile(p, "half", std::ios::app); }, { "l1", "l2" } },
        { "grown by whole lines after opening", "l1\n",
            [](const std::string& p) { writeFile(p, "l2\r\n", std::ios::app); }, { "l1", "l2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("log.nmea");
        writeFile(path, c.atOpen);
        PosixTextFiles files;
        auto stream = files.openLineStream(path);
        ASSERT_TRUE(stream);
        std::string first;
        ASSERT_EQ(stream->next(first), Status::Line);
        c.change(path);
        Lines lines = readToEnd(*stream);
        lines.insert(lines.begin(), first);
        EXPECT_EQ(lines, c.lines);
    }
}

// A log several read buffers long, cut ahead of the reader while it plays
// (`truncate -s` on a recording being played): every line wholly before the
// cut goes out, the line the cut went through does not, and what is written
// at the new end once the reader has seen the file shrink is never joined to
// that line.
TEST(PosixLineStream, ACutAheadOfTheReaderSendsOnlyTheLinesBeforeIt)
{
    constexpr std::size_t lineLength = 70; // 68 bytes and CR LF
    constexpr std::size_t lineCount = 10000; // about ten read buffers
    auto lineText = [](std::size_t i) {
        std::string text = "$GPGGA," + std::to_string(i) + ",";
        return text + std::string(lineLength - 2 - text.size(), 'x');
    };
    std::string log;
    for (std::size_t i = 0; i < lineCount; ++i)
        log += lineText(i) + "\r\n";
    ASSERT_GT(log.size(), 3 * PosixTextFiles::kReadBufferSize);

    struct Case {
        const char* name;
        std::size_t cutAt;
        std::string appended; // after the reader has read on past a buffer
        std::size_t linesOut;
    };
    const std::size_t ahead = 3 * PosixTextFiles::kReadBufferSize + 35;
    const std::size_t atLineEnd = ahead / lineLength * lineLength;
    // More than one buffer's worth of lines: the reader reads again meanwhile.
    const std::size_t readOnBeforeAppending = PosixTextFiles::kReadBufferSize / lineLength + 10;
    const Case cases[] = {
        { "cut in the middle of a line", ahead, "", ahead / lineLength },
        { "cut after the LF", atLineEnd, "", ahead / lineLength },
        { "cut between CR and LF: a CR ends a line", atLineEnd - 1, "", ahead / lineLength },
        { "cut in a line, then more lines written", ahead, "more\r\nlines\r\n", ahead / lineLength },
        { "cut in a line, then the rest of that line", ahead, log.substr(ahead, lineLength), ahead / lineLength },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("log.nmea");
        writeFile(path, log);
        PosixTextFiles files;
        auto stream = files.openLineStream(path);
        ASSERT_TRUE(stream);
        std::string first;
        ASSERT_EQ(stream->next(first), Status::Line);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.cutAt)), 0);
        Lines lines { first };
        std::string line;
        while (lines.size() < readOnBeforeAppending && stream->next(line) == Status::Line)
            lines.push_back(line);
        if (!c.appended.empty())
            writeFile(path, c.appended, std::ios::app);
        const Lines rest = readToEnd(*stream);
        lines.insert(lines.end(), rest.begin(), rest.end());
        EXPECT_EQ(lines.size(), c.linesOut);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] != lineText(i)) {
                ADD_FAILURE() << "line " << i << " is \"" << lines[i] << "\"";
                break;
            }
    }
}

// Bytes arrive in pieces of any size, a CR LF often split between two: the
// lines are the same as when everything arrives at once.
TEST(LineSplitter, PiecesOfAnySizeGiveTheSameLines)
{
    const std::string contents[] = { "a\r\nb\r\n", "a\rb\rc", "a\r\r\nb\n\r\n\rc", "\r\n\r\n\n\r\r",
        "$GPGGA,1\r\n$GPRMC,2\n$GPVTG,3\r$GPGSA,4" };
    for (const auto& content : contents) {
        LineSplitter whole(100);
        std::string_view all = content;
        Lines expected;
        while (auto line = whole.feed(all))
            expected.push_back(*line);
        expected.push_back(whole.takeUnfinished());
        for (std::size_t piece = 1; piece <= 4; ++piece) {
            SCOPED_TRACE(::testing::PrintToString(content) + " in pieces of " + std::to_string(piece));
            LineSplitter split(100);
            Lines lines;
            for (std::size_t at = 0; at < content.size(); at += piece) {
                std::string_view chunk = std::string_view(content).substr(at, piece);
                while (auto line = split.feed(chunk))
                    lines.push_back(*line);
                EXPECT_TRUE(chunk.empty());
            }
            lines.push_back(split.takeUnfinished());
            EXPECT_EQ(lines, expected);
        }
    }
}

class Fifo {
public:
    explicit Fifo(const std::string& path)
        : path_(path)
    {
        if (::mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed");
    }
    // The writer's end; the reader must be open already.
    void openWriter()
    {
        writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer_ < 0)
            throw std::runtime_error("no writer end");
    }
    void write(const std::string& bytes)
    {
        if (::write(writer_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("short write");
    }
    void closeWriter()
    {
        ::close(writer_);
        writer_ = -1;
    }
    ~Fifo()
    {
        if (writer_ >= 0)
            ::close(writer_);
    }

private:
    std::string path_;
    int writer_ = -1;
};

// Opening and reading never wait: a FIFO with no writer, or a quiet one, has
// nothing yet; lines come as they are written; the writer's close ends it.
TEST(PosixLineStream, AFifoGivesItsLinesAsTheyComeWithoutEverWaiting)
{
    TempDir dir;
    Fifo fifo(dir.file("live.nmea"));
    PosixTextFiles files;
    auto stream = files.openLineStream(dir.file("live.nmea"));
    ASSERT_TRUE(stream) << "a FIFO with no writer opens at once";
    std::string line;

    EXPECT_EQ(stream->next(line), Status::NotYet) << "no writer yet is not the end";

    struct Step {
        const char* written; // nullptr: the writer closes
        Lines expected;
    };
    const Step steps[] = {
        { "", { "<not yet>" } }, // a quiet writer
        { "$GPGGA,1\r", { "$GPGGA,1", "<not yet>" } }, // a CR ends the line at once
        { "\n$GPRMC,2\r\n$GPV", { "$GPRMC,2", "<not yet>" } },
        { "TG,3", { "<not yet>" } }, // half a line is not a line yet
        { nullptr, { "$GPVTG,3" } }, // the writer is done: its last line is whole
    };
    fifo.openWriter();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.written ? step.written : "writer closed");
        if (step.written)
            fifo.write(step.written);
        else
            fifo.closeWriter();
        EXPECT_EQ(readToEnd(*stream), step.expected);
    }
    EXPECT_EQ(stream->next(line), Status::End);
}

// Counting beside the playback reads a regular file a second time; a FIFO,
// pipe or device is never opened for it, since a second reader there would
// take lines away from the playback.
TEST(PosixLineStream, OnlyARegularFileIsOpenedAgainToCountItsLines)
{
    TempDir dir;
    PosixTextFiles files;
    writeFile(dir.file("day.nmea"), "$GPGGA,1\r\n$GPRMC,2\r\n");
    auto counting = files.openToCount(dir.file("day.nmea"));
    ASSERT_TRUE(counting);
    EXPECT_EQ(readToEnd(*counting), (Lines { "$GPGGA,1", "$GPRMC,2" }));

    Fifo fifo(dir.file("live.nmea"));
    auto playing = files.openLineStream(dir.file("live.nmea"));
    ASSERT_TRUE(playing);
    fifo.openWriter();
    fifo.write("$GPGGA,1\r\n$GPRMC,2\r\n");
    fifo.closeWriter();
    EXPECT_EQ(files.openToCount(dir.file("live.nmea")), nullptr) << "a FIFO";
    EXPECT_EQ(readToEnd(*playing), (Lines { "$GPGGA,1", "$GPRMC,2" })) << "the playback still has every line";

    for (const std::string& other : { std::string("/dev/null"), dir.file("none.nmea"), dir.file("") })
        EXPECT_EQ(files.openToCount(other), nullptr) << other;
}

} // namespace
} // namespace korvane::platform
