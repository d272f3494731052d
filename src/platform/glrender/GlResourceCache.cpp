/*
 * Keeps GPU copies of meshes and textures, and of groups of meshes merged into one vertex and
 * index buffer, and hands them out by frame number. The mesh and texture caches find an entry by
 * the object's address and upload again when its version changed or another object now lives at
 * that address; the batch cache puts the addresses and versions of all members in its key. Each
 * get() stamps the entry with the frame, and collect() drops entries whose source is gone or that
 * sat idle too long. Merged batches also have a byte budget, enforced at the end of each get().
 * The code makes and deletes GL objects, destructors included, so the GL context has to be current
 * throughout.
 */
#include "platform/glrender/GlResourceCache.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace fp {

namespace {

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument of glVertexAttribPointer
// as a byte offset into that buffer, hence the cast.
const void* offsetOf(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Applies to the vertex array and GL_ARRAY_BUFFER bound at the time, so the skin buffer must be
// bound first. Joint numbers go through the float call without normalising: joint 7 reaches the
// shader as 7.0.
void setSkinLayout() {
    glEnableVertexAttribArray(attrib::kJoints);
    glVertexAttribPointer(attrib::kJoints, 4, GL_UNSIGNED_SHORT, GL_FALSE, sizeof(GpuSkinVertex),
                          offsetOf(offsetof(GpuSkinVertex, joints)));
    glEnableVertexAttribArray(attrib::kWeights);
    glVertexAttribPointer(attrib::kWeights, 4, GL_FLOAT, GL_FALSE, sizeof(GpuSkinVertex),
                          offsetOf(offsetof(GpuSkinVertex, weights)));
}

template <class T>
GLsizeiptr byteSize(const std::vector<T>& v) {
    return static_cast<GLsizeiptr>(v.size() * sizeof(T));
}

// The next smaller mipmap level: each texel the average of (up to) four, colours weighted by
// their alpha so that clear texels do not darken the edges of what they surround.
std::vector<uint8_t> halve(const std::vector<uint8_t>& src, int w, int h, int& outW, int& outH) {
    // A side never drops below 1, so a 4x1 picture becomes 2x1 and then 1x1.
    outW = std::max(w / 2, 1);
    outH = std::max(h / 2, 1);
    std::vector<uint8_t> out(static_cast<size_t>(outW) * static_cast<size_t>(outH) * 4);
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters when a side is 1: both samples then read the same texel,
                    // so the sum still has four parts. With an odd side above 1 the last row or
                    // column is not read: width 5 gives 2 texels made from columns 0 to 3.
                    const int sx = std::min(2 * x + dx, w - 1), sy = std::min(2 * y + dy, h - 1);
                    const uint8_t* p = &src[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4];
                    // One opaque texel of red 200 beside three clear ones sums to 51000 with alpha
                    // 255, which comes out as red 200 and alpha 64. The largest sum, 4 x 255 x
                    // 255, fits easily in 32 bits.
                    for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint32_t>(p[c]) * p[3];
                    sum[3] += p[3];
                }
            uint8_t* q = &out[(static_cast<size_t>(y) * static_cast<size_t>(outW) + static_cast<size_t>(x)) * 4];
            // Adding half the divisor rounds to nearest. Four clear texels have an alpha sum of 0
            // and give black instead of a division by zero.
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
            q[3] = static_cast<uint8_t>((sum[3] + 2) / 4);
        }
    return out;
}

// Mipmaps are made here rather than by glGenerateMipmap: software GL builds those with blit
// shaders it first has to compile, a tenth of a second for the first picture of each size.
void uploadWithMipmaps(int width, int height, const std::vector<uint8_t>& rgba) {
    // Fills the texture bound to GL_TEXTURE_2D; rgba must hold width x height x 4 bytes, which the
    // caller has checked.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> level = rgba;
    int w = width, h = height;
    // Goes on until both sides are 1, because a mipmapping filter needs the whole chain: 4x2 is
    // followed by 2x1 and 1x1. Each level is made from the one before, not from the full picture.
    for (GLint l = 1; w > 1 || h > 1; ++l) {
        int nw = 0, nh = 0;
        level = halve(level, w, h, nw, nh);
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
}

}  // namespace

// Records the layout in the bound vertex array for the buffer bound to GL_ARRAY_BUFFER; both must
// be bound before the call. Shared by single meshes and merged batches, so the two have the same
// vertex format.
void setGpuVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    glEnableVertexAttribArray(attrib::kPosition);
    glVertexAttribPointer(attrib::kPosition, 3, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(attrib::kNormal);
    glVertexAttribPointer(attrib::kNormal, 3, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(attrib::kUv);
    glVertexAttribPointer(attrib::kUv, 2, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(attrib::kColor);
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(attrib::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetOf(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(attrib::kSlot);
    // The slot is the member's position in a merged batch, and 0 for a mesh uploaded by itself.
    glVertexAttribPointer(attrib::kSlot, 1, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(GpuVertex, slot)));
}

// ---- meshes

GlMeshCache::~GlMeshCache() {
    for (auto& [key, entry] : m_entries) release(entry.gpu);
}

void GlMeshCache::release(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    GLuint buffers[] = {gpu.vertexBuffer, gpu.skinBuffer, gpu.indexBuffer};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    // Clearing the handles makes a second release harmless and leaves no stale counts behind when
    // the next upload fails.
    gpu = {};
}

// Returns null for a null or undrawable mesh. The result points into the cache: a later upload of
// the same mesh changes it in place, and collect() may remove it.
const GpuMesh* GlMeshCache::get(const std::shared_ptr<Mesh>& mesh, uint64_t frame) {
    const Mesh* data = mesh.get();
    if (!data) return nullptr;
    Entry& entry = m_entries[data];
    // The address alone does not identify a mesh, since a new one can be allocated where a freed
    // one was. Locking the weak pointer and comparing tells them apart even when their versions
    // match.
    if (entry.version != data->version || entry.source.lock() != mesh) {
        entry.source = mesh;
        entry.version = data->version;
        upload(entry, *data);
    }
    entry.lastUsed = frame;
    // An undrawable mesh keeps its entry, so the reason is logged once per version while the entry
    // lives, not every frame.
    return entry.drawable ? &entry.gpu : nullptr;
}

void GlMeshCache::upload(Entry& entry, const Mesh& mesh) {
    // Released before the check, so a mesh that has become undrawable does not hold on to its old
    // buffers.
    release(entry.gpu);
    std::string why = whyMeshIsUndrawable(mesh);
    entry.drawable = why.empty();
    if (!entry.drawable) {
        m_log.write("renderer: mesh \"" + mesh.name + "\" is not drawn: " + why);
        return;
    }
    std::vector<GpuVertex> vertices;
    std::vector<uint32_t> indices;
    appendMeshGeometry(mesh, 0.0f, vertices, indices);
    GpuMesh& gpu = entry.gpu;
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, byteSize(vertices), vertices.data(), GL_STATIC_DRAW);
    setGpuVertexLayout();
    if (mesh.isSkinned()) {
        std::vector<GpuSkinVertex> skin;
        appendSkinData(mesh, skin);
        glGenBuffers(1, &gpu.skinBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.skinBuffer);
        glBufferData(GL_ARRAY_BUFFER, byteSize(skin), skin.data(), GL_STATIC_DRAW);
        setSkinLayout();
        gpu.maxJoint = maxJointIndex(mesh);
    }
    glGenBuffers(1, &gpu.indexBuffer);
    // The index buffer binding is part of the vertex array's state, so this must happen while
    // gpu.vao is bound. Unbinding the vertex array afterwards keeps later index bindings from
    // altering it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, byteSize(indices), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    gpu.vertexCount = vertices.size();
    ++m_counters.uploads;
}

void GlMeshCache::collect(uint64_t frame, uint64_t maxIdleFrames) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // With maxIdleFrames 10, an entry last used in frame 100 survives frame 110 and goes in
        // frame 111.
        if (it->second.source.expired() || it->second.lastUsed + maxIdleFrames < frame) {
            release(it->second.gpu);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- textures

GlTextureCache::~GlTextureCache() {
    for (auto& [key, entry] : m_entries)
        if (entry.texture) glDeleteTextures(1, &entry.texture);
    if (m_white) glDeleteTextures(1, &m_white);
}

// Must run before the first get(), which falls back on the white texture and checks sizes against
// m_maxSize.
void GlTextureCache::createDefaults() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps; with this single level the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxSize);
}

// Gives white() for a null picture, one that cannot be uploaded, and one that is opaque white
// throughout, so callers need not test for 0.
GLuint GlTextureCache::get(const std::shared_ptr<Texture>& texture, uint64_t frame) {
    const Texture* data = texture.get();
    if (!data) return m_white;
    Entry& entry = m_entries[data];
    if (entry.version != data->version || entry.source.lock() != texture) {
        entry.source = texture;
        entry.version = data->version;
        upload(entry, *data);
    }
    entry.lastUsed = frame;
    return entry.texture ? entry.texture : m_white;
}

void GlTextureCache::upload(Entry& entry, const Texture& texture) {
    // The handle is zeroed at once, so each early return below leaves the entry meaning white.
    if (entry.texture) glDeleteTextures(1, &entry.texture);
    entry.texture = 0;
    // Negative sizes become 0 before the conversion, which would otherwise turn them into huge
    // unsigned numbers.
    const auto w = static_cast<size_t>(std::max(texture.width, 0));
    const auto h = static_cast<size_t>(std::max(texture.height, 0));
    std::string why;
    if (w == 0 || h == 0)
        why = "it is empty";
    else if (texture.width > m_maxSize || texture.height > m_maxSize)
        why = "it is larger than " + std::to_string(m_maxSize) + " pixels";
    else if (texture.rgba.size() != w * h * 4)
        why = "it has " + std::to_string(texture.rgba.size()) + " bytes for " + std::to_string(w) + "x" +
              std::to_string(h) + " pixels";
    // The byte count test protects the reads in halve() and glTexImage2D: a 2x2 picture must have
    // exactly 16 bytes.
    if (!why.empty()) {
        m_log.write("renderer: picture \"" + texture.name + "\" is drawn white: " + why);
        return;
    }
    // Nothing but opaque white (a stand-in for no picture, as under a fade's black): drawn as
    // white(), which the UI knows to draw by its colour alone.
    if (std::all_of(texture.rgba.begin(), texture.rgba.end(), [](uint8_t v) { return v == 255; })) return;
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadWithMipmaps(texture.width, texture.height, texture.rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping stops linear filtering at a border from mixing in texels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ++m_counters.uploads;
}

void GlTextureCache::collect(uint64_t frame, uint64_t maxIdleFrames) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.source.expired() || it->second.lastUsed + maxIdleFrames < frame) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- merged batches

size_t GlBatchCache::KeyHash::operator()(const Key& key) const {
    // The hash depends on the order of the members, as a member's position is also its slot number
    // in the vertices.
    size_t h = key.members.size();
    for (auto& [mesh, version] : key.members) {
        h ^= std::hash<const void*>()(mesh) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h ^= std::hash<uint64_t>()(version) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

GlBatchCache::~GlBatchCache() {
    while (!m_entries.empty()) erase(m_entries.begin());
}

// Takes the entry's bytes off the total, so entries must leave the map through here. Iterators to
// other entries stay valid, which collect() relies on.
void GlBatchCache::erase(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
    MergedGeometry& gpu = it->second.gpu;
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
    m_bytes -= it->second.bytes;
    m_entries.erase(it);
}

bool GlBatchCache::sourcesAlive(const Entry& entry) {
    return std::none_of(entry.members.begin(), entry.members.end(),
                        [](const Member& m) { return m.source.expired(); });
}

// Finds or builds the batch for these sources, rewrites the members whose drawn copy changed, then
// the index buffer if needed. Each member's source and drawn mesh must be non-null.
const MergedGeometry* GlBatchCache::get(const std::vector<BatchMember>& members, const std::vector<int>& drawOrder,
                                        uint64_t frame) {
    Key key;
    key.members.reserve(members.size());
    for (auto& m : members) key.members.emplace_back(m.source.get(), m.source->version);
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // Equal keys can still mean a different mesh at a reused address, so the owners are
        // compared too, and a stale batch is rebuilt.
        bool same = it->second.members.size() == members.size();
        for (size_t i = 0; same && i < members.size(); ++i) same = it->second.members[i].source.lock() == members[i].source;
        if (!same) {
            erase(it);
            it = m_entries.end();
        }
    }
    if (it == m_entries.end()) {
        it = m_entries.emplace(std::move(key), Entry{}).first;
        build(it->second, members);
        m_bytes += it->second.bytes;
        ++m_counters.uploads;
    }
    Entry& entry = it->second;
    entry.lastUsed = frame;
    // In a new batch no member has a drawn copy yet, so all are written. Later, a change of detail
    // level rewrites one member's range and leaves the rest of the vertex buffer alone.
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = entry.members[i];
        const Mesh* drawn = members[i].drawn.get();
        if (drawn != m.drawnMesh || drawn->version != m.drawnVersion || m.drawn.lock() != members[i].drawn)
            writeMember(entry, i, members[i].drawn);
    }
    if (entry.indicesChanged || entry.drawOrder != drawOrder) applyOrder(entry, drawOrder);
    MergedGeometry* result = &entry.gpu;
    // Runs after lastUsed is set, so this batch cannot be the one trimmed and the result stays
    // valid.
    trimToBudget(frame);
    return result;
}

// Reserves each member a vertex range sized by its source: sources of 100 and 50 vertices get
// bases 0 and 100 in a buffer of 150. The contents come later, from writeMember() and
// applyOrder().
void GlBatchCache::build(Entry& entry, const std::vector<BatchMember>& members) {
    size_t vertices = 0, indices = 0;
    for (auto& m : members) {
        Member member;
        member.source = m.source;
        member.base = static_cast<uint32_t>(vertices);
        entry.members.push_back(std::move(member));
        vertices += m.source->positions.size();
        indices += m.source->indices.size();
    }
    MergedGeometry& gpu = entry.gpu;
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices * sizeof(GpuVertex)), nullptr, GL_DYNAMIC_DRAW);
    setGpuVertexLayout();
    glGenBuffers(1, &gpu.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBindVertexArray(0);
    // Indices count twice, as they are held both in the GL buffer and in each member's own list.
    // The figure stays fixed after this, so erase() subtracts exactly what get() added.
    entry.bytes = vertices * sizeof(GpuVertex) + 2 * indices * sizeof(uint32_t);
}

void GlBatchCache::writeMember(Entry& entry, size_t index, const std::shared_ptr<Mesh>& drawn) {
    Member& m = entry.members[index];
    const auto source = m.source.lock();
    if (!source || !drawn) return;  // never so: the caller holds both while it draws
    // A copy bigger than its source has no room (it cannot come from the level-of-detail cache).
    const std::shared_ptr<Mesh>& fits = drawn->positions.size() <= source->positions.size() ? drawn : source;
    m_scratchVertices.clear();
    std::vector<uint32_t> local;
    appendMeshGeometry(*fits, static_cast<float>(index), m_scratchVertices, local);
    glBindBuffer(GL_ARRAY_BUFFER, entry.gpu.vertexBuffer);
    // A coarser copy may fill just the start of its range. The old vertices after it stay in the
    // buffer, but no index refers to them.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m.base * sizeof(GpuVertex)),
                    byteSize(m_scratchVertices), m_scratchVertices.data());
    m.indices.resize(local.size());
    // Local indices become positions in the merged buffer: with base 100, index 3 becomes 103.
    std::transform(local.begin(), local.end(), m.indices.begin(), [&](uint32_t i) { return i + m.base; });
    // Records the copy asked for even when the source was written in its place; otherwise get()
    // would see a difference and rewrite it every time.
    m.drawn = drawn;
    m.drawnMesh = drawn.get();
    m.drawnVersion = drawn->version;
    entry.indicesChanged = true;
}

// Joins the members' indices in the given order, so {1, 0} draws member 1 before member 0 within
// the one draw call. Members left out of drawOrder are not drawn, though their vertices stay.
void GlBatchCache::applyOrder(Entry& entry, const std::vector<int>& drawOrder) {
    std::vector<uint32_t> ordered;
    for (int member : drawOrder) {
        if (member < 0 || static_cast<size_t>(member) >= entry.members.size()) continue;
        const auto& indices = entry.members[static_cast<size_t>(member)].indices;
        ordered.insert(ordered.end(), indices.begin(), indices.end());
    }
    // Binding the vertex array also brings back its index buffer, which is the one glBufferData
    // then fills.
    glBindVertexArray(entry.gpu.vao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, byteSize(ordered), ordered.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    entry.gpu.indexCount = static_cast<GLsizei>(ordered.size());
    entry.drawOrder = drawOrder;
    entry.indicesChanged = false;
}

// Drops the least recently used batches until the total fits. Batches used this frame are spared,
// so the total can stay above kMaxBytes for a while.
void GlBatchCache::trimToBudget(uint64_t frame) {
    while (m_bytes > kMaxBytes) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.lastUsed < frame && (oldest == m_entries.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == m_entries.end()) return;  // everything is in use this frame
        erase(oldest);
    }
}

void GlBatchCache::collect(uint64_t frame, uint64_t maxIdleFrames) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // The next position is taken first because erase() invalidates the iterator it is given.
        auto next = std::next(it);
        if (!sourcesAlive(it->second) || it->second.lastUsed + maxIdleFrames < frame) erase(it);
        it = next;
    }
}

}  // namespace fp
