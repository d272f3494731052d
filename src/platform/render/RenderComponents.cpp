/*
 * Describes the render components to the component registry: a content name for each type, and for
 * its settable fields a name tied to a member pointer. registerRenderComponents makes the whole
 * list and keeps no state; the two mesh renderer types go through addRenderer first, which adds
 * the fields they share and hands back the builder for their own. The names are what content is
 * matched against, so changing a string here breaks content that uses it, while renaming a C++
 * member does not.
 */
#include "platform/render/RenderComponents.h"

#include "platform/content/Layers.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Renderer.h"

namespace fp {

namespace {
using MaterialMember = std::shared_ptr<Material> Renderer::*;

// The material member comes in as an argument because m_sharedMaterial is private and Renderer
// befriends registerRenderComponents, not this template: the friend forms the pointer, and using
// it needs no further access.
template <class R>
TypeBuilder<R> addRenderer(ComponentRegistry& registry, const char* name, MaterialMember material) {
    auto builder = registry.add<R>(name);
    builder.template field<std::shared_ptr<Mesh>>("mesh", &Renderer::mesh);
    builder.template field<std::shared_ptr<Material>>("material", material);
    return builder;
}
}  // namespace

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera")
        .field("projection", &Camera::projection)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask, readLayerMask)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("minAspect", &Camera::minAspect);

    // Content gives a renderer its shared material; material() then copies it on first use.
    addRenderer<MeshRenderer>(registry, "MeshRenderer", &Renderer::m_sharedMaterial);
    // The fields chained here add to mesh and material. inverseBindMatrices gets no field, so it
    // has to be filled in by other means.
    addRenderer<SkinnedMeshRenderer>(registry, "SkinnedMeshRenderer", &Renderer::m_sharedMaterial)
        .field("joints", &SkinnedMeshRenderer::joints)
        .field("rootBone", &SkinnedMeshRenderer::rootBone);

    registry.add<OutlineHighlight>("OutlineHighlight")
        .field("color", &OutlineHighlight::color)
        .field("width", &OutlineHighlight::width);

    registry.add<ParticleEmitter>("ParticleEmitter")
        .field("playOnEnable", &ParticleEmitter::playOnEnable)
        .field("looping", &ParticleEmitter::looping)
        .field("duration", &ParticleEmitter::duration)
        .field("rate", &ParticleEmitter::rate)
        .field("burstCount", &ParticleEmitter::burstCount)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("startSpeed", &ParticleEmitter::startSpeed)
        .field("startSize", &ParticleEmitter::startSize)
        .field("endSize", &ParticleEmitter::endSize)
        .field("startColor", &ParticleEmitter::startColor)
        .field("endColor", &ParticleEmitter::endColor)
        .field("gravity", &ParticleEmitter::gravity)
        .field("spreadAngle", &ParticleEmitter::spreadAngle)
        .field("radius", &ParticleEmitter::radius)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .field("texture", &ParticleEmitter::texture)
        .field("material", &ParticleEmitter::material);
}

}  // namespace fp
