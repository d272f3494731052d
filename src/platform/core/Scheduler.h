#pragma once
// Runs the timed sequences of all components.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Sequence.h"

namespace fp {

class Component;

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts `sequence` for `owner` and runs its first step at once.
    SequenceId start(Component* owner, Sequence sequence);
    void stop(SequenceId id);
    void stopAll(const Component* owner);
    bool isRunning(SequenceId id) const;
    size_t runningCount() const;
    size_t runningCount(const Component* owner) const;

    // Frame hooks, in frame order: waits for seconds and for the next frame, then those for
    // the end of the frame.
    void resumeFrame(float deltaTime);
    void resumeEndOfFrame();
    void beginFrame() { ++m_frame; }
    void clear();

private:
    struct Entry {
        uint64_t id = 0;
        Component* owner = nullptr;
        Sequence::Handle handle;
        uint64_t waitStartFrame = 0;
        bool running = false;
        bool cancelled = false;
        bool finished = false;
    };

    Entry* findEntry(uint64_t id) const;
    void resume(Entry& entry);
    void finish(Entry& entry);
    void destroyEntry(Entry& entry);
    void resumeWaitersOf(uint64_t id);
    void compact();
    template <class Pred>
    void resumeWhere(Pred pred);

    std::vector<std::unique_ptr<Entry>> m_entries;
    uint64_t m_nextId = 1;
    uint64_t m_frame = 1;
    int m_passDepth = 0;
};

}  // namespace fp
