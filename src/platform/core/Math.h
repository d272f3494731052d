#pragma once
// Math types of the engine. World space is left-handed: +x right, +y up, +z forward.
// Euler angles are degrees, applied z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace fp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Mat3 = glm::mat3;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const Color&) const = default;
    Vec4 toVec4() const { return {r, g, b, a}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

enum class Space { Self, World };

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Rotation from Euler degrees: z first, then x, then y.
Quat quatFromEuler(const Vec3& eulerDegrees);
// Euler degrees (each in [0, 360)) of a rotation, inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+z) looks along `forward` with its up close to `up`.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
float lerp(float a, float b, float t);
float clamp01(float v);
float repeatAngle(float degrees);  // into [0, 360)

}  // namespace fp
