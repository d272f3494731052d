#pragma once
// Meshes and pictures the game is about to show, handed to the renderer ahead of time: it
// makes their GPU copies a few each frame (while a screen fades out, say), so that the frame
// that first shows them does not make them all at once. Only weak references are kept: an
// asset dropped meanwhile is skipped. Without a renderer nothing takes them, and nothing
// changes; the renderer copies anything not taken yet when it first draws it, as always.
#include <deque>
#include <memory>

namespace fp {

class Engine;
class Node;
struct Mesh;
struct Texture;
struct Material;

class GpuPreload {
public:
    static constexpr size_t kMaxWaiting = 4096;

    // The engine's list, made on first use.
    static GpuPreload& of(Engine& engine);

    void add(const std::shared_ptr<Mesh>& mesh);
    void add(const std::shared_ptr<Texture>& texture);
    void add(const Material& material);
    // Every mesh renderer's mesh and material picture in the tree (a prefab's, say).
    void addTree(Node& root);

    // The next asset still alive, oldest first; false when none is waiting.
    bool takeMesh(std::shared_ptr<Mesh>& out);
    bool takeTexture(std::shared_ptr<Texture>& out);
    size_t waiting() const { return m_meshes.size() + m_textures.size(); }

private:
    std::deque<std::weak_ptr<Mesh>> m_meshes;
    std::deque<std::weak_ptr<Texture>> m_textures;
};

}  // namespace fp
