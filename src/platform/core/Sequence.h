#pragma once
// Timed sequences: coroutines owned by a component that run in steps across frames.
//
//   Sequence fade() {
//       for (...) { ...; co_await waitSeconds(0.05f); }
//   }
//   startSequence(fade());   // the first step runs inside this call
//
// A sequence ends for good when its component's node stops being active in the hierarchy.
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Coro.h"

namespace fp {

class Scheduler;

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Sequence };

struct SequencePromise;

class Sequence {
public:
    using promise_type = SequencePromise;
    using Handle = coro::coroutine_handle<SequencePromise>;

    Sequence() = default;
    explicit Sequence(Handle h) : m_handle(h) {}
    Sequence(Sequence&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    Handle release() { return std::exchange(m_handle, {}); }
    bool valid() const { return static_cast<bool>(m_handle); }

private:
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

struct SequencePromise {
    WaitKind waitKind = WaitKind::None;
    float waitSeconds = 0;
    double waited = 0;
    bool waitStartedThisFrame = false;
    uint64_t waitForId = 0;  // WaitKind::Sequence: the id of the sequence waited for
    Scheduler* scheduler = nullptr;

    Sequence get_return_object() { return Sequence(Sequence::Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
};

// Identifies a started sequence; co_await it to wait until it has finished.
struct SequenceId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    uint64_t sequenceId = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        auto& p = h.promise();
        p.waitKind = kind;
        p.waitSeconds = seconds;
        p.waited = 0;
        p.waitStartedThisFrame = true;
        p.waitForId = sequenceId;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the first frame whose accumulated frame time reaches `seconds`, after the
// per-frame routines.
inline detail::WaitAwaiter waitSeconds(float seconds) { return {WaitKind::Seconds, seconds, 0}; }
// Resumes in the next frame, after the per-frame routines.
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, 0}; }
// Resumes after the frame has been drawn.
inline detail::WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, 0}; }
// Resumes once the sequence `id` has finished (at once when it already has).
inline detail::WaitAwaiter waitFor(SequenceId id) { return {WaitKind::Sequence, 0, id.value}; }

}  // namespace fp
