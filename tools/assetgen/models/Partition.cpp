/*
 * Groups a skeleton's bones into puzzle pieces and matches those pieces to the scales they have in
 * their buttons, working from bounding boxes and not from meshes. Pieces come either from joining
 * neighbouring boxes or from lists of bone names, and hold sorted indices into the caller's atom
 * list. They are then sorted from head to tail and given a computed scale each, or, where the
 * scales are fixed, rearranged so that pieces[k] suits scales[k]. Throughout, a piece's bounds
 * must stay the union of its atoms' boxes, because every size and gap is read from them.
 */
#include "models/Partition.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace assetgen {

namespace {

// Joining a piece that shows too little in its button to a touching one that gives it enough
// to show goes before any other join; a join that makes such a piece out of two that show
// enough comes last among touching ones.
float showingCost(const Box& a, const Box& b, const Box& joined, bool touch) {
    const bool littleBefore = showsTooLittle(a) || showsTooLittle(b), littleAfter = showsTooLittle(joined);
    // If both pieces show too little and the joined one still does, neither this bonus nor the
    // penalty below applies.
    if (littleBefore && !littleAfter && touch) return -500.0f;
    if (!littleBefore && littleAfter) return 200.0f;
    return 0.0f;
}

}  // namespace

// Starts with one piece for each atom and keeps joining the cheapest pair until count pieces are
// left. Returns nothing when count is not positive or exceeds the number of atoms.
std::vector<Piece> partition(const std::vector<AtomInfo>& atoms, int count, float touching) {
    if (count <= 0 || static_cast<size_t>(count) > atoms.size()) return {};
    std::vector<Piece> pieces;
    std::vector<std::string> regions;
    for (size_t i = 0; i < atoms.size(); ++i) {
        pieces.push_back({{static_cast<int>(i)}, atoms[i].bounds});
        regions.push_back(atoms[i].region);
    }
    while (pieces.size() > static_cast<size_t>(count)) {
        size_t bestA = 0, bestB = 0;
        float bestCost = 1e30f;
        for (size_t a = 0; a < pieces.size(); ++a)
            for (size_t b = a + 1; b < pieces.size(); ++b) {
                float gap = pieces[a].bounds.gapTo(pieces[b].bounds);
                Box joined = pieces[a].bounds;
                joined.add(pieces[b].bounds);
                // Favours compact results. A joined box 10 long with a gap of 0.5 costs 10 + 0.5 *
                // 4 = 12, or 19.2 if the regions differ.
                float cost = joined.largestSide() + gap * 4.0f;
                if (gap > touching) cost += 1000.0f;  // only when nothing touches any more
                if (regions[a] != regions[b]) cost *= 1.6f;
                // Added after the region factor, so the bonus and penalty keep their full size
                // whatever the regions are.
                cost += showingCost(pieces[a].bounds, pieces[b].bounds, joined, gap <= touching);
                // With a strict comparison the first of several equal pairs wins, which keeps the
                // result repeatable.
                if (cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        Piece& into = pieces[bestA];
        into.atoms.insert(into.atoms.end(), pieces[bestB].atoms.begin(), pieces[bestB].atoms.end());
        std::sort(into.atoms.begin(), into.atoms.end());
        into.bounds.add(pieces[bestB].bounds);
        // bestB is always greater than bestA, so erasing it leaves the merged piece in place.
        // regions must lose the same index to stay in step; the merged piece keeps bestA's region.
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(bestB));
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    return pieces;
}

// Builds the pieces from lists of names, where a trailing * matches any ending: "rib*" takes rib1
// and rib_left. Each atom must end up in exactly one piece; otherwise error is set and the result
// is empty.
std::vector<Piece> cutByNames(const std::vector<AtomInfo>& atoms, const std::vector<std::string>& names,
                              const std::vector<std::vector<std::string>>& pieces, std::string& error) {
    std::vector<int> owner(atoms.size(), -1);
    std::vector<Piece> out;
    for (size_t p = 0; p < pieces.size(); ++p) {
        Piece piece;
        for (const std::string& pattern : pieces[p]) {
            const bool prefix = !pattern.empty() && pattern.back() == '*';
            const std::string stem = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
            bool found = false;
            for (size_t a = 0; a < atoms.size() && a < names.size(); ++a) {
                bool match = prefix ? names[a].compare(0, stem.size(), stem) == 0 : names[a] == stem;
                if (!match) continue;
                found = true;
                // Two patterns of the same piece may overlap, such as "rib*" and "rib1". The atom
                // is then added once, and the second pattern still counts as found.
                if (owner[a] >= 0 && owner[a] != static_cast<int>(p)) {
                    error = "bone " + names[a] + " is in two pieces";
                    return {};
                }
                if (owner[a] < 0) {
                    owner[a] = static_cast<int>(p);
                    piece.atoms.push_back(static_cast<int>(a));
                    piece.bounds.add(atoms[a].bounds);
                }
            }
            if (!found) {
                error = "no bone matches \"" + pattern + "\"";
                return {};
            }
        }
        std::sort(piece.atoms.begin(), piece.atoms.end());
        out.push_back(std::move(piece));
    }
    for (size_t a = 0; a < owner.size(); ++a)
        if (owner[a] < 0) {
            error = "bone " + (a < names.size() ? names[a] : std::to_string(a)) + " is in no piece";
            return {};
        }
    return out;
}

// Larger z comes first, and larger x among equals; the stable sort leaves full ties in their old
// order.
void orderHeadToTail(std::vector<Piece>& pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (a.bounds.centre().z != b.bounds.centre().z) return a.bounds.centre().z > b.bounds.centre().z;
        return a.bounds.centre().x > b.bounds.centre().x;
    });
}

// Gives the largest piece the smallest scale and so on, leaving the scales where they are: extents
// 2, 5, 3 with scales 10, 30, 20 become 5, 2, 3. Returns the worst miss, 0 if every piece is
// within the limits, or 1e30 with the pieces untouched if the counts differ.
float orderForScales(std::vector<Piece>& pieces, const std::vector<int>& scales) {
    if (pieces.size() != scales.size()) return 1e30f;
    std::vector<size_t> bySize(pieces.size()), byScale(scales.size());
    std::iota(bySize.begin(), bySize.end(), size_t(0));
    std::iota(byScale.begin(), byScale.end(), size_t(0));
    std::stable_sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) { return pieces[a].extent() > pieces[b].extent(); });
    std::stable_sort(byScale.begin(), byScale.end(), [&](size_t a, size_t b) { return scales[a] < scales[b]; });
    std::vector<Piece> ordered(pieces.size());
    float worst = 0;
    for (size_t i = 0; i < bySize.size(); ++i) {
        const Piece& p = pieces[bySize[i]];
        float fill = p.extent() * float(scales[byScale[i]]);
        float shown = p.shown() * float(scales[byScale[i]]);
        worst = std::max({worst, kButtonFillLow - fill, fill - kButtonFillHigh, kShownLeast - shown});
        ordered[byScale[i]] = p;
    }
    pieces = std::move(ordered);
    return worst;
}

namespace {

Box boundsOf(const std::vector<int>& ids, const std::vector<AtomInfo>& atoms) {
    Box b;
    for (int a : ids) b.add(atoms[static_cast<size_t>(a)].bounds);
    return b;
}

// Floods outwards from the first atom across gaps of at most touching. A single atom counts as
// connected, an empty list doesn't.
bool connected(const std::vector<int>& ids, const std::vector<AtomInfo>& atoms, float touching) {
    if (ids.size() <= 1) return !ids.empty();
    std::vector<char> seen(ids.size(), 0);
    std::vector<size_t> todo{0};
    seen[0] = 1;
    size_t reached = 1;
    while (!todo.empty()) {
        size_t i = todo.back();
        todo.pop_back();
        for (size_t j = 0; j < ids.size(); ++j)
            if (!seen[j] && atoms[static_cast<size_t>(ids[i])].bounds.gapTo(atoms[static_cast<size_t>(ids[j])].bounds) <= touching) {
                seen[j] = 1;
                ++reached;
                todo.push_back(j);
            }
    }
    return reached == ids.size();
}

// Squared misses of the best size-sorted matching of pieces to scales.
float fitCost(const std::vector<Piece>& pieces, const std::vector<int>& sortedScales) {
    std::vector<const Piece*> bySize;
    for (const Piece& p : pieces) bySize.push_back(&p);
    std::stable_sort(bySize.begin(), bySize.end(), [](const Piece* a, const Piece* b) { return a->extent() > b->extent(); });
    float cost = 0;
    for (size_t i = 0; i < bySize.size(); ++i) {
        float fill = bySize[i]->extent() * float(sortedScales[i]);
        float shown = bySize[i]->shown() * float(sortedScales[i]);
        // Aims 2 units inside each limit, so the cost can be above 0 for pieces that
        // orderForScales already accepts. Squaring makes one miss of 4 (16) worse than two of 2
        // (8).
        float miss = std::max({0.0f, kButtonFillLow + 2 - fill, fill - kButtonFillHigh + 2, kShownLeast + 2 - shown});
        cost += miss * miss;
    }
    return cost;
}

}  // namespace

// Moves one atom at a time to a touching piece whenever that lowers fitCost, for at most 200
// rounds. The number of pieces never changes, as a piece with a single atom gives nothing away.
float refineForScales(std::vector<Piece>& pieces, const std::vector<AtomInfo>& atoms, const std::vector<int>& scales,
                      float touching) {
    if (pieces.size() != scales.size()) return 1e30f;
    std::vector<int> sorted = scales;
    std::sort(sorted.begin(), sorted.end());
    float best = fitCost(pieces, sorted);
    for (int round = 0; round < 200 && best > 0; ++round) {
        bool improved = false;
        for (size_t from = 0; from < pieces.size() && !improved; ++from) {
            if (pieces[from].atoms.size() < 2) continue;
            for (size_t k = 0; k < pieces[from].atoms.size() && !improved; ++k) {
                const int atom = pieces[from].atoms[k];
                std::vector<int> rest = pieces[from].atoms;
                rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
                // Without this check, taking out a linking bone could leave the piece in separate
                // parts.
                if (!connected(rest, atoms, touching)) continue;
                for (size_t to = 0; to < pieces.size() && !improved; ++to) {
                    if (to == from) continue;
                    bool touches = false;
                    for (int b : pieces[to].atoms)
                        touches = touches || atoms[static_cast<size_t>(atom)].bounds.gapTo(atoms[static_cast<size_t>(b)].bounds) <= touching;
                    if (!touches) continue;
                    std::vector<Piece> trial = pieces;
                    trial[from].atoms = rest;
                    // Computed anew from the remaining atoms, since a box that has grown can't be
                    // shrunk by taking one atom away.
                    trial[from].bounds = boundsOf(rest, atoms);
                    trial[to].atoms.push_back(atom);
                    std::sort(trial[to].atoms.begin(), trial[to].atoms.end());
                    trial[to].bounds = boundsOf(trial[to].atoms, atoms);
                    float cost = fitCost(trial, sorted);
                    // The small margin keeps rounding noise from passing as progress. Once a move
                    // is taken, improved ends all the loops, because their indices refer to the
                    // old pieces, and the search starts over.
                    if (cost < best - 1e-4f) {
                        best = cost;
                        pieces = std::move(trial);
                        improved = true;
                    }
                }
            }
        }
        if (!improved) break;
    }
    // fitCost sorts only pointers, so the pieces are put into the order of the scales here.
    return orderForScales(pieces, scales);
}

int buttonScaleFor(const Piece& piece) {
    const float extent = piece.extent(), shown = piece.shown();
    // Written as negated comparisons so that a NaN size also ends up here.
    if (!(extent > 0) || !(shown > 0)) return kButtonScaleMost;
    int scale = static_cast<int>(std::lround(kButtonFillAim / extent));
    // Enlarges a piece that would show too little, but no further than kButtonFillHigh allows for
    // its extent. The clamp comes last, so the scale limits win over both aims.
    if (float(scale) * shown < kShownLeast)
        scale = std::min(static_cast<int>(std::ceil(kShownLeast / shown)), static_cast<int>(std::floor(kButtonFillHigh / extent)));
    return std::clamp(scale, kButtonScaleLeast, kButtonScaleMost);
}

}  // namespace assetgen
