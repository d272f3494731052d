/*
 * Queues meshes and textures by weak reference, first in, first out, in a service kept on the
 * engine. The add methods and addTree fill the two queues, and takeMesh and takeTexture empty them
 * from the front. Entries are not compared, so an asset added twice waits twice.
 */
#include "platform/render/GpuPreload.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace fp {

namespace {
template <class T>
bool takeLive(std::deque<std::weak_ptr<T>>& queue, std::shared_ptr<T>& out) {
    // Expired entries are popped on the way to the first live one, so one call can remove several.
    // On a queue that is already empty, out keeps its old value, so callers must go by the result.
    while (!queue.empty()) {
        out = queue.front().lock();
        queue.pop_front();
        if (out) return true;
    }
    return false;
}
}  // namespace

GpuPreload& GpuPreload::of(Engine& engine) {
    if (GpuPreload* existing = engine.service<GpuPreload>()) return *existing;
    auto created = std::make_shared<GpuPreload>();
    engine.setService(created);
    return *created;
}

void GpuPreload::add(const std::shared_ptr<Mesh>& mesh) {
    // Once 4096 are waiting, further meshes are ignored and the older ones keep their places.
    if (mesh && m_meshes.size() < kMaxWaiting) m_meshes.push_back(mesh);
}

void GpuPreload::add(const std::shared_ptr<Texture>& texture) {
    if (texture && m_textures.size() < kMaxWaiting) m_textures.push_back(texture);
}

void GpuPreload::add(const Material& material) { add(material.texture); }

void GpuPreload::addTree(Node& root) {
    root.visit([this](Node& node) {
        for (auto& component : node.components())
            if (auto* renderer = dynamic_cast<const Renderer*>(component.get())) {
                add(renderer->mesh);
                add(renderer->drawMaterial());
            }
        return true;
    });
}

bool GpuPreload::takeMesh(std::shared_ptr<Mesh>& out) { return takeLive(m_meshes, out); }

bool GpuPreload::takeTexture(std::shared_ptr<Texture>& out) { return takeLive(m_textures, out); }

}  // namespace fp
