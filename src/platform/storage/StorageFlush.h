#pragma once
// The last step of a save on storage that keeps written files in memory until told to store
// them (the browser's IndexedDB): the flush. Where files go straight to disk (the desktop)
// nothing is installed and a save is done when its file is renamed into place.
//
// A flush may finish later than the call that asks for it (the browser answers through its
// event loop). FlushQueue runs one at a time: a flush asked for while one runs starts after it,
// so files written in between are never taken as stored by a flush that began before them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fp {

// Told once per flush: whether everything written before it is stored, and why not.
using FlushDone = std::function<void(bool stored, const std::string& error)>;

class StorageFlush {
public:
    virtual ~StorageFlush() = default;
    // Stores every file written so far; `done` is called exactly once, now or later.
    virtual void flush(FlushDone done) = 0;
};

// One flush in flight at a time over a backend's flush. Asks made while one runs share the next.
class FlushQueue : public StorageFlush {
public:
    explicit FlushQueue(std::shared_ptr<StorageFlush> backend);
    void flush(FlushDone done) override;
    bool busy() const { return m_running; }
    int stored() const { return m_stored; }  // flushes that finished well
    int failed() const { return m_failed; }

private:
    void startNext();
    void finished(bool stored, const std::string& error);

    std::shared_ptr<StorageFlush> m_backend;
    bool m_running = false;
    std::vector<FlushDone> m_waitingForRunning;  // told when the running flush ends
    std::vector<FlushDone> m_waitingForNext;     // asked after it began: need another
    int m_stored = 0;
    int m_failed = 0;
};

// The flush that saves end with; null (nothing to do) unless a backend installed one.
void installStorageFlush(std::shared_ptr<StorageFlush> flush);
StorageFlush* storageFlush();

}  // namespace fp
