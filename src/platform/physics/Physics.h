#pragma once
// Ray casts against the colliders of a scene.
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Geometry.h"

namespace fp {

class Scene;

class Physics {
public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    // Bit n stands for layer n (0..31); layers outside that range are in kAllLayers only.
    static constexpr uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

    // The nearest collider hit within maxDistance (infinity: no limit). The ray's direction
    // need not be unit length; distances are in world units. A zero, infinite or NaN
    // direction, a NaN or infinite origin, or a negative or NaN maxDistance hits nothing.
    // `hit` is reset either way.
    static bool raycast(Scene& scene, const Ray& ray, float maxDistance, RaycastHit& hit,
                        uint32_t layerMask = kAllLayers);
    // Every collider hit (each once, at its nearest point), nearest first.
    static std::vector<RaycastHit> raycastAll(Scene& scene, const Ray& ray, float maxDistance,
                                              uint32_t layerMask = kAllLayers);
};

}  // namespace fp
