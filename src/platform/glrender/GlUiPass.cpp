/*
 * Gathers the UI canvases that a camera shows into triangles on the CPU, then draws them with
 * OpenGL in as few calls as the drawing order allows. A frame starts with beginFrame(), which
 * empties one build per camera; build() then walks the canvases of one slot down their node trees
 * and fills that build with vertices, indices, elements and clips. The record, the whole-frame
 * test and draw() read the finished build, so they must come after build() and before the next
 * beginFrame(). An element holds ranges into the shared vertex and index lists and a position in
 * the clip list, so those lists may only grow while a build is filled. init() must have succeeded
 * before draw() is called.
 */
#include "platform/glrender/GlUiPass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/glrender/GlResourceCache.h"
#include "platform/glrender/GlShaderSources.h"
#include "platform/glrender/UiDrawOrder.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextOutline.h"

namespace fp {

namespace {

// Not-a-number passes through std::clamp unchanged and its cast to an integer is undefined, so it
// is caught first; an infinite value becomes 0 too, not 255.
uint8_t toByte(float v) {
    if (!std::isfinite(v)) return 0;
    // Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// While a buffer is bound, GL reads the pointer argument of its attribute and draw calls as a byte
// offset into that buffer.
const void* offsetOf(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// A component that is switched off counts as absent, so callers need only one null test.
template <class T>
const T* enabledComponent(const Node& node) {
    const T* c = node.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// The glyph quads of a text: corners bottom left, top left, top right, bottom right.
void glyphQuads(const Text& text, std::vector<Vec2>& positions, std::vector<Vec2>& uvs,
                std::vector<uint32_t>& indices) {
    for (const TextGlyph& g : text.layout().glyphs) {
        // Glyphs that are not in the atlas, or whose box has no area, add no quad, so a text may
        // end up with no indices at all.
        if (!g.fromAtlas || g.box.width <= 0 || g.box.height <= 0) continue;
        auto base = static_cast<uint32_t>(positions.size());
        const Rect& b = g.box;
        positions.insert(positions.end(), {{b.x, b.y}, {b.x, b.yMax()}, {b.xMax(), b.yMax()}, {b.xMax(), b.y}});
        // uv: u0, v0 (top), u1, v1 (bottom).
        uvs.insert(uvs.end(), {{g.uv.x, g.uv.w}, {g.uv.x, g.uv.y}, {g.uv.z, g.uv.y}, {g.uv.z, g.uv.w}});
        // The two triangles share the diagonal from bottom left to top right. For the second glyph
        // base is 4, which gives 4, 5, 6 and 4, 6, 7.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace

// The GL context that made these objects must still be current here.
GlUiPass::~GlUiPass() {
    if (m_unmipmapped) glDeleteSamplers(1, &m_unmipmapped);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_vertexBuffer) glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
}

// The programs are built first, so a failure returns before any sampler, vertex array or buffer is
// made.
bool GlUiPass::init(GlslDialect dialect) {
    if (!m_pictures.build(dialect, "ui pictures", "", shaders::kUiVertex, shaders::kUiPictureFragment, m_log) ||
        !m_glyphs.build(dialect, "ui glyphs", "", shaders::kUiVertex, shaders::kUiGlyphFragment, m_log) ||
        !m_solid.build(dialect, "ui solid colour", "", shaders::kUiVertex, shaders::kUiSolidFragment, m_log))
        return false;
    // A sampler uniform keeps its value in the program, so setting it once is enough; draw() binds
    // its textures to this same unit 0.
    for (GlProgram* program : {&m_pictures, &m_glyphs}) {
        program->use();
        glUniform1i(program->uniform("uTexture"), 0);
    }
    glUseProgram(0);
    // A sampler bound to a unit overrides the filtering and wrapping of the texture there.
    // GL_LINEAR as the minifying filter reads the full-size level alone, without mipmaps; draw()
    // uses it for elements that are not minified.
    glGenSamplers(1, &m_unmipmapped);
    glSamplerParameteri(m_unmipmapped, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_unmipmapped, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_unmipmapped, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_unmipmapped, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    // From here the vertex array remembers the attribute layout and the buffers, so draw() has
    // only to bind it.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(attrib::kPosition);
    // Four components, because positions are stored in clip space with their w: the GPU does the
    // perspective division, and uv and colour are interpolated correctly on tilted canvases.
    glVertexAttribPointer(attrib::kPosition, 4, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(Vertex, position)));
    glEnableVertexAttribArray(attrib::kUv);
    glVertexAttribPointer(attrib::kUv, 2, GL_FLOAT, GL_FALSE, stride, offsetOf(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(attrib::kColor);
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(attrib::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetOf(offsetof(Vertex, color)));
    // The index buffer binding belongs to the vertex array bound at the time. The array must
    // therefore be unbound before anything else binds an index buffer, and draw() can fill this
    // one without binding it by name.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBindVertexArray(0);
    return true;
}

// The list of builds grows but does not shrink, and clear() keeps the memory of each, so steady
// frames need few allocations. Slots left from a frame with more cameras are emptied as well, and
// m_usedBuilds makes the other methods refuse them.
void GlUiPass::beginFrame(size_t cameras) {
    if (m_builds.size() < cameras) m_builds.resize(cameras);
    for (Build& b : m_builds) {
        b.vertices.clear();
        b.indices.clear();
        b.elements.clear();
        b.clips.clear();
    }
    m_usedBuilds = cameras;
}

void GlUiPass::build(size_t slot, Scene& scene, const Camera& camera, const Mat4& viewProjection, int width,
                     int height, uint64_t frame) {
    if (slot >= m_usedBuilds) return;
    // The helpers below append to m_build and read the view and size members, so they work only
    // between this line and the reset at the end.
    m_build = &m_builds[slot];
    m_camera = &camera;
    m_viewProjection = viewProjection;
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_frame = frame;
    m_build->width = m_width;
    m_build->height = m_height;
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.activeComponents<Canvas>()) {
        // Nested canvases are not listed here, as addNode() reaches them while walking down from
        // their root.
        if (!c->enabled() || !c->isRootCanvas()) continue;
        // A canvas with a camera of its own goes to that camera alone; one without goes to each
        // camera that draws its layer, and so may be in several builds.
        if (c->camera == &camera || (!c->camera && camera.drawsLayer(c->node()->layer()))) canvases.push_back(c);
    }
    // Stable, so canvases with equal sortingOrder keep the scene's order and do not swap from
    // frame to frame.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // Entry 0 is the clip that addCanvas() starts from, so it must exist before the first canvas
    // is added.
    m_build->clips.assign(1, Clip{});
    for (Canvas* canvas : canvases) addCanvas(*canvas);
    m_build = nullptr;
}

namespace {
// Two triangles over four corners, sharing one side: the whole quad.
bool isQuad(const std::vector<uint32_t>& indices, size_t first, size_t firstVertex) {
    uint32_t a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        // The indices are made relative to the element. One below firstVertex wraps round to a
        // huge unsigned number, so the single test for more than 3 below catches both sides.
        a[k] = indices[first + static_cast<size_t>(k)] - static_cast<uint32_t>(firstVertex);
        b[k] = indices[first + 3 + static_cast<size_t>(k)] - static_cast<uint32_t>(firstVertex);
    }
    bool used[4] = {false, false, false, false};
    int shared = 0;
    for (int i = 0; i < 3; ++i) {
        if (a[i] > 3 || b[i] > 3) return false;
        used[a[i]] = used[b[i]] = true;
        shared += std::count(b, b + 3, a[i]) > 0 ? 1 : 0;
    }
    return used[0] && used[1] && used[2] && used[3] && shared == 2;
}
}  // namespace

// One element has to pass by itself; several that fill the frame between them do not count.
bool GlUiPass::coversWholeFrame(size_t slot) const {
    if (slot >= m_usedBuilds) return false;
    const Build& b = m_builds[slot];
    return std::any_of(b.elements.begin(), b.elements.end(), [&b](const Element& e) {
        // An outline adds four more copies of the vertices, so an outlined image has at least 16
        // and fails here, as does anything under a mask.
        if (!e.solid || e.vertexCount != 4 || e.indexCount != 6 || b.clips[e.clip].on) return false;
        // Written as a negated test so that a box holding not-a-number fails.
        if (!(e.min.x <= -1 && e.min.y <= -1 && e.max.x >= 1 && e.max.y >= 1)) return false;
        bool corners[2][2] = {{false, false}, {false, false}};
        for (size_t i = e.firstVertex; i < e.firstVertex + 4; ++i) {
            const Vertex& v = b.vertices[i];
            if (v.color[3] != 255 || !(v.position[3] > 0)) return false;
            // Exact comparison with the box works because addTriangles() took the box from these
            // same divisions. An element with a vertex behind the camera has a box of 1e30
            // instead, which no corner matches.
            const float x = v.position[0] / v.position[3], y = v.position[1] / v.position[3];
            // Each vertex at a corner of the box: square, not turned to cover less of it.
            if ((x != e.min.x && x != e.max.x) || (y != e.min.y && y != e.max.y)) return false;
            corners[x == e.max.x][y == e.max.y] = true;
        }
        return corners[0][0] && corners[0][1] && corners[1][0] && corners[1][1] &&
               isQuad(b.indices, e.firstIndex, e.firstVertex);
    });
}

// The pixels an element may cover: its box a pixel wider, within its clip.
ClipBox GlUiPass::screenBoxOf(const Build& b, const Element& e) const {
    const ClipBox whole{0, 0, b.width, b.height};
    const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
    // From -1..1 to pixels, rounded outwards. In a frame 800 wide, min.x = -0.5 gives 200 and then
    // 199, and max.x = 0.5 gives 600 and then 601.
    const float x0 = std::floor((e.min.x * 0.5f + 0.5f) * w) - 1.0f, y0 = std::floor((e.min.y * 0.5f + 0.5f) * h) - 1.0f;
    const float x1 = std::ceil((e.max.x * 0.5f + 0.5f) * w) + 1.0f, y1 = std::ceil((e.max.y * 0.5f + 0.5f) * h) + 1.0f;
    ClipBox box = whole;
    // A box that is not finite, or that reaches a whole frame size or more past an edge, counts as
    // the whole frame. This keeps the casts to int in range and takes in the 1e30 boxes of
    // elements partly behind the camera.
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x0 > -w && y0 > -h &&
        x1 < 2 * w && y1 < 2 * h) {
        const int ix0 = static_cast<int>(x0), iy0 = static_cast<int>(y0);
        box = intersect({ix0, iy0, static_cast<int>(x1) - ix0, static_cast<int>(y1) - iy0}, whole);
    }
    const Clip& clip = b.clips[e.clip];
    if (clip.on) box = intersect(box, {clip.x, clip.y, clip.width, clip.height});
    return box;
}

void GlUiPass::record(size_t slot, FrameRecord& record) const {
    if (slot >= m_usedBuilds) return;
    const Build& b = m_builds[slot];
    for (const Element& e : b.elements) {
        // The hash takes in what decides the element's pixels: picture version, sampling, clip and
        // geometry. The clip goes in by its values, since its position in the list may differ
        // between frames.
        LookHash look;
        const Clip& clip = b.clips[e.clip];
        look.add(e.sourceVersion).add(e.glyphs).add(e.minified).add(clip.on).add(clip.x).add(clip.y);
        look.add(clip.width).add(clip.height);
        look.addBytes(b.vertices.data() + e.firstVertex, e.vertexCount * sizeof(Vertex));
        // Indices are hashed relative to the element's first vertex, so an element does not look
        // changed when an earlier one grows. With firstVertex 8, indices 8, 9, 10 count as 0, 1,
        // 2.
        for (size_t k = e.firstIndex; k < e.firstIndex + e.indexCount; ++k)
            look.add(static_cast<uint32_t>(b.indices[k] - e.firstVertex));
        record.add(e.who, static_cast<uint32_t>(slot), look.value(), screenBoxOf(b, e), e.source);
    }
}

void GlUiPass::addCanvas(Canvas& canvas) { addNode(*canvas.node(), 0); }

// Depth first, a node before its children and the children in order, so later elements lie on top.
// An inactive node hides its whole subtree, and a mask clips its own node's graphics as well as
// those below.
void GlUiPass::addNode(Node& node, size_t clip) {
    if (!node.activeSelf()) return;
    clip = clipFor(node, clip);
    addGraphics(node, clip);
    for (size_t i = 0; i < node.childCount(); ++i) addNode(*node.child(i), clip);
}

size_t GlUiPass::clipFor(Node& node, size_t parentClip) {
    const RectMask* mask = enabledComponent<RectMask>(node);
    const RectTransform* rt = node.getComponent<RectTransform>();
    if (!mask || !rt) return parentClip;
    Rect r = rt->screenRect();
    // A rectangle that is not finite becomes an empty one, which hides the content instead of
    // casting a meaningless number.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        r = Rect{0, 0, 0, 0};
    // Clamping to the frame comes before the cast, so the value always fits an int. Edges round
    // outwards: 10.3 to 20.2 becomes 10 to 21.
    int x0 = static_cast<int>(std::floor(std::clamp(r.x, 0.0f, static_cast<float>(m_width))));
    int y0 = static_cast<int>(std::floor(std::clamp(r.y, 0.0f, static_cast<float>(m_height))));
    int x1 = static_cast<int>(std::ceil(std::clamp(r.xMax(), 0.0f, static_cast<float>(m_width))));
    int y1 = static_cast<int>(std::ceil(std::clamp(r.yMax(), 0.0f, static_cast<float>(m_height))));
    std::vector<Clip>& clips = m_build->clips;
    // This reference points into the list that push_back() below may move, so it must not be used
    // after that.
    const Clip& parent = clips[parentClip];
    if (parent.on) {
        x0 = std::max(x0, parent.x);
        y0 = std::max(y0, parent.y);
        x1 = std::min(x1, parent.x + parent.width);
        y1 = std::min(y1, parent.y + parent.height);
    }
    // Boxes that do not meet give a negative size, held at 0: a parent ending at 100 and a mask
    // starting at 150 give -50, so 0, and draw() skips such a clip when drawing without parts.
    Clip clip{true, x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    // An equal clip is reused because draw() compares clips by index: two masks over the same box
    // can then share a draw call.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i] == clip) return i;
    clips.push_back(clip);
    return clips.size() - 1;
}

void GlUiPass::addGraphics(Node& node, size_t clip) {
    const TextOutline* outline = enabledComponent<TextOutline>(node);
    std::vector<Vec2> positions, uvs;
    std::vector<uint32_t> indices;
    for (auto& component : node.components()) {
        if (!component->enabled()) continue;
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (!graphic) continue;
        Color outlineColor = outline ? outline->color : Color::clear();
        // The outline fades along with its graphic.
        outlineColor.a *= graphic->color.a;
        const bool drawsOutline = outline && outlineColor.a > 0;
        if (graphic->color.a <= 0 && !drawsOutline) continue;
        positions.clear();
        uvs.clear();
        indices.clear();
        std::shared_ptr<Texture> picture;
        Vec2 texels(0);
        bool glyphs = false;
        if (const auto* image = dynamic_cast<const Image*>(graphic)) {
            UiMesh mesh = image->buildMesh();
            for (const UiVertex& v : mesh.vertices) {
                positions.push_back(v.position);
                uvs.push_back(v.uv);
            }
            indices = std::move(mesh.indices);
            // An image without a sprite leaves texels at 0, which drawnSmallerThanPicture()
            // answers with true.
            picture = image->sprite;
            if (image->sprite) texels = Vec2(image->sprite->width, image->sprite->height);
        } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
            if (!text->font || !text->font->atlas) continue;  // nothing to draw the glyphs from
            glyphQuads(*text, positions, uvs, indices);
            picture = text->font->atlas;
            texels = Vec2(text->font->atlas->width, text->font->atlas->height);
            glyphs = true;
        } else {
            continue;
        }
        if (indices.empty()) continue;
        addTriangles(graphic, node, positions, uvs, indices, picture, texels, glyphs, graphic->color,
                     drawsOutline ? &outlineColor : nullptr, outline ? outline->distance : Vec2(0), clip);
    }
}

// Appends the geometry to the build first and lists the element last, once its ranges, box and
// sampling are known. The null outlineColor means no outline.
void GlUiPass::addTriangles(const void* who, const Node& node, const std::vector<Vec2>& positions, const std::vector<Vec2>& uvs,
                            const std::vector<uint32_t>& indices, const std::shared_ptr<Texture>& picture,
                            Vec2 texels, bool glyphs, const Color& color, const Color* outlineColor,
                            Vec2 outlineDistance, size_t clip) {
    const Mat4 toClip = m_viewProjection * node.localToWorld();
    std::vector<Vertex>& vertices = m_build->vertices;
    std::vector<uint32_t>& built = m_build->indices;
    Element e;
    e.who = who;
    e.texture = m_textures.get(picture, m_frame);
    e.source = picture;
    e.sourceVersion = picture ? picture->version : 0;
    e.glyphs = glyphs;
    // Elements on the cache's white texture need no picture and get the solid program; glyphs are
    // left out because they always need their own.
    e.solid = !glyphs && e.texture == m_textures.white();
    e.clip = clip;
    const size_t firstVertex = vertices.size();
    e.firstVertex = firstVertex;
    e.firstIndex = built.size();
    e.min = Vec2(std::numeric_limits<float>::max());
    e.max = Vec2(std::numeric_limits<float>::lowest());
    bool behindCamera = false;
    auto emit = [&](Vec2 shift, const Color& c) {
        const auto base = static_cast<uint32_t>(vertices.size());
        const uint8_t rgba[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
        for (size_t i = 0; i < positions.size(); ++i) {
            Vec4 p = toClip * Vec4(positions[i] + shift, 0.0f, 1.0f);
            // A point at or behind the camera has no usable place on the screen, so it is kept out
            // of the box and only noted.
            if (p.w > 1e-6f) {
                Vec2 ndc = Vec2(p) / p.w;
                e.min = glm::min(e.min, ndc);
                e.max = glm::max(e.max, ndc);
            } else {
                behindCamera = true;
            }
            Vec2 uv = i < uvs.size() ? uvs[i] : Vec2(0);
            vertices.push_back({{p.x, p.y, p.z, p.w}, {uv.x, uv.y}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
        }
        for (uint32_t index : indices)
            if (index < positions.size()) built.push_back(base + index);
    };
    // The outline is the same shape drawn four times, shifted to the diagonals, and put in before
    // the graphic so that it lies beneath. A plain outlined quad thus has 4 x 4 + 4 = 20 vertices
    // and 30 indices.
    if (outlineColor) {
        const Vec2 d = outlineDistance;
        for (Vec2 shift : {Vec2(d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, d.y), Vec2(-d.x, -d.y)}) emit(shift, *outlineColor);
    }
    if (color.a > 0) emit(Vec2(0), color);
    // With a vertex behind the camera the true extent is unknown, so the box is made to overlap
    // everything, and the element keeps its place in the drawing order.
    if (behindCamera) {
        e.min = Vec2(-1e30f);
        e.max = Vec2(1e30f);
    }
    e.vertexCount = vertices.size() - firstVertex;
    e.indexCount = built.size() - e.firstIndex;
    // The vertices already added stay in the list, but no index refers to them.
    if (e.indexCount == 0) return;
    e.minified = behindCamera || drawnSmallerThanPicture(firstVertex, e.firstIndex, e.indexCount, texels);
    m_build->elements.push_back(std::move(e));
}

// Whether any of the element's triangles has more than one texel to a pixel's step along
// either screen axis (where a GPU starts reading mipmaps), or is drawn in perspective, where
// that changes across the triangle.
bool GlUiPass::drawnSmallerThanPicture(size_t firstVertex, size_t firstIndex, size_t indexCount, Vec2 texels) const {
    const std::vector<Vertex>& vertices = m_build->vertices;
    const std::vector<uint32_t>& indices = m_build->indices;
    if (!(texels.x > 0 && texels.y > 0)) return true;
    const float w = vertices[firstVertex].position[3];
    // Running to the end of the list is right only because this element's vertices are the last
    // ones added.
    for (size_t i = firstVertex; i < vertices.size(); ++i)
        if (std::abs(vertices[i].position[3] - w) > 1e-5f * std::max(1.0f, std::abs(w))) return true;
    const Vec2 halfFrame(0.5f * static_cast<float>(m_width), 0.5f * static_cast<float>(m_height));
    // The frame spans 2 units, hence half its size. The shift to the frame's corner is left out,
    // as only differences between points are used.
    auto pixel = [&](const Vertex& v) { return Vec2(v.position[0], v.position[1]) / v.position[3] * halfFrame; };
    auto texel = [&](const Vertex& v) { return Vec2(v.uv[0], v.uv[1]) * texels; };
    // A little slack, so that rounding does not make a picture drawn at exactly its own size count
    // as minified.
    constexpr float kMostTexelsPerPixel = 1.001f;
    for (size_t k = firstIndex; k + 2 < firstIndex + indexCount; k += 3) {
        const Vertex& a = vertices[indices[k]];
        const Vertex& b = vertices[indices[k + 1]];
        const Vertex& c = vertices[indices[k + 2]];
        const Vec2 e1 = pixel(b) - pixel(a), e2 = pixel(c) - pixel(a);
        const Vec2 f1 = texel(b) - texel(a), f2 = texel(c) - texel(a);
        // Twice the signed area of the triangle in pixels, the divisor for solving how texels
        // change per pixel. For 200 texels drawn over 100 pixels, e1 = (0, 100), e2 = (100, 100),
        // f1 = (0, -200) and f2 = (200, -200) give det = -10000 and perX = (2, 0): two texels a
        // pixel, so minified.
        const float det = e1.x * e2.y - e2.x * e1.y;
        if (!(std::abs(det) > 1e-6f)) continue;  // covers no pixel
        // The texels one pixel to the right and one pixel up move by.
        const Vec2 perX = (f1 * e2.y - f2 * e1.y) / det;
        const Vec2 perY = (f2 * e1.x - f1 * e2.x) / det;
        const float most = std::max(glm::dot(perX, perX), glm::dot(perY, perY));
        // Squared lengths are compared, which saves the roots; the negated form makes not-a-number
        // count as minified.
        if (!(most <= kMostTexelsPerPixel * kMostTexelsPerPixel)) return true;
    }
    return false;
}

UiPassStats GlUiPass::draw(size_t slot, bool depthTest, const std::vector<ClipBox>* parts) {
    UiPassStats stats;
    if (slot >= m_usedBuilds) return stats;
    const Build& build = m_builds[slot];
    if (build.elements.empty()) return stats;
    std::vector<UiElementBox> boxes;
    boxes.reserve(build.elements.size());
    for (const Element& e : build.elements) {
        // Equal looks may share one draw call. The clip index takes the low bits, the texture name
        // starts at bit 20 and the three flags sit at bits 60 to 62.
        const uint64_t look = (static_cast<uint64_t>(e.texture) << 20) ^ static_cast<uint64_t>(e.clip) ^
                              (e.glyphs ? 1ull << 62 : 0) ^ (e.minified ? 1ull << 61 : 0) ^
                              (e.solid ? 1ull << 60 : 0);
        boxes.push_back({look, e.min, e.max});
    }
    const std::vector<size_t> order = planUiDrawOrder(boxes);

    // Indices are copied in drawing order so that each run is one unbroken range; the vertices
    // stay where build() put them.
    std::vector<uint32_t> ordered;
    ordered.reserve(build.indices.size());
    struct Run {
        size_t element, first, count;
        ClipBox reach;  // within the clip
    };
    std::vector<Run> runs;
    for (size_t k = 0; k < order.size(); ++k) {
        const Element& e = build.elements[order[k]];
        // A run ends where the look changes: looks A, A, B, A make three runs of 2, 1 and 1
        // elements.
        if (k == 0 || boxes[order[k]].look != boxes[order[k - 1]].look)
            runs.push_back({order[k], ordered.size(), 0, {}});
        ordered.insert(ordered.end(), build.indices.begin() + static_cast<std::ptrdiff_t>(e.firstIndex),
                       build.indices.begin() + static_cast<std::ptrdiff_t>(e.firstIndex + e.indexCount));
        runs.back().count += e.indexCount;
        if (parts) runs.back().reach = unite(runs.back().reach, screenBoxOf(build, e));
    }

    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(build.vertices.size() * sizeof(Vertex)),
                 build.vertices.data(), GL_STREAM_DRAW);
    // This fills the index buffer held by the vertex array, so the array must be bound first.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered.size() * sizeof(uint32_t)), ordered.data(),
                 GL_STREAM_DRAW);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // The UI is blended, so its order decides what lies on top; writing depth would let one
    // element cut away another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 x 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    const GlProgram* program = nullptr;
    for (const Run& run : runs) {
        const Element& e = build.elements[run.element];
        const GlProgram* wanted = e.glyphs ? &m_glyphs : e.solid ? &m_solid : &m_pictures;
        if (wanted != program) {
            program = wanted;
            program->use();
        }
        glBindTexture(GL_TEXTURE_2D, e.texture);
        // Sampler 0 means none, so a minified element is read with the texture's own filtering.
        glBindSampler(0, e.minified ? 0 : m_unmipmapped);
        auto drawRun = [&] {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                           offsetOf(run.first * sizeof(uint32_t)));
            ++stats.drawCalls;
            // A run drawn for several parts is counted once for each.
            stats.quads += static_cast<int>(run.count / 6);
        };
        const Clip& clip = build.clips[e.clip];
        // The clip needs no test of its own here, since reach already lies within it. The parts
        // must not overlap, or translucent elements are blended twice where they do; an empty list
        // draws nothing.
        if (parts) {
            for (const ClipBox& part : *parts) {
                const ClipBox box = intersect(part, run.reach);
                if (box.empty()) continue;
                glEnable(GL_SCISSOR_TEST);
                glScissor(box.x, box.y, box.width, box.height);
                drawRun();
            }
        } else if (clip.on) {
            if (clip.width == 0 || clip.height == 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(clip.x, clip.y, clip.width, clip.height);
            drawRun();
        } else {
            // An earlier run may have left the scissor on.
            glDisable(GL_SCISSOR_TEST);
            drawRun();
        }
    }
    // A sampler left on unit 0 would override whatever texture is bound there next. Scissor and
    // depth mask matter beyond drawing too, since both limit glClear. Face culling stays off and
    // the last program stays current.
    glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return stats;
}

}  // namespace fp
