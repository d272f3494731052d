/*
 * Runs coroutines step by step and decides when each continues. start() runs the first step, and
 * what the sequence then awaits is stored in its promise, where the frame passes and
 * resumeWaitersOf() read it. A step may start or stop other sequences, so loops that resume work
 * on copied ids and look each entry up again. Ended entries stay in m_entries until compact() runs
 * outside every pass.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

namespace fp {

namespace {
// Frame times are floats; a wait of 0.05 s at 1/60 s per frame must end after three frames
// even though three float steps may sum to a hair below 0.05.
constexpr double kWaitTolerance = 1e-5;
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    for (auto& e : m_entries)
        if (e->handle && !e->running) {
            e->handle.destroy();
            e->handle = {};
        }
    m_entries.clear();
}

Scheduler::Entry* Scheduler::findEntry(uint64_t id) const {
    for (auto& e : m_entries)
        if (e->id == id) return e.get();
    return nullptr;
}

SequenceId Scheduler::start(Component* owner, Sequence sequence) {
    if (!sequence.valid()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->owner = owner;
    entry->handle = sequence.release();
    entry->handle.promise().scheduler = this;
    // The reference survives growth of m_entries during the step, because each entry has its own
    // heap allocation. The id is copied out beforehand, since compact() frees an entry that ended
    // in its first step.
    Entry& e = *entry;
    m_entries.push_back(std::move(entry));
    SequenceId id{e.id};
    ++m_passDepth;
    resume(e);
    --m_passDepth;
    compact();
    return id;
}

void Scheduler::resume(Entry& e) {
    if (e.cancelled || e.finished || !e.handle) return;
    e.running = true;
    e.handle.resume();
    e.running = false;
    // The step stopped its own sequence; stop() could only mark it, so the frame is destroyed
    // here, now that it is suspended.
    if (e.cancelled) {
        destroyEntry(e);
        return;
    }
    if (e.handle.done()) {
        finish(e);
        return;
    }
    auto& p = e.handle.promise();
    e.waitStartFrame = m_frame;
    if (p.waitKind == WaitKind::Sequence) {
        Entry* target = findEntry(p.waitForId);
        if (!target || target->finished || target->cancelled) resume(e);  // already over
    }
}

void Scheduler::finish(Entry& e) {
    destroyEntry(e);
    // Set before the waiters run, so one that awaits this id again finds it over and continues at
    // once.
    e.finished = true;
    resumeWaitersOf(e.id);
}

void Scheduler::destroyEntry(Entry& e) {
    if (e.handle) e.handle.destroy();
    e.handle = {};
    e.cancelled = true;
}

void Scheduler::resumeWaitersOf(uint64_t id) {
    std::vector<uint64_t> waiters;
    for (auto& w : m_entries)
        if (w->handle && !w->cancelled && !w->running && w->handle.promise().waitKind == WaitKind::Sequence &&
            w->handle.promise().waitForId == id)
            waiters.push_back(w->id);
    for (uint64_t wid : waiters)
        if (Entry* w = findEntry(wid)) resume(*w);
}

// Waiters continue after a stop just as after a normal end.
void Scheduler::stop(SequenceId id) {
    Entry* e = findEntry(id.value);
    if (!e || e->cancelled) return;
    e->cancelled = true;
    if (!e->running) destroyEntry(*e);
    resumeWaitersOf(id.value);
}

void Scheduler::stopAll(const Component* owner) {
    std::vector<uint64_t> ids;
    for (auto& e : m_entries)
        if (e->owner == owner && !e->cancelled) ids.push_back(e->id);
    for (uint64_t id : ids) stop(SequenceId{id});
    compact();
}

bool Scheduler::isRunning(SequenceId id) const {
    Entry* e = findEntry(id.value);
    return e && !e->cancelled && !e->finished;
}

size_t Scheduler::runningCount() const {
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](auto& e) { return !e->cancelled && !e->finished; }));
}

size_t Scheduler::runningCount(const Component* owner) const {
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [owner](auto& e) {
        return e->owner == owner && !e->cancelled && !e->finished;
    }));
}

template <class Pred>
void Scheduler::resumeWhere(Pred pred) {
    ++m_passDepth;
    // Sequences started during the pass are not in this copy, so the pass itself does not visit
    // them.
    std::vector<uint64_t> ids;
    ids.reserve(m_entries.size());
    for (auto& e : m_entries) ids.push_back(e->id);
    for (uint64_t id : ids) {
        Entry* e = findEntry(id);
        if (!e || e->cancelled || e->finished || e->running || !e->handle) continue;
        if (pred(*e, e->handle.promise())) resume(*e);
    }
    --m_passDepth;
    compact();
}

void Scheduler::resumeFrame(float deltaTime) {
    resumeWhere([&](Entry& e, SequencePromise& p) {
        // The frame in which a wait began does not count, so even waitSeconds(0) lasts until the
        // next frame.
        if (e.waitStartFrame >= m_frame) return false;  // began waiting in this frame
        if (p.waitKind == WaitKind::NextFrame) return true;
        if (p.waitKind != WaitKind::Seconds) return false;
        // Overshoot is dropped: at 0.04 s per frame a wait of 0.05 s ends at 0.08, and the next
        // wait starts from 0 again.
        p.waited += deltaTime;
        return p.waited + kWaitTolerance >= p.waitSeconds;
    });
}

// There is no frame check here, so a wait begun earlier in the same frame ends in it.
void Scheduler::resumeEndOfFrame() {
    resumeWhere([](Entry&, SequencePromise& p) { return p.waitKind == WaitKind::EndOfFrame; });
}

// Erasing during a pass could free an entry that resume() still uses further up the call stack.
void Scheduler::compact() {
    if (m_passDepth > 0) return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](auto& e) { return (e->cancelled || e->finished) && !e->running; }),
                    m_entries.end());
}

}  // namespace fp
