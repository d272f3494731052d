#pragma once
// The page around the game: the data folder on IndexedDB and the game's files fetched next to
// the page. The title's files and the stored data come first (the game starts once both are
// there); every other file arrives while the title plays.
//
// Use:
//   WebPage::start("/save", [] { ...runGame... });  // returns at once; the game starts later
#include <functional>
#include <memory>
#include <string>

#include "platform/storage/StorageFlush.h"

namespace fp {

class Log;

class WebPage {
public:
    // Mounts `dataFolder` on IndexedDB, reads what it holds and waits for the title's files,
    // then calls `begin` (once). Installs the flush that saves end with.
    static void start(const std::string& dataFolder, std::function<void()> begin);

    // Every file of the game is in place (the title's pack and the rest).
    static bool allFilesLoaded();
    // Called once when they are (at once when they already are).
    static void whenAllFilesLoaded(std::function<void()> then);
    // Whether the stored data could be read at start; false: progress lives for this visit only.
    static bool storageLoaded();

    // Where the log goes for flush failures; set once the engine exists.
    static void setLog(Log* log);
    // Flushes now unless one runs: files written outside saves (settings) are stored this way
    // every few seconds and when the page is hidden.
    static void flushSoon();
    static FlushQueue& flushQueue();

    // Called from the page's JavaScript.
    static void storageReady(bool loaded);
    static void filesReady(const std::string& pack);
    static void flushed(int id, bool ok, const std::string& error);
};

}  // namespace fp
