/*
 * Turns a recipe and its skeleton into a fleshed, skinned and animated model. buildDinosaur lays
 * out the joints, wraps the bones in simple solids, polygonizes and simplifies them, ties the
 * vertices to the joints and last moves mesh and joints together into the model's units. All
 * motion comes from poseAt: posedMesh bends the mesh with it directly, and dinosaurModel samples
 * it into keyframes. Joints stand in their list after their parents, and the code that builds
 * matrices and nodes relies on that order.
 */
#include "models/Dinosaur.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "common/Parallel.h"
#include "common/Polygonize.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;
// Together under the 30k triangles a fleshed dinosaur may have.
constexpr size_t kBodyTriangles = 15000, kJawTriangles = 1800, kEyeTriangles = 240, kFeatureTriangles = 7000;

// The direction square to the tangent within the y-z plane, flipped if needed to point upwards:
// tangents (0, 0, 1) and (0, 0, -1) both give (0, 1, 0). The tangent needs a y or z part, or there
// is nothing to normalize.
glm::vec3 upFrom(const glm::vec3& tangent) {
    glm::vec3 up = glm::normalize(glm::vec3(0, tangent.z, -tangent.y));
    return up.y < 0 ? -up : up;
}

// Clamping t keeps the nearest point between the ends. A segment without length counts as the
// point a, which covers joints whose segmentEnd was never moved.
float segmentDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 ab = b - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 1e-12f ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

std::vector<int> pointsOf(const Skeleton& sk, const char* region) {
    std::vector<int> out;
    for (size_t i = 0; i < sk.spine.size(); ++i)
        if (sk.spine[i].region == region) out.push_back(static_cast<int>(i));
    return out;
}

// The parent must already be in the list. The bone starts out as a mere point; callers stretch it
// by setting segmentEnd once they know the next joint.
int addJoint(std::vector<Joint>& joints, const std::string& name, int parent, Joint::Role role, const glm::vec3& at,
             int chainIndex = 0) {
    Joint j;
    j.name = name;
    j.parent = parent;
    j.role = role;
    j.position = at;
    j.segmentEnd = at;
    j.chainIndex = chainIndex;
    joints.push_back(j);
    return static_cast<int>(joints.size() - 1);
}

// Joints along a run of backbone points, `n` of them, from the end nearest the hips.
std::vector<int> addChain(std::vector<Joint>& joints, const Skeleton& sk, std::vector<int> run, int n, int parent,
                          Joint::Role role, const char* name) {
    std::vector<int> chain;
    // An empty run gives an empty chain, and buildArmature then hangs the next part on the joint
    // before it.
    n = std::min(n, static_cast<int>(run.size()));
    for (int k = 0; k < n; ++k) {
        // Spreads the joints evenly, each a fifth of a step into its share: 12 points and 4 joints
        // give 0.6, 3.6, 6.6 and 9.6, so points 0, 3, 6 and 9.
        size_t at = static_cast<size_t>(std::floor((float(k) + 0.2f) * float(run.size()) / float(n)));
        at = std::min(at, run.size() - 1);
        int j = addJoint(joints, name + std::to_string(k + 1), chain.empty() ? parent : chain.back(), role,
                         sk.spine[static_cast<size_t>(run[at])].position, k);
        if (!chain.empty()) joints[static_cast<size_t>(chain.back())].segmentEnd = joints[static_cast<size_t>(j)].position;
        chain.push_back(j);
    }
    return chain;
}

// Builds the tree from the hips outwards: tail and back hang on the hips, neck and front limbs on
// the chest, the head on the neck and the jaw on the head. Parts that the skeleton lacks are
// bridged by the nearest joint before them.
std::vector<Joint> buildArmature(const Recipe& recipe, const Skeleton& sk) {
    std::vector<Joint> joints;
    std::vector<int> tail = pointsOf(sk, "tail"), hips = pointsOf(sk, "hips"), back = pointsOf(sk, "back"),
                     neck = pointsOf(sk, "neck");
    glm::vec3 hipsAt(0);
    if (!hips.empty()) {
        for (int i : hips) hipsAt += sk.spine[static_cast<size_t>(i)].position;
        hipsAt /= float(hips.size());
    } else if (!sk.spine.empty()) {
        // Without hip points the root sits at the tail's last point, taken here before the tail is
        // reversed, or at the first backbone point if there is no tail.
        hipsAt = sk.spine[static_cast<size_t>(tail.empty() ? 0 : tail.back())].position;
    }
    const int root = addJoint(joints, "Hips", -1, Joint::Role::Hips, hipsAt);
    std::reverse(tail.begin(), tail.end());  // from the hips outwards
    std::vector<int> tailChain = addChain(joints, sk, tail, recipe.body.tailJoints, root, Joint::Role::Tail, "Tail");
    if (!tailChain.empty() && !sk.spine.empty())
        joints[static_cast<size_t>(tailChain.back())].segmentEnd = sk.spine.front().position;
    std::vector<int> backChain = addChain(joints, sk, back, recipe.body.backJoints, root, Joint::Role::Back, "Spine");
    const int chest = backChain.empty() ? root : backChain.back();
    std::vector<int> neckChain = addChain(joints, sk, neck, recipe.body.neckJoints, chest, Joint::Role::Neck, "Neck");
    const int neckEnd = neckChain.empty() ? chest : neckChain.back();
    const int head = addJoint(joints, "Head", neckEnd, Joint::Role::Head, recipe.body.headJoint);
    joints[static_cast<size_t>(head)].segmentEnd = recipe.body.snout;
    // Whichever joint comes before the head reaches up to it: the last of the neck, without a neck
    // the last of the back, and without both the hips.
    joints[static_cast<size_t>(neckEnd)].segmentEnd = recipe.body.headJoint;
    if (!backChain.empty()) joints[static_cast<size_t>(root)].segmentEnd = joints[static_cast<size_t>(backChain.front())].position;
    if (!backChain.empty() && !neckChain.empty())
        joints[static_cast<size_t>(backChain.back())].segmentEnd = joints[static_cast<size_t>(neckChain.front())].position;
    const int jaw = addJoint(joints, "Jaw", head, Joint::Role::Jaw, recipe.body.jawJoint);
    joints[static_cast<size_t>(jaw)].segmentEnd = recipe.body.snout;

    // A limb is described once and mirrored by the sign of x. Its four points make three bones,
    // bone s running from point s to s + 1, and each new joint becomes the parent of the next.
    for (const Limb& limb : recipe.limbs)
        for (float side : {1.0f, -1.0f}) {
            const std::string suffix = side > 0 ? "_L" : "_R";
            auto at = [&](int i) { return glm::vec3(limb.joints[i].x * side, limb.joints[i].y, limb.joints[i].z); };
            const char* names[3] = {limb.front ? "Arm" : "Thigh", limb.front ? "Forearm" : "Shin",
                                    limb.front ? "Hand" : "Foot"};
            const Joint::Role roles[3] = {Joint::Role::Upper, Joint::Role::Lower, Joint::Role::Foot};
            int parent = limb.front ? chest : root;
            for (int s = 0; s < 3; ++s) {
                parent = addJoint(joints, names[s] + suffix, parent, roles[s], at(s));
                joints[static_cast<size_t>(parent)].segmentEnd = at(s + 1);
                joints[static_cast<size_t>(parent)].side = side;
                joints[static_cast<size_t>(parent)].front = limb.front;
            }
        }
    return joints;
}

// The lowest toe of all limbs, or 0 when the recipe has none and the start value is left standing.
float groundOf(const Recipe& recipe) {
    float ground = 1e30f;
    for (const Limb& l : recipe.limbs) ground = std::min(ground, l.joints[3].y);
    return ground < 1e29f ? ground : 0.0f;
}

// Strings cones between neighbouring backbone points, then adds limbs, head and extras to the same
// shape, so that they share one blend.
Shape bodyShape(const Recipe& recipe, const Skeleton& sk) {
    Shape shape(recipe.body.blend);
    for (size_t i = 0; i + 1 < sk.spine.size(); ++i) {
        const SpinePoint &p = sk.spine[i], &q = sk.spine[i + 1];
        if (p.flesh <= 0 || q.flesh <= 0) continue;
        // The flesh hangs below the bones: its centre line is moved down by fleshDrop, square to
        // the backbone, and the flesh values serve as the cone's radii.
        shape.add(Primitive::cone(p.position - upFrom(p.tangent) * p.fleshDrop, q.position - upFrom(q.tangent) * q.fleshDrop,
                                  p.flesh, q.flesh));
    }
    if (!sk.spine.empty() && sk.spine.back().flesh > 0) {
        const SpinePoint& last = sk.spine.back();
        // Closes the gap between the last backbone point and the head joint, narrowing a little on
        // the way.
        shape.add(Primitive::cone(last.position - upFrom(last.tangent) * last.fleshDrop, recipe.body.headJoint, last.flesh,
                                  last.flesh * 0.85f));
    }
    const float ground = groundOf(recipe);
    for (const Limb& limb : recipe.limbs)
        for (float side : {1.0f, -1.0f}) {
            auto at = [&](int i) { return glm::vec3(limb.joints[i].x * side, limb.joints[i].y, limb.joints[i].z); };
            const glm::vec3& f = limb.flesh;
            glm::vec3 ankle = at(2), toes = at(3);
            // A foot that reaches the ground stands on it with its sole; a short arm hangs free.
            if (toes.y <= ground + 0.01f) {
                // The centres are raised by the cone's own radii so that its underside meets the
                // ground. With ground 0 and f.z 0.1 the ankle is at least 0.1 high and the toes
                // lie at 0.07, which is also their radius.
                ankle.y = std::max(ankle.y, ground + f.z);
                toes.y = ground + f.z * 0.7f;
            }
            shape.add(Primitive::cone(at(0), at(1), f.x, f.y));
            shape.add(Primitive::cone(at(1), ankle, f.y, f.z));
            shape.add(Primitive::cone(ankle, toes, f.z, f.z * 0.7f));
        }
    addPrims(shape, recipe.body.head);
    addPrims(shape, recipe.body.extra);
    return shape;
}

// Blends from the back's tint to the paler belly tint by how far the normal points down: n.y of
// 0.5 or more gives 0, a level normal 0.45, straight down 1. The mesh needs its final normals, one
// per vertex.
std::vector<glm::vec4> bodyColors(const TriMesh& mesh) {
    std::vector<glm::vec4> colors;
    for (const glm::vec3& n : mesh.normals) {
        float belly = std::clamp(0.45f - n.y * 0.9f, 0.0f, 1.0f);
        glm::vec3 c = glm::mix(glm::vec3(0.78f, 0.80f, 0.76f), glm::vec3(1.0f, 0.97f, 0.88f), belly);
        colors.emplace_back(c, 1.0f);
    }
    return colors;
}

void paint(TriMesh& mesh, const glm::vec3& color) { mesh.colors.assign(mesh.positions.size(), glm::vec4(color, 1.0f)); }

// Each vertex follows the bones nearest to it, blended smoothly over the nearest four.
void weighByDistance(const std::vector<Joint>& joints, const TriMesh& mesh, size_t first, float softness,
                     const std::vector<bool>& allowed, SkinWeights& skin) {
    for (size_t v = first; v < mesh.positions.size(); ++v) {
        // The four nearest bones, kept sorted. Slots left at 1e30 were never filled, and at least
        // one joint must be allowed or the weights would have no sum to be divided by.
        std::pair<float, int> best[4] = {{1e30f, 0}, {1e30f, 0}, {1e30f, 0}, {1e30f, 0}};
        for (size_t j = 0; j < joints.size(); ++j) {
            if (!allowed[j]) continue;
            float d = segmentDistance(mesh.positions[v], joints[j].position, joints[j].segmentEnd);
            std::pair<float, int> c{d, static_cast<int>(j)};
            // Insertion by swapping: the candidate takes the first slot it beats, and the bone
            // pushed out goes on as the candidate for the slots behind.
            for (auto& slot : best)
                if (c.first < slot.first) std::swap(c, slot);
        }
        glm::vec4 w(0);
        glm::u16vec4 ids(0);
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            if (best[k].first > 1e29f) continue;
            float d = best[k].first;
            // Softness keeps the weight finite for a vertex on the bone itself and sets how wide
            // the blend is. With softness 1, distances 1 and 2 weigh 1/4 and 1/25.
            float weight = 1.0f / ((d * d + softness) * (d * d + softness));
            w[k] = weight;
            ids[k] = static_cast<uint16_t>(best[k].second);
            sum += weight;
        }
        w /= sum;
        // Tiny shares only blur the bones; give them to the strongest one.
        for (int k = 1; k < 4; ++k)
            if (w[k] < 0.02f) {
                // Shares of 0.70, 0.20, 0.09 and 0.01 become 0.71, 0.20, 0.09 and 0; slot 0 holds
                // the nearest bone and so the largest share.
                w[0] += w[k];
                w[k] = 0;
                ids[k] = 0;
            }
        w /= (w.x + w.y + w.z + w.w);
        skin.joints[v] = ids;
        skin.weights[v] = w;
    }
}

// Ties the vertices from first up to but not including last to one joint with full weight, so the
// part moves without bending.
void weighRigid(const TriMesh& mesh, size_t first, size_t last, int joint, SkinWeights& skin) {
    for (size_t v = first; v < last; ++v) {
        skin.joints[v] = glm::u16vec4(static_cast<uint16_t>(joint), 0, 0, 0);
        skin.weights[v] = glm::vec4(1, 0, 0, 0);
    }
    (void)mesh;
}

// Measures to the whole bone, not just to its joint. On a tie the earlier joint wins, and with
// none allowed the answer is joint 0.
int nearestJoint(const std::vector<Joint>& joints, const glm::vec3& p, const std::vector<bool>& allowed) {
    int best = 0;
    float bestD = 1e30f;
    for (size_t j = 0; j < joints.size(); ++j) {
        if (!allowed[j]) continue;
        float d = segmentDistance(p, joints[j].position, joints[j].segmentEnd);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(j);
        }
    }
    return best;
}

int jointWith(const std::vector<Joint>& joints, Joint::Role role) {
    for (size_t j = 0; j < joints.size(); ++j)
        if (joints[j].role == role) return static_cast<int>(j);
    return 0;
}

// The pitch acts first and the yaw turns the result. The parts are returned as x, y, z, w, while
// glm's quaternion constructor takes w first, so skinMatrices has to reorder them.
glm::vec4 rotation(float pitchDegrees, float yawDegrees) {
    glm::quat q = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1, 0, 0));
    q = glm::normalize(q);
    return {q.x, q.y, q.z, q.w};
}

// Eases from 0 at a to 1 at b, level at both ends and 0.5 midway. a and b must differ.
float smooth(float a, float b, float t) {
    float x = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

}  // namespace

const char* clipName(Clip clip) {
    switch (clip) {
        case Clip::Idle: return "idle";
        case Clip::Walk: return "walk";
        case Clip::Bite: return "bite";
    }
    return "idle";
}

float clipLength(Clip clip) { return clip == Clip::Idle ? 2.0f : 1.0f; }

// Gives a joint's departure from its rest pose: a shift and a turn relative to its parent. Idle
// and walk are built from sines with whole cycles per clip, so their last moment equals their
// first and they loop without a jump. Shifts scale with dino.length, which has to be set
// beforehand.
JointPose poseAt(const Dinosaur& dino, size_t index, Clip clip, float t) {
    const Joint& j = dino.joints[index];
    const auto k = static_cast<float>(j.chainIndex);
    float pitch = 0, yaw = 0;
    glm::vec3 offset(0);
    const float L = dino.length;
    if (clip == Clip::Idle) {
        const float ph = 2 * kPi * t / clipLength(clip);
        switch (j.role) {
            case Joint::Role::Hips: offset.y = 0.003f * L * std::sin(ph); break;
            case Joint::Role::Back: pitch = 1.0f * std::sin(ph); break;
            // Each link lags 0.6 radians behind the one before it, so the sway runs along the tail
            // as a wave.
            case Joint::Role::Tail: yaw = 3.0f * std::sin(ph - 0.6f * k); break;
            case Joint::Role::Neck: pitch = 2.0f * std::sin(ph + 0.8f); break;
            case Joint::Role::Head: yaw = 6.0f * std::sin(ph); pitch = 2.0f * std::sin(ph + 0.5f); break;
            // This form stays between 0 and 4 degrees, so the jaw opens from its rest position and
            // never turns past it.
            case Joint::Role::Jaw: pitch = 4.0f * (0.5f - 0.5f * std::cos(ph)); break;
            default: break;
        }
    } else if (clip == Clip::Walk) {
        const float ph = 2 * kPi * t / clipLength(clip);
        // Diagonal legs move together: the left hind with the right front.
        const float leg = ph + (j.side > 0 ? 0.0f : kPi) + (j.front ? kPi : 0.0f);
        // With the phase above, the left hind leg has 0 and the right front leg two half turns,
        // which is the same point of the cycle; the other pair is half a cycle away.
        const float stride = dino.walkStride * (j.front ? 0.8f : 1.0f);
        const float swing = stride * std::sin(leg);
        // The lower leg bends only in the half of the cycle in which swing is growing, and stays
        // straight in the other.
        const float bend = stride * 0.9f * std::max(0.0f, std::cos(leg));
        switch (j.role) {
            // Twice the walk's frequency: the body dips once for each of the two steps in a cycle.
            case Joint::Role::Hips: offset.y = -0.01f * L * std::cos(2 * ph); break;
            case Joint::Role::Back: yaw = 2.0f * std::sin(ph); break;
            case Joint::Role::Tail: yaw = 7.0f * std::sin(ph - 0.7f * k); break;
            case Joint::Role::Neck: pitch = 3.0f * std::sin(2 * ph); yaw = -2.0f * std::sin(ph); break;
            case Joint::Role::Head: pitch = 3.0f * std::sin(2 * ph + 0.6f); break;
            case Joint::Role::Upper: pitch = swing; break;
            case Joint::Role::Lower: pitch = bend; break;
            // Undoes most of the turn inherited from the two bones above. At swing 0 and bend 18
            // the foot turns by -14.4, leaving 3.6 degrees.
            case Joint::Role::Foot: pitch = -(swing + bend) * 0.8f; break;
            default: break;
        }
    } else {
        // A ramp up times a ramp down: the lunge is full from 0.35 to 0.55 seconds, while the jaw
        // is wide open at 0.3 and shut by 0.48, before the body draws back. Both are 0 at the
        // clip's ends, so the bite starts and finishes in the rest pose.
        const float lunge = smooth(0.05f, 0.35f, t) * (1.0f - smooth(0.55f, 0.95f, t));
        const float open = smooth(0.05f, 0.3f, t) * (1.0f - smooth(0.36f, 0.48f, t));
        switch (j.role) {
            case Joint::Role::Hips: offset.z = 0.03f * L * lunge; break;
            case Joint::Role::Back: pitch = 2.0f * lunge; break;
            case Joint::Role::Tail: pitch = -3.0f * lunge; break;
            case Joint::Role::Neck: pitch = 7.0f * lunge; break;
            case Joint::Role::Head: pitch = -10.0f * open + 4.0f * lunge; break;
            case Joint::Role::Jaw: pitch = 34.0f * open; break;
            default: break;
        }
    }
    return {offset, rotation(pitch, yaw)};
}

Dinosaur buildDinosaur(const Recipe& recipe, const Skeleton& sk, int threads) {
    Dinosaur dino;
    dino.name = recipe.name;
    dino.color = recipe.body.color;
    dino.walkStride = recipe.body.walkStride;
    dino.joints = buildArmature(recipe, sk);

    Shape body = bodyShape(recipe, sk);
    // The jaw is a shape of its own because it must swing as one piece; blended into the body, the
    // two could not part.
    Shape jaw(recipe.body.blend * 0.5f);
    addPrims(jaw, recipe.body.jaw);
    Shape eyes(0), glints(0);
    const glm::vec3 outward = glm::normalize(glm::vec3(1.0f, 0.25f, 0.35f));
    for (float side : {1.0f, -1.0f}) {
        glm::vec3 eye(recipe.body.eye.x * side, recipe.body.eye.y, recipe.body.eye.z);
        eyes.add(Primitive::sphere(eye, recipe.body.eyeRadius));
        glm::vec3 out(outward.x * side, outward.y, outward.z);
        // The glint's centre lies at 0.75 of the eye's radius and its own radius is 0.32, so it
        // reaches 1.07 and stands just clear of the eyeball.
        glints.add(Primitive::sphere(eye + out * recipe.body.eyeRadius * 0.75f, recipe.body.eyeRadius * 0.32f));
    }
    const float cell = sk.length / 150.0f;
    TriMesh parts[4];
    const Shape* shapes[4] = {&body, &jaw, &eyes, &glints};
    // Small parts get finer cells; at the body's cell size their form would be lost.
    const float cells[4] = {cell, cell * 0.7f, recipe.body.eyeRadius / 5, recipe.body.eyeRadius / 6};
    const size_t budgets[4] = {kBodyTriangles, kJawTriangles, kEyeTriangles, kEyeTriangles / 2};
    // Each task writes only its own entry of parts, so the threads need no lock.
    parallelFor(4, threads, [&](size_t i) {
        parts[i] = polygonize(*shapes[i], shapes[i]->bounds(), cells[i], PolygonizeLimits{200});
        simplifyMesh(parts[i], budgets[i], 0.01f);
    });
    // Colours come after simplification, since there must be one for each vertex that is left.
    parts[0].colors = bodyColors(parts[0]);
    paint(parts[1], glm::vec3(0.95f, 0.88f, 0.80f));
    paint(parts[2], glm::vec3(0.07f, 0.06f, 0.08f));
    paint(parts[3], glm::vec3(1.0f));

    std::vector<bool> bodyJoints(dino.joints.size(), true);
    // Keeps the skin of the head and throat from being dragged along when the jaw opens. Features
    // picked by nearestJoint skip the jaw as well.
    bodyJoints[static_cast<size_t>(jointWith(dino.joints, Joint::Role::Jaw))] = false;
    const int head = jointWith(dino.joints, Joint::Role::Head), jawJoint = jointWith(dino.joints, Joint::Role::Jaw);

    TriMesh& mesh = dino.mesh;
    appendMesh(mesh, parts[0]);
    // The square of 2% of the skeleton's length, since weighByDistance adds it to squared
    // distances.
    const float softness = std::pow(sk.length * 0.02f, 2.0f);
    dino.skin.joints.assign(mesh.positions.size(), glm::u16vec4(0));
    dino.skin.weights.assign(mesh.positions.size(), glm::vec4(1, 0, 0, 0));
    weighByDistance(dino.joints, mesh, 0, softness, bodyJoints, dino.skin);
    // Adds a part and its weights in one go, so the skin arrays stay as long as the vertex list.
    auto appendRigid = [&](const TriMesh& part, int joint) {
        size_t first = mesh.positions.size();
        appendMesh(mesh, part);
        dino.skin.joints.resize(mesh.positions.size());
        dino.skin.weights.resize(mesh.positions.size());
        weighRigid(mesh, first, mesh.positions.size(), joint, dino.skin);
    };
    appendRigid(parts[1], jawJoint);
    appendRigid(parts[2], head);
    appendRigid(parts[3], head);
    // Horns, plates and spikes ride on the bone nearest to them.
    size_t featureTriangles = 0;
    // The total is needed before the first feature is cut, so that all shrink by the same ratio.
    for (const Atom& atom : sk.atoms)
        if (atom.onBody) featureTriangles += atom.mesh.triangleCount();
    for (const Atom& atom : sk.atoms) {
        if (!atom.onBody || atom.mesh.positions.empty()) continue;
        TriMesh feature = atom.mesh;
        // Over budget, each feature gets its proportional share: with 14000 triangles in all, one
        // of 1000 is cut towards 1000 * 7000 / 14000 = 500. Within the budget they stay as they
        // are.
        if (featureTriangles > kFeatureTriangles)
            simplifyMesh(feature, atom.mesh.triangleCount() * kFeatureTriangles / featureTriangles, 0.02f);
        paint(feature, glm::vec3(1.0f, 0.93f, 0.80f));
        appendRigid(feature, nearestJoint(dino.joints, atom.bounds.centre(), bodyJoints));
    }

    // Into the completed model's units.
    const float F = recipe.scaleFactor, S = recipe.placementScale;
    // Comes last because the bones, the atoms' bounds and the softness above are all in the
    // skeleton's units. Mesh and joints take the same step, so the weights still fit, and an even
    // scale with a shift leaves the normals' directions alone.
    auto toModel = [&](const glm::vec3& p) { return (p * F - recipe.placement) / S; };
    for (glm::vec3& p : mesh.positions) p = toModel(p);
    for (Joint& j : dino.joints) {
        j.position = toModel(j.position);
        j.segmentEnd = toModel(j.segmentEnd);
    }
    // Measured after the conversion, so that the shifts in poseAt come out in the model's units.
    dino.length = mesh.bounds().size().z;
    return dino;
}

namespace {

// For each joint, the matrix that carries a vertex from the rest pose to the posed one. The
// parent's matrix is read from the same list, so parents must come first.
std::vector<glm::mat4> skinMatrices(const Dinosaur& dino, Clip clip, float t) {
    std::vector<glm::mat4> world(dino.joints.size());
    std::vector<glm::mat4> out(dino.joints.size());
    for (size_t j = 0; j < dino.joints.size(); ++j) {
        const Joint& joint = dino.joints[j];
        glm::vec3 parentAt = joint.parent >= 0 ? dino.joints[static_cast<size_t>(joint.parent)].position : glm::vec3(0);
        JointPose pose = poseAt(dino, j, clip, t);
        glm::quat q(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z);
        glm::mat4 local = glm::translate(glm::mat4(1.0f), joint.position - parentAt + pose.offset) * glm::mat4_cast(q);
        world[j] = joint.parent >= 0 ? world[static_cast<size_t>(joint.parent)] * local : local;
        // Takes the vertex into the joint's own space before the posed matrix brings it back; with
        // no shift or turn the two cancel out.
        out[j] = world[j] * glm::translate(glm::mat4(1.0f), -joint.position);
    }
    return out;
}

}  // namespace

// Each vertex is the weighted mean of where its joints would carry it. Reading from dino.mesh and
// writing to the copy leaves the rest pose intact.
TriMesh posedMesh(const Dinosaur& dino, Clip clip, float time) {
    std::vector<glm::mat4> m = skinMatrices(dino, clip, time);
    TriMesh out = dino.mesh;
    for (size_t v = 0; v < out.positions.size(); ++v) {
        glm::vec4 p(0), n(0);
        for (int k = 0; k < 4; ++k) {
            float w = dino.skin.weights[v][k];
            if (w <= 0) continue;
            const glm::mat4& mk = m[dino.skin.joints[v][k]];
            p += w * (mk * glm::vec4(dino.mesh.positions[v], 1.0f));
            n += w * (mk * glm::vec4(dino.mesh.normals[v], 0.0f));
        }
        out.positions[v] = glm::vec3(p);
        // Opposite turns can cancel a blended normal; the rest normal then stands in, as a zero
        // vector cannot be normalized.
        out.normals[v] = glm::length(glm::vec3(n)) > 1e-12f ? glm::normalize(glm::vec3(n)) : dino.mesh.normals[v];
    }
    return out;
}

// Writes the joints as a node tree under the armature, with the skinned body beside it, and then
// one animation per clip. The list of nodes runs parallel to dino.joints, so a joint's index finds
// its node, its inverse bind and the vertices' weights.
GlbBuilder dinosaurModel(const Dinosaur& dino) {
    GlbBuilder glb;
    const int root = glb.addNode(dino.name);
    const int armature = glb.addNode("Armature");
    glb.addChild(root, armature);
    std::vector<int> nodes;
    for (const Joint& j : dino.joints) {
        glm::vec3 parentAt = j.parent >= 0 ? dino.joints[static_cast<size_t>(j.parent)].position : glm::vec3(0);
        int node = glb.addNode(j.name, j.position - parentAt);
        glb.addChild(j.parent >= 0 ? nodes[static_cast<size_t>(j.parent)] : armature, node);
        nodes.push_back(node);
    }
    const int material = glb.addMaterial("mat_" + dino.name, glm::vec4(dino.color, 1.0f), false);
    const int mesh = glb.addMesh(dino.name + "_Body", dino.mesh, material, &dino.skin);
    const int body = glb.addNode("Body");
    glb.addChild(root, body);
    glb.setMesh(body, mesh);
    std::vector<glm::mat4> inverseBinds;
    // The rest pose has no turns, so moving back by the joint's position is the whole inverse, as
    // in skinMatrices.
    for (const Joint& j : dino.joints) inverseBinds.push_back(glm::translate(glm::mat4(1.0f), -j.position));
    glb.setSkin(body, glb.addSkin(dino.name + "_Skin", nodes, inverseBinds, armature));
    glb.setExtras(body, extrasObject({{"tag", textValue("Opponent")}, {"collider", textValue("mesh")}}));

    for (Clip clip : kClips) {
        // Both ends are sampled: 25 keys over 2 seconds lie 1/12 second apart, 21 keys over 1
        // second lie 0.05 apart.
        const int keys = clip == Clip::Idle ? 25 : 21;
        std::vector<AnimationTrack> tracks;
        for (size_t j = 0; j < dino.joints.size(); ++j) {
            AnimationTrack turn, move;
            turn.node = move.node = nodes[j];
            turn.path = AnimationTrack::Path::Rotation;
            move.path = AnimationTrack::Path::Translation;
            bool turns = false, moves = false;
            const Joint& joint = dino.joints[j];
            glm::vec3 rest = joint.position - (joint.parent >= 0 ? dino.joints[static_cast<size_t>(joint.parent)].position
                                                                 : glm::vec3(0));
            for (int k = 0; k < keys; ++k) {
                float t = clipLength(clip) * float(k) / float(keys - 1);
                JointPose pose = poseAt(dino, j, clip, t);
                turn.times.push_back(t);
                move.times.push_back(t);
                turn.values.push_back(pose.rotation);
                // A translation key replaces the node's own translation, so the rest offset from
                // the parent has to be part of it.
                move.values.emplace_back(rest + pose.offset, 0.0f);
                // w is the cosine of half the angle, so this is passed at about half a degree.
                // Joints that stay below it in every key get no rotation track.
                turns = turns || std::abs(pose.rotation.w) < 0.99999f;
                moves = moves || glm::length(pose.offset) > 1e-6f;
            }
            if (turns) tracks.push_back(turn);
            if (moves) tracks.push_back(move);
        }
        std::vector<AnimationEvent> events;
        // The two moments are half a cycle apart, where the legs' swing is at its opposite
        // extremes.
        if (clip == Clip::Walk) events = {{0.25f, "Play_Audio", 0}, {0.75f, "Play_Audio", 0}};
        // At 0.45 seconds the jaw has about 5 of its 34 degrees left to close.
        if (clip == Clip::Bite) events = {{0.45f, "Play_Audio", 1}};
        glb.addAnimation(clipName(clip), tracks, events);
    }
    glb.setSceneRoots({root});
    return glb;
}

}  // namespace assetgen
