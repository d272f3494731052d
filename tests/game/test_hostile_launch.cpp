// The game itself, started on hostile data folders: it never hangs, and --unlock-all leaves
// nothing behind, even after a run that was killed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "game/AutoplayLaunch.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "fp-hostile-launch-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
    std::string path;
};

// The exit code; 124 when the game was still running after a minute.
int runGame(const std::string& env, const std::string& args) {
    std::string cmd = env + " timeout 60 " + std::string(FP_GAME_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostileLaunch, FifosInTheDataFolderNeverHangTheGame) {
    struct Case {
        const char* what;
        std::string args;
        int exitCode;
    };
    const Case cases[] = {
        {"playing", "--headless --scene scPuzzle --frames 30", 0},
        {"printing the save", "--print-save DIR/savedGame.gd", 2},
        {"with every stage open", "--headless --unlock-all --autoplay 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        for (const char* name : {"savedGame.gd", "settings.txt", "fossil-puzzle.log"})
            ASSERT_EQ(::mkfifo((dir.path + "/" + name).c_str(), 0644), 0);
        std::string args = c.args;
        if (auto at = args.find("DIR"); at != std::string::npos) args.replace(at, 3, dir.path);
        EXPECT_EQ(runGame("TMPDIR=" + dir.path, args + " --data-dir " + dir.path), c.exitCode);
    }
}

pid_t aFinishedProcess() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(HostileLaunch, UnlockAllRemovesTheCopiesOfKilledRunsAndLeavesNone) {
    Folder tmp;
    Folder data;
    const std::string killed = tmp.path + "/fossil-puzzle-unlocked-" + std::to_string(aFinishedProcess()) + "-AbCdEf";
    const std::string running = tmp.path + "/fossil-puzzle-unlocked-" + std::to_string(::getpid()) + "-GhIjKl";
    const std::string unrelated = tmp.path + "/fossil-puzzle-notes";
    for (const auto& folder : {killed, running, unrelated}) fs::create_directories(folder + "/inside");

    EXPECT_EQ(runGame("TMPDIR=" + tmp.path, "--headless --unlock-all --autoplay 0 --data-dir " + data.path), 0);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running + "/inside"));
    EXPECT_TRUE(fs::exists(unrelated + "/inside"));
    int left = 0;
    for (const auto& e : fs::directory_iterator(tmp.path)) left += e.path() != running && e.path() != unrelated;
    EXPECT_EQ(left, 0);

    // A SIGTERM'd run's copy goes at the next start too (the run plays ten minutes in real time,
    // so it is still running when it is killed, however fast the build).
    std::string cmd = "TMPDIR=" + tmp.path + " " + std::string(FP_GAME_BINARY) +
                      " --headless --unlock-all --seconds 600 --data-dir " + data.path +
                      " >/dev/null 2>&1 & pid=$!; sleep 3; kill -TERM $pid; wait $pid 2>/dev/null";
    ASSERT_NE(std::system(cmd.c_str()), -1);
    EXPECT_EQ(removeStaleUnlockedCopies(tmp.path), 1);
    EXPECT_TRUE(fs::exists(running));
}

}  // namespace
}  // namespace fp
