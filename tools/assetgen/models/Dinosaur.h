#pragma once
// The fleshed, skinned dinosaur: a smooth body over the skeleton, an armature that follows the
// backbone and the limbs, and the idle, walk and bite clips. Built in the completed model's
// units: a point p of the skeleton lands at (p * scaleFactor - placement) / placementScale.
#include <string>
#include <vector>

#include "common/GltfWriter.h"
#include "models/Recipe.h"
#include "models/Skeleton.h"

namespace assetgen {

struct Joint {
    enum class Role { Hips, Tail, Back, Neck, Head, Jaw, Upper, Lower, Foot };
    std::string name;
    int parent = -1;      // index into the joints; -1: directly under the armature node
    Role role = Role::Hips;
    int chainIndex = 0;   // place along the tail, back or neck, from the hips outwards
    float side = 0;       // +1 left (+x), -1 right, 0 middle
    bool front = false;   // a front limb
    glm::vec3 position;   // rest position in the model
    glm::vec3 segmentEnd; // the joint's bone ends here (for skin weights)
};

enum class Clip { Idle, Walk, Bite };
inline constexpr Clip kClips[] = {Clip::Idle, Clip::Walk, Clip::Bite};
const char* clipName(Clip clip);
float clipLength(Clip clip);

struct JointPose {
    glm::vec3 offset{0};     // added to the rest translation
    glm::vec4 rotation{0, 0, 0, 1};  // quaternion x, y, z, w
};

struct Dinosaur {
    std::string name;
    glm::vec3 color{0.5f};
    std::vector<Joint> joints;
    TriMesh mesh;            // rest pose, with normals and colours
    SkinWeights skin;
    float walkStride = 25;
    float length = 1;        // of the model, along z
};

// Builds the body and armature; `threads` workers mesh its parts.
Dinosaur buildDinosaur(const Recipe& recipe, const Skeleton& skeleton, int threads);
JointPose poseAt(const Dinosaur& dino, size_t joint, Clip clip, float time);
// The rest mesh deformed by the clip at `time` (for previews).
TriMesh posedMesh(const Dinosaur& dino, Clip clip, float time);
// The glTF file: root node, the armature as its first child, the body mesh with its
// "Opponent" mesh collider, and the three clips with their sound events.
GlbBuilder dinosaurModel(const Dinosaur& dino);

}  // namespace assetgen
