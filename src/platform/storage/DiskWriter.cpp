/*
 * Queues jobs for a writer thread and carries their replies back to the thread that calls
 * deliverReplies() or finish(). One mutex guards the queue, the replies and the two flags; it is
 * released while a job or a reply runs, so post() need not wait for the disk. Without threads,
 * post() runs job and reply in place and the queue stays empty.
 */
#include "platform/storage/DiskWriter.h"

namespace fp {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHasThreads = false;
#else
constexpr bool kHasThreads = true;
#endif
}  // namespace

DiskWriter::DiskWriter() {
    if (kHasThreads) m_thread = std::thread([this] { run(); });
}

DiskWriter::~DiskWriter() {
    if (kHasThreads) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();  // the writer empties its queue before it stops
    }
    deliverReplies();
}

void DiskWriter::post(Job job) {
    if (!kHasThreads) {
        if (Reply reply = job()) reply();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DiskWriter::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;  // stopping, and nothing is left to write
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set under the same lock as the pop: otherwise finish() could see an empty queue while
        // this job is still writing.
        m_running = true;
        lock.unlock();
        Reply reply = job();
        lock.lock();
        m_running = false;
        // Stored before the wake-up below, so finish() finds the last job's reply.
        if (reply) m_replies.push_back(std::move(reply));
        if (m_jobs.empty()) m_jobsDone.notify_all();
    }
}

void DiskWriter::deliverReplies() {
    std::vector<Reply> replies;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that replies run unlocked; one that calls post() would otherwise lock the
        // mutex twice.
        replies.swap(m_replies);
    }
    for (Reply& reply : replies) reply();
}

void DiskWriter::finish() {
    if (kHasThreads) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobsDone.wait(lock, [this] { return m_jobs.empty() && !m_running; });
    }
    deliverReplies();
}

bool DiskWriter::idle() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.empty() && !m_running && m_replies.empty();
}

}  // namespace fp
