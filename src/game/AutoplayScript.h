#pragma once
// A script that the autoplay runs one frame at a time: a coroutine that waits for the next frame
// with `co_await Script::nextFrame()` and runs a sub-script to its end with `co_await sub()`.
// A ScriptRunner owns the outermost script and resumes whichever script is innermost, once per
// frame; a finished sub-script hands back to its caller within the same frame.
#include <exception>
#include <utility>

#include "platform/core/Coro.h"

namespace fp {

class Script {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct promise_type {
        Handle child;            // the sub-script this one waits for
        bool waitsForFrame = false;

        Script get_return_object() { return Script(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    struct FrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept { h.promise().waitsForFrame = true; }
        void await_resume() const noexcept {}
    };
    static FrameAwaiter nextFrame() { return {}; }

    // Awaiting a script runs it as a sub-script; it starts at once, in the same frame.
    bool await_ready() const noexcept { return !m_handle; }
    void await_suspend(Handle parent) noexcept { parent.promise().child = release(); }
    void await_resume() const noexcept {}

    Script() = default;
    explicit Script(Handle h) : m_handle(h) {}
    Script(Script&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Script& operator=(Script&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script() { reset(); }

    Handle release() { return std::exchange(m_handle, {}); }

private:
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

class ScriptRunner {
public:
    explicit ScriptRunner(Script script) : m_root(script.release()) {}
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    ~ScriptRunner() { destroyChain(m_root); }

    bool finished() const { return !m_root || m_root.done(); }

    // Runs the innermost script up to its next frame wait.
    void tick() {
        while (!finished()) {
            Script::Handle parent;
            Script::Handle h = m_root;
            while (h.promise().child) {
                parent = h;
                h = h.promise().child;
            }
            h.promise().waitsForFrame = false;
            h.resume();
            if (h.done()) {
                if (!parent) return;
                h.destroy();
                parent.promise().child = {};
                continue;  // the caller goes on in this frame
            }
            if (h.promise().waitsForFrame) return;
            // Otherwise it has just called a sub-script: start that one now.
        }
    }

private:
    static void destroyChain(Script::Handle h) {
        if (!h) return;
        destroyChain(h.promise().child);
        h.destroy();
    }
    Script::Handle m_root;
};

}  // namespace fp
