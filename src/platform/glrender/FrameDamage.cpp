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

// One box around both costs little more than the two: a pass over what meets a box costs too.
bool worthJoining(const ClipBox& a, const ClipBox& b) {
    constexpr long kPassCost = 64 * 64;
    return overlap(a, b) || unite(a, b).area() <= (a.area() + b.area()) * 5 / 4 + kPassCost;
}

// Joins boxes until no two are worth joining; true when any were.
bool joinWorthwhile(std::vector<ClipBox>& boxes) {
    bool any = false;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (worthJoining(boxes[i], boxes[j])) {
                    boxes[i] = unite(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = any = true;
                    break;
                }
    }
    return any;
}

// Joins the two boxes whose box costs least beyond them.
void joinCheapestPair(std::vector<ClipBox>& boxes) {
    size_t bestI = 0, bestJ = 1;
    long bestCost = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const long cost = unite(boxes[i], boxes[j]).area() - boxes[i].area() - boxes[j].area();
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestI = i;
                bestJ = j;
            }
        }
    boxes[bestI] = unite(boxes[bestI], boxes[bestJ]);
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestJ));
}

}  // namespace

std::vector<ClipBox> gatherIntoParts(std::vector<ClipBox> boxes, size_t most) {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const ClipBox& b) { return b.empty(); }), boxes.end());
    // Hundreds of changes (a whole list scrolling) are one part: joining them pairwise would cost more.
    constexpr size_t kMostToJoin = 128;
    if (boxes.size() > kMostToJoin || most <= 1) return boxes.empty() ? boxes : std::vector<ClipBox>{around(boxes)};
    joinWorthwhile(boxes);
    while (boxes.size() > most) {
        joinCheapestPair(boxes);
        joinWorthwhile(boxes);
    }
    return boxes;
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
