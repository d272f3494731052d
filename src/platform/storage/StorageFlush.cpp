/*
 * Callbacks pass through two lists: flush() adds to the waiting one, startNext() moves that to the
 * running one and calls the backend, and finished() answers the running one, then starts again if
 * more were asked for.
 */
#include "platform/storage/StorageFlush.h"

#include <utility>

namespace fp {

namespace {

std::shared_ptr<StorageFlush>& installedFlush() {
    static std::shared_ptr<StorageFlush> flush;
    return flush;
}

}  // namespace

FlushQueue::FlushQueue(std::shared_ptr<StorageFlush> backend) : m_backend(std::move(backend)) {}

void FlushQueue::flush(FlushDone done) {
    m_waitingForNext.push_back(std::move(done));
    if (!m_running) startNext();
}

void FlushQueue::startNext() {
    m_running = true;
    m_waitingForRunning = std::move(m_waitingForNext);
    m_waitingForNext.clear();
    if (!m_backend) {
        finished(false, "no storage to flush to");
        return;
    }
    m_backend->flush([this](bool stored, const std::string& error) { finished(stored, error); });
}

void FlushQueue::finished(bool stored, const std::string& error) {
    ++(stored ? m_stored : m_failed);
    // The list is moved out and m_running cleared before the callbacks run, because a callback may
    // call flush() again: that starts at once and fills m_waitingForRunning anew.
    std::vector<FlushDone> told = std::move(m_waitingForRunning);
    m_waitingForRunning.clear();
    m_running = false;
    for (auto& done : told)
        if (done) done(stored, error);
    if (!m_waitingForNext.empty() && !m_running) startNext();
}

void installStorageFlush(std::shared_ptr<StorageFlush> flush) { installedFlush() = std::move(flush); }

StorageFlush* storageFlush() { return installedFlush().get(); }

}  // namespace fp
