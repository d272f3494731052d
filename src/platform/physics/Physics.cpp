/*
 * Answers ray casts by testing every live collider of the scene's engine that passes the layer,
 * scene and activity filter. The ray is first checked and brought to unit length, so the distances
 * of different colliders can be compared. The nearest-hit query narrows its limit as it goes,
 * while the all-hits query keeps the full limit and sorts at the end.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/ColliderRegistry.h"
#include "platform/physics/RayBox.h"

namespace fp {

namespace {

// A usable copy of the caller's ray: unit direction, finite limit. False for rays that
// cannot mean anything.
bool prepareRay(const Ray& in, float maxDistance, Ray& out, float& limit) {
    if (!raybox::isFinite(in.origin) || !raybox::isFinite(in.direction)) return false;
    if (std::isnan(maxDistance) || maxDistance < 0.0f) return false;
    const float length = glm::length(in.direction);
    // Finite components can still overflow when squared, which gives an infinite length; such a
    // ray is refused here.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    out.origin = in.origin;
    out.direction = in.direction / length;
    limit = std::min(maxDistance, std::numeric_limits<float>::max());
    return true;
}

// Layer 40 has no bit, so layerBit gives 0 and only the kAllLayers comparison lets it through.
bool layerMatches(int layer, uint32_t mask) { return mask == Physics::kAllLayers || (Physics::layerBit(layer) & mask); }

bool counts(const Collider& collider, const Scene& scene, uint32_t mask) {
    const Node* node = collider.node();
    // The layer first: it is the cheap test that most colliders fail.
    return node && layerMatches(node->layer(), mask) && collider.scene() == &scene && collider.enabled() &&
           !node->isDestroyed() && node->activeInHierarchy();
}

template <class F>
void forEachLiveCollider(Scene& scene, uint32_t mask, F&& visit) {
    const ColliderRegistry* registry = ColliderRegistry::find(scene.engine());
    if (!registry) return;
    // `visit` must not enable, disable or destroy colliders, since that changes the vector being
    // walked.
    for (Collider* collider : registry->live())
        if (counts(*collider, scene, mask)) visit(*collider);
}

}  // namespace

bool Physics::raycast(Scene& scene, const Ray& ray, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
    hit = RaycastHit{};
    Ray unit;
    float limit;
    if (!prepareRay(ray, maxDistance, unit, limit)) return false;
    bool found = false;
    forEachLiveCollider(scene, layerMask, [&](Collider& collider) {
        RaycastHit candidate;
        // Passing the best distance so far lets far colliders fail on their bounds alone.
        if (!collider.raycast(unit, found ? hit.distance : limit, candidate)) return;
        // On equal distances the collider visited first stays, and that order can change whenever
        // a collider leaves the list.
        if (found && candidate.distance >= hit.distance) return;
        hit = candidate;
        found = true;
    });
    // The tag is read once, for the winner, not for each candidate that is later beaten.
    if (found) hit.tag = hit.node->tag();
    return found;
}

std::vector<RaycastHit> Physics::raycastAll(Scene& scene, const Ray& ray, float maxDistance, uint32_t layerMask) {
    std::vector<RaycastHit> hits;
    Ray unit;
    float limit;
    if (!prepareRay(ray, maxDistance, unit, limit)) return hits;
    forEachLiveCollider(scene, layerMask, [&](Collider& collider) {
        RaycastHit candidate;
        if (!collider.raycast(unit, limit, candidate)) return;
        candidate.tag = candidate.node->tag();
        hits.push_back(std::move(candidate));
    });
    // A stable sort leaves hits at the same distance in the order they were visited.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace fp
