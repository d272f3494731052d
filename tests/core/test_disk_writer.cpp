/*
 * Checks that a DiskWriter runs posted jobs one at a time, in order, away from the posting thread,
 * and that the reply a job may return runs on the thread that owns the writer. Each test posts
 * jobs that touch files in a temporary folder, drains the queue through finish() or the
 * destructor, and then reads the files and the captured locals. Draining has to come first: until
 * then a job may still be writing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/TempFolder.h"
#include "platform/core/Engine.h"
#include "platform/storage/DiskWriter.h"
#include "platform/storage/Files.h"

namespace fp {
namespace {

using test::TempFolder;

std::string contents(const std::string& path) { return readFile(path, 1 << 16).value_or("(missing)"); }

// Each job appends to one file, so the file tells the order the jobs ran in.
TEST(DiskWriter, WritesLandInTheOrderGivenAndTheirRepliesComeBackOnTheGamesThread) {
    TempFolder dir;
    const std::string path = dir.file("order");
    DiskWriter writer;
    std::vector<int> replies;
    std::vector<std::thread::id> replyThreads;
    for (int i = 0; i < 20; ++i)
        writer.post([&, i]() -> DiskWriter::Reply {
            // Each job reads the whole file back and rewrites it, so it depends on the job before
            // it. If two overlapped or swapped, a number would be lost or misplaced in the final
            // text.
            std::string before = readFile(path, 1 << 16).value_or("");
            writeFileAtomic(path, before + std::to_string(i) + ",");
            // An empty Reply means there is nothing to deliver, so just 0, 5, 10 and 15 report
            // back.
            if (i % 5 != 0) return {};
            return [&, i] {
                replies.push_back(i);
                replyThreads.push_back(std::this_thread::get_id());
            };
        });
    writer.finish();
    EXPECT_EQ(contents(path), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,");
    EXPECT_EQ(replies, (std::vector<int>{0, 5, 10, 15}));
    for (std::thread::id id : replyThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(writer.idle());
}

// The disk stalls inside a write: frames go on, a settings change reads back at once, and its
// file is written after the stalled write, once the disk answers.
TEST(DiskWriter, FramesGoOnWhileTheDiskIsSlowAndTheWritesKeepTheirOrder) {
    TempFolder dir;
    Engine engine(Paths{dir.path, dir.path});
    engine.log().setEchoToStderr(false);
    std::promise<void> diskAnswers;
    std::shared_future<void> answered = diskAnswers.get_future().share();
    // Atomic because the job sets it on the writer's thread. The plain bool below is enough for
    // the reply, which runs on this thread.
    std::atomic<bool> settingsWrittenBeforeSave{false};
    bool replied = false;
    engine.diskWriter().post([&]() -> DiskWriter::Reply {
        // Holds up the writer until the promise is set further down. If jobs ran on the calling
        // thread, the test would hang here.
        answered.wait();
        // Looks before saving: setInt and ten frames have already run by now, yet the settings
        // file must not exist, because its write queues behind this job.
        settingsWrittenBeforeSave = fileExists(engine.paths().settingsFile());
        writeFileAtomic(dir.file("save"), "progress");
        return [&] { replied = true; };
    });
    engine.settings().setInt("Language", 1);
    for (int frame = 0; frame < 10; ++frame) engine.step(1.0f / 60.0f);
    EXPECT_EQ(engine.settings().getInt("Language"), 1);
    EXPECT_FALSE(replied);
    EXPECT_FALSE(engine.diskWriter().idle());

    // Must precede finish(), which would otherwise wait for the blocked job forever.
    diskAnswers.set_value();
    engine.diskWriter().finish();
    EXPECT_TRUE(replied);
    EXPECT_FALSE(settingsWrittenBeforeSave);
    EXPECT_EQ(contents(dir.file("save")), "progress");
    EXPECT_EQ(contents(engine.paths().settingsFile()), "Language=1\n");
}

// A game that ends makes every write it handed over, and says what went wrong with them.
TEST(DiskWriter, EndingTheGameMakesEveryWriteAndDeliversTheirReplies) {
    TempFolder dir;
    int failures = 0;
    {
        // No finish() here: leaving the scope has to drain the queue and run the replies. The
        // folder and the counter are declared outside so that they outlive the writer.
        DiskWriter writer;
        for (int i = 0; i < 8; ++i)
            writer.post([&dir, &failures, i]() -> DiskWriter::Reply {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (writeFileAtomic(dir.file("file" + std::to_string(i)), "x")) return {};
                return [&failures] { ++failures; };
            });
        writer.post([&dir, &failures]() -> DiskWriter::Reply {
            // The parent folder does not exist, so this write fails, and its reply alone brings
            // failures to 1.
            if (writeFileAtomic(dir.file("no-such-folder/file"), "x")) return {};
            return [&failures] { ++failures; };
        });
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(contents(dir.file("file" + std::to_string(i))), "x") << i;
    EXPECT_EQ(failures, 1);
}

}  // namespace
}  // namespace fp
