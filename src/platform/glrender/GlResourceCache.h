#pragma once
// GPU copies of meshes and textures, made on first use and kept while the data lives. A copy
// belongs to one object (its address, checked against a weak reference, so a new object at
// an old address is not mistaken for it) and to one `version`: bumping the version uploads
// the data again. Copies of objects that are gone, or unused for a while, are freed.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/glrender/Gl.h"
#include "platform/glrender/GpuGeometry.h"
#include "platform/render/Mesh.h"

namespace fp {

class Log;

struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint skinBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    size_t vertexCount = 0;
    int maxJoint = -1;  // largest joint index used; -1: not skinned
};

// Vertex attribute locations shared by every mesh shader.
namespace attrib {
constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kColor = 3, kSlot = 4, kJoints = 5, kWeights = 6;
}
// Points attributes 0..4 at GpuVertex data in the bound array buffer.
void setGpuVertexLayout();

struct CacheCounters {
    int uploads = 0;   // copies made or refreshed in the last frame
    size_t live = 0;   // copies held
};

class GlMeshCache {
public:
    explicit GlMeshCache(Log& log) : m_log(log) {}
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // The GPU copy of `mesh`, or nullptr when the mesh cannot be drawn (said once in the log).
    const GpuMesh* get(const std::shared_ptr<Mesh>& mesh, uint64_t frame);
    // Frees copies whose mesh is gone or that were not drawn for `maxIdleFrames`.
    void collect(uint64_t frame, uint64_t maxIdleFrames);
    void beginFrame() { m_counters.uploads = 0; }
    CacheCounters counters() const { return {m_counters.uploads, m_entries.size()}; }

private:
    struct Entry {
        std::weak_ptr<Mesh> source;
        uint64_t version = 0;
        bool drawable = false;
        GpuMesh gpu;
        uint64_t lastUsed = 0;
    };
    void upload(Entry& entry, const Mesh& mesh);
    static void release(GpuMesh& gpu);

    Log& m_log;
    std::unordered_map<const Mesh*, Entry> m_entries;
    CacheCounters m_counters;
};

class GlTextureCache {
public:
    explicit GlTextureCache(Log& log) : m_log(log) {}
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // Must run with a current context before get().
    void createDefaults();
    // The GPU texture of `texture`; plain white (white()) for none, for a damaged one (said
    // once) and for one of nothing but opaque white.
    GLuint get(const std::shared_ptr<Texture>& texture, uint64_t frame);
    GLuint white() const { return m_white; }
    void collect(uint64_t frame, uint64_t maxIdleFrames);
    void beginFrame() { m_counters.uploads = 0; }
    CacheCounters counters() const { return {m_counters.uploads, m_entries.size()}; }

private:
    struct Entry {
        std::weak_ptr<Texture> source;
        uint64_t version = 0;
        GLuint texture = 0;  // 0: not drawable
        uint64_t lastUsed = 0;
    };
    void upload(Entry& entry, const Texture& texture);

    Log& m_log;
    GLuint m_white = 0;
    GLint m_maxSize = 2048;
    std::unordered_map<const Texture*, Entry> m_entries;
    CacheCounters m_counters;
};

// Several meshes in one vertex and index buffer, so that one draw call draws them all; each
// member's vertices carry its slot (its position in the member list). Each member has room for
// its whole mesh, so drawing it at another level of detail rewrites just its part.
struct MergedGeometry {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

struct BatchMember {
    std::shared_ptr<Mesh> source;  // the renderer's mesh: decides which buffer
    std::shared_ptr<Mesh> drawn;   // what is drawn of it now: the mesh or a coarser copy
};

class GlBatchCache {
public:
    GlBatchCache() = default;
    ~GlBatchCache();
    GlBatchCache(const GlBatchCache&) = delete;
    GlBatchCache& operator=(const GlBatchCache&) = delete;

    // The merged geometry of `members` (each drawable, see whyMeshIsUndrawable; a drawn copy
    // has no more vertices than its source), with the members' triangles in the order
    // `drawOrder` gives (indices into members).
    const MergedGeometry* get(const std::vector<BatchMember>& members, const std::vector<int>& drawOrder,
                              uint64_t frame);
    void collect(uint64_t frame, uint64_t maxIdleFrames);
    void beginFrame() { m_counters.uploads = 0; }
    // Uploads count merged buffers made; rewriting one member's part is not counted.
    CacheCounters counters() const { return {m_counters.uploads, m_entries.size()}; }
    size_t bytes() const { return m_bytes; }

    static constexpr size_t kMaxBytes = 96u << 20;

private:
    struct Key {
        std::vector<std::pair<const Mesh*, uint64_t>> members;
        bool operator==(const Key& other) const { return members == other.members; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Member {
        std::weak_ptr<Mesh> source;
        std::weak_ptr<Mesh> drawn;
        const Mesh* drawnMesh = nullptr;
        uint64_t drawnVersion = 0;
        uint32_t base = 0;             // first vertex of its room
        std::vector<uint32_t> indices;  // of what is drawn now, offset by base
    };
    struct Entry {
        std::vector<Member> members;
        MergedGeometry gpu;
        std::vector<int> drawOrder;  // of the index buffer on the GPU
        bool indicesChanged = true;
        size_t bytes = 0;
        uint64_t lastUsed = 0;
    };
    void build(Entry& entry, const std::vector<BatchMember>& members);
    void writeMember(Entry& entry, size_t index, const std::shared_ptr<Mesh>& drawn);
    void applyOrder(Entry& entry, const std::vector<int>& drawOrder);
    static bool sourcesAlive(const Entry& entry);
    void erase(std::unordered_map<Key, Entry, KeyHash>::iterator it);
    void trimToBudget(uint64_t frame);

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    size_t m_bytes = 0;
    CacheCounters m_counters;
    std::vector<GpuVertex> m_scratchVertices;
};

}  // namespace fp
