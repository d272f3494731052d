/*
 * Turns a recipe into named bone pieces and then into triangle meshes. layOutSkeleton appends
 * backbone, limbs and free parts to one Skeleton in that order, adds a spine point per vertebra on
 * the way, and then measures the length along z. A piece carries a shape and a detail size;
 * meshAtoms has to run afterwards, because it weighs that detail against the length to choose a
 * grid cell before it shares out the triangle budget. Left pieces lie at +x and right ones at -x.
 * addPrims applies the same mirroring to a shape the caller owns.
 */
#include "models/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "common/Parallel.h"
#include "common/Polygonize.h"

namespace assetgen {

namespace {

const glm::vec3 kSide(1, 0, 0);

glm::vec3 mirrorX(glm::vec3 v) { return {-v.x, v.y, v.z}; }

// A mirrored primitive has its points reflected in x. Its turn about x stays as it is while the
// turns about y and z change sign, which is how a rotation looks in that mirror: (10, 20, 30)
// becomes (10, -20, -30).
Primitive toPrimitive(const PrimSpec& p, bool mirrored) {
    auto at = [&](glm::vec3 v) { return mirrored ? mirrorX(v) : v; };
    glm::vec3 turn = mirrored ? glm::vec3(p.turn.x, -p.turn.y, -p.turn.z) : p.turn;
    switch (p.kind) {
        case PrimSpec::Kind::Sphere:
            return Primitive::sphere(at(p.a), p.ra);
        case PrimSpec::Kind::Ellipsoid:
            return Primitive::ellipsoid(at(p.a), p.radii, axesFromEuler(turn));
        case PrimSpec::Kind::Cone:
            return Primitive::cone(at(p.a), at(p.b), p.ra, p.rb);
        case PrimSpec::Kind::Box:
            return Primitive::box(at(p.a), p.radii, p.ra, axesFromEuler(turn));
    }
    // Reached only by a kind outside the enum; the switch returns for the four named ones.
    return Primitive::sphere(at(p.a), 0.01f);
}

// Smallest size among the primitives that add material, used to choose the meshing grid. A cone
// counts by its thicker end, so a horn that tapers to a point does not drive the result to zero.
// With nothing but holes in the list the result is 0.05.
float finestRadius(const std::vector<PrimSpec>& prims) {
    float r = 1e30f;
    for (const PrimSpec& p : prims) {
        if (p.subtract) continue;
        switch (p.kind) {
            case PrimSpec::Kind::Sphere: r = std::min(r, p.ra); break;
            case PrimSpec::Kind::Cone: r = std::min(r, std::max(p.ra, p.rb)); break;
            default: r = std::min(r, std::min(p.radii.x, std::min(p.radii.y, p.radii.z))); break;
        }
    }
    return r < 1e29f ? r : 0.05f;
}

// Catmull-Rom through the points, sampled densely, then walked by arc length.
class Curve {
public:
    // Needs at least two points, since at() reads the stretch between the first two samples. Three
    // points give 2 * 32 samples plus the last point, 65 in all.
    explicit Curve(const std::vector<glm::vec2>& yz) {
        std::vector<glm::vec3> p;
        for (const glm::vec2& v : yz) p.emplace_back(0, v.x, v.y);
        const int n = static_cast<int>(p.size());
        for (int i = 0; i + 1 < n; ++i) {
            // The curve needs a neighbour on both sides of a segment, so the end points stand in
            // for the ones that do not exist.
            glm::vec3 p0 = p[static_cast<size_t>(std::max(i - 1, 0))], p1 = p[static_cast<size_t>(i)];
            glm::vec3 p2 = p[static_cast<size_t>(i + 1)], p3 = p[static_cast<size_t>(std::min(i + 2, n - 1))];
            for (int s = 0; s < 32; ++s) {
                float t = float(s) / 32.0f;
                float t2 = t * t, t3 = t2 * t;
                m_points.push_back(0.5f * (2.0f * p1 + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                           (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3));
            }
        }
        m_points.push_back(p.back());
        // Running length up to each sample, starting at 0, so m_lengths[i] belongs to m_points[i]
        // and never decreases.
        m_lengths.push_back(0);
        for (size_t i = 1; i < m_points.size(); ++i)
            m_lengths.push_back(m_lengths.back() + glm::length(m_points[i] - m_points[i - 1]));
    }
    float length() const { return m_lengths.back(); }
    // Point and unit tangent at fraction f of the length.
    void at(float f, glm::vec3& point, glm::vec3& tangent) const {
        float s = std::clamp(f, 0.0f, 1.0f) * length();
        // Finds the first sample at or beyond s. Starting at 1 and stopping at the last sample
        // keeps both i - 1 and i valid, even for f = 0 or f = 1.
        size_t i = 1;
        while (i + 1 < m_lengths.size() && m_lengths[i] < s) ++i;
        float seg = m_lengths[i] - m_lengths[i - 1];
        // Repeated points make a stretch of no length; this guard and the one on the tangent avoid
        // dividing by zero there.
        float t = seg > 1e-9f ? (s - m_lengths[i - 1]) / seg : 0;
        point = glm::mix(m_points[i - 1], m_points[i], t);
        glm::vec3 d = m_points[i] - m_points[i - 1];
        tangent = glm::length(d) > 1e-9f ? glm::normalize(d) : glm::vec3(0, 0, 1);
    }

private:
    std::vector<glm::vec3> m_points;
    std::vector<float> m_lengths;
};

struct Vertebra {
    glm::vec3 c, t, up;
    float r, spine, rib, spacing;
};

// Adds one vertebra: the centrum, then the optional neural spine, side processes and chevron.
// `along` is the position in the tail from tip to hips, and 1 in other regions, so the limits on
// it thin out only the tail's end.
void addVertebra(Shape& bone, const Vertebra& v, const SpineSection& s, float along) {
    // The centrum spans 84% of the spacing. Vertebrae 0.1 apart get cones 0.084 long, with 0.016
    // left between their ends.
    const float half = v.spacing * 0.42f;
    bone.add(Primitive::cone(v.c - v.t * half, v.c + v.t * half, v.r, v.r * 0.95f));
    if (v.spine > 0.01f) {
        glm::vec3 base = v.c + v.up * v.r * 0.5f;
        // The tangent points to the head, so subtracting it leans the spine back towards the tail,
        // by a quarter of its height.
        glm::vec3 tip = v.c + v.up * (v.r + v.spine) - v.t * v.spine * 0.25f;
        float thick = std::max(v.r * 0.42f, v.spacing * 0.22f);
        bone.add(Primitive::cone(base, tip, thick, thick * 0.65f));
    }
    const bool processes = s.region != "neck" && (s.region != "tail" || along > 0.4f);
    if (processes)
        for (float side : {1.0f, -1.0f})
            bone.add(Primitive::cone(v.c + kSide * side * v.r * 0.5f, v.c + kSide * side * v.r * 2.0f + v.up * v.r * 0.3f,
                                     v.r * 0.38f, v.r * 0.24f));
    if (s.chevrons && along > 0.15f) {
        float h = std::max(v.spine, v.r * 1.5f) * 0.7f;
        bone.add(Primitive::cone(v.c - v.up * v.r * 0.7f, v.c - v.up * (v.r + h) - v.t * h * 0.2f, v.r * 0.38f,
                                 v.r * 0.24f));
    }
}

void addRib(Shape& bone, const Vertebra& v, float side, float ribWidth) {
    const float L = v.rib, W = L * ribWidth;
    const glm::vec3 x = kSide * side;
    const glm::vec3 pts[] = {v.c + x * v.r * 1.3f + v.up * v.r * 0.3f, v.c + x * W * 0.95f - v.up * L * 0.12f,
                             v.c + x * W - v.up * L * 0.5f - v.t * L * 0.05f,
                             v.c + x * W * 0.62f - v.up * L * 0.92f - v.t * L * 0.12f};
    const float thick = std::max(v.r * 0.42f, L * 0.045f);
    for (int i = 0; i < 3; ++i)
        bone.add(Primitive::cone(pts[i], pts[i + 1], thick * (1.0f - 0.12f * float(i)), thick * (0.88f - 0.12f * float(i))));
}

void layOutSpine(const Recipe& recipe, Skeleton& sk) {
    for (const SpineSection& s : recipe.spine) {
        Curve curve(s.points);
        // The bone piece of each vertebra.
        std::vector<size_t> groupOf;
        // Seven vertebrae in groups of 3 give 0 0 0 1 1 1 2, the last piece being shorter. An
        // explicit list {2, 3} gives 0 0 1 1 1.
        if (s.groups.empty())
            for (int i = 0; i < s.count; ++i) groupOf.push_back(static_cast<size_t>(i / s.group));
        else
            for (size_t g = 0; g < s.groups.size(); ++g) groupOf.insert(groupOf.end(), static_cast<size_t>(s.groups[g]), g);
        // Without vertebrae there is no last entry to read below and no count to divide by.
        if (groupOf.empty()) continue;
        const int groups = static_cast<int>(groupOf[groupOf.size() - 1] + 1);
        std::vector<Atom> bones(static_cast<size_t>(groups)), ribsL(static_cast<size_t>(groups)),
            ribsR(static_cast<size_t>(groups));
        const float spacing = curve.length() / float(s.count);
        for (int i = 0; i < s.count; ++i) {
            // Vertebrae sit in the middle of equal stretches: four of them lie at 0.125, 0.375,
            // 0.625 and 0.875 of the length, half a spacing from either end.
            const float f = (float(i) + 0.5f) / float(s.count);
            Vertebra v;
            curve.at(f, v.c, v.t);
            // A quarter turn of the tangent in the y-z plane. Where the curve runs back towards
            // the tail the result points down, hence the flip.
            v.up = glm::normalize(glm::vec3(0, v.t.z, -v.t.y));
            if (v.up.y < 0) v.up = -v.up;
            v.r = glm::mix(s.radius.x, s.radius.y, f);
            v.spine = glm::mix(s.spine.x, s.spine.y, f);
            v.rib = glm::mix(s.ribs.x, s.ribs.y, f);
            v.spacing = spacing;
            // Tail positions run from the tip (f = 0) to the hips (f = 1).
            const float along = s.region == "tail" ? f : 1.0f;
            const size_t g = groupOf[static_cast<size_t>(i)];
            addVertebra(bones[g].shape, v, s, along);
            // The thinnest vertebra of a piece sets its detail. The minimum starts from the Atom
            // default of 0.05, so a backbone piece never gets a coarser value than that.
            bones[g].detail = std::min(bones[g].detail, v.r * 0.45f);
            if (v.rib > 0.01f) {
                // Without splitRibs both names refer to the vertebra's own piece, so the ribs
                // merge into it.
                Atom& left = s.splitRibs ? ribsL[g] : bones[g];
                Atom& right = s.splitRibs ? ribsR[g] : bones[g];
                addRib(left.shape, v, 1.0f, s.ribWidth);
                addRib(right.shape, v, -1.0f, s.ribWidth);
                left.detail = std::min(left.detail, std::max(v.r * 0.42f, v.rib * 0.045f));
                right.detail = left.detail;
            }
            sk.spine.push_back({v.c, v.t, s.region, glm::mix(s.flesh.x, s.flesh.y, f), glm::mix(s.fleshDrop.x, s.fleshDrop.y, f)});
        }
        int index = 0;
        for (size_t g = 0; g < bones.size(); ++g) {
            const std::string id = std::to_string(index++);
            bones[g].name = s.region + "_" + id;
            bones[g].region = s.region;
            bones[g].shape.setBlend(s.radius.x * 0.25f);
            sk.atoms.push_back(std::move(bones[g]));
            // Ribs are added in left and right pairs, so the left shape being empty tells that
            // both are. A group without ribs gets no rib pieces.
            if (!ribsL[g].shape.empty()) {
                for (Atom* rib : {&ribsL[g], &ribsR[g]}) {
                    rib->name = s.region + "_ribs_" + id + (rib == &ribsL[g] ? "_L" : "_R");
                    rib->region = "ribs";
                    rib->shape.setBlend(s.radius.x * 0.2f);
                    sk.atoms.push_back(std::move(*rib));
                }
            }
        }
    }
}

// A shaft with one ball at `a` and two knuckles side by side near `b`, so the order of the ends
// matters. The ends must differ, as their direction is normalized.
void addLongBone(Shape& bone, glm::vec3 a, glm::vec3 b, float r) {
    bone.add(Primitive::cone(a, b, r * 0.8f, r * 0.72f));
    bone.add(Primitive::sphere(a, r * 1.3f));
    glm::vec3 d = glm::normalize(b - a);
    // The knuckles lie across the bone. A bone along z has a zero cross product, and the small x
    // offset keeps normalize defined; an axis that comes out mostly away from x is replaced by the
    // side axis.
    glm::vec3 across = glm::normalize(glm::cross(d, glm::vec3(0, 0, 1)) + glm::vec3(1e-4f, 0, 0));
    if (std::abs(across.x) < 0.3f) across = kSide;
    for (float s : {1.0f, -1.0f}) bone.add(Primitive::sphere(b - d * r * 0.4f + across * s * r * 0.55f, r * 0.95f));
}

void layOutLimbs(const Recipe& recipe, Skeleton& sk) {
    for (const Limb& limb : recipe.limbs)
        for (float side : {1.0f, -1.0f}) {
            const std::string suffix = side > 0 ? "_L" : "_R";
            auto at = [&](int i) { return glm::vec3(limb.joints[i].x * side, limb.joints[i].y, limb.joints[i].z); };
            Atom upper, lower, foot;
            upper.name = limb.name + "_upper" + suffix;
            lower.name = limb.name + "_lower" + suffix;
            foot.name = limb.name + "_foot" + suffix;
            upper.region = lower.region = foot.region = limb.name + suffix;
            const glm::vec3 j0 = at(0), j1 = at(1), j2 = at(2), j3 = at(3);
            addLongBone(upper.shape, j0, j1, limb.radius.x);
            // The lower leg starts just below the knee so the two bones stay apart.
            glm::vec3 down = glm::normalize(j2 - j1);
            // Passed from ankle to knee, so the two knuckles end up at the knee. That end stops
            // 0.9 upper-leg radii short of the joint: 0.09 for a radius of 0.1.
            addLongBone(lower.shape, j2 - down * limb.radius.y * 0.2f, j1 + down * limb.radius.x * 0.9f, limb.radius.y);
            // A second, thinner bone beside the first, on the side facing away from the body.
            lower.shape.add(Primitive::cone(j1 + down * limb.radius.x * 1.2f + kSide * side * limb.radius.y * 0.8f,
                                            j2 - down * limb.radius.y * 0.6f + kSide * side * limb.radius.y * 0.7f,
                                            limb.radius.y * 0.42f, limb.radius.y * 0.36f));
            Shape& feet = limb.splitFoot ? foot.shape : lower.shape;
            const float rf = limb.radius.z;
            glm::vec3 forward = j3 - j2;
            // Toes point straight ahead even when the leg splays sideways.
            forward.x = 0;
            for (int t = 0; t < limb.toes; ++t) {
                // Centres the toes on the ankle: three give -1, 0, 1 and two give -0.5, 0.5. With
                // a foot radius of 0.1, neighbours are then 0.21 apart at the base and fan out
                // further at the tips.
                float spread = (float(t) - float(limb.toes - 1) * 0.5f);
                glm::vec3 off = kSide * side * spread * rf * 2.1f;
                glm::vec3 base = j2 + forward * 0.55f + off;
                // The recipe's toe tip already sets most of the length; toeLength adds only a
                // fifth of itself beyond it. The middle toe has no offset, so ankle and toe tips
                // must differ in y or z for normalize to work.
                glm::vec3 tip = j3 + off * 1.5f + glm::normalize(forward + off * 2.0f) * limb.toeLength * 0.2f;
                feet.add(Primitive::cone(j2 + off * 0.35f, base, rf, rf * 0.8f));
                feet.add(Primitive::cone(base, tip, rf * 0.8f, rf * 0.35f));
            }
            if (limb.splitFoot) feet.add(Primitive::sphere(j2 + forward * 0.12f, rf * 1.4f));
            upper.shape.setBlend(limb.radius.x * 0.3f);
            lower.shape.setBlend(limb.radius.y * 0.3f);
            foot.shape.setBlend(rf * 0.4f);
            upper.detail = limb.radius.x * 0.7f;
            lower.detail = limb.radius.y * 0.4f;
            foot.detail = rf * 0.5f;
            sk.atoms.push_back(std::move(upper));
            sk.atoms.push_back(std::move(lower));
            // Otherwise the toes went into the lower leg and the foot piece is empty.
            if (limb.splitFoot) sk.atoms.push_back(std::move(foot));
        }
}

void layOutParts(const Recipe& recipe, Skeleton& sk) {
    for (const Part& part : recipe.parts) {
        for (int side = 0; side < (part.pair ? 2 : 1); ++side) {
            Atom atom;
            atom.name = part.name + (part.pair ? (side == 0 ? "_L" : "_R") : "");
            atom.region = part.region;
            atom.onBody = part.onBody;
            atom.shape.setBlend(part.blend);
            for (const PrimSpec& p : part.prims) {
                for (int copy = 0; copy < (p.mirror ? 2 : 1); ++copy) {
                    // Mirroring twice gives the original back. For the right piece of a pair, copy
                    // 0 is reflected to -x and the mirror copy returns to +x.
                    Primitive prim = toPrimitive(p, (copy == 1) != (side == 1));
                    if (p.subtract)
                        atom.shape.subtract(prim);
                    else
                        atom.shape.add(prim);
                }
            }
            atom.detail = finestRadius(part.prims) * 0.8f;
            sk.atoms.push_back(std::move(atom));
        }
    }
}

}  // namespace

// Appends to whatever the shape already holds. A primitive that asks for a mirror is still doubled
// just once when mirrorAll is set too.
void addPrims(Shape& shape, const std::vector<PrimSpec>& prims, bool mirrorAll) {
    for (const PrimSpec& p : prims)
        for (int copy = 0; copy < ((p.mirror || mirrorAll) ? 2 : 1); ++copy) {
            Primitive prim = toPrimitive(p, copy == 1);
            if (p.subtract)
                shape.subtract(prim);
            else
                shape.add(prim);
        }
}

Skeleton layOutSkeleton(const Recipe& recipe) {
    Skeleton sk;
    layOutSpine(recipe, sk);
    layOutLimbs(recipe, sk);
    layOutParts(recipe, sk);
    // The length comes from the bounds of the shapes, because meshes do not exist yet and
    // meshAtoms needs it to size its grid.
    Box all;
    for (const Atom& a : sk.atoms) all.add(a.shape.bounds());
    sk.length = all.size().z;
    return sk;
}

// Works in two parallel passes, and in both a worker changes only its own atom. The budget is a
// goal, not a limit, because of the minimum per atom.
void meshAtoms(Skeleton& sk, int threads, size_t triangleBudget) {
    // For a length of 10 the cells stay between 0.0192 and 0.0455. A detail of 0.05 asks for
    // 0.03125 and gets it; 0.02 asks for 0.0125 and is raised to 0.0192. The floor of 0.1 keeps
    // the cells above zero for an empty or flat skeleton.
    const float coarsest = std::max(sk.length, 0.1f) / 220.0f, finest = std::max(sk.length, 0.1f) / 520.0f;
    parallelFor(sk.atoms.size(), threads, [&](size_t i) {
        Atom& atom = sk.atoms[i];
        float cell = std::clamp(atom.detail / 1.6f, finest, coarsest);
        atom.mesh = polygonize(atom.shape, atom.shape.bounds(), cell, PolygonizeLimits{140});
    });
    // The shares need the full count before any mesh is simplified, so this sum has to stay
    // between the two passes.
    size_t total = 0;
    for (const Atom& a : sk.atoms) total += a.mesh.triangleCount();
    parallelFor(sk.atoms.size(), threads, [&](size_t i) {
        Atom& atom = sk.atoms[i];
        const double share = total ? double(atom.mesh.triangleCount()) / double(total) : 0;
        // With a budget of 200000, an atom holding 5% of the triangles aims for 10000. One holding
        // 0.05% would get 100 and is given 160, so that small bones keep their form.
        auto target = static_cast<size_t>(std::max(160.0, share * double(triangleBudget)));
        simplifyMesh(atom.mesh, target, 0.02f);
        // Taken after simplifying, which can move the surface.
        atom.bounds = atom.mesh.bounds();
    });
}

}  // namespace assetgen
