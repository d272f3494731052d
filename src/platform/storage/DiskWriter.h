#pragma once
// Writes to disk on a thread of its own, so that a save never holds up a frame: writing a file
// so that a power loss cannot tear it waits for the disk twice or more (fsync), 3-25 ms on an
// ordinary machine, longer on a phone's flash.
//
// Jobs run one at a time, in the order they were handed over: a write handed over after another
// lands after it, so the order in which the game writes its files is the order on disk. A job
// runs on the writer's thread and touches nothing but files; what it has to say (an error for
// the log) comes back as a reply that runs on the game's thread, at the start of a frame
// (`deliverReplies`) or when the game waits for the writes (`finish`).
//
// Where there are no threads (a browser build without them) a job and its reply run at once,
// inside `post`.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fp {

class DiskWriter {
public:
    using Reply = std::function<void()>;
    using Job = std::function<Reply()>;  // may return an empty reply

    DiskWriter();
    // Runs every job handed over, then their replies.
    ~DiskWriter();
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    void post(Job job);
    // The replies of the jobs done so far, on the calling (the game's) thread.
    void deliverReplies();
    // Waits until every job handed over so far has run, then delivers the replies: before the
    // game reads a file it may have written, and when it ends.
    void finish();
    bool idle() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      // a job was handed over, or the writer is to stop
    std::condition_variable m_jobsDone;  // the queue ran empty
    std::deque<Job> m_jobs;
    std::vector<Reply> m_replies;
    bool m_running = false;  // a job is being run
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace fp
