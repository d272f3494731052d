// The log file: the last run's log survives the next start, each file stays small enough to
// send, and whatever stands at the log's path, opening it never waits and never writes through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"

namespace fp {
namespace {

// A fresh directory for each test, removed with everything in it when the test ends.
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fp-log-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable buffer and not a
        // literal.
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

// The limit of 4 MiB lies above the 3,003,000 bytes the size test writes, so even a log that
// ignored its own limit would be read whole.
std::string textOf(const std::string& path) { return readFile(path, 4u << 20).value_or("<unreadable>"); }

// Plays one run of the game: the Log is gone on return, so the next call finds a finished file.
void runOnce(const std::string& path, const std::string& line) {
    Log log;
    log.setEchoToStderr(false);
    ASSERT_TRUE(log.openFile(path));
    log.write(line);
}

TEST(LogFile, ThePreviousRunIsKeptBesideTheNewOne) {
    Folder dir;
    const std::string path = dir.path + "/fossil-puzzle.log";
    runOnce(path, "first run");
    runOnce(path, "second run");
    EXPECT_EQ(textOf(path), "second run\n");
    EXPECT_EQ(textOf(Log::previousRunPath(path)), "first run\n");
    runOnce(path, "third run");
    EXPECT_EQ(textOf(path), "third run\n");
    // Just one earlier run is kept, so the first run's text is gone by now.
    EXPECT_EQ(textOf(Log::previousRunPath(path)), "second run\n");
}

TEST(LogFile, AFileStopsAtItsSizeLimitWithANote) {
    Folder dir;
    const std::string path = dir.path + "/fossil-puzzle.log";
    Log log;
    log.setEchoToStderr(false);
    log.setKeepLines(false);
    ASSERT_TRUE(log.openFile(path));
    const std::string line(1000, 'x');
    // Each line takes 1001 bytes with its newline, about 3 MB in all, to overrun the limit.
    for (int i = 0; i < 3000; ++i) log.write(line);
    std::string text = textOf(path);
    EXPECT_LE(text.size(), Log::kMaxFileBytes);
    // The log may not give up early: it has to come within two lines, 2000 bytes, of the limit.
    EXPECT_GT(text.size(), Log::kMaxFileBytes - 2 * line.size());
    // The search starts 100 bytes before the end, so the note has to be the last thing in the
    // file.
    EXPECT_NE(text.find("log: this file is full", text.size() - 100), std::string::npos);
}

TEST(LogFile, OnlyARegularFileIsWritten) {
    Folder dir;
    const std::string path = dir.path + "/fossil-puzzle.log";
    const std::string target = dir.path + "/elsewhere";
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // case runs.
    std::ofstream(target) << "not the log's";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(path); }},
        {"a link", [&] { std::filesystem::create_symlink(target, path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left. For a link this removes the link itself and not its
        // target.
        std::filesystem::remove_all(path);
        std::filesystem::remove(Log::previousRunPath(path));
        c.make();
        Log log;
        log.setEchoToStderr(false);
        EXPECT_FALSE(log.openFile(path));  // returns at once, even with no reader at the FIFO
        log.write("still logged in memory");
        EXPECT_TRUE(log.contains("still logged"));
        // A refused object stays where it is and is not moved aside as if it were an old log.
        EXPECT_FALSE(std::filesystem::exists(Log::previousRunPath(path)));
        EXPECT_EQ(textOf(target), "not the log's");
    }
}

}  // namespace
}  // namespace fp
