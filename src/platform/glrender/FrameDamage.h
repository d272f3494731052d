#pragma once
// The last frame kept, and only what changed drawn again.
//
// While a child carries a piece, nearly all of the screen stays as it was: the dig site, the
// skeleton's places, the panels and their buttons. On software GL every pixel drawn costs, so
// the renderer can draw into a frame of its own that it keeps, and each frame draw again only
// within the boxes around what changed since the last one (a scissor each), then copy the kept
// frame to the window.
//
// What changed is found by comparing the frame's drawing list with the last frame's: each
// thing drawn (a mesh, a run of UI triangles, a cloud of particles) is listed in drawing order
// with who draws it, everything that decides its pixels, hashed, and the box on screen it may
// cover. A pixel whose covering things are the same, in the same order, shows what it showed.
// So where a thing changed, came, went or changed places in the order, its boxes (old and
// new) are drawn again. A change of any camera, of the frame's size or of how the renderer
// draws redraws everything.
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace fp {

// A box in frame pixels, from the bottom left.
struct ClipBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    long area() const { return empty() ? 0 : static_cast<long>(width) * height; }
    bool operator==(const ClipBox&) const = default;
};

// The box around both (an empty one takes nothing).
ClipBox unite(const ClipBox& a, const ClipBox& b);
// Where both meet (empty when they do not).
ClipBox intersect(const ClipBox& a, const ClipBox& b);

// FNV-1a over the bytes of what is added.
class LookHash {
public:
    template <class T>
    LookHash& add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>, "hash plain values");
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        return addBytes(bytes, sizeof(T));
    }
    LookHash& addBytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) m_value = (m_value ^ p[i]) * 1099511628211ull;
        return *this;
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 1469598103934665603ull;
};

// One thing drawn: who draws it (to find it in the last frame's list), its look, hashed, the
// box it may cover, and the objects it is drawn from. The objects are held weakly, so that a
// new mesh or picture at the address of one that is gone is never taken for the old one.
struct DrawnThing {
    const void* who = nullptr;
    uint32_t part = 0;  // which of the things `who` draws
    uint64_t look = 0;
    ClipBox box;
    std::weak_ptr<const void> from[2];
};

// A frame's drawing list, in drawing order.
class FrameRecord {
public:
    void clear() { m_things.clear(); }
    // `box` is clipped to the frame by the caller. Each (who, part) is listed once a frame.
    void add(const void* who, uint32_t part, uint64_t look, const ClipBox& box, std::shared_ptr<const void> a = {},
             std::shared_ptr<const void> b = {});
    // Something that covers the whole frame whenever it changes (a camera, the frame itself).
    void addWhole(const void* who, uint32_t part, uint64_t look, int width, int height) {
        add(who, part, look, {0, 0, width, height});
    }
    const std::vector<DrawnThing>& things() const { return m_things; }
    void swap(FrameRecord& other) { m_things.swap(other.m_things); }

private:
    std::vector<DrawnThing> m_things;
};

// The boxes of everything that differs between two drawing lists (they may overlap).
std::vector<ClipBox> changedBetween(const FrameRecord& before, const FrameRecord& now);
// The box around them all.
ClipBox around(const std::vector<ClipBox>& boxes);
// At most `most` boxes that do not overlap, around all of `boxes`, following their shape (a
// trail of sparkles gives a few boxes along it): boxes that overlap, or lie so near that one box
// around both costs little more, become one. Drawn one box at a time, a pixel is drawn once, so
// translucent things blend once.
std::vector<ClipBox> gatherIntoParts(std::vector<ClipBox> boxes, size_t most);

// How a frame is drawn: into the window or into the kept frame, whole or within a few boxes;
// or not at all, when nothing changed: the window shows it already.
struct FramePlan {
    enum class Into { Window, KeptFrame };
    Into into = Into::Window;
    std::vector<ClipBox> parts;  // what is drawn: the whole frame, boxes of it that do not overlap, or nothing
    bool whole = true;
    long area() const;
    bool drawsNothing() const { return !whole && parts.empty(); }
};

// Chooses each frame's plan from what changed. The kept frame costs a copy to the window each
// frame, so it is used while changes are small; while most of the frame changes, frame after
// frame (the model turned by a finger, a fade over the screen), frames go straight into the
// window. Frames in which nothing changed (between a fade's steps, say) do not count.
class FrameKeeper {
public:
    // At most this share of the frame changed: drawing the rest again would cost more than
    // the copy.
    static constexpr double kMostChangedShare = 0.6;
    // Frames in a row with most of the frame changed before drawing goes into the window: one
    // alone is drawn into the kept frame, so that the small changes after it can start from it.
    static constexpr int kLargeFramesBeforeWindow = 2;
    // A frame is drawn again in at most this many boxes: each costs its own clears, copies and
    // UI draws (a mesh is drawn once, masked to them all).
    static constexpr size_t kMostParts = 8;

    // `changed`: the boxes of the changes since the last frame (see changedBetween).
    // `keeping`: whether a kept frame may be used at all.
    FramePlan plan(const std::vector<ClipBox>& changed, int width, int height, bool keeping);
    // After a frame is drawn (and shown): whether the kept frame now holds it.
    void drawn(bool intoKeptFrame) {
        m_keptValid = intoKeptFrame;
        m_shown = true;
    }
    // Neither the kept frame nor the window may hold the last frame (lost, drawn over, or a
    // frame drawn into the window was not shown): the next one is drawn whole.
    void forget() { m_keptValid = m_shown = false; }

private:
    bool m_keptValid = false;
    bool m_shown = false;  // the window shows the last frame drawn
    int m_width = 0, m_height = 0;
    int m_largeFrames = 0;
};

}  // namespace fp
