// Saves on storage that needs a flush (the browser's IndexedDB): the file and its last good copy
// are written before the flush starts, the save counts as done only when the flush stored it, a
// failed flush loses no progress, and flushes never overlap.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/SaveFile.h"
#include "platform/storage/StorageFlush.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// A flush that answers when the test says so, and notes what was on disk when it began.
class HeldFlush : public StorageFlush {
public:
    explicit HeldFlush(std::string savePath) : m_savePath(std::move(savePath)) {}
    // Reads the save file back from disk before anything else, so each entry in seenAtStart shows
    // what was there for this flush to carry. With answerAtOnce set, done runs inside this call;
    // otherwise it waits in held until the test calls answer.
    void flush(FlushDone done) override {
        seenAtStart.push_back(readSaveFile(m_savePath));
        backupSeenAtStart.push_back(fs::exists(backupPath(m_savePath)));
        // Asks whether a value is set, not what it is: a set false means fail at once, while an
        // empty optional means hold the answer.
        if (answerAtOnce) {
            done(*answerAtOnce, *answerAtOnce ? "" : "quota exceeded");
            return;
        }
        held.push_back(std::move(done));
    }
    void answer(bool stored) {
        ASSERT_FALSE(held.empty());
        // The callback leaves the list before it runs, because answering one flush can start the
        // next, which pushes onto held during this call. Run in place, it could be moved or
        // destroyed while still executing.
        FlushDone done = std::move(held.front());
        held.erase(held.begin());
        done(stored, stored ? "" : "the storage went away");
    }
    std::optional<bool> answerAtOnce;
    std::vector<FlushDone> held;
    std::vector<SaveFileRead> seenAtStart;
    std::vector<bool> backupSeenAtStart;

private:
    std::string m_savePath;
};

// Makes a record with stage 0 playable and the listed stages completed, so completed({}) is a save
// without progress. Stage numbers index the array directly and must lie within it.
GameData completed(std::initializer_list<int> stages) {
    GameData data;
    data.isPlayable[0] = true;
    for (int s : stages) data.Completed[static_cast<size_t>(s)] = 1;
    return data;
}

struct FlushedFolder : ::testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fp-flush-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        path = saveFilePath(folder);
        backend = std::make_shared<HeldFlush>(path);
        queue = std::make_shared<FlushQueue>(backend);
        installStorageFlush(queue);
    }
    void TearDown() override {
        // The installed flush outlasts the fixture, so it is taken out here lest the next test
        // save through this one's queue.
        installStorageFlush(nullptr);
        fs::remove_all(folder);
    }
    std::string folder, path;
    std::shared_ptr<HeldFlush> backend;
    std::shared_ptr<FlushQueue> queue;
};

TEST_F(FlushedFolder, TheFlushBeginsAfterTheFileAndItsCopyAreWrittenAndEndsTheSave) {
    // Gives the next save an earlier good file to keep as its copy. Its flush is answered first so
    // that the queue is idle and the second save's flush starts within the write call.
    ASSERT_TRUE(writeSaveFile(path, completed({}), nullptr));
    backend->answer(true);
    std::vector<std::string> told;
    std::string error;
    ASSERT_TRUE(writeSaveFile(path, completed({0}), &error, nullptr,
                              [&told](bool stored, const std::string&) { told.push_back(stored ? "stored" : "lost"); }));
    ASSERT_EQ(backend->seenAtStart.size(), 2u);
    EXPECT_EQ(backend->seenAtStart[1].status, SaveFileRead::Status::Good);
    EXPECT_EQ(backend->seenAtStart[1].data.Completed[0], 1) << "the flush began before the new record was written";
    EXPECT_TRUE(backend->backupSeenAtStart[1]) << "the last good copy must go out with the same flush";
    EXPECT_TRUE(told.empty()) << "the save counted as done before the flush answered";
    backend->answer(true);
    EXPECT_EQ(told, std::vector<std::string>{"stored"});
}

TEST_F(FlushedFolder, AFlushThatFailsAtOnceFailsTheSaveAndTheNextSaveStoresEverything) {
    backend->answerAtOnce = false;
    std::string error;
    EXPECT_FALSE(writeSaveFile(path, completed({0}), &error));
    EXPECT_NE(error.find("quota exceeded"), std::string::npos) << error;

    backend->answerAtOnce = true;
    error.clear();
    // This save names only stage 1, yet the flushed record must hold stages 0 and 1: progress from
    // the failed save is carried into the next one.
    EXPECT_TRUE(writeSaveFile(path, completed({1}), &error)) << error;
    ASSERT_EQ(backend->seenAtStart.size(), 2u);
    const SaveFileRead flushed = backend->seenAtStart[1];
    ASSERT_EQ(flushed.status, SaveFileRead::Status::Good);
    EXPECT_EQ(flushed.data.Completed[0], 1) << "the progress of the save whose flush failed was lost";
    EXPECT_EQ(flushed.data.Completed[1], 1);
}

TEST_F(FlushedFolder, ALaterFailureIsToldAndTheProgressGoesOutWithTheNextFlush) {
    // Starts true so that a callback that does not run fails the check below just as a wrong
    // answer would.
    bool storedFirst = true;
    std::string why;
    ASSERT_TRUE(writeSaveFile(path, completed({0}), nullptr, nullptr, [&](bool stored, const std::string& reason) {
        storedFirst = stored;
        why = reason;
    }));
    backend->answer(false);
    EXPECT_FALSE(storedFirst);
    EXPECT_EQ(why, "the storage went away");
    EXPECT_EQ(queue->failed(), 1);

    ASSERT_TRUE(writeSaveFile(path, completed({2}), nullptr));
    ASSERT_EQ(backend->seenAtStart.size(), 2u);
    EXPECT_EQ(backend->seenAtStart[1].data.Completed[0], 1);
    EXPECT_EQ(backend->seenAtStart[1].data.Completed[2], 1);
    backend->answer(true);
    EXPECT_EQ(queue->stored(), 1);
}

TEST_F(FlushedFolder, FlushesNeverOverlapAndSavesMadeDuringOneShareTheNext) {
    std::vector<int> told;
    auto note = [&told](int which) { return [&told, which](bool, const std::string&) { told.push_back(which); }; };
    // Save 1 starts flush 1, and saves 2 and 3 wait. Once flush 1 is answered, flush 2 begins and
    // covers both, so three saves take two flushes.
    ASSERT_TRUE(writeSaveFile(path, completed({0}), nullptr, nullptr, note(1)));
    ASSERT_TRUE(writeSaveFile(path, completed({1}), nullptr, nullptr, note(2)));
    ASSERT_TRUE(writeSaveFile(path, completed({2}), nullptr, nullptr, note(3)));
    EXPECT_EQ(backend->held.size(), 1u) << "a second flush began while the first was running";
    EXPECT_TRUE(queue->busy());

    backend->answer(true);
    // Saves 2 and 3 must not be told yet, since flush 1 began before their records were written.
    EXPECT_EQ(told, std::vector<int>{1});
    ASSERT_EQ(backend->held.size(), 1u) << "the saves made during the first flush were never flushed";
    const SaveFileRead second = backend->seenAtStart.back();
    EXPECT_EQ(second.data.Completed[1], 1);
    EXPECT_EQ(second.data.Completed[2], 1);
    backend->answer(true);
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue->busy());
}

// With no flush installed the callback has to run before writeSaveFile returns, as nothing is left
// to answer it later.
TEST(SaveWithoutFlush, IsDoneWhenTheFileIsInPlace) {
    installStorageFlush(nullptr);
    std::string pattern = (fs::temp_directory_path() / "fp-noflush-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    bool stored = false;
    EXPECT_TRUE(writeSaveFile(saveFilePath(folder), completed({0}), nullptr, nullptr,
                              [&stored](bool ok, const std::string&) { stored = ok; }));
    EXPECT_TRUE(stored);
    EXPECT_EQ(readSaveFile(saveFilePath(folder)).data.Completed[0], 1);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace fp
