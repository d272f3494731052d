#include "platform/glrender/FrameDamage.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace fp {

ClipBox unite(const ClipBox& a, const ClipBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

ClipBox intersect(const ClipBox& a, const ClipBox& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void FrameRecord::add(const void* who, uint32_t part, uint64_t look, const ClipBox& box, std::shared_ptr<const void> a,
                      std::shared_ptr<const void> b) {
    DrawnThing& t = m_things.emplace_back();
    t.who = who;
    t.part = part;
    t.look = look;
    t.box = box;
    t.from[0] = a;
    t.from[1] = b;
}

namespace {

bool sameObject(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool sameThing(const DrawnThing& a, const DrawnThing& b) {
    return a.look == b.look && a.box == b.box && sameObject(a.from[0], b.from[0]) && sameObject(a.from[1], b.from[1]);
}

struct KeyHash {
    size_t operator()(const std::pair<const void*, uint32_t>& key) const {
        return std::hash<const void*>()(key.first) ^ (static_cast<size_t>(key.second) * 0x9E3779B97F4A7C15ull);
    }
};

}  // namespace

namespace {

// Which entries of `sequence` make a longest rising run (not necessarily next to each other).
std::vector<bool> longestRisingRun(const std::vector<size_t>& sequence) {
    std::vector<size_t> tails;  // tails[k]: where the best run of length k + 1 found so far ends
    std::vector<size_t> before(sequence.size(), SIZE_MAX);
    for (size_t i = 0; i < sequence.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), i,
                                         [&](size_t t, size_t) { return sequence[t] < sequence[i]; });
        if (at != tails.begin()) before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> inRun(sequence.size(), false);
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i]) inRun[i] = true;
    return inRun;
}

}  // namespace

// Each thing is paired with the last frame's thing of the same drawer. The unchanged pairs that
// keep their order are the longest run whose places in the last frame rise; the rest changed
// (or moved in the order) and are drawn again where they were and where they are. A pixel
// outside those boxes is covered, in both frames, by unchanged things in the same order.
std::vector<ClipBox> changedBetween(const FrameRecord& before, const FrameRecord& now) {
    const std::vector<DrawnThing>& old = before.things();
    const std::vector<DrawnThing>& current = now.things();
    std::unordered_map<std::pair<const void*, uint32_t>, size_t, KeyHash> where;
    where.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i) where.emplace(std::make_pair(old[i].who, old[i].part), i);
    std::vector<bool> paired(old.size(), false);
    std::vector<size_t> unchangedNew, unchangedOld;
    std::vector<ClipBox> boxes;
    auto take = [&](const ClipBox& b) {
        if (!b.empty()) boxes.push_back(b);
    };
    for (size_t n = 0; n < current.size(); ++n) {
        const DrawnThing& thing = current[n];
        const auto found = where.find({thing.who, thing.part});
        if (found == where.end() || paired[found->second]) {
            take(thing.box);
            continue;
        }
        const size_t i = found->second;
        paired[i] = true;
        if (sameThing(old[i], thing)) {
            unchangedNew.push_back(n);
            unchangedOld.push_back(i);
        } else {
            take(old[i].box);
            take(thing.box);
        }
    }
    for (size_t i = 0; i < old.size(); ++i)
        if (!paired[i]) take(old[i].box);
    const std::vector<bool> inOrder = longestRisingRun(unchangedOld);
    for (size_t k = 0; k < unchangedNew.size(); ++k)
        if (!inOrder[k]) {
            take(old[unchangedOld[k]].box);
            take(current[unchangedNew[k]].box);
        }
    return boxes;
}

ClipBox around(const std::vector<ClipBox>& boxes) {
    ClipBox all;
    for (const ClipBox& b : boxes) all = unite(all, b);
    return all;
}

namespace {

bool overlap(const ClipBox& a, const ClipBox& b) { return !intersect(a, b).empty(); }

// A part costs its own clears, copies and UI draws, besides its pixels: about this many pixels.
constexpr long kPassCost = 96 * 96;

// The changes seen on a grid of square tiles over `all`: which tiles they touch.
class TileGrid {
public:
    TileGrid(const ClipBox& all, int tile) : m_all(all), m_tile(tile) {
        m_columns = (all.width + tile - 1) / tile;
        m_rows = (all.height + tile - 1) / tile;
        m_touched.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), false);
    }
    void mark(const ClipBox& b) {
        const int x0 = (b.x - m_all.x) / m_tile, x1 = (b.x + b.width - 1 - m_all.x) / m_tile;
        const int y0 = (b.y - m_all.y) / m_tile, y1 = (b.y + b.height - 1 - m_all.y) / m_tile;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) m_touched[at(x, y)] = true;
    }
    // The touched tiles as boxes that do not overlap: each row's runs of touched tiles, a run
    // stacked onto the one above it when both span the same columns.
    std::vector<ClipBox> boxes() const {
        std::vector<ClipBox> done, growing;  // in tiles
        for (int y = 0; y < m_rows; ++y) {
            std::vector<ClipBox> next;
            for (int x = 0; x < m_columns;) {
                if (!m_touched[at(x, y)]) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < m_columns && m_touched[at(x, y)]) ++x;
                const auto above = std::find_if(growing.begin(), growing.end(), [&](const ClipBox& g) {
                    return g.x == from && g.width == x - from;
                });
                if (above != growing.end()) {
                    next.push_back({above->x, above->y, above->width, above->height + 1});
                    above->width = 0;  // taken
                } else {
                    next.push_back({from, y, x - from, 1});
                }
            }
            for (const ClipBox& g : growing)
                if (g.width > 0) done.push_back(g);
            growing.swap(next);
        }
        done.insert(done.end(), growing.begin(), growing.end());
        for (ClipBox& b : done)
            b = intersect({m_all.x + b.x * m_tile, m_all.y + b.y * m_tile, b.width * m_tile, b.height * m_tile}, m_all);
        return done;
    }

private:
    size_t at(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(m_columns) + static_cast<size_t>(x); }

    ClipBox m_all;
    int m_tile;
    int m_columns = 0, m_rows = 0;
    std::vector<bool> m_touched;
};

// What joining two parts saves (or, below zero, costs): one pass instead of two, against the
// pixels the box around both adds.
long joiningGain(const ClipBox& a, const ClipBox& b) { return a.area() + b.area() + kPassCost - unite(a, b).area(); }

// Joins parts i and j, and with them every part their box comes to overlap.
void join(std::vector<ClipBox>& parts, size_t i, size_t j) {
    ClipBox joined = unite(parts[i], parts[j]);
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parts.begin(); it != parts.end();)
            if (overlap(*it, joined)) {
                joined = unite(joined, *it);
                it = parts.erase(it);
                grew = true;
            } else {
                ++it;
            }
    }
    parts.push_back(joined);
}

// Joins the best pair while there are more than `most` parts or a join saves something.
void joinWhileWorthwhile(std::vector<ClipBox>& parts, size_t most) {
    while (parts.size() > 1) {
        size_t bestI = 0, bestJ = 1;
        long bestGain = joiningGain(parts[0], parts[1]);
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                if (const long gain = joiningGain(parts[i], parts[j]); gain > bestGain) {
                    bestGain = gain;
                    bestI = i;
                    bestJ = j;
                }
        if (parts.size() <= most && bestGain <= 0) return;
        join(parts, bestI, bestJ);
    }
}

}  // namespace

// The changes are first seen on a grid of tiles, so that hundreds of them (the sparkles of a
// trail, a cloud of confetti) become a few dozen boxes that follow their shape; the tiles grow
// while there are too many boxes to join pairwise. Then the pairs worth it are joined, and each
// part shrinks to the changes within it (parts that did not overlap still do not).
std::vector<ClipBox> gatherIntoParts(std::vector<ClipBox> boxes, size_t most) {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const ClipBox& b) { return b.empty(); }), boxes.end());
    if (boxes.empty()) return boxes;
    const ClipBox all = around(boxes);
    if (most <= 1) return {all};
    constexpr size_t kMostToJoin = 48;
    std::vector<ClipBox> parts;
    for (int tile = 32;; tile *= 2) {
        TileGrid grid(all, tile);
        for (const ClipBox& b : boxes) grid.mark(b);
        parts = grid.boxes();
        if (parts.size() <= kMostToJoin || tile >= std::max(all.width, all.height)) break;
    }
    joinWhileWorthwhile(parts, most);
    for (ClipBox& part : parts) {
        ClipBox within;
        for (const ClipBox& b : boxes) within = unite(within, intersect(b, part));
        part = within;
    }
    return parts;
}

long FramePlan::area() const {
    long sum = 0;
    for (const ClipBox& p : parts) sum += p.area();
    return sum;
}

FramePlan FrameKeeper::plan(const std::vector<ClipBox>& changed, int width, int height, bool keeping) {
    const ClipBox whole{0, 0, width, height};
    if (width != m_width || height != m_height) m_keptValid = m_shown = false;
    m_width = width;
    m_height = height;
    FramePlan part;
    part.into = FramePlan::Into::KeptFrame;
    part.whole = false;
    std::vector<ClipBox> within;
    for (const ClipBox& b : changed)
        if (ClipBox c = intersect(b, whole); !c.empty()) within.push_back(c);
    part.parts = gatherIntoParts(std::move(within), kMostParts);
    const FramePlan wholeInto[2] = {{FramePlan::Into::Window, {whole}, true}, {FramePlan::Into::KeptFrame, {whole}, true}};
    if (!keeping) return wholeInto[0];
    if (part.parts.empty() && m_shown) return part;  // nothing changed: the window shows it already
    const double share = static_cast<double>(part.area()) / static_cast<double>(std::max(1L, whole.area()));
    const bool large = share > kMostChangedShare;
    m_largeFrames = large ? m_largeFrames + 1 : 0;
    if (m_keptValid) {
        if (!large) return part;
        return wholeInto[m_largeFrames < kLargeFramesBeforeWindow ? 1 : 0];
    }
    // The kept frame is drawn whole once, so that the frames after it can start from it.
    return wholeInto[large ? 0 : 1];
}

}  // namespace fp
