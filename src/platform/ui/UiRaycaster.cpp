/*
 * Lists what lies under a screen point, front to back. Canvases are ranked in draw order; each
 * casts its own ray, which CanvasWalk carries down the node tree to test rectangles and masks, and
 * those with a camera also test 3D colliders on the UI layer. Both kinds of hit share one list,
 * sorted by canvas rank and then by path in the hierarchy. Colliders that belong to no canvas come
 * last, nearest first.
 */
#include "platform/ui/UiRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace fp {

namespace {

// A ray whose z direction is smaller than this counts as running along the plane.
constexpr float kParallel = 1e-8f;

// The direction is not normalized after a change of space. That keeps t the same in every space,
// so a t found in a node's space can be used on the world ray.
struct LocalRay {
    Vec3 origin;
    Vec3 direction;
};

LocalRay carry(const Mat4& toLocal, const LocalRay& r) {
    // The fourth component 1 applies the translation to the origin, and 0 keeps it off the
    // direction.
    return {Vec3(toLocal * Vec4(r.origin, 1.0f)), Vec3(toLocal * Vec4(r.direction, 0.0f))};
}

// The ray in a child's space: the inverse of its translate, rotate, scale. A child squashed
// flat gets a ray that meets nothing.
LocalRay intoChild(const Node& child, const LocalRay& r) {
    // For a unit quaternion the conjugate is the inverse.
    const Quat undo = glm::conjugate(child.localRotation());
    const Vec3 scale = child.localScale();
    // Written as a negated test so that a scale that is not a number is refused too. The zero
    // direction then fails in meetPlane.
    if (!(std::fabs(scale.x) > 0 && std::fabs(scale.y) > 0 && std::fabs(scale.z) > 0)) return {Vec3(0), Vec3(0)};
    return {(undo * (r.origin - child.localPosition())) / scale, (undo * r.direction) / scale};
}

// Where the ray meets the node's z = 0 plane; t is the distance along the world ray.
bool meetPlane(const LocalRay& r, Vec2& point, float& t) {
    if (!(std::fabs(r.direction.z) >= kParallel)) return false;
    // From z = -10 with direction z = 2, t is 5. A negative t means the plane lies behind the
    // ray's origin.
    t = -r.origin.z / r.direction.z;
    if (!(t >= 0.0f) || !std::isfinite(t)) return false;
    point = Vec2(r.origin + r.direction * t);
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool hasEnabledMask(const Node& node) {
    const RectMask* mask = exactComponent<RectMask>(node);
    return mask && mask->enabled();
}

struct Found {
    UiHit hit;
    int canvasRank = 0;
    std::vector<int> path;  // sibling indices from the canvas down: hierarchy order
};

// Front-most first: the later canvas, then the later element in hierarchy order.
bool inFront(const Found& a, const Found& b) {
    if (a.canvasRank != b.canvasRank) return a.canvasRank > b.canvasRank;
    // The arguments are swapped to put later paths first: {0, 2} comes before {0, 1}, and a child
    // {0, 1} before its parent {0}, because a prefix compares as smaller.
    return std::lexicographical_compare(b.path.begin(), b.path.end(), a.path.begin(), a.path.end());
}

class CanvasWalk {
public:
    CanvasWalk(Canvas& canvas, int rank, const Ray& ray, std::vector<Found>& out)
        : m_canvas(canvas), m_rank(rank), m_ray(ray), m_out(out) {}

    void run() {
        Node& root = *m_canvas.node();
        LocalRay local = carry(root.worldToLocal(), {m_ray.origin, m_ray.direction});
        visit(root, local, m_canvas.rect(), true);
    }

private:
    // The rectangle is in the node's own space. A node without a RectTransform is neither hit nor
    // clips, but its children are still visited, against an empty parent rectangle.
    void visit(Node& node, const LocalRay& ray, const Rect& rect, bool hasRect) {
        Vec2 point;
        float t = 0;
        const bool inside = hasRect && meetPlane(ray, point, t) && rect.contains(point);
        // Without a mask a miss does not end the descent, since children may reach beyond their
        // parent.
        if (hasRect && !inside && hasEnabledMask(node)) return;  // everything below is clipped away
        if (inside) addGraphics(node, t);
        for (size_t i = 0; i < node.childCount(); ++i) {
            Node& child = *node.child(i);
            if (!child.activeSelf() || child.isDestroyed()) continue;
            const RectTransform* rt = exactComponent<RectTransform>(child);
            // Pushed and popped around the visit, so that m_path names the node being visited when
            // addGraphics copies it. The canvas's own node has an empty path.
            m_path.push_back(static_cast<int>(i));
            visit(child, intoChild(child, ray), rt ? rt->rectIn(rect) : Rect{}, rt != nullptr);
            m_path.pop_back();
        }
    }

    void addGraphics(Node& node, float t) {
        for (auto& c : node.components()) {
            // The cast accepts any class derived from Graphic. Several graphics on one node each
            // give a hit, with equal paths.
            auto* graphic = dynamic_cast<Graphic*>(c.get());
            if (!graphic || !graphic->enabled() || !graphic->raycastTarget) continue;
            Found f;
            f.hit.node = &node;
            f.hit.graphic = graphic;
            f.hit.canvas = &m_canvas;
            f.hit.camera = m_canvas.camera;
            f.hit.worldPosition = m_ray.getPoint(t);
            f.hit.distance = t;
            f.canvasRank = m_rank;
            f.path = m_path;
            m_out.push_back(std::move(f));
        }
    }

    Canvas& m_canvas;
    int m_rank;
    Ray m_ray;
    std::vector<Found>& m_out;
    std::vector<int> m_path;
};

// A 3D hit inside a canvas counts only where every RectMask above it lets the ray through.
bool passesMasks(const Node& hitNode, const Node& canvasNode, const Ray& ray) {
    // Starts at the hit node itself and stops before the canvas's node. A mask on a node without a
    // RectTransform blocks nothing.
    for (const Node* n = &hitNode; n && n != &canvasNode; n = n->parent()) {
        if (!hasEnabledMask(*n)) continue;
        const RectTransform* rt = exactComponent<RectTransform>(*n);
        Vec2 local;
        if (rt && !(rt->raycastPlane(ray, local) && rt->rect().contains(local))) return false;
    }
    return true;
}

// Must give the same indices as CanvasWalk collects in m_path, because both kinds of path are
// sorted against each other.
std::vector<int> pathBelow(const Node& node, const Node& top) {
    std::vector<int> path;
    for (const Node* n = &node; n && n != &top; n = n->parent()) path.push_back(n->siblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

struct RankedCanvas {
    Canvas* canvas;
    float cameraDepth;
    int sceneIndex;
};

std::vector<RankedCanvas> canvasesInDrawOrder(Scene& scene) {
    std::vector<RankedCanvas> out;
    int index = 0;
    for (Canvas* canvas : Canvas::shownRootCanvases(scene)) {
        if (!canvas->enabled()) continue;
        // A canvas without a camera covers the screen over everything else.
        float depth = canvas->camera ? canvas->camera->depth : std::numeric_limits<float>::infinity();
        out.push_back({canvas, depth, index++});
    }
    // Ascending, so the canvas drawn last gets the highest rank. Two canvases without a camera
    // have equal, infinite depths and are told apart by sortingOrder, then by scene order.
    std::stable_sort(out.begin(), out.end(), [](const RankedCanvas& a, const RankedCanvas& b) {
        if (a.cameraDepth != b.cameraDepth) return a.cameraDepth < b.cameraDepth;
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.sceneIndex < b.sceneIndex;
    });
    return out;
}

}  // namespace

std::vector<UiHit> raycastUi(Scene& scene, Vec2 screenPoint) {
    std::vector<Found> found;
    std::vector<std::pair<RaycastHit, Camera*>> loose;  // 3D hits on no canvas
    const auto canvases = canvasesInDrawOrder(scene);
    for (size_t rank = 0; rank < canvases.size(); ++rank) {
        Canvas& canvas = *canvases[rank].canvas;
        const Ray ray = canvas.screenPointToRay(screenPoint);
        CanvasWalk(canvas, static_cast<int>(rank), ray, found).run();
        // Without a camera there is no far plane to limit a 3D cast, so such a canvas offers just
        // its graphics.
        if (!canvas.camera) continue;
        const float reach = std::max(canvas.camera->farClip, 0.0f);
        for (RaycastHit& hit : Physics::raycastAll(scene, ray, reach, Physics::layerBit(kUiLayer))) {
            Canvas* owner = Canvas::rootOf(*hit.node);
            if (!owner) {
                // The rays of several canvases can meet the same collider. It is kept once, with
                // the camera of the first canvas that found it.
                bool seen = std::any_of(loose.begin(), loose.end(),
                                        [&](const auto& h) { return h.first.collider == hit.collider; });
                if (!seen) loose.emplace_back(hit, canvas.camera);
                continue;
            }
            // A collider inside another canvas is skipped here: it counts in that canvas's own
            // pass, with that canvas's ray.
            if (owner != &canvas || !passesMasks(*hit.node, *canvas.node(), ray)) continue;
            Found f;
            f.hit.node = hit.node;
            f.hit.collider = hit.collider;
            f.hit.canvas = &canvas;
            f.hit.camera = canvas.camera;
            f.hit.worldPosition = hit.point;
            f.hit.distance = hit.distance;
            f.canvasRank = static_cast<int>(rank);
            f.path = pathBelow(*hit.node, *canvas.node());
            found.push_back(std::move(f));
        }
    }
    // Stable, so on one node graphics stay ahead of colliders, in the order they were found.
    std::stable_sort(found.begin(), found.end(), inFront);
    std::stable_sort(loose.begin(), loose.end(),
                     [](const auto& a, const auto& b) { return a.first.distance < b.first.distance; });

    std::vector<UiHit> hits;
    hits.reserve(found.size() + loose.size());
    for (Found& f : found) hits.push_back(f.hit);
    // These hits leave graphic and canvas at their defaults.
    for (const auto& [h, camera] : loose) {
        UiHit hit;
        hit.node = h.node;
        hit.collider = h.collider;
        hit.camera = camera;
        hit.worldPosition = h.point;
        hit.distance = h.distance;
        hits.push_back(hit);
    }
    return hits;
}

}  // namespace fp
