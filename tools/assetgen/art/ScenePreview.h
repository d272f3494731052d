#pragma once
// A quick look at generated models for review: a flat-shaded, z-buffered perspective picture
// of a glTF file as the game's camera would see it (x mirrored into the game's left-handed space).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "art/Glb.h"

namespace assetgen {

struct PreviewCamera {
    glm::vec3 eye{0};     // game space
    glm::vec3 target{0, 0, 1};
    float verticalFov = 60;  // degrees
    int width = 640, height = 360;
    glm::vec3 sky{0.62f, 0.82f, 0.95f};
};

class ScenePreview {
public:
    explicit ScenePreview(const PreviewCamera& camera);
    void draw(const GlbFile& file);
    bool write(const std::string& file) const;

private:
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 colour, bool doubleSided, bool unlit);
    PreviewCamera m_camera;
    glm::vec3 m_right, m_up, m_forward;
    std::vector<float> m_depth;
    std::vector<uint8_t> m_rgba;
};

}  // namespace assetgen
