#include "platform/glrender/GlRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/glrender/FrameDamage.h"
#include "platform/glrender/GlFrameTarget.h"
#include "platform/glrender/GlProgram.h"
#include "platform/glrender/GlResourceCache.h"
#include "platform/glrender/GlShaderSources.h"
#include "platform/glrender/GlStillBackdrop.h"
#include "platform/glrender/GlUiPass.h"
#include "platform/glrender/MeshLod.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuPreload.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace fp {

namespace {

constexpr uint64_t kCollectEveryFrames = 60;
constexpr uint64_t kMaxIdleFrames = 600;
// Meshes bigger than this are drawn alone: merging them would copy much for one call saved.
constexpr size_t kMaxBatchedVertices = 16384;
// Making the copy with the still translucent meshes again within a box is shared by a few
// frames from this many triangles on, about this many each: on software GL each triangle costs
// its setup on the game's own thread, whatever its size (all the places fading at the end of a
// stage come to 40-60k, while the finished model, fading in over them, costs as much again).
constexpr long kSplitRemakeTriangles = 10000;
// Frames at most that one remaking is shared by: the places' fade steps come every six frames
// at 60 frames a second. Fewer when large remakings come more often than that (a slower
// device): each is to end before the next begins.
constexpr long kMostRemakeFrames = 6;
// Under a cover the frames draw nothing else, and all that is left goes in at once in the frame
// the cover lifts from (the third at a stage's start): larger slices, in fewer frames.
constexpr long kSplitRemakeTrianglesHidden = 16000;
constexpr long kMostRemakeFramesHidden = 4;
// From this many frames on, the last one only copies the slices in (with fewer, the frames
// before would take too large a share each).
constexpr long kLeastFramesCopyingOnly = 4;
constexpr int kUiLayer = 5;
// GPU copies made ahead of need (GpuPreload) take at most this long a frame, past the first.
constexpr double kPreloadSecondsPerFrame = 0.001;

struct MeshProgram {
    GlProgram program;
    GLint viewProjection = -1, slots = -1, joints = -1, texture = -1, lit = -1, rim = -1;
    GLint towardsSun = -1, sunColor = -1, skyColor = -1, groundColor = -1, cameraPosition = -1;
    GLint viewportSize = -1, outlineWidth = -1, outlineColor = -1;
    uint64_t appliedCamera = 0;

    void lookUp() {
        viewProjection = program.uniform("uViewProjection");
        slots = program.uniform("uSlots");
        joints = program.uniform("uJoints");
        texture = program.uniform("uTexture");
        lit = program.uniform("uLit");
        rim = program.uniform("uRim");
        towardsSun = program.uniform("uSunDirection");
        sunColor = program.uniform("uSunColor");
        skyColor = program.uniform("uSkyColor");
        groundColor = program.uniform("uGroundColor");
        cameraPosition = program.uniform("uCameraPosition");
        viewportSize = program.uniform("uViewportSize");
        outlineWidth = program.uniform("uOutlineWidth");
        outlineColor = program.uniform("uOutlineColor");
    }
};

struct ParticleProgram {
    GlProgram program;
    GLint viewProjection = -1, texture = -1, softDot = -1;
};

struct ParticleVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
};

struct MeshItem {
    const Renderer* owner = nullptr;
    std::shared_ptr<Mesh> source;  // the renderer's mesh (drawn as it is or as a coarser copy)
    const GpuMesh* gpu = nullptr;
    const SkinnedMeshRenderer* skinned = nullptr;
    const Material* material = nullptr;
    const OutlineHighlight* outline = nullptr;
    Mat4 world{1.0f};
    Bounds bounds;  // world space
    Vec3 sphereCentre{0};  // the ball around the mesh in world space: the same however it turns
    float sphereRadius = 0;
    int detail = -1;  // level of detail its size on screen allows (see MeshLodCache::levelFor)
    int layer = 0;
    int clip = -1;  // the mask rectangle it is clipped to (into the frame's clips), or none
    bool faint = false;  // translucent and faint: lit per vertex
    bool fresh = false;  // its GPU copy was made in this frame: new, or its data changed
    // A skinned mesh's joint matrices this frame (see SkinnedMeshRenderer), worked out once, and
    // their bytes hashed: its pose.
    std::shared_ptr<const std::vector<Mat4>> joints;
    uint64_t pose = 0;
    // Its box on screen (see screenBox), worked out once for the camera of that serial.
    mutable ClipBox screen;
    mutable uint64_t screenCamera = 0;
};

// Where each joint of a skinned mesh reaches: the ball around the vertices it moves, in the
// mesh's bind pose (radius below zero: it moves none), and the ball around those no joint moves.
// A bent vertex lies among its joints' moved copies of itself, so within the balls moved.
struct JointReach {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    bool bounded = false;  // false when a weight below zero puts vertices outside them
    std::vector<Vec4> joints;
    Vec4 unbent{0, 0, 0, -1};
    uint64_t lastUsed = 0;
};

// While drawing in parts, the stencil's top bit marks what lies outside them (see
// maskOutsideParts); the bits below it are for a pass's own marks.
constexpr GLuint kOutsideParts = 0x80, kMarkBits = 0x7F;

// Whether every colour of a mesh or a picture has full alpha, worked out once per version.
struct OpaqueColours {
    std::weak_ptr<const void> source;
    uint64_t version = 0;
    bool opaque = false;
    uint64_t lastUsed = 0;
};

bool allColoursOpaque(const Mesh& mesh) {
    return std::all_of(mesh.colors.begin(), mesh.colors.end(), [](const Vec4& c) { return c.w >= 1.0f; });
}

bool allColoursOpaque(const Texture& texture) {
    for (size_t i = 3; i < texture.rgba.size(); i += 4)
        if (texture.rgba[i] != 255) return false;
    return true;
}

// Drops the entries of a cache of things worked out from a mesh or a picture whose source is gone
// or that no frame has asked for in a while.
template <class Cache>
void forgetIdle(Cache& cache, uint64_t frame) {
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.source.expired() || it->second.lastUsed + kMaxIdleFrames < frame ? cache.erase(it) : std::next(it);
}

JointReach reachOfJoints(const std::shared_ptr<Mesh>& mesh) {
    JointReach reach;
    reach.source = mesh;
    reach.version = mesh->version;
    reach.bounded = true;
    std::vector<Bounds> boxes;
    std::vector<bool> used;
    Bounds unbent;
    bool anyUnbent = false;
    auto take = [](Bounds& b, bool& any, const Vec3& p) {
        if (!any)
            b.min = b.max = p;
        else
            b.encapsulate(p);
        any = true;
    };
    for (size_t v = 0; v < mesh->positions.size() && v < mesh->joints.size() && v < mesh->weights.size(); ++v) {
        const Vec4& w = mesh->weights[v];
        float total = 0;
        for (int i = 0; i < 4; ++i) {
            if (w[i] < 0 || !std::isfinite(w[i])) reach.bounded = false;
            total += std::max(w[i], 0.0f);
        }
        if (!(total > 1e-4f)) {
            bool any = anyUnbent;
            take(unbent, any, mesh->positions[v]);
            anyUnbent = any;
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            if (!(w[i] > 0)) continue;
            const size_t j = mesh->joints[v][i];
            if (j >= boxes.size()) {
                boxes.resize(j + 1);
                used.resize(j + 1, false);
            }
            bool any = used[j];
            take(boxes[j], any, mesh->positions[v]);
            used[j] = any;
        }
    }
    auto ball = [](const Bounds& b) { return Vec4(b.center(), glm::length(b.extents())); };
    reach.joints.assign(boxes.size(), Vec4(0, 0, 0, -1));
    for (size_t j = 0; j < boxes.size(); ++j)
        if (used[j]) reach.joints[j] = ball(boxes[j]);
    if (anyUnbent) reach.unbent = ball(unbent);
    return reach;
}

// Whether the shader can bend the mesh: it has no more joints than the shader takes, and every
// joint its vertices name. Otherwise it is drawn unbent.
bool drawnBent(const MeshItem& item) {
    const size_t joints = item.skinned->joints.size();
    return joints <= static_cast<size_t>(shaders::kMaxJoints) && item.gpu->maxJoint < static_cast<int>(joints);
}

struct CameraState {
    const Camera* camera = nullptr;
    Mat4 viewProjection{1.0f};
    Mat4 projection{1.0f};
    bool perspective = true;
    std::array<Vec4, 6> planes{};  // inside: dot(plane, (p, 1)) >= 0
    Vec3 position{0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    int width = 1, height = 1;
    uint64_t serial = 0;
};

// Items that may share a draw call look alike in everything but world matrix and colour.
auto lookKey(const MeshItem& item) {
    const Material& m = *item.material;
    return std::make_tuple(static_cast<int>(m.blend), item.clip, static_cast<int>(m.shading), m.texture.get(),
                           m.doubleSided, m.rim, item.skinned != nullptr, item.faint);
}

void appendRows(const Mat4& m, std::vector<float>& out) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) out.push_back(m[col][row]);
}

void appendColor(const Color& c, std::vector<float>& out) {
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

uint8_t colorByte(float v) {
    return std::isfinite(v) ? static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f) : 0;
}

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void setBlend(BlendMode blend) {
    if (blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    if (blend == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void setCulling(bool doubleSided) {
    if (doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

}  // namespace

struct GlRenderer::Impl {
    Impl(Log& l, const Lighting& light, const RenderOptions& o, RenderStats& s)
        : log(l), lighting(light), options(o), stats(s), target(l), meshes(l), textures(l) {}
    ~Impl() {
        if (particleVao) glDeleteVertexArrays(1, &particleVao);
        if (particleVertices) glDeleteBuffers(1, &particleVertices);
        if (particleIndices) glDeleteBuffers(1, &particleIndices);
    }

    Log& log;
    const Lighting& lighting;
    const RenderOptions& options;
    RenderStats& stats;
    GlslDialect dialect = GlslDialect::Es300;
    int requestedSamples = 4;
    GlFrameTarget target;
    bool windowHasDepthStencil = false;
    bool direct = false;  // this frame is drawn straight into the window
    // Whether the window keeps its pixels from frame to frame; how many frames were drawn
    // into the kept frame; which of them the window holds (0: none of them).
    bool windowKeepsPixels = false;
    uint64_t keptFramesDrawn = 0;
    uint64_t keptFrameInWindow = 0;
    BufferLayout windowLayout;  // how the window's pixels lie in memory
    // Every frame goes straight into the window: the still copies are laid out like it then.
    bool framesGoIntoTheWindow() const {
        return windowKeepsPixels && options.drawIntoWindow && requestedSamples <= 1 && windowHasDepthStencil;
    }
    BufferLayout stillLayout() const { return framesGoIntoTheWindow() ? windowLayout : BufferLayout{}; }
    bool frameTakesCopies = false;  // single-sampled: buffers can be copied into it
    bool laterCameraSeesDepth = false;  // the next camera draws over this one's depth without clearing it
    GLuint frameBuffer = 0;  // where this frame is drawn
    int frameWidth = 1, frameHeight = 1;
    // What this frame and the last one draw, and how this one is drawn (FrameDamage.h).
    FrameRecord record, lastRecord;
    FrameKeeper keeper;
    FramePlan plan;
    bool limitToPlan = false;  // drawing into the frame, within the plan's parts only
    StillnessTracker still;
    GlStillBuffers stillBuffers;
    bool stillUnavailable = false;  // the copy cannot be made here (and was reported)
    Mat4 stillCamera{0.0f};
    GlMeshCache meshes;
    GlTextureCache textures;
    GlBatchCache batches;
    MeshLodCache lods;
    MeshProgram plain, skinned, outline, outlineSkinned;
    ParticleProgram particle;
    std::unique_ptr<GlUiPass> ui;
    GLuint particleVao = 0, particleVertices = 0, particleIndices = 0;
    size_t particleQuadCapacity = 0;
    uint64_t frame = 0;
    uint64_t cameraSerial = 0;
    CameraState cam;
    const MeshProgram* current = nullptr;

    std::vector<MeshItem> items;
    std::vector<ClipBox> clips;
    std::vector<std::pair<const Node*, int>> clipOfMask;
    int appliedClip = -2;
    std::vector<const ParticleEmitter*> emitters;
    std::vector<const MeshItem*> opaque, transparent, outlined, stillOpaque;
    // The translucent meshes drawn into the still backdrop this frame, and every translucent
    // mesh of the first camera in the order a whole frame takes them (for drawing whole after all).
    std::vector<const MeshItem*> stillTransparent, transparentWhole;
    // The still backdrop with its translucent members over the opaque ones (stillBuffers holds
    // the opaque ones alone, for the boxes around movers near a translucent member).
    GlStillBuffers stillWithTranslucent;
    // The members drawn into each copy and where they were on screen then: when members join
    // or leave, only the boxes around them are drawn again.
    std::vector<std::pair<const void*, ClipBox>> bakedOpaque, bakedTranslucent;
    // Where the copy with the translucent members is out of date, waiting to be drawn again
    // until a frame shows it; and this frame's box around the movers, where none of it shows.
    ClipBox translucentStale, moversCover;
    bool translucentStaleWrong = false;  // the copy as it was is wrong there, not just late
    // A large remaking of the copy with the translucent members is shared by a few frames in
    // a row (see remakeTranslucentIn): the members, far to near, go into `stillNext` a slice a
    // frame, and the last frame copies that into the copy (drawing the nearest slice over it,
    // when it has one). The frames before show the copy as it was.
    GlStillBuffers stillNext;
    struct SplitRemake {
        bool pending = false;
        ClipBox box;
        uint64_t frame = 0;   // the frame that drew the last slice so far
        uint64_t serial = 0;  // the still part they were drawn from
        Mat4 view{1.0f};
        std::vector<size_t> ends;  // where each frame's slice of the members ends
        size_t slicesDrawn = 0;
        // The copy as it was is wrong for the frames in between (a new view, members that
        // moved): begun only under a cover, and finished at once when the cover goes.
        bool oldCopyWrong = false;
        bool endsNextFrame() const { return pending && slicesDrawn + 1 == ends.size(); }
    } split;
    uint64_t lastLargeRemake = 0;  // the frame of the last remaking too large for one frame
    bool stillCopyUnchecked = false;  // made under a cover, not yet copied into a frame
    bool placesOverMovers = false;  // this frame's movers are drawn over the copy with the places
    // Coarser copies still to be made ahead of time (see uploadAhead).
    std::deque<std::pair<std::weak_ptr<Mesh>, size_t>> copiesAhead;
    std::vector<float> slotData, jointData;
    mutable std::unordered_map<const Mesh*, JointReach> jointReaches;  // worked out when first needed
    mutable std::unordered_map<const void*, OpaqueColours> opaqueColours;  // of meshes and pictures, when first needed
    template <class T>
    bool coloursOpaque(const std::shared_ptr<T>& source) const;
    bool coversWhatIsUnder(const MeshItem& item) const;
    std::vector<ParticleVertex> particleData;
    std::set<std::pair<const void*, std::string>> reported;

    bool buildPrograms();
    bool buildMeshProgram(MeshProgram& p, const std::string& name, const std::string& defines, const char* fragment);
    void reportOnce(const void* who, const std::string& line);

    void collect(Scene& scene);
    void collectNode(Node& node);
    int clipFor(const Node& node);
    bool insideClip(const MeshItem& item) const;
    void planFrame(Scene* scene, const std::vector<Camera*>& cameras);
    void recordCamera(const Camera& camera, size_t index, bool laterSeesDepth);
    void recordMesh(const MeshItem& item, uint32_t cameraIndex);
    void recordParticles(uint32_t cameraIndex);
    void limitDrawingToPlan(bool on);
    void applyClip(int clip);
    ClipBox wholeFrame() const { return {0, 0, frameWidth, frameHeight}; }
    template <class Draw>
    void inEachPart(const ClipBox& reach, int clip, Draw&& draw);
    bool bindFrame();
    void drawCamera(const Camera& camera, size_t index);
    bool startFromStillBackdrop(const Camera& camera);
    bool updateStillCopies(const Camera& camera, bool hidden, bool& redrawn);
    ClipBox depthReadOverTheCopy(const Camera& camera) const;
    void separateStill(const Camera& camera, bool translucentMayJoin, bool atOnce = false);
    bool drawStillTranslucent(const Vec4& clearColor, const ClipBox& opaqueChanged, bool hidden);
    void redrawStillOpaqueIn(const Camera& camera, const ClipBox& box);
    std::vector<const MeshItem*> stillTranslucentIn(const ClipBox& box) const;
    void drawStillTranslucentMembers(const std::vector<const MeshItem*>& list, size_t from, size_t to, const ClipBox& box);
    void remakeTranslucentIn(const ClipBox& box, bool mayShare, bool oldCopyWrong, bool hidden);
    bool splitFollowsOn() const;
    bool carryOnSplitRemake(bool toTheEnd);
    bool copyInDrawnSplit();
    void copySplitIn();
    long framesForRemake(long triangles, bool hidden);
    void dropSplitRemake();
    std::vector<std::pair<const void*, ClipBox>> boxesOf(const std::vector<const MeshItem*>& list) const;
    ClipBox changesSince(const std::vector<std::pair<const void*, ClipBox>>& baked,
                         const std::vector<const MeshItem*>& now, bool* onlyRecolored = nullptr) const;
    void unfoldTranslucent();
    ClipBox screenBox(const MeshItem& item) const;
    ClipBox boxAroundBall(const Vec3& centre, float radius) const;
    ClipBox skinnedBox(const MeshItem& item) const;
    const JointReach& jointReachOf(const std::shared_ptr<Mesh>& mesh) const;
    bool mayMeet(const MeshItem& place, const MeshItem& mover, bool moverIsOpaque) const;
    bool boxAroundMovers(ClipBox& box, bool& translucent) const;
    void markOpaqueMovers(const ClipBox& box);
    void reblendPlacesOverMovers(const ClipBox& box);
    void drawTransparentAroundMovers(const ClipBox& box);
    void sortIntoPasses(const Camera& camera);
    bool inView(const MeshItem& item) const;
    float pixelsAcross(const MeshItem& item) const;
    void clearFor(const Camera& camera, int clip = -1);
    void setCamera(const Camera& camera);
    void useProgram(MeshProgram& p);
    void setMaterialUniforms(MeshProgram& p, const Material& m, bool faint);

    void drawOpaque(std::vector<const MeshItem*>& items);
    void sortBackToFront(std::vector<const MeshItem*>& list) const;
    void drawTransparent(std::vector<const MeshItem*>& list);
    void drawRun(const std::vector<const MeshItem*>& run, bool keepOrder);
    void drawSingle(const MeshItem& item, MeshProgram* forced = nullptr);
    const GpuMesh* drawnMesh(const MeshItem& item);
    void drawMerged(const std::vector<const MeshItem*>& chunk, bool keepOrder);
    bool bindJoints(MeshProgram& p, const MeshItem& item);
    void drawOutlines();
    void drawParticles();
    bool drawsSparksOf(const ParticleEmitter& emitter) const;  // in this camera
    bool drawsParticles() const;
    bool clearDecidesNothing(const Camera& camera, bool first) const;
    size_t firstCameraShown(const std::vector<Camera*>& cameras) const;
    void followStillnessUnderCover(const Camera& camera);
    void sortCamera(const Camera& camera, bool first, bool atOnce);
    void drawElements(GLsizei count, long triangles, const ClipBox& reach, int clip);
    void maskOutsideParts();
    void markWhatIsDrawn() const;
    static void onlyWhereStencil(GLint value, GLuint bits);
    bool isStillTranslucent(const MeshItem& item) const {
        return std::find(stillTransparent.begin(), stillTransparent.end(), &item) != stillTransparent.end();
    }
    ClipBox particleBox(const ParticleEmitter& emitter) const;
    ClipBox particleBox(const ParticleEmitter::Particle& particle) const;
    void ensureParticleBuffers(size_t quads);
    void uploadAhead(GpuPreload& preload);
};

GlRenderer::GlRenderer(Log& log) : m_log(log) {}
GlRenderer::~GlRenderer() = default;

int GlRenderer::samples() const { return m_impl && !m_impl->direct ? m_impl->target.samples() : 0; }

bool GlRenderer::drewIntoWindow() const { return m_impl && m_impl->direct; }

void GlRenderer::forgetLastFrame() {
    if (!m_impl) return;
    m_impl->keeper.forget();
    m_impl->keptFrameInWindow = 0;
}

namespace {
bool windowHasDepthAndStencil() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depth = 0, stencil = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    takeGlErrors();
    return depth >= 16 && stencil >= 8;
}

// The first copy out of newly made still-backdrop buffers into the window costs most of a
// tenth of a second on llvmpipe, which sets their memory up on first use; later copies cost a
// few milliseconds. So the buffers are made at the window's size and copied from once here,
// not in the first frame that starts from the still backdrop.
void warmUpStillBackdropCopy(GlStillBuffers& buffers, const BufferLayout& layout) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0 || !buffers.prepare(viewport[2], viewport[3], layout)) return;
    buffers.bindForDrawing();
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    buffers.copyTo(0, false);
    // A copy of a part goes through a shader of the driver's own (a whole one, between buffers
    // that lie alike, may not), built on its first use: a tenth of the frame budget, once.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 8);
    buffers.copyTo(0, false);
    buffers.copyTo(0, false, false);
    buffers.copyBoxTo(0, 0, 0, 8, 8, false);
    glDisable(GL_SCISSOR_TEST);
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    takeGlErrors();
}

// The same for the kept frame, copied to the window every frame.
void warmUpKeptFrame(GlFrameTarget& target) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0 || !target.prepare(viewport[2], viewport[3], 0)) return;
    target.bindForDrawing();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    target.copyToWindow(0, viewport[2], viewport[3]);
    glFinish();
    takeGlErrors();
}
}  // namespace

bool GlRenderer::init(GlslDialect dialect, int samples, bool windowKeepsPixels, const BufferLayout& windowLayout) {
    m_impl = std::make_unique<Impl>(m_log, m_lighting, m_options, m_stats);
    Impl& r = *m_impl;
    r.dialect = dialect;
    r.requestedSamples = samples;
    r.windowHasDepthStencil = windowHasDepthAndStencil();
    r.windowKeepsPixels = windowKeepsPixels;
    r.windowLayout = windowLayout;
    if (r.windowHasDepthStencil && samples <= 1) {
        warmUpStillBackdropCopy(r.stillBuffers, r.stillLayout());
        warmUpStillBackdropCopy(r.stillWithTranslucent, r.stillLayout());
        // The buffers that large remakings go through, too: made in a stage's first frame, they
        // cost that frame as much as its remaking.
        warmUpStillBackdropCopy(r.stillNext, r.stillLayout());
        r.stillBuffers.copyBoxTo(r.stillWithTranslucent.framebuffer(), 0, 0, 8, 8);  // and between them
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        takeGlErrors();
        if (r.stillBuffers.laidOutLikeTheWindow())
            m_log.write("renderer: the still backdrop lies in memory like the window: it is copied in as plain memory");
    }
    if (samples <= 1) warmUpKeptFrame(m_impl->target);
    m_impl->textures.createDefaults();
    m_ready = m_impl->buildPrograms();
    if (!m_ready) m_impl.reset();
    return m_ready;
}

void GlRenderer::Impl::reportOnce(const void* who, const std::string& line) {
    if (reported.size() > 4096) reported.clear();
    if (reported.emplace(who, line).second) log.write("renderer: " + line);
}

bool GlRenderer::Impl::buildMeshProgram(MeshProgram& p, const std::string& name, const std::string& defines,
                                        const char* fragment) {
    std::string all = "#define MAX_SLOTS " + std::to_string(shaders::kMaxSlots) + "\n#define MAX_JOINTS " +
                      std::to_string(shaders::kMaxJoints) + "\n" + defines;
    if (!p.program.build(dialect, name, all, shaders::kMeshVertex, fragment, log)) return false;
    p.lookUp();
    return true;
}

bool GlRenderer::Impl::buildPrograms() {
    bool ok = buildMeshProgram(plain, "mesh", "", shaders::kMeshFragment) &&
              buildMeshProgram(skinned, "skinned mesh", "#define SKINNED 1\n", shaders::kMeshFragment) &&
              buildMeshProgram(outline, "outline", "#define OUTLINE 1\n", shaders::kOutlineFragment) &&
              buildMeshProgram(outlineSkinned, "skinned outline", "#define OUTLINE 1\n#define SKINNED 1\n",
                               shaders::kOutlineFragment) &&
              particle.program.build(dialect, "particles", "", shaders::kParticleVertex, shaders::kParticleFragment, log);
    if (!ok) return false;
    particle.viewProjection = particle.program.uniform("uViewProjection");
    particle.texture = particle.program.uniform("uTexture");
    particle.softDot = particle.program.uniform("uSoftDot");
    ui = std::make_unique<GlUiPass>(log, textures);
    return ui->init(dialect);
}

// ---- the frame

void GlRenderer::render(Scene* scene, int width, int height) {
    m_stats = {};
    m_unchanged = false;
    if (!m_impl) return;
    Impl& r = *m_impl;
    ++r.frame;
    r.meshes.beginFrame();
    r.textures.beginFrame();
    r.batches.beginFrame();
    r.frameWidth = std::max(width, 1);
    r.frameHeight = std::max(height, 1);
    std::vector<Camera*> cameras;
    if (scene)
        for (Camera* camera : Camera::allByDepth(*scene))
            if (camera->isActiveAndEnabled()) cameras.push_back(camera);
    if (scene) r.collect(*scene);
    r.planFrame(scene, cameras);
    const bool drawsSomething = !r.plan.drawsNothing();
    if (drawsSomething && r.bindFrame()) {
        r.limitDrawingToPlan(true);
        r.maskOutsideParts();
        glFrontFace(GL_CW);  // seen from the front, triangles turn clockwise
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The first camera's own clear covers the whole frame when it clears to a colour.
        if (cameras.empty() || cameras.front()->clearFlags != Camera::ClearFlags::SolidColor) {
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            glClearColor(0, 0, 0, 1);
            r.inEachPart(r.wholeFrame(), -1, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); });
        }
        const size_t firstShown = r.firstCameraShown(cameras);
        if (firstShown > 0) r.followStillnessUnderCover(*cameras.front());
        for (size_t i = firstShown; i < cameras.size(); ++i) {
            r.laterCameraSeesDepth =
                i + 1 < cameras.size() && cameras[i + 1]->clearFlags == Camera::ClearFlags::Nothing;
            r.drawCamera(*cameras[i], i);
            ++m_stats.cameras;
        }
        r.limitDrawingToPlan(false);
        glDisable(GL_SCISSOR_TEST);
        if (!r.direct) r.target.resolve();
        // A window that keeps its pixels is a kept frame itself.
        r.keeper.drawn(r.direct ? r.windowKeepsPixels : r.target.samples() == 0);
        m_stats.keptFrame = !r.direct || r.windowKeepsPixels;
        if (r.direct && r.windowKeepsPixels && !r.plan.whole)
            m_windowChanges = r.plan.parts;
        else
            m_windowChanges.assign(1, r.wholeFrame());
        if (r.direct)
            r.keptFrameInWindow = 0;
        else
            ++r.keptFramesDrawn;
        m_stats.redrawn = r.plan.whole ? 1.0f
                                       : static_cast<float>(r.plan.area()) /
                                             static_cast<float>(static_cast<long>(r.frameWidth) * r.frameHeight);
    } else if (!drawsSomething) {
        m_windowChanges.clear();
        // The window shows this frame already. Nothing is drawn, so nothing was used: the frame
        // does not count towards the idle time after which GPU copies are freed.
        --r.frame;
        m_stats.keptFrame = !r.direct || r.windowKeepsPixels;
        m_unchanged = true;
    } else {
        r.keeper.forget();
    }
    r.dropSplitRemake();
    if (scene)
        if (GpuPreload* preload = scene->engine().service<GpuPreload>()) r.uploadAhead(*preload);
    glBindVertexArray(0);
    r.current = nullptr;
    if (drawsSomething && r.frame % kCollectEveryFrames == 0) {
        r.meshes.collect(r.frame, kMaxIdleFrames);
        r.textures.collect(r.frame, kMaxIdleFrames);
        r.batches.collect(r.frame, kMaxIdleFrames);
        r.lods.collect(r.frame, kMaxIdleFrames);
        forgetIdle(r.opaqueColours, r.frame);
        forgetIdle(r.jointReaches, r.frame);
    }
    m_stats.uploads = r.meshes.counters().uploads + r.textures.counters().uploads + r.batches.counters().uploads;
    r.items.clear();
    r.emitters.clear();
    r.clips.clear();
    r.clipOfMask.clear();
    // Asking for errors can make the GPU wait (in browsers especially): only now and then.
    if (r.frame < 120 || r.frame % 600 == 0)
        if (std::string errors = takeGlErrors(); !errors.empty()) r.reportOnce(this, "GL errors in a frame: " + errors);
}

// What this frame draws, compared with what the last one drew: the plan for drawing it.
void GlRenderer::Impl::planFrame(Scene* scene, const std::vector<Camera*>& cameras) {
    lastRecord.swap(record);
    record.clear();
    LookHash how;
    how.add(options.drawIntoWindow).add(options.keepStillBackdrop).add(options.keepStillTranslucent);
    how.add(options.lightFaintSurfacesPerVertex).add(options.redrawOnlyWhatChanged).add(requestedSamples);
    how.add(lighting.towardsSun).add(lighting.sunColor).add(lighting.skyColor).add(lighting.groundColor);
    how.add(scene != nullptr).add(cameras.size());
    record.addWhole(this, 0, how.value(), frameWidth, frameHeight);
    if (ui) ui->beginFrame(cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i) {
        const bool laterSeesDepth = i + 1 < cameras.size() && cameras[i + 1]->clearFlags == Camera::ClearFlags::Nothing;
        recordCamera(*cameras[i], i, laterSeesDepth);
        if (ui && scene && cameras[i]->drawsLayer(kUiLayer)) {
            ui->build(i, *scene, *cameras[i], cam.viewProjection, frameWidth, frameHeight, frame);
            ui->record(i, record);
        }
    }
    // A mesh whose data changed may lie beyond its bounds, which whoever changed it may not
    // have worked out again: the whole frame is drawn once.
    const bool meshChanged = std::any_of(items.begin(), items.end(), [](const MeshItem& i) { return i.fresh; });
    std::vector<ClipBox> changed =
        meshChanged ? std::vector<ClipBox>{{0, 0, frameWidth, frameHeight}} : changedBetween(lastRecord, record);
    // Where a split remaking of the still copy ends this frame, it shows now. A frame that
    // carries it on is drawn, if only within a pixel, for its slice to be drawn too.
    if (split.endsNextFrame())
        changed.push_back(split.box);
    else if (split.pending)
        changed.push_back({split.box.x, split.box.y, 1, 1});
    const bool keeping = options.redrawOnlyWhatChanged && requestedSamples <= 1;
    plan = keeper.plan(changed, frameWidth, frameHeight, keeping);
}

void GlRenderer::Impl::recordCamera(const Camera& camera, size_t index, bool laterSeesDepth) {
    setCamera(camera);
    sortIntoPasses(camera);
    const Color& bg = camera.backgroundColor;
    LookHash look;
    look.add(index).add(cam.viewProjection).add(camera.clearFlags).add(bg.r).add(bg.g).add(bg.b).add(bg.a);
    look.add(camera.cullingMask).add(laterSeesDepth).add(cam.perspective).add(cam.position);
    const auto part = static_cast<uint32_t>(index);
    record.addWhole(&camera, part, look.value(), frameWidth, frameHeight);
    for (const MeshItem* item : opaque) recordMesh(*item, part);
    for (const MeshItem* item : transparent) recordMesh(*item, part);
    recordParticles(part);
}

// A mesh, with everything that decides its pixels.
void GlRenderer::Impl::recordMesh(const MeshItem& item, uint32_t cameraIndex) {
    const Material& m = *item.material;
    LookHash look;
    look.add(item.world).add(item.source->version).add(item.detail).add(m.texture ? m.texture->version : 0);
    look.add(m.color.r).add(m.color.g).add(m.color.b).add(m.color.a).add(m.blend).add(m.shading).add(m.rim);
    look.add(m.doubleSided).add(item.faint);
    look.add(item.pose);
    ClipBox box = screenBox(item);
    if (item.clip >= 0) {
        const ClipBox& c = clips[static_cast<size_t>(item.clip)];
        look.add(c.x).add(c.y).add(c.width).add(c.height);
        box = intersect(box, c);
    }
    if (item.outline) {
        const float width = std::max(item.outline->width, 0.0f);
        const Color& c = item.outline->color;
        look.add(width).add(c.r).add(c.g).add(c.b).add(c.a);
        const int grow = static_cast<int>(std::ceil(std::min(width, 4096.0f))) + 1;
        box = intersect({box.x - grow, box.y - grow, box.width + 2 * grow, box.height + 2 * grow},
                        {0, 0, frameWidth, frameHeight});
    }
    record.add(item.owner, cameraIndex, look.value(), box, item.source, m.texture);
}

// Each particle this camera draws.
void GlRenderer::Impl::recordParticles(uint32_t cameraIndex) {
    for (const ParticleEmitter* emitter : emitters) {
        if (!drawsSparksOf(*emitter)) continue;
        const Material* material = emitter->material.get();
        const std::shared_ptr<Texture>& texture = emitter->texture ? emitter->texture
                                                  : material        ? material->texture
                                                                    : emitter->texture;
        LookHash common;
        common.add(texture ? texture->version : 0).add(material != nullptr);
        if (material) {
            const Color& c = material->color;
            common.add(c.r).add(c.g).add(c.b).add(c.a).add(material->blend);
        }
        // Each particle on its own, so that a trail across the frame is drawn again along it only.
        uint32_t index = 0;
        for (const auto& p : emitter->particles()) {
            LookHash look = common;
            look.add(p.position).add(p.size).add(p.color.r).add(p.color.g).add(p.color.b).add(p.color.a);
            record.add(emitter, (++index << 8) | cameraIndex, look.value(), particleBox(p), texture);
        }
    }
}

// A quad turned to the camera lies within the ball through its corners.
ClipBox GlRenderer::Impl::particleBox(const ParticleEmitter::Particle& p) const {
    return boxAroundBall(p.position, std::max(p.size, 0.0f) * 0.71f);
}

ClipBox GlRenderer::Impl::particleBox(const ParticleEmitter& emitter) const {
    ClipBox box;
    for (const auto& p : emitter.particles()) box = unite(box, particleBox(p));
    return box;
}

// A few of the copies the game asked for ahead of time, after the frame's own drawing.
void GlRenderer::Impl::uploadAhead(GpuPreload& preload) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto timeLeft = [&] { return std::chrono::duration<double>(Clock::now() - start).count() < kPreloadSecondsPerFrame; };
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Texture> texture;
    do {
        if (!copiesAhead.empty()) {
            const auto [source, level] = copiesAhead.front();
            copiesAhead.pop_front();
            if (std::shared_ptr<Mesh> copy = lods.prepare(source.lock(), level, frame)) meshes.get(copy, frame);
        } else if (preload.takeMesh(mesh)) {
            meshes.get(mesh, frame);
            // Its coarser copies too, a level at a time: made the first time a piece is drawn
            // small, they cost the frame that builds a stage a dozen milliseconds.
            for (size_t level = 0; level < MeshLodCache::kLevelCells.size(); ++level) copiesAhead.emplace_back(mesh, level);
        } else if (preload.takeTexture(texture))
            textures.get(texture, frame);
        else
            return;
    } while (timeLeft());
}

// The window itself when nothing needs an off-screen frame and the plan does not keep the
// frame, else the off-screen frame (which is the kept frame when not multisampled).
bool GlRenderer::Impl::bindFrame() {
    // A window that keeps its pixels from frame to frame takes every frame: no copy out.
    direct = (plan.into == FramePlan::Into::Window || windowKeepsPixels) && options.drawIntoWindow &&
             requestedSamples <= 1 && windowHasDepthStencil;
    if (direct) {
        frameBuffer = 0;
        frameTakesCopies = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, frameWidth, frameHeight);
        return true;
    }
    if (!target.prepare(frameWidth, frameHeight, requestedSamples)) return false;
    target.bindForDrawing();
    frameTakesCopies = target.samples() == 0;
    frameBuffer = frameTakesCopies ? target.framebuffer() : 0;
    return true;
}

void GlRenderer::present(GLuint windowFramebuffer, int windowWidth, int windowHeight) {
    if (!m_impl || m_impl->direct || m_impl->target.width() == 0) return;
    Impl& r = *m_impl;
    // Outside the parts drawn again, the kept frame holds the frame before this one: where the
    // window holds that one too, the parts are all that needs copying.
    const bool windowHoldsTheFrameBefore = r.windowKeepsPixels && r.keptFrameInWindow > 0 &&
                                           r.keptFrameInWindow + 1 == r.keptFramesDrawn &&
                                           windowWidth == r.target.width() && windowHeight == r.target.height();
    if (windowHoldsTheFrameBefore && !r.plan.whole) {
        r.target.copyBoxesToWindow(windowFramebuffer, r.plan.parts);
        m_windowChanges = r.plan.parts;
    } else {
        r.target.copyToWindow(windowFramebuffer, windowWidth, windowHeight);
        m_windowChanges.assign(1, ClipBox{0, 0, windowWidth, windowHeight});
    }
    r.keptFrameInWindow = r.keptFramesDrawn;
}

bool GlRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_impl || m_impl->frame == 0) return false;
    if (m_impl->direct) {
        width = m_impl->frameWidth;
        height = m_impl->frameHeight;
        return GlFrameTarget::readFramebuffer(0, width, height, rgba);
    }
    if (m_impl->target.width() == 0) return false;
    width = m_impl->target.width();
    height = m_impl->target.height();
    return m_impl->target.readPixels(rgba);
}

void GlRenderer::Impl::collect(Scene& scene) {
    for (size_t i = 0; i < scene.rootCount(); ++i) collectNode(*scene.root(i));
}

void GlRenderer::Impl::collectNode(Node& root) {
    root.visit([this](Node& node) {
        if (!node.activeSelf()) return false;
        for (auto& component : node.components()) {
            if (!component->enabled()) continue;
            if (auto* emitter = dynamic_cast<const ParticleEmitter*>(component.get())) {
                emitters.push_back(emitter);
                continue;
            }
            auto* renderer = dynamic_cast<const Renderer*>(component.get());
            if (!renderer || !renderer->mesh) continue;
            MeshItem item;
            const int uploadsBefore = meshes.counters().uploads;
            item.gpu = meshes.get(renderer->mesh, frame);
            item.fresh = meshes.counters().uploads != uploadsBefore;
            if (!item.gpu) continue;
            item.owner = renderer;
            item.source = renderer->mesh;
            item.skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer);
            if (item.skinned && item.gpu->maxJoint < 0) item.skinned = nullptr;
            if (item.skinned) {
                auto joints = std::make_shared<std::vector<Mat4>>();
                item.skinned->computeJointMatrices(*joints);
                item.pose = LookHash().addBytes(joints->data(), joints->size() * sizeof(Mat4)).value();
                item.joints = std::move(joints);
            }
            item.material = &renderer->drawMaterial();
            item.faint = options.lightFaintSurfacesPerVertex && item.material->blend == BlendMode::Transparent &&
                         item.material->shading == Shading::Lit && item.material->color.a < RenderOptions::kFaintAlpha;
            item.outline = OutlineHighlight::affecting(node);
            item.world = node.localToWorld();
            item.bounds = renderer->mesh->bounds.transformed(item.world);
            const float scale = std::max({glm::length(Vec3(item.world[0])), glm::length(Vec3(item.world[1])),
                                          glm::length(Vec3(item.world[2]))});
            item.sphereRadius = glm::length(renderer->mesh->bounds.extents()) * scale;
            item.sphereCentre = Vec3(item.world * Vec4(renderer->mesh->bounds.center(), 1.0f));
            item.layer = node.layer();
            item.clip = clipFor(node);
            items.push_back(std::move(item));
        }
        return true;
    });
}

// Meshes below a mask (the piece models in a scroll list of buttons) are clipped to it like
// the pictures there.
int GlRenderer::Impl::clipFor(const Node& node) {
    const Node* maskNode = nullptr;
    for (const Node* n = &node; n && !maskNode; n = n->parent()) {
        const RectMask* mask = n->getComponent<RectMask>();
        if (mask && mask->enabled() && n->getComponent<RectTransform>()) maskNode = n;
    }
    if (!maskNode) return -1;
    for (auto& [known, index] : clipOfMask)
        if (known == maskNode) return index;
    Rect r = maskNode->getComponent<RectTransform>()->screenRect();
    ClipBox box;
    if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height)) {
        const float w = static_cast<float>(frameWidth), h = static_cast<float>(frameHeight);
        const float x0 = std::clamp(std::floor(r.x), 0.0f, w), y0 = std::clamp(std::floor(r.y), 0.0f, h);
        const float x1 = std::clamp(std::ceil(r.xMax()), 0.0f, w), y1 = std::clamp(std::ceil(r.yMax()), 0.0f, h);
        box = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    }
    clips.push_back(box);
    clipOfMask.emplace_back(maskNode, static_cast<int>(clips.size()) - 1);
    return clipOfMask.back().second;
}

bool GlRenderer::Impl::insideClip(const MeshItem& item) const {
    if (item.clip < 0) return true;
    const ClipBox& c = clips[static_cast<size_t>(item.clip)];
    if (c.width <= 0 || c.height <= 0) return false;
    const Vec4 p = cam.viewProjection * Vec4(item.sphereCentre, 1.0f);
    if (p.w <= 1e-6f) return true;  // reaches behind the camera: leave it to the scissor
    const Vec2 size(static_cast<float>(cam.width), static_cast<float>(cam.height));
    const Vec2 centre = (Vec2(p) / p.w * 0.5f + 0.5f) * size;
    const float radius = pixelsAcross(item) * 0.5f;
    return centre.x + radius > static_cast<float>(c.x) && centre.x - radius < static_cast<float>(c.x + c.width) &&
           centre.y + radius > static_cast<float>(c.y) && centre.y - radius < static_cast<float>(c.y + c.height);
}

// While drawing into the frame, everything (clears and copies too) stays within the plan's
// parts: clears, copies and the UI a part at a time (inEachPart), meshes once, masked to them
// all by the stencil (drawElements); the still backdrop's own buffers are drawn whole.
void GlRenderer::Impl::limitDrawingToPlan(bool on) {
    limitToPlan = on && !plan.whole;
    appliedClip = -2;
}

void GlRenderer::Impl::applyClip(int clip) {
    if (clip == appliedClip) return;
    appliedClip = clip;
    if (clip < 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const ClipBox& c = clips[static_cast<size_t>(clip)];
    glEnable(GL_SCISSOR_TEST);
    glScissor(c.x, c.y, c.width, c.height);
}

// Does `draw` (which reaches no further than `reach`, within the clip) within the clip, or,
// while drawing is limited to the plan's parts, once for each part it reaches.
template <class Draw>
void GlRenderer::Impl::inEachPart(const ClipBox& reach, int clip, Draw&& draw) {
    if (!limitToPlan) {
        applyClip(clip);
        draw();
        return;
    }
    const ClipBox within = clip >= 0 ? intersect(reach, clips[static_cast<size_t>(clip)]) : reach;
    for (const ClipBox& part : plan.parts) {
        const ClipBox c = intersect(part, within);
        if (c.empty()) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(c.x, c.y, c.width, c.height);
        draw();
    }
    appliedClip = -2;
}

void GlRenderer::Impl::clearFor(const Camera& camera, int clip) {
    if (camera.clearFlags == Camera::ClearFlags::Nothing) return;
    glDepthMask(GL_TRUE);  // glClear obeys the depth mask
    glStencilMask(0xFF);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (camera.clearFlags == Camera::ClearFlags::SolidColor) {
        const Color& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    inEachPart(wholeFrame(), clip, [bits] { glClear(bits); });
}

void GlRenderer::Impl::setCamera(const Camera& camera) {
    cam.camera = &camera;
    cam.viewProjection = camera.projectionMatrix() * camera.viewMatrix();
    const Node* n = camera.node();
    cam.projection = camera.projectionMatrix();
    cam.perspective = camera.projection == Camera::Projection::Perspective;
    // The view's side, near and far planes from the matrix's rows.
    const Mat4 m = glm::transpose(cam.viewProjection);
    cam.planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    cam.position = n ? n->position() : Vec3(0);
    Quat q = n ? n->rotation() : Quat(1, 0, 0, 0);
    cam.forward = q * Vec3(0, 0, 1);
    cam.right = q * Vec3(1, 0, 0);
    cam.up = q * Vec3(0, 1, 0);
    cam.width = frameWidth;
    cam.height = frameHeight;
    cam.serial = ++cameraSerial;
    current = nullptr;
    appliedClip = -2;
}

void GlRenderer::Impl::drawCamera(const Camera& camera, size_t index) {
    const bool first = index == 0;
    const bool drawsUi = ui && camera.drawsLayer(kUiLayer);
    sortCamera(camera, first, false);
    // Around the movers that meet a still translucent mesh, the frame starts from the opaque
    // copy and takes the translucent pass whole, in a whole frame's order. Movers that cover
    // what is under them (opaque, or blended at full alpha) are instead drawn over the copy with
    // the places, and only the places that come over them are blended again on their pixels:
    // far fewer than meet their box.
    moversCover = {};
    bool translucentMovers = false;
    const bool moversMeetPlaces = !stillTransparent.empty() && boxAroundMovers(moversCover, translucentMovers);
    placesOverMovers = moversMeetPlaces && !translucentMovers;
    const bool fromCopy = (!stillOpaque.empty() || !stillTransparent.empty()) && startFromStillBackdrop(camera);
    if (!fromCopy) {
        opaque.insert(opaque.end(), stillOpaque.begin(), stillOpaque.end());
        unfoldTranslucent();
        if (!clearDecidesNothing(camera, first)) clearFor(camera);
    }
    // Where the depth holds nothing but a clear (everything is cleared before the first camera)
    // and nothing opaque is drawn before the UI, the UI's depth test would decide nothing.
    const bool depthHoldsOnlyTheClear =
        !fromCopy && (first || camera.clearFlags != Camera::ClearFlags::Nothing) && opaque.empty();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The copy with the translucent members may have been given up (they are then drawn whole).
    const bool redrawAroundMovers = moversMeetPlaces && !stillTransparent.empty();
    const bool reblendPlaces = redrawAroundMovers && placesOverMovers;
    if (reblendPlaces) {
        markOpaqueMovers(moversCover);
    } else if (redrawAroundMovers) {
        inEachPart(moversCover, -1, [&] {
            stillBuffers.copyBoxTo(frameBuffer, moversCover.x, moversCover.y, moversCover.width, moversCover.height);
        });
        glViewport(0, 0, frameWidth, frameHeight);
    }
    drawOpaque(opaque);
    glDisable(GL_STENCIL_TEST);
    if (drawsUi) {
        current = nullptr;
        UiPassStats drawn = ui->draw(index, !depthHoldsOnlyTheClear, limitToPlan ? &plan.parts : nullptr);
        stats.drawCalls += drawn.drawCalls;
        stats.uiQuads += drawn.quads;
        appliedClip = -2;  // the UI sets its own clipping
    }
    if (reblendPlaces)
        reblendPlacesOverMovers(moversCover);
    else if (redrawAroundMovers)
        drawTransparentAroundMovers(moversCover);
    else
        drawTransparent(transparent);
    applyClip(-1);
    drawParticles();
    drawOutlines();
    applyClip(-1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
}

// Everything about a mesh's drawing that the still backdrop keeps.
StillLook lookOf(const MeshItem& item) {
    const Material& m = *item.material;
    StillLook look;
    look.world = item.world;
    look.mesh = item.source.get();
    look.meshVersion = item.source->version;
    look.detail = item.detail;
    look.texture = m.texture.get();
    look.textureVersion = m.texture ? m.texture->version : 0;
    look.color = Vec4(m.color.r, m.color.g, m.color.b, m.color.a);
    look.shading = static_cast<int>(m.shading) * 2 + (item.faint ? 1 : 0);
    look.rim = m.rim;
    look.doubleSided = m.doubleSided;
    look.pose = item.pose;
    return look;
}

bool mayBeStill(const MeshItem& item) { return item.clip < 0 && !item.outline; }

// Moves the opaque meshes that stand still out of `opaque` into `stillOpaque`, and, when
// `translucentMayJoin`, the translucent ones out of `transparent` into `stillTransparent`.
// Only a camera that clears to a colour starts from a backdrop, and only into a frame the copy
// can reach. Stillness is followed even while the backdrop is turned off, so turning it on
// takes effect at once.
void GlRenderer::Impl::separateStill(const Camera& camera, bool translucentMayJoin, bool atOnce) {
    transparentWhole = transparent;
    const bool usable =
        !stillUnavailable && frameTakesCopies && camera.clearFlags == Camera::ClearFlags::SolidColor;
    if (!usable) return;
    if (cam.viewProjection != stillCamera) {
        stillCamera = cam.viewProjection;
        still.restartSettling();
    }
    std::vector<const MeshItem*> moving, movingTransparent;
    for (const MeshItem* item : opaque)
        (mayBeStill(*item) && still.isStill(item->owner, lookOf(*item), frame, false, atOnce) ? stillOpaque : moving)
            .push_back(item);
    for (const MeshItem* item : transparent) {
        const bool isStill = mayBeStill(*item) && still.isStill(item->owner, lookOf(*item), frame, true, atOnce);
        (isStill ? stillTransparent : movingTransparent).push_back(item);
    }
    still.endFrame(frame);
    if (!options.keepStillBackdrop) {
        stillOpaque.clear();
        stillTransparent.clear();
        return;
    }
    opaque.swap(moving);
    if (translucentMayJoin && options.keepStillTranslucent)
        transparent.swap(movingTransparent);
    else
        stillTransparent.clear();
}

// The still translucent meshes go back to the translucent pass.
void GlRenderer::Impl::unfoldTranslucent() {
    if (stillTransparent.empty()) return;
    transparent = transparentWhole;
    stillTransparent.clear();
}

// A body (a skinned mesh) holds the meshes whose centres lie within the box of its rest pose:
// the bones of a skeleton it fades in over. Its near side is in front of them, whatever the
// depths of their centres say.
bool wraps(const MeshItem& body, const MeshItem& inner) {
    return body.skinned && !inner.skinned && body.bounds.contains(inner.bounds.center());
}

bool boxesMeet(const ClipBox& a, const ClipBox& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
           a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether `inner` (not empty) lies within `outer`.
bool contains(const ClipBox& outer, const ClipBox& inner) {
    return inner.width > 0 && inner.height > 0 && outer.width > 0 && outer.height > 0 && inner.x >= outer.x &&
           inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Where what is drawn after the still copy reads its depth or stencil: around this camera's
// meshes; everywhere when the UI or particles are drawn too (they are not boxed), or when the
// next camera keeps the depth. Outlines need neither: they clear the stencil and draw without
// a depth test.
ClipBox GlRenderer::Impl::depthReadOverTheCopy(const Camera& camera) const {
    const ClipBox whole{0, 0, frameWidth, frameHeight};
    if (laterCameraSeesDepth || (ui && camera.drawsLayer(kUiLayer)) || drawsParticles()) return whole;
    ClipBox box;
    for (const std::vector<const MeshItem*>* list : {&opaque, &transparent})
        for (const MeshItem* item : *list) box = unite(box, screenBox(*item));
    return box;
}

// A box on screen around every pixel the mesh may cover (see boxAroundBall).
ClipBox GlRenderer::Impl::screenBox(const MeshItem& item) const {
    if (item.screenCamera == cam.serial) return item.screen;
    const ClipBox box = item.skinned ? skinnedBox(item) : boxAroundBall(item.sphereCentre, item.sphereRadius);
    item.screen = box;
    item.screenCamera = cam.serial;
    return box;
}

// A skinned mesh's joints may carry it far beyond the ball around its bind pose: its box is the
// box around the balls its joints carry (the whole frame when its weights do not allow that). One
// drawn unbent (too many joints for the shader, or joints it lacks) stays within its own ball.
ClipBox GlRenderer::Impl::skinnedBox(const MeshItem& item) const {
    if (!drawnBent(item)) return boxAroundBall(item.sphereCentre, item.sphereRadius);
    const JointReach& reach = jointReachOf(item.source);
    if (!reach.bounded) return {0, 0, cam.width, cam.height};
    const std::vector<Mat4>& joints = *item.joints;
    auto moved = [&](const Vec4& ball, const Mat4& joint) {
        const Mat4 m = item.world * joint;
        const float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        return boxAroundBall(Vec3(m * Vec4(Vec3(ball), 1.0f)), ball.w * scale);
    };
    ClipBox box;
    if (reach.unbent.w >= 0) box = moved(reach.unbent, Mat4(1.0f));
    for (size_t j = 0; j < reach.joints.size(); ++j)
        if (reach.joints[j].w >= 0) box = unite(box, moved(reach.joints[j], j < joints.size() ? joints[j] : Mat4(1.0f)));
    return box;
}

const JointReach& GlRenderer::Impl::jointReachOf(const std::shared_ptr<Mesh>& mesh) const {
    static const JointReach unknown;
    if (!mesh) return unknown;
    const uint64_t version = mesh->version;
    auto it = jointReaches.find(mesh.get());
    if (it == jointReaches.end() || it->second.version != version || it->second.source.lock() != mesh)
        it = jointReaches.insert_or_assign(mesh.get(), reachOfJoints(mesh)).first;
    it->second.lastUsed = frame;
    return it->second;
}

// A box on screen around the ball: around the corners of the cube about it, a pixel wider;
// the whole frame when the cube reaches behind the camera.
ClipBox GlRenderer::Impl::boxAroundBall(const Vec3& centre, float radius) const {
    const Vec2 size(static_cast<float>(cam.width), static_cast<float>(cam.height));
    Vec2 low(std::numeric_limits<float>::infinity()), high(-std::numeric_limits<float>::infinity());
    bool whole = !std::isfinite(radius);
    for (int corner = 0; corner < 8 && !whole; ++corner) {
        const Vec3 offset((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const Vec4 p = cam.viewProjection * Vec4(centre + offset * radius, 1.0f);
        if (!(p.w > 1e-6f)) {
            whole = true;
            break;
        }
        const Vec2 onScreen = (Vec2(p) / p.w * 0.5f + 0.5f) * size;
        low = glm::min(low, onScreen);
        high = glm::max(high, onScreen);
    }
    whole = whole || !std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x) || !std::isfinite(high.y);
    ClipBox box{0, 0, cam.width, cam.height};
    if (!whole) {
        const float x0 = std::clamp(std::floor(low.x) - 1.0f, 0.0f, size.x);
        const float y0 = std::clamp(std::floor(low.y) - 1.0f, 0.0f, size.y);
        const float x1 = std::clamp(std::ceil(high.x) + 1.0f, 0.0f, size.x);
        const float y1 = std::clamp(std::ceil(high.y) + 1.0f, 0.0f, size.y);
        box = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    }
    return box;
}

// Whether `place` and `mover` may share a pixel where the order they are drawn in matters:
// their outlines on screen meet and, for an opaque mover, the near side of the place's ball is
// not behind the far side of the mover's (a translucent one blends with the place either way).
bool GlRenderer::Impl::mayMeet(const MeshItem& place, const MeshItem& mover, bool moverIsOpaque) const {
    // A translucent body comes after the places it holds in a whole frame's order, too.
    if (!moverIsOpaque && wraps(mover, place)) return false;
    const bool meet = boxesMeet(screenBox(place), screenBox(mover));
    if (!meet || !moverIsOpaque || !cam.perspective) return meet;
    const float placeNear = glm::dot(place.sphereCentre - cam.position, cam.forward) - place.sphereRadius;
    const float moverFar = glm::dot(mover.sphereCentre - cam.position, cam.forward) + mover.sphereRadius;
    return placeNear <= moverFar;
}

// The box around every mover that meets a still translucent mesh; false when there is none.
// `translucent`: whether any of those movers lets what is under it show through.
bool GlRenderer::Impl::boxAroundMovers(ClipBox& box, bool& translucent) const {
    box = {};
    translucent = false;
    auto take = [&](const std::vector<const MeshItem*>& movers, bool opaqueMovers) {
        for (const MeshItem* mover : movers)
            if (std::any_of(stillTransparent.begin(), stillTransparent.end(),
                            [&](const MeshItem* place) { return mayMeet(*place, *mover, opaqueMovers); })) {
                box = unite(box, screenBox(*mover));
                translucent = translucent || (!opaqueMovers && !coversWhatIsUnder(*mover));
            }
    };
    take(opaque, true);
    take(transparent, false);
    return box.width > 0 && box.height > 0;
}

// Within the box around the movers, the opaque meshes drawn next mark their pixels in the
// stencil (see reblendPlacesOverMovers).
void GlRenderer::Impl::markOpaqueMovers(const ClipBox& box) {
    glStencilMask(0xFF);
    inEachPart(box, -1, [] { glClear(GL_STENCIL_BUFFER_BIT); });
    markWhatIsDrawn();
}

// The draws that follow mark their pixels with 1 in the stencil's low bits (see kOutsideParts):
// within the plan's parts only, while drawing is limited to them.
void GlRenderer::Impl::markWhatIsDrawn() const {
    glEnable(GL_STENCIL_TEST);
    glStencilMask(kMarkBits);
    if (limitToPlan)
        glStencilFunc(GL_EQUAL, 1, kOutsideParts);  // passes where the top bit is clear
    else
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

// The draws that follow pass only where the stencil's `bits` hold `value`; they write none.
void GlRenderer::Impl::onlyWhereStencil(GLint value, GLuint bits) {
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, value, bits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// The frame holds the copy with the places blended in, and the opaque movers drawn over it.
// Where a mover was drawn (marked in the stencil) behind a place (the depth test), the place's
// tint is lost: the places that may lie in front of a mover are blended again there, back to
// front with the translucent movers' pass as in a whole frame. A translucent mover that covers
// what is under it is marked as it is drawn, and the places drawn after it in that order are
// blended again over it.
void GlRenderer::Impl::reblendPlacesOverMovers(const ClipBox& box) {
    clips.push_back(box);
    const int boxClip = static_cast<int>(clips.size()) - 1;
    auto inFrontOfAMover = [&](const MeshItem* place) {
        return std::any_of(opaque.begin(), opaque.end(), [&](const MeshItem* mover) { return mayMeet(*place, *mover, true); });
    };
    std::vector<const MeshItem*> list;
    for (const MeshItem* item : transparentWhole)
        if (!isStillTranslucent(*item) || boxesMeet(screenBox(*item), box)) list.push_back(item);
    sortBackToFront(list);
    glDepthMask(GL_FALSE);
    ClipBox coveredSoFar;  // around the translucent movers drawn so far that cover what is under them
    for (const MeshItem* item : list) {
        if (!isStillTranslucent(*item)) {
            const bool covers = coversWhatIsUnder(*item);
            if (covers) {
                // It replaces its pixels as an opaque mover does: marked for the places after it.
                markWhatIsDrawn();
                coveredSoFar = unite(coveredSoFar, screenBox(*item));
            }
            drawSingle(*item);
            glDisable(GL_STENCIL_TEST);
            continue;
        }
        if (!inFrontOfAMover(item) && !boxesMeet(screenBox(*item), coveredSoFar)) continue;
        MeshItem inBox = *item;
        inBox.clip = boxClip;
        onlyWhereStencil(1, 0xFF);  // marked, and within the parts
        drawSingle(inBox);
        glDisable(GL_STENCIL_TEST);
    }
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
}

template <class T>
bool GlRenderer::Impl::coloursOpaque(const std::shared_ptr<T>& source) const {
    auto it = opaqueColours.find(source.get());
    if (it == opaqueColours.end() || it->second.version != source->version || it->second.source.lock() != source)
        it = opaqueColours.insert_or_assign(source.get(), OpaqueColours{source, source->version, allColoursOpaque(*source)}).first;
    it->second.lastUsed = frame;
    return it->second.opaque;
}

// A translucent mesh whose colours all have full alpha (its material's, its vertices' and its
// picture's) replaces what is under it when blended, as an opaque one does (though it writes
// no depth).
bool GlRenderer::Impl::coversWhatIsUnder(const MeshItem& item) const {
    const Material& m = *item.material;
    if (m.blend != BlendMode::Transparent || m.color.a < 1.0f) return false;
    if (m.texture && !coloursOpaque(m.texture)) return false;
    return coloursOpaque(item.source);
}

// The translucent pass where the box around the movers was started from the opaque copy: the
// movers, and the still translucent meshes again within the box, in a whole frame's order.
// Each is drawn alone, so that the changing set makes no merged buffers.
void GlRenderer::Impl::drawTransparentAroundMovers(const ClipBox& box) {
    clips.push_back(box);
    const int boxClip = static_cast<int>(clips.size()) - 1;
    std::vector<const MeshItem*> list;
    for (const MeshItem* item : transparentWhole) {
        if (!isStillTranslucent(*item)) {
            list.push_back(item);
            continue;
        }
        if (boxesMeet(screenBox(*item), box)) list.push_back(item);
    }
    sortBackToFront(list);
    glDepthMask(GL_FALSE);
    for (const MeshItem* item : list) {
        if (!isStillTranslucent(*item)) {
            drawSingle(*item);
            continue;
        }
        MeshItem inBox = *item;
        inBox.clip = boxClip;
        drawSingle(inBox);
    }
    glDepthMask(GL_TRUE);
}

// The still copies drawn again where anything in them changed. `hidden`: the frame shows
// none of them (under a cover). False when they cannot be made here.
bool GlRenderer::Impl::updateStillCopies(const Camera& camera, bool hidden, bool& redrawn) {
    const Color& bg = camera.backgroundColor;
    const Vec4 clearColor(bg.r, bg.g, bg.b, bg.a);
    // The copies are drawn whole, and the frame from them within the plan's parts (copies obey
    // the scissor too).
    limitDrawingToPlan(false);
    applyClip(-1);
    redrawn = false;
    ClipBox opaqueChanged;
    if (!stillBuffers.showsView(cam.viewProjection, clearColor, frameWidth, frameHeight)) {
        if (!stillBuffers.prepare(frameWidth, frameHeight, stillLayout())) {
            stillUnavailable = true;
            reportOnce(this, "no buffers for the still backdrop: every frame is drawn whole");
            limitDrawingToPlan(true);
            return false;
        }
        stillBuffers.bindForDrawing();
        clearFor(camera);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        drawOpaque(stillOpaque);
        opaqueChanged = {0, 0, frameWidth, frameHeight};
        redrawn = true;
        stillWithTranslucent.forget();  // made again whole below, or when next needed
    } else if (stillBuffers.serial() != still.serial()) {
        opaqueChanged = changesSince(bakedOpaque, stillOpaque);
        if (opaqueChanged.width > 0) {
            redrawStillOpaqueIn(camera, opaqueChanged);
            redrawn = true;
        }
    }
    // Where the opaque copy was drawn again, the translucent one is made again from it (below).
    if (redrawn) bakedOpaque = boxesOf(stillOpaque);
    stillBuffers.drew(still.serial(), cam.viewProjection, clearColor);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glViewport(0, 0, frameWidth, frameHeight);
    if (stillTransparent.empty()) {
        // None of the translucent copy's members is still (they all moved, or went): the copy
        // is out of date wherever they were, and is made again whole when next needed.
        if (!bakedTranslucent.empty()) stillWithTranslucent.forget();
        bakedTranslucent.clear();
    } else if (!drawStillTranslucent(clearColor, opaqueChanged, hidden)) {
        unfoldTranslucent();
    }
    return true;
}

// The frame starts as the still backdrop's copy: drawn again first where anything in it
// changed. False when the copy cannot be made here (the frame is then drawn as a whole).
bool GlRenderer::Impl::startFromStillBackdrop(const Camera& camera) {
    bool redrawn = false;
    if (!updateStillCopies(camera, false, redrawn)) return false;
    // A copy made under a cover has not been into a frame yet: the first to take it checks it.
    redrawn = redrawn || stillCopyUnchecked;
    stillCopyUnchecked = false;
    limitDrawingToPlan(true);
    const GlStillBuffers& copy = stillTransparent.empty() ? stillBuffers : stillWithTranslucent;
    // The copy's depth and stencil cost as much again as its colour, and most frames draw
    // little or nothing over it in this camera. A redrawn copy goes in whole: that copy also
    // finds out whether the window's depth format takes it.
    const ClipBox depthRead = redrawn ? ClipBox{0, 0, frameWidth, frameHeight} : depthReadOverTheCopy(camera);
    const bool wholeDepth = depthRead.width >= frameWidth && depthRead.height >= frameHeight;
    inEachPart(wholeFrame(), -1, [&] { copy.copyTo(frameBuffer, false, wholeDepth); });
    const bool copied = !redrawn || takeGlErrors().empty();
    if (copied && !wholeDepth && depthRead.width > 0 && depthRead.height > 0)
        inEachPart(depthRead, -1, [&] {
            copy.copyBoxTo(frameBuffer, depthRead.x, depthRead.y, depthRead.width, depthRead.height, false);
        });
    if (!copied) {
        stillUnavailable = true;
        stillBuffers.release();
        stillWithTranslucent.release();
        stillNext.release();
        split = {};
        reportOnce(this, "the still backdrop cannot be copied into this frame: every frame is drawn whole");
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        return false;
    }
    glViewport(0, 0, frameWidth, frameHeight);
    stats.stillMeshes += static_cast<int>(stillOpaque.size() + stillTransparent.size());
    stats.stillRedrawn = stats.stillRedrawn || redrawn;
    return true;
}

std::vector<std::pair<const void*, ClipBox>> GlRenderer::Impl::boxesOf(const std::vector<const MeshItem*>& list) const {
    std::vector<std::pair<const void*, ClipBox>> out;
    out.reserve(list.size());
    for (const MeshItem* item : list) out.emplace_back(item->owner, screenBox(*item));
    return out;
}

// The box around the members that left (where they were), joined (where they are) or changed
// in place (where they were and are).
ClipBox GlRenderer::Impl::changesSince(const std::vector<std::pair<const void*, ClipBox>>& baked,
                                       const std::vector<const MeshItem*>& now, bool* onlyRecolored) const {
    ClipBox box, others;
    for (const void* owner : still.recolored())
        for (const MeshItem* item : now)
            if (item->owner == owner) box = unite(box, screenBox(*item));
    for (const void* owner : still.changedAtOnce()) {
        for (const MeshItem* item : now)
            if (item->owner == owner) others = unite(others, screenBox(*item));
        for (const auto& [baker, was] : baked)
            if (baker == owner) others = unite(others, was);
    }
    for (const auto& [owner, was] : baked)
        if (std::none_of(now.begin(), now.end(), [&, o = owner](const MeshItem* item) { return item->owner == o; }))
            others = unite(others, was);
    for (const MeshItem* item : now)
        if (std::none_of(baked.begin(), baked.end(), [&](const auto& b) { return b.first == item->owner; }))
            others = unite(others, screenBox(*item));
    if (onlyRecolored) *onlyRecolored = others.empty();
    return unite(box, others);
}

// Within `box` only: the opaque copy cleared and the members that reach into it drawn again.
void GlRenderer::Impl::redrawStillOpaqueIn(const Camera& camera, const ClipBox& box) {
    stillBuffers.bindForDrawing();
    clips.push_back(box);
    const int boxClip = static_cast<int>(clips.size()) - 1;
    clearFor(camera, boxClip);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    std::vector<MeshItem> inBox;
    inBox.reserve(stillOpaque.size());
    for (const MeshItem* item : stillOpaque) {
        if (!boxesMeet(screenBox(*item), box)) continue;
        inBox.push_back(*item);
        inBox.back().clip = boxClip;
    }
    // All of them share the merged buffers of the whole copy; a few are drawn alone, so that the
    // changing sets make no merged buffers.
    if (inBox.size() == stillOpaque.size()) {
        std::vector<const MeshItem*> list;
        for (const MeshItem& item : inBox) list.push_back(&item);
        drawOpaque(list);
    } else {
        glDepthMask(GL_TRUE);
        for (const MeshItem& item : inBox) drawSingle(item);
    }
    applyClip(-1);
}

// The still translucent meshes that reach into `box`, back to front.
std::vector<const MeshItem*> GlRenderer::Impl::stillTranslucentIn(const ClipBox& box) const {
    std::vector<const MeshItem*> list;
    for (const MeshItem* item : stillTransparent)
        if (boxesMeet(screenBox(*item), box)) list.push_back(item);
    sortBackToFront(list);
    return list;
}

// Members [from, to) of `list`, drawn within `box`, each alone (a changing set makes no merged
// buffers), into the buffers bound.
void GlRenderer::Impl::drawStillTranslucentMembers(const std::vector<const MeshItem*>& list, size_t from, size_t to,
                                                   const ClipBox& box) {
    clips.push_back(box);
    const int boxClip = static_cast<int>(clips.size()) - 1;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    for (size_t i = from; i < to && i < list.size(); ++i) {
        MeshItem inBox = *list[i];
        inBox.clip = boxClip;
        drawSingle(inBox);
    }
    glDepthMask(GL_TRUE);
    applyClip(-1);
}

namespace {
// Where each of `frames` frames' slice of members ends, far to near, by their triangles: each
// slice ends at the member whose middle lies nearest its share. The first frame also copies the
// box of the opaque copy in, and the last copies the slices in and draws the box again in the
// frame. `lastFrameDraws`: the first draws a whole share and the last half of one; else the
// first draws three quarters of a share and the last none (that copy waits for the slices it
// takes in, and the frame for the copy).
std::vector<size_t> sliceEnds(const std::vector<long>& trianglesOf, long triangles, long frames, bool lastFrameDraws) {
    std::vector<size_t> ends;
    const long firstQuarters = lastFrameDraws ? 4 : 3, lastQuarters = lastFrameDraws ? 2 : 0;
    const long quarters = firstQuarters + 4 * (frames - 2) + lastQuarters;
    size_t member = 0;
    long drawn = 0;
    for (long slice = 1; slice < frames; ++slice) {
        // Until the next member's middle would lie past the shares of the frames so far.
        const long reached = firstQuarters + 4 * (slice - 1);
        while (member < trianglesOf.size() && (2 * drawn + trianglesOf[member]) * quarters < 2 * triangles * reached)
            drawn += trianglesOf[member++];
        ends.push_back(member);
    }
    ends.push_back(trianglesOf.size());
    return ends;
}
}  // namespace

// Makes the copy with the translucent members again within `box`: at once, or, when that
// means many triangles (all the places fading together at the end of a stage), a slice of
// them a frame, far to near, into `stillNext`, copied in by the last frame
// (carryOnSplitRemake). The change then shows a few frames later, whole, and no frame pays for
// all of it. Not `mayShare`: at once (a remaking that was to be shared met another change,
// which must not wait again).
void GlRenderer::Impl::remakeTranslucentIn(const ClipBox& box, bool mayShare, bool oldCopyWrong, bool hidden) {
    const std::vector<const MeshItem*> list = stillTranslucentIn(box);
    std::vector<long> trianglesOf;
    long triangles = 0;
    for (const MeshItem* item : list) triangles += trianglesOf.emplace_back(drawnMesh(*item)->indexCount / 3);
    stats.stillRedrawn = true;
    const long frames = framesForRemake(triangles, hidden);
    if (!mayShare || frames < 2 || !stillNext.prepare(frameWidth, frameHeight, stillLayout())) {
        stillBuffers.copyBoxTo(stillWithTranslucent.framebuffer(), box.x, box.y, box.width, box.height);
        stillWithTranslucent.bindForDrawing();
        drawStillTranslucentMembers(list, 0, list.size(), box);
        return;
    }
    // The last frame draws none of them when there are enough frames before it. Under a cover it
    // is the one the cover lifts from, which finishes all that is left.
    const bool lastFrameDraws = hidden || frames < kLeastFramesCopyingOnly;
    split = {true, box, frame, still.serial(), cam.viewProjection,
             sliceEnds(trianglesOf, triangles, frames, lastFrameDraws), 1, oldCopyWrong};
    stillBuffers.copyBoxTo(stillNext.framebuffer(), box.x, box.y, box.width, box.height);
    stillNext.bindForDrawing();
    drawStillTranslucentMembers(list, 0, split.ends[0], box);
}

// How many frames a remaking of this many triangles is shared by: enough for a frame's share,
// and fewer than the frames since the last one too large for one frame.
long GlRenderer::Impl::framesForRemake(long triangles, bool hidden) {
    const long share = hidden ? kSplitRemakeTrianglesHidden : kSplitRemakeTriangles;
    if (triangles < share) return 1;
    const uint64_t since = lastLargeRemake > 0 ? frame - lastLargeRemake : 0;
    lastLargeRemake = frame;
    // Shown, the last frame draws none of them: one frame more than their shares.
    const long shares = (triangles + share - 1) / share;
    long frames = hidden ? std::clamp(shares, 2L, kMostRemakeFramesHidden) : std::clamp(shares + 1, 2L, kMostRemakeFrames);
    // A last frame that only copies the slices in may be the one before the next remaking: if
    // that comes a frame early, it finishes the copying first (copyInDrawnSplit).
    if (since > 0 && since <= static_cast<uint64_t>(frames))
        frames = !hidden && since >= kLeastFramesCopyingOnly ? static_cast<long>(since) : static_cast<long>(since) - 1;
    return frames;
}

// A frame after a split remaking's last slice, when nothing still changed since: the next
// slice goes into `stillNext`, or, in the last frame (or with all that are left: `toTheEnd`),
// that is copied in and the nearest members left, if any, are drawn over it. False (and
// nothing drawn) otherwise.
bool GlRenderer::Impl::carryOnSplitRemake(bool toTheEnd) {
    if (!splitFollowsOn() || split.serial != still.serial()) return false;
    const ClipBox box = split.box;  // outlives the split, which the last frame ends
    const std::vector<const MeshItem*> list = stillTranslucentIn(box);
    const size_t from = split.ends[split.slicesDrawn - 1], to = split.ends[split.slicesDrawn];
    stats.stillRedrawn = true;
    if (toTheEnd || split.endsNextFrame()) {
        copySplitIn();
        stillWithTranslucent.bindForDrawing();
        drawStillTranslucentMembers(list, from, list.size(), box);
        return true;
    }
    stillNext.bindForDrawing();
    drawStillTranslucentMembers(list, from, to, box);
    ++split.slicesDrawn;
    split.frame = frame;
    return true;
}

// A change that comes into the last frame of a split remaking that only copies its slices in
// (the places' next fade step, a frame early): the slices, drawn from the members as the last
// frame had them, are copied in. False when the split has more to draw.
bool GlRenderer::Impl::copyInDrawnSplit() {
    const bool allDrawn = split.endsNextFrame() && split.ends[split.slicesDrawn - 1] == split.ends.back();
    if (!allDrawn || !splitFollowsOn()) return false;
    copySplitIn();
    stats.stillRedrawn = true;
    return true;
}

// The split remaking's last slice was drawn in the frame before this one, for this view.
bool GlRenderer::Impl::splitFollowsOn() const { return split.frame + 1 == frame && split.view == cam.viewProjection; }

// The slices drawn so far into `stillNext` are copied into the copy; the split ends.
void GlRenderer::Impl::copySplitIn() {
    stillNext.copyBoxTo(stillWithTranslucent.framebuffer(), split.box.x, split.box.y, split.box.width, split.box.height);
    split = {};
}

// A split remaking not finished in the frame after it began: the copy it was to mend is out
// of date, and is made again whole when next used.
void GlRenderer::Impl::dropSplitRemake() {
    if (!split.pending || split.frame == frame) return;
    split = {};
    stillWithTranslucent.forget();
}

// The copy with the translucent members: the opaque copy with them blended over it, back to
// front, made again where the opaque copy or the translucent members changed. False when
// there are no buffers for it (the translucent members are then drawn in the frame).
bool GlRenderer::Impl::drawStillTranslucent(const Vec4& clearColor, const ClipBox& opaqueChanged, bool hidden) {
    ClipBox box = opaqueChanged;
    // A copy made again whole (a new view, a new size) is made at once: there is no copy of
    // this view for the frames in between to show. Nor is a remaking shared where members
    // moved, came or went: the copy as it was shows them wrong. Only recoloured ones may show
    // their old colours a few frames longer. Under a cover the frames show none of it.
    bool oldCopyWrong = opaqueChanged.width > 0 && opaqueChanged.height > 0;
    if (!stillWithTranslucent.showsView(cam.viewProjection, clearColor, frameWidth, frameHeight)) {
        split = {};
        oldCopyWrong = true;
        if (!stillWithTranslucent.prepare(frameWidth, frameHeight, stillLayout())) {
            reportOnce(&stillWithTranslucent, "no buffers for the still translucent meshes: they are drawn every frame");
            return false;
        }
        box = {0, 0, frameWidth, frameHeight};
    } else if (stillWithTranslucent.serial() != still.serial()) {
        bool onlyRecolored = true;
        box = unite(box, changesSince(bakedTranslucent, stillTransparent, &onlyRecolored));
        oldCopyWrong = oldCopyWrong || !onlyRecolored;
    }
    bakedTranslucent = boxesOf(stillTransparent);
    box = unite(box, translucentStale);
    oldCopyWrong = oldCopyWrong || translucentStaleWrong;
    bool mayShare = !oldCopyWrong || hidden;
    // A split remaking carried on in the last frame is carried on first, unless something
    // changed since: its box is then made again with the rest, at once. One begun under a
    // cover that has gone is finished now: this frame shows it.
    if (split.pending) {
        const bool nothingElseChanged = !(box.width > 0 && box.height > 0);
        if (!nothingElseChanged && !oldCopyWrong && !hidden && copyInDrawnSplit()) {
            // What the last frame was to show is in; the new change is made as any other.
        } else if (!nothingElseChanged || !carryOnSplitRemake(split.oldCopyWrong && !hidden)) {
            box = unite(box, split.box);
            mayShare = false;
            split = {};
        }
    }
    // Within the box around the movers this frame starts from the opaque copy and draws the
    // translucent pass whole: while that box covers what is out of date (the places fading
    // under the finished model, say), the copy can wait. (Movers that cover what is under them
    // are drawn over the copy itself, which must then be up to date.)
    translucentStale = {};
    translucentStaleWrong = false;
    if (!placesOverMovers && contains(moversCover, box)) {
        translucentStale = box;
        translucentStaleWrong = oldCopyWrong;
    } else if (box.width > 0 && box.height > 0) {
        remakeTranslucentIn(box, mayShare, oldCopyWrong, hidden);
    }
    stillWithTranslucent.drew(still.serial(), cam.viewProjection, clearColor);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glViewport(0, 0, frameWidth, frameHeight);
    return true;
}

// Culling goes by the ball around each mesh, so that turning pieces do not flicker in and out
// of the draw lists (and of their merged buffers) at the edges.
bool GlRenderer::Impl::inView(const MeshItem& item) const {
    for (const Vec4& plane : cam.planes) {
        const float length = glm::length(Vec3(plane));
        if (length > 0 && (glm::dot(Vec3(plane), item.sphereCentre) + plane.w) / length < -item.sphereRadius) return false;
    }
    return true;
}

// The size on screen of the ball around the mesh: unlike its box, it stays the same while the
// mesh turns, so a turning model keeps its level of detail (and its merged buffers).
float GlRenderer::Impl::pixelsAcross(const MeshItem& item) const {
    float perUnit = cam.projection[1][1] * 0.5f * static_cast<float>(cam.height);
    if (cam.perspective) {
        const float depth = glm::dot(item.sphereCentre - cam.position, cam.forward) - item.sphereRadius;
        if (depth <= 1e-3f) return std::numeric_limits<float>::infinity();
        perUnit /= depth;
    }
    return 2.0f * item.sphereRadius * perUnit;
}

// What this camera shows: its layers, inside its view, each mesh at the detail its size needs.
void GlRenderer::Impl::sortIntoPasses(const Camera& camera) {
    opaque.clear();
    transparent.clear();
    outlined.clear();
    for (MeshItem& item : items) {
        if (!camera.drawsLayer(item.layer)) continue;
        // Bent meshes may reach past the box of their rest pose, so they are always drawn.
        if (!item.skinned && !inView(item)) continue;
        if (!insideClip(item)) continue;
        item.detail = item.skinned ? -1 : MeshLodCache::levelFor(pixelsAcross(item));
        (item.material->blend == BlendMode::Opaque ? opaque : transparent).push_back(&item);
        if (item.outline) outlined.push_back(&item);
    }
}

void GlRenderer::Impl::useProgram(MeshProgram& p) {
    if (current != &p) {
        p.program.use();
        current = &p;
    }
    if (p.appliedCamera == cam.serial) return;
    p.appliedCamera = cam.serial;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &cam.viewProjection[0][0]);
    glUniform3fv(p.cameraPosition, 1, &cam.position[0]);
    glUniform3fv(p.towardsSun, 1, &lighting.towardsSun[0]);
    glUniform3f(p.sunColor, lighting.sunColor.r, lighting.sunColor.g, lighting.sunColor.b);
    glUniform3f(p.skyColor, lighting.skyColor.r, lighting.skyColor.g, lighting.skyColor.b);
    glUniform3f(p.groundColor, lighting.groundColor.r, lighting.groundColor.g, lighting.groundColor.b);
    glUniform2f(p.viewportSize, static_cast<float>(cam.width), static_cast<float>(cam.height));
    glUniform1i(p.texture, 0);
}

void GlRenderer::Impl::setMaterialUniforms(MeshProgram& p, const Material& m, bool faint) {
    glUniform1i(p.lit, m.shading != Shading::Lit ? 0 : faint ? 2 : 1);
    glUniform1f(p.rim, m.rim);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.get(m.texture, frame));
    setBlend(m.blend);
    setCulling(m.doubleSided);
}

void GlRenderer::Impl::drawElements(GLsizei count, long triangles, const ClipBox& reach, int clip) {
    auto draw = [&] {
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += triangles;
    };
    // Outside the parts the stencil's top bit is set (see maskOutsideParts), so a mesh goes once,
    // within the box around the parts it reaches: its vertices are worked once. A pass that tests
    // the stencil itself tests that bit too.
    if (limitToPlan) {
        const ClipBox within = clip >= 0 ? intersect(reach, clips[static_cast<size_t>(clip)]) : reach;
        ClipBox box;
        for (const ClipBox& part : plan.parts) box = unite(box, intersect(part, within));
        if (box.empty()) return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.width, box.height);
        const bool ownTest = glIsEnabled(GL_STENCIL_TEST);
        if (!ownTest) onlyWhereStencil(0, kOutsideParts);
        draw();
        if (!ownTest) {
            glDisable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
        }
        appliedClip = -2;
        return;
    }
    inEachPart(reach, clip, draw);
}

// Drawing in parts: between them, the stencil's top bit is set, so that no mesh is drawn there
// (the stencil test runs before the shading); within them the stencil is clear, as each part's
// own clears and copies (of the still backdrop's clear stencil) keep it.
void GlRenderer::Impl::maskOutsideParts() {
    if (!limitToPlan) return;
    glEnable(GL_SCISSOR_TEST);
    glStencilMask(0xFF);
    // Beyond the box around the parts the scissor keeps everything out; one part is that box.
    if (plan.parts.size() > 1) {
        const ClipBox all = around(plan.parts);
        glScissor(all.x, all.y, all.width, all.height);
        glClearStencil(static_cast<GLint>(kOutsideParts));
        glClear(GL_STENCIL_BUFFER_BIT);
        glClearStencil(0);
    }
    for (const ClipBox& part : plan.parts) {
        glScissor(part.x, part.y, part.width, part.height);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    appliedClip = -2;
}

void GlRenderer::Impl::drawOpaque(std::vector<const MeshItem*>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const MeshItem* a, const MeshItem* b) { return lookKey(*a) < lookKey(*b); });
    glDepthMask(GL_TRUE);
    std::vector<const MeshItem*> run;
    for (size_t i = 0; i < list.size(); ++i) {
        run.push_back(list[i]);
        if (i + 1 == list.size() || lookKey(*list[i + 1]) != lookKey(*list[i])) {
            drawRun(run, false);
            run.clear();
        }
    }
}

// Far to near by the centres of their boxes; a body after everything it holds.
void GlRenderer::Impl::sortBackToFront(std::vector<const MeshItem*>& list) const {
    const Vec3 eye = cam.position, forward = cam.forward;
    auto depth = [&](const MeshItem* item) { return glm::dot(item->bounds.center() - eye, forward); };
    std::stable_sort(list.begin(), list.end(), [&](const MeshItem* a, const MeshItem* b) { return depth(a) > depth(b); });
    size_t i = 0;
    while (i < list.size()) {
        size_t lastHeld = i;
        if (list[i]->skinned)
            for (size_t j = i + 1; j < list.size(); ++j)
                if (wraps(*list[i], *list[j])) lastHeld = j;
        if (lastHeld == i) {
            ++i;
            continue;
        }
        // The body moves to just after the last mesh it holds; what took its place is looked at next.
        std::rotate(list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    list.begin() + static_cast<std::ptrdiff_t>(lastHeld) + 1);
    }
}

void GlRenderer::Impl::drawTransparent(std::vector<const MeshItem*>& list) {
    sortBackToFront(list);
    glDepthMask(GL_FALSE);
    std::vector<const MeshItem*> run;
    for (size_t i = 0; i < list.size(); ++i) {
        run.push_back(list[i]);
        if (i + 1 == list.size() || lookKey(*list[i + 1]) != lookKey(*list[i])) {
            drawRun(run, true);
            run.clear();
        }
    }
    glDepthMask(GL_TRUE);
}

// Items of one look: skinned and big meshes alone, the rest merged kMaxSlots at a time.
void GlRenderer::Impl::drawRun(const std::vector<const MeshItem*>& run, bool keepOrder) {
    std::vector<const MeshItem*> chunk;
    auto flush = [&] {
        if (chunk.size() == 1)
            drawSingle(*chunk.front());
        else if (!chunk.empty())
            drawMerged(chunk, keepOrder);
        chunk.clear();
    };
    for (const MeshItem* item : run) {
        if (item->skinned || item->gpu->vertexCount > kMaxBatchedVertices) {
            if (keepOrder) flush();
            drawSingle(*item);
            continue;
        }
        chunk.push_back(item);
        if (chunk.size() == static_cast<size_t>(shaders::kMaxSlots)) flush();
    }
    flush();
}

bool GlRenderer::Impl::bindJoints(MeshProgram& p, const MeshItem& item) {
    const SkinnedMeshRenderer& skin = *item.skinned;
    if (!drawnBent(item)) {
        reportOnce(&skin, "skinned mesh \"" + item.source->name + "\" on " + skin.node()->path() + " uses joint " +
                              std::to_string(item.gpu->maxJoint) + " of " + std::to_string(skin.joints.size()) +
                              " (at most " + std::to_string(shaders::kMaxJoints) + "): drawn unbent");
        return false;
    }
    jointData.clear();
    for (const Mat4& m : *item.joints) appendRows(m, jointData);
    if (jointData.empty()) return false;
    glUniform4fv(p.joints, static_cast<GLsizei>(jointData.size() / 4), jointData.data());
    return true;
}

// The copy drawSingle draws: the mesh, or the coarser one its size on screen allows.
const GpuMesh* GlRenderer::Impl::drawnMesh(const MeshItem& item) {
    if (item.detail >= 0)
        if (const GpuMesh* coarser = meshes.get(lods.choose(item.source, item.detail, frame), frame)) return coarser;
    return item.gpu;
}

void GlRenderer::Impl::drawSingle(const MeshItem& item, MeshProgram* forced) {
    MeshProgram* p = forced;
    if (!p) p = item.skinned ? &skinned : &plain;
    const bool wantsJoints = p == &skinned || p == &outlineSkinned;
    useProgram(*p);
    if (wantsJoints && !bindJoints(*p, item)) {
        p = p == &skinned ? &plain : &outline;
        useProgram(*p);
    }
    if (!forced) setMaterialUniforms(*p, *item.material, item.faint);
    slotData.clear();
    appendRows(item.world, slotData);
    appendColor(item.material->color, slotData);
    glUniform4fv(p->slots, shaders::kVec4PerSlot, slotData.data());
    const GpuMesh* gpu = drawnMesh(item);
    glBindVertexArray(gpu->vao);
    ClipBox reach = screenBox(item);
    if ((p == &outline || p == &outlineSkinned) && item.outline) {
        const int grow = static_cast<int>(std::ceil(std::clamp(item.outline->width, 0.0f, 4096.0f))) + 1;
        reach = intersect({reach.x - grow, reach.y - grow, reach.width + 2 * grow, reach.height + 2 * grow}, wholeFrame());
    }
    drawElements(gpu->indexCount, gpu->indexCount / 3, reach, item.clip);
    ++stats.meshesDrawn;
}

void GlRenderer::Impl::drawMerged(const std::vector<const MeshItem*>& chunk, bool keepOrder) {
    // Members in a fixed order (by mesh) so the merged buffer is found again next frame.
    std::vector<int> byMesh(chunk.size());
    std::iota(byMesh.begin(), byMesh.end(), 0);
    std::stable_sort(byMesh.begin(), byMesh.end(), [&](int a, int b) {
        const Mesh* ma = chunk[static_cast<size_t>(a)]->source.get();
        const Mesh* mb = chunk[static_cast<size_t>(b)]->source.get();
        return std::less<const Mesh*>()(ma, mb);
    });
    std::vector<BatchMember> members;
    std::vector<int> memberOf(chunk.size());
    slotData.clear();
    for (size_t m = 0; m < byMesh.size(); ++m) {
        const MeshItem& item = *chunk[static_cast<size_t>(byMesh[m])];
        members.push_back({item.source, lods.choose(item.source, item.detail, frame)});
        memberOf[static_cast<size_t>(byMesh[m])] = static_cast<int>(m);
        appendRows(item.world, slotData);
        appendColor(item.material->color, slotData);
    }
    std::vector<int> drawOrder(members.size());
    if (keepOrder)
        drawOrder = memberOf;
    else
        std::iota(drawOrder.begin(), drawOrder.end(), 0);
    const MergedGeometry* merged = batches.get(members, drawOrder, frame);
    if (!merged) return;
    useProgram(plain);
    setMaterialUniforms(plain, *chunk.front()->material, chunk.front()->faint);
    glUniform4fv(plain.slots, static_cast<GLsizei>(slotData.size() / 4), slotData.data());
    glBindVertexArray(merged->vao);
    ClipBox reach;
    for (const MeshItem* item : chunk) reach = unite(reach, screenBox(*item));
    drawElements(merged->indexCount, merged->indexCount / 3, reach, chunk.front()->clip);
    stats.meshesDrawn += static_cast<int>(chunk.size());
    ++stats.batches;
}

// The outlined meshes mark their silhouettes in the stencil buffer, then a copy of each pushed
// outwards by the outline width is drawn only outside those silhouettes. Outlines show through
// whatever is in front: they point something out.
void GlRenderer::Impl::drawOutlines() {
    if (outlined.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    inEachPart(wholeFrame(), -1, [] { glClear(GL_STENCIL_BUFFER_BIT); });
    markWhatIsDrawn();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const MeshItem* item : outlined) drawSingle(*item, item->skinned ? &skinned : &plain);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    onlyWhereStencil(0, 0xFF);  // not a silhouette, within the parts
    for (const MeshItem* item : outlined) {
        MeshProgram& p = item->skinned ? outlineSkinned : outline;
        useProgram(p);
        const Color& c = item->outline->color;
        glUniform4f(p.outlineColor, c.r, c.g, c.b, c.a);
        glUniform1f(p.outlineWidth, std::max(item->outline->width, 0.0f));
        if (c.a < 1.0f) setBlend(BlendMode::Transparent);
        drawSingle(*item, &p);
        setBlend(BlendMode::Opaque);
    }
    stats.meshesDrawn -= 2 * static_cast<int>(outlined.size());  // counted when first drawn
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::ensureParticleBuffers(size_t quads) {
    if (!particleVao) {
        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVertices);
        glGenBuffers(1, &particleIndices);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVertices);
        const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
        glEnableVertexAttribArray(attrib::kPosition);
        glVertexAttribPointer(attrib::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ParticleVertex, position)));
        glEnableVertexAttribArray(attrib::kUv);
        glVertexAttribPointer(attrib::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ParticleVertex, uv)));
        glEnableVertexAttribArray(attrib::kColor);
        glVertexAttribPointer(attrib::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(ParticleVertex, color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIndices);
    }
    glBindVertexArray(particleVao);
    if (quads <= particleQuadCapacity) return;
    particleQuadCapacity = std::max(quads, particleQuadCapacity * 2);
    std::vector<uint32_t> indices;
    indices.reserve(particleQuadCapacity * 6);
    for (uint32_t q = 0; q < particleQuadCapacity; ++q) {
        uint32_t b = q * 4;
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
}

// This camera's meshes into their passes, and the first camera's still ones apart (`atOnce`:
// see StillnessTracker::isStill).
void GlRenderer::Impl::sortCamera(const Camera& camera, bool first, bool atOnce) {
    setCamera(camera);
    sortIntoPasses(camera);
    stillOpaque.clear();
    stillTransparent.clear();
    // The UI comes between the opaque and the translucent meshes: with it none can be in the copy.
    if (first) separateStill(camera, !(ui && camera.drawsLayer(kUiLayer)), atOnce);
}

// Cameras drawn before one whose UI covers the whole frame with an opaque image (a fade at its
// darkest, while a stage is built under it) show nothing: they are not drawn. The covering
// camera must clear depth, or its UI would be tested against theirs.
size_t GlRenderer::Impl::firstCameraShown(const std::vector<Camera*>& cameras) const {
    if (!ui) return 0;
    for (size_t i = cameras.size(); i-- > 1;)
        if (cameras[i]->clearFlags != Camera::ClearFlags::Nothing && cameras[i]->drawsLayer(kUiLayer) &&
            ui->coversWholeFrame(i))
            return i;
    return 0;
}

// The first camera under a cover is not drawn, yet what it would draw is seen. Nothing of it
// can be seen to move, so what does not move joins the still backdrop at once, and the copies
// are made meanwhile, a large one over the covered frames: a stage built under the fade shows
// from its copies when the fade lifts.
void GlRenderer::Impl::followStillnessUnderCover(const Camera& camera) {
    sortCamera(camera, true, true);
    moversCover = {};
    placesOverMovers = false;
    bool redrawn = false;
    if ((!stillOpaque.empty() || !stillTransparent.empty()) && updateStillCopies(camera, true, redrawn) && redrawn)
        stillCopyUnchecked = true;
    limitDrawingToPlan(true);
    for (auto* list : {&opaque, &transparent, &outlined, &stillOpaque, &stillTransparent}) list->clear();
}

bool GlRenderer::Impl::drawsSparksOf(const ParticleEmitter& emitter) const {
    return emitter.node() && cam.camera->drawsLayer(emitter.node()->layer()) && !emitter.particles().empty();
}

bool GlRenderer::Impl::drawsParticles() const {
    return std::any_of(emitters.begin(), emitters.end(), [&](const ParticleEmitter* e) { return drawsSparksOf(*e); });
}

// A later camera that clears only depth and stencil and then draws nothing that reads or
// writes them (the UI alone, which then tests no depth) shows the same without the clear: a
// screenful of depth and stencil saved under the UI of every whole frame.
bool GlRenderer::Impl::clearDecidesNothing(const Camera& camera, bool first) const {
    return !first && camera.clearFlags == Camera::ClearFlags::DepthOnly && opaque.empty() && transparent.empty() &&
           outlined.empty() && !drawsParticles();
}

void GlRenderer::Impl::drawParticles() {
    bool programSet = false;
    for (const ParticleEmitter* emitter : emitters) {
        if (!drawsSparksOf(*emitter)) continue;
        if (!programSet) {
            particle.program.use();
            current = nullptr;
            glUniformMatrix4fv(particle.viewProjection, 1, GL_FALSE, &cam.viewProjection[0][0]);
            glUniform1i(particle.texture, 0);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            programSet = true;
        }
        const Material* material = emitter->material.get();
        const Color tint = material ? material->color : Color::white();
        const std::shared_ptr<Texture>& texture = emitter->texture ? emitter->texture
                                                  : material        ? material->texture
                                                                    : emitter->texture;
        setBlend(material ? material->blend : BlendMode::Additive);
        glUniform1i(particle.softDot, texture ? 0 : 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures.get(texture, frame));
        particleData.clear();
        for (const auto& p : emitter->particles()) {
            const float half = std::max(p.size, 0.0f) * 0.5f;
            const Color c = multiply(p.color, tint);
            const uint8_t rgba[4] = {colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a)};
            const Vec3 r = cam.right * half, u = cam.up * half;
            const Vec3 corners[4] = {p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u};
            const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
            for (int k = 0; k < 4; ++k)
                particleData.push_back({{corners[k].x, corners[k].y, corners[k].z},
                                        {uvs[k][0], uvs[k][1]},
                                        {rgba[0], rgba[1], rgba[2], rgba[3]}});
        }
        const size_t quads = emitter->particles().size();
        ensureParticleBuffers(quads);
        glBindBuffer(GL_ARRAY_BUFFER, particleVertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData.size() * sizeof(ParticleVertex)),
                     particleData.data(), GL_STREAM_DRAW);
        drawElements(static_cast<GLsizei>(quads * 6), static_cast<long>(quads * 2), particleBox(*emitter), -1);
        stats.particles += static_cast<int>(quads);
    }
    glDepthMask(GL_TRUE);
}

}  // namespace fp
