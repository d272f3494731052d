/*
 * Builds two small models in code and writes each under two encodings, so that the same content
 * exists in both forms. One is a rigid piece under an offset root, the other a tube skinned to two
 * joints with a clip. writeWriterFixture builds them anew for each encoding, because the encoding
 * is given to the GlbBuilder at construction.
 */
#include "common/WriterFixture.h"

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "art/MeshKit.h"
#include "common/GltfWriter.h"

namespace assetgen {

namespace {

GlbBuilder fixturePiece(GlbEncoding encoding) {
    GlbMesh mesh = lumpySphere(2, glm::vec3(1.6f, 0.7f, 0.9f), 0.25f, 7, glm::vec4(0.8f, 0.6f, 0.5f, 1), 0);
    // Without vertex colours, this model's colour comes from its material alone.
    mesh.colors.clear();
    const glm::vec3 centre(3.25f, -1.5f, 12.0f);
    GlbBuilder glb(encoding);
    const int root = glb.addNode("Piece", centre);
    const int bone = glb.addNode("Piece_Bone");
    glb.addChild(root, bone);
    glb.setMesh(bone, glb.addMesh("Piece", mesh, glb.addMaterial("mat_Fossil", glm::vec4(0.8f, 0.6f, 0.5f, 1), true)));
    glb.setExtras(bone, extrasObject({{"tag", textValue("Fossil")}, {"collider", textValue("mesh")}}));
    glb.setSceneRoots({root});
    return glb;
}

GlbBuilder fixtureSkinned(GlbEncoding encoding) {
    std::vector<glm::vec3> path;
    std::vector<float> radii;
    for (int i = 0; i <= 8; ++i) {
        // The path bends because x grows with the square of i: it ends at x = 6.4, z = 4, while
        // the radius falls from 0.6 to 0.2.
        path.emplace_back(0.1f * float(i * i), 0.5f, 0.5f * float(i));
        radii.push_back(0.6f - 0.05f * float(i));
    }
    const GlbMesh mesh = tube(path, radii, 10, glm::vec4(0.3f, 0.6f, 0.2f, 1), 0.3f, 11);
    SkinWeights skin;
    for (const glm::vec3& p : mesh.positions) {
        // The influence passes linearly from joint 0 to joint 1 along z: z = 1 gives weights 0.75
        // and 0.25. The clamp keeps both weights within 0 to 1 for vertices beyond the path's
        // ends.
        const float along = glm::clamp(p.z / 4.0f, 0.0f, 1.0f);
        skin.joints.emplace_back(0, 1, 0, 0);
        skin.weights.emplace_back(1.0f - along, along, 0, 0);
    }
    GlbBuilder glb(encoding);
    const int root = glb.addNode("Tube");
    const int hip = glb.addNode("Hip", glm::vec3(0, 0.5f, 0));
    const int tip = glb.addNode("Tip", glm::vec3(0.2f, 0, 2.0f));
    glb.addChild(root, hip);
    glb.addChild(hip, tip);
    const int body = glb.addNode("Body");
    glb.addChild(root, body);
    glb.setMesh(body, glb.addMesh("Tube_Body", mesh, glb.addMaterial("mat_Tube", glm::vec4(1), false), &skin));
    // Same order as the joint list {hip, tip}, which the indices 0 and 1 in the weights refer to.
    // The tip's matrix undoes hip plus tip offset, (0.2, 0.5, 2), so moving either node means
    // changing these too.
    const std::vector<glm::mat4> inverseBinds = {glm::translate(glm::mat4(1), -glm::vec3(0, 0.5f, 0)),
                                                 glm::translate(glm::mat4(1), -glm::vec3(0.2f, 0.5f, 2.0f))};
    glb.setSkin(body, glb.addSkin("Tube_Skin", {hip, tip}, inverseBinds, hip));
    AnimationTrack turn;
    turn.node = tip;
    turn.times = {0, 0.5f, 1};
    // Quaternions as x, y, z, w: a turn of 45 degrees about y (0.3826834 is the sine of 22.5) and
    // back to rest.
    turn.values = {glm::vec4(0, 0, 0, 1), glm::vec4(0, 0.3826834f, 0, 0.9238795f), glm::vec4(0, 0, 0, 1)};
    AnimationTrack move;
    move.node = tip;
    move.path = AnimationTrack::Path::Translation;
    move.times = {0, 1};
    // Starts at the tip's own node offset, so the clip begins in the rest pose.
    move.values = {glm::vec4(0.2f, 0, 2.0f, 0), glm::vec4(0.2f, 0.25f, 2.0f, 0)};
    glb.addAnimation("wag", {turn, move}, {{0.5f, "Play_Audio", 0}});
    glb.setSceneRoots({root});
    return glb;
}

}  // namespace

bool writeWriterFixture(const std::string& dir, std::string& error) {
    const struct {
        const char* folder;
        GlbEncoding encoding;
    } ways[] = {{"plain", {false, false}}, {"packed", {}}};
    for (const auto& way : ways) {
        const std::string folder = dir + "/" + way.folder;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // Only the writes decide success; the error code above merely keeps create_directories
        // from throwing. The first failure stops the run and leaves earlier files in place.
        if (!fixturePiece(way.encoding).writeFile(folder + "/Piece.glb", error)) return false;
        if (!fixtureSkinned(way.encoding).writeFile(folder + "/Skinned.glb", error)) return false;
    }
    return true;
}

}  // namespace assetgen
