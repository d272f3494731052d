// What the game does at start and at the next save, whatever its data folder holds: special
// files, unreadable files, leftovers, damage, a full disk or a read-only folder, huge or junk
// settings. For each: how play starts, the one log line, what stays on disk byte for byte, and
// what the next save does.
//
// The game runs as root in CI and root ignores file modes, so "cannot be read", "disk full" and
// "read-only folder" come from the file layer's failure seam rather than from chmod.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "data/GameDataCodec.h"
#include "data/SaveFile.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFifo = "<fifo>";
constexpr const char* kFolder = "<folder>";

GameData record(int completedStage0, bool stage6Open) {
    GameData d;
    d.isPlayable[0] = true;
    d.isPlayable[6] = stage6Open;
    d.Completed[0] = completedStage0;
    return d;
}
const GameData kSaved = record(4, true);     // what the save file holds
const GameData kOlder = record(2, false);    // what its last good copy holds
const GameData kFirstRun = record(0, false);

std::string bytesOf(const GameData& d) { return encodeGameData(d); }

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "fp-hostile-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        clearSimulatedFileFailures();
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string save() const { return file("savedGame.gd"); }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string path;
};

// Every entry of the folder but the log files: regular files by their bytes, others by kind.
using Disk = std::map<std::string, std::string>;
Disk snapshot(const Folder& f) {
    Disk disk;
    for (const auto& e : fs::directory_iterator(f.path)) {
        std::string name = e.path().filename().string();
        if (name.rfind("fossil-puzzle.log", 0) == 0) continue;
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        if (S_ISFIFO(st.st_mode)) {
            disk[name] = kFifo;
        } else if (S_ISDIR(st.st_mode)) {
            disk[name] = kFolder;
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            disk[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return disk;
}

// The game's start and its save after a completed stage, as the puzzle scene runs them.
struct Session {
    explicit Session(const Folder& f) : folder(f) {
        log.setEchoToStderr(false);
        if (!log.openFile(f.file("fossil-puzzle.log"))) log.write("log: cannot write " + f.file("fossil-puzzle.log"));
        settings = std::make_unique<Settings>(f.file("settings.txt"), &log);
        ProgressLoad load = loadProgress(f.save());
        progress = load.data;
        if (!load.logLine.empty()) log.write(load.logLine);
        if (load.saveNow) save();
        if (load.firstRun) settings->setInt("isNewDino", -1);
    }
    void save() {
        std::string error, backupError;
        if (!writeSaveFile(folder.save(), progress, &error, &backupError))
            log.write("progress not saved: " + error);
        else if (!backupError.empty())
            log.write("progress saved, but its backup copy was not: " + backupError);
    }
    // Stage 0 completed once more and a park dinosaur earned: the save first, then the setting.
    void completeStage() {
        progress.Completed[0] += 1;
        progress.isDinosaur[0] = true;
        save();
        settings->setInt("isNewDino", 0);
    }
    const Folder& folder;
    Log log;
    std::unique_ptr<Settings> settings;
    GameData progress;
};

GameData afterCompletion(GameData d) {
    d.Completed[0] += 1;
    d.isDinosaur[0] = true;
    return d;
}

struct HostileFolder {
    const char* what;
    std::function<void(const Folder&)> arrange;
    GameData startsFrom;
    std::vector<std::string> startLines;  // a part of each line the start logs
    std::function<void(Disk&)> startChanges;  // applied to the folder as it was: what the start wrote
    std::vector<std::string> saveLines;   // a part of each line the next save logs
    std::function<void(Disk&)> saveChanges;   // applied to the folder after the start
};

void none(Disk&) {}

void expectLines(const Log& log, const std::vector<std::string>& parts) {
    ASSERT_EQ(log.lines().size(), parts.size()) << (log.lines().empty() ? "" : log.lines()[0]);
    for (size_t i = 0; i < parts.size(); ++i)
        EXPECT_NE(log.lines()[i].find(parts[i]), std::string::npos) << log.lines()[i];
}

TEST(HostileDataFolder, PlayGoesOnAndNothingThatHoldsProgressIsLost) {
    const std::string junk = "not a save \x01\x02";
    const std::string otherJunk(40, '\xff');
    // A game that started from the first-run record and then completed a stage.
    const auto afterFirstRunCompletion = [](Disk& d) {
        d["savedGame.gd.bak"] = bytesOf(kFirstRun);
        d["savedGame.gd"] = bytesOf(afterCompletion(kFirstRun));
        d["settings.txt"] = "isNewDino=0\n";
    };
    const HostileFolder cases[] = {
        {"a FIFO in the save's place",
         [](const Folder& f) { ASSERT_EQ(::mkfifo(f.save().c_str(), 0644), 0); }, kFirstRun, {"is a FIFO"},
         [](Disk& d) {
             d["savedGame.gd.damaged"] = kFifo;
             d["savedGame.gd"] = bytesOf(kFirstRun);
             d["settings.txt"] = "isNewDino=-1\n";
         },
         {},
         afterFirstRunCompletion},
        {"a folder in the save's place, a good copy beside it",
         [](const Folder& f) {
             fs::create_directory(f.save());
             f.put("savedGame.gd.bak", bytesOf(kOlder));
         },
         kOlder, {"is a folder"},
         [](Disk& d) {
             d["savedGame.gd.damaged"] = kFolder;
             d["savedGame.gd"] = bytesOf(kOlder);
         },
         {},
         [](Disk& d) { d["savedGame.gd"] = bytesOf(afterCompletion(kOlder)); d["settings.txt"] = "isNewDino=0\n"; }},
        {"a save nobody may read, a good copy beside it",
         [](const Folder& f) {
             f.put("savedGame.gd", bytesOf(kSaved));
             f.put("savedGame.gd.bak", bytesOf(kOlder));
             simulateFileFailure(FileOperation::OpenForReading, f.save(), EACCES);
         },
         kOlder, {"cannot be read (cannot open"}, none, {"cannot be read"},
         [](Disk& d) { d["settings.txt"] = "isNewDino=0\n"; }},
        {"a save nobody may read, no copy",
         [](const Folder& f) {
             f.put("savedGame.gd", bytesOf(kSaved));
             simulateFileFailure(FileOperation::OpenForReading, f.save(), EACCES);
         },
         kFirstRun, {"first-run record kept in memory"}, none, {"cannot be read"},
         [](Disk& d) { d["settings.txt"] = "isNewDino=0\n"; }},
        {"the save and its copy both damaged",
         [&](const Folder& f) {
             f.put("savedGame.gd", junk);
             f.put("savedGame.gd.bak", otherJunk);
         },
         kFirstRun, {"its last good copy"},
         [&](Disk& d) {
             d["savedGame.gd.damaged"] = junk;
             d["savedGame.gd.bak.damaged"] = otherJunk;
             d.erase("savedGame.gd.bak");
             d["savedGame.gd"] = bytesOf(kFirstRun);
             d["settings.txt"] = "isNewDino=-1\n";
         },
         {},
         afterFirstRunCompletion},
        {"a folder at the old temporary name and 1,001 damaged copies",
         [&](const Folder& f) {
             fs::create_directory(f.file("savedGame.gd.tmp"));
             f.put("savedGame.gd.damaged", "old");
             for (int n = 1; n <= 1000; ++n) f.put("savedGame.gd.damaged." + std::to_string(n), std::to_string(n));
             f.put("savedGame.gd", junk);
         },
         kFirstRun, {"moved it to"},
         [&](Disk& d) {
             d.erase("savedGame.gd");
             d["savedGame.gd"] = bytesOf(kFirstRun);
             d["settings.txt"] = "isNewDino=-1\n";
         },
         {},
         afterFirstRunCompletion},
        {"a full disk",
         [](const Folder& f) {
             f.put("savedGame.gd", bytesOf(kSaved));
             f.put("settings.txt", "Language=1\n");
             simulateFileFailure(FileOperation::Write, f.path, ENOSPC);
         },
         kSaved, {}, none, {"progress not saved: cannot write", "settings: not saved"}, none},
        {"a read-only folder, no save yet",
         [](const Folder& f) {
             simulateFileFailure(FileOperation::Create, f.path, EROFS);
             simulateFileFailure(FileOperation::Rename, f.path, EROFS);
         },
         kFirstRun, {"Read-only file system", "settings: not saved"}, none,
         {"Read-only file system", "settings: not saved"}, none},
        {"settings over 1 MiB: known keys first, then junk",
         [](const Folder& f) {
             f.put("savedGame.gd", bytesOf(kSaved));
             f.put("settings.txt", "Language=1\nisSoundOn=0\n" + std::string(3 << 20, 'x'));
         },
         kSaved, {"larger than"}, none, {},
         [](Disk& d) {
             d["savedGame.gd.bak"] = bytesOf(kSaved);
             d["savedGame.gd"] = bytesOf(afterCompletion(kSaved));
             d["settings.txt"] = "Language=1\nisNewDino=0\nisSoundOn=0\n";
         }},
        {"settings with junk between the keys",
         [](const Folder& f) {
             f.put("savedGame.gd", bytesOf(kSaved));
             f.put("settings.txt", "Language=1\n\x01\x02\xff junk\n=7\nisNewDino=banana\nisSoundOn=1\n\x7f");
         },
         kSaved, {"unreadable line"}, none, {},
         [](Disk& d) {
             d["savedGame.gd.bak"] = bytesOf(kSaved);
             d["savedGame.gd"] = bytesOf(afterCompletion(kSaved));
             d["settings.txt"] = "Language=1\nisNewDino=0\nisSoundOn=1\n";
         }},
        {"settings nobody may read",
         [](const Folder& f) {
             f.put("savedGame.gd", bytesOf(kSaved));
             f.put("settings.txt", "Language=1\n");
             simulateFileFailure(FileOperation::OpenForReading, f.file("settings.txt"), EACCES);
         },
         kSaved, {"it is left as it is"}, none, {"settings: not saved"},
         [](Disk& d) {
             d["savedGame.gd.bak"] = bytesOf(kSaved);
             d["savedGame.gd"] = bytesOf(afterCompletion(kSaved));
         }},
        {"FIFOs in the settings' and the log's places",
         [](const Folder& f) {
             f.put("savedGame.gd", bytesOf(kSaved));
             ASSERT_EQ(::mkfifo(f.file("settings.txt").c_str(), 0644), 0);
             ASSERT_EQ(::mkfifo(f.file("fossil-puzzle.log").c_str(), 0644), 0);
         },
         kSaved, {"log: cannot write", "is a FIFO"}, none, {},
         [](Disk& d) {
             d["savedGame.gd.bak"] = bytesOf(kSaved);
             d["savedGame.gd"] = bytesOf(afterCompletion(kSaved));
             d["settings.txt"] = "isNewDino=0\n";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        c.arrange(folder);
        Disk expected = snapshot(folder);

        Session session(folder);
        EXPECT_EQ(session.progress, c.startsFrom);
        expectLines(session.log, c.startLines);
        c.startChanges(expected);
        Disk afterStart = snapshot(folder);
        if (std::string(c.what).rfind("a folder at", 0) == 0) {
            // The damaged file went to a name none of the earlier copies had.
            std::string newCopy;
            for (auto& [name, bytes] : afterStart)
                if (!expected.count(name)) newCopy = name;
            ASSERT_FALSE(newCopy.empty());
            EXPECT_EQ(afterStart[newCopy], junk);
            expected[newCopy] = junk;
        }
        EXPECT_EQ(afterStart, expected);

        session.log.clearLines();
        session.completeStage();
        expectLines(session.log, c.saveLines);
        c.saveChanges(afterStart);
        EXPECT_EQ(snapshot(folder), afterStart);
    }
}

// A save that could not be read at start and can be read again later loses nothing: the next
// save joins what it holds with what was played meanwhile.
TEST(HostileDataFolder, ASaveThatBecomesReadableAgainKeepsItsProgress) {
    Folder folder;
    folder.put("savedGame.gd", bytesOf(kSaved));
    simulateFileFailure(FileOperation::OpenForReading, folder.save(), EACCES);
    Session session(folder);
    ASSERT_EQ(session.progress, kFirstRun);
    session.progress.isPlayable[1] = true;  // played on from the first-run record
    clearSimulatedFileFailures();
    session.completeStage();

    SaveFileRead saved = readSaveFile(folder.save());
    ASSERT_EQ(saved.status, SaveFileRead::Status::Good);
    // Each flag set in either, each stage's higher count (the file's 4 over the 1 played here).
    GameData both = kSaved;
    both.isPlayable[1] = true;
    both.isDinosaur[0] = true;
    EXPECT_EQ(saved.data, both);
    EXPECT_EQ(snapshot(folder)["savedGame.gd.bak"], bytesOf(kSaved));
}

TEST(HostileDataFolder, SettingsThatBecomeReadableAgainKeepTheirKeys) {
    Folder folder;
    folder.put("settings.txt", "Language=1\nisSoundOn=0\n");
    simulateFileFailure(FileOperation::OpenForReading, folder.file("settings.txt"), EACCES);
    Log log;
    log.setEchoToStderr(false);
    Settings settings(folder.file("settings.txt"), &log);
    settings.setInt("isNewDino", 2);
    settings.deleteKey("isSoundOn");
    EXPECT_EQ(snapshot(folder)["settings.txt"], "Language=1\nisSoundOn=0\n");
    clearSimulatedFileFailures();
    settings.setInt("isNewDino", 3);
    EXPECT_EQ(snapshot(folder)["settings.txt"], "Language=1\nisNewDino=3\n");
    EXPECT_EQ(settings.getInt("Language"), 1);
}

TEST(HostileDataFolder, ANegativeCompletionCountReadsAsNone) {
    Folder folder;
    GameData odd = kSaved;
    odd.Completed[3] = -7;
    folder.put("savedGame.gd", bytesOf(odd));
    SaveFileRead read = readSaveFile(folder.save());
    ASSERT_EQ(read.status, SaveFileRead::Status::Good);
    EXPECT_EQ(read.data, kSaved);
    EXPECT_EQ(read.bytes, bytesOf(odd));  // the file itself is kept as it is, for the last good copy
}

}  // namespace
}  // namespace fp
