/*
 * Holds the GLSL text of the renderer's programs as raw strings. The mesh vertex shader feeds
 * either the lit mesh fragment shader or the outline one, the particle shaders form a pair, and
 * one UI vertex shader serves three fragment shaders. The two stages of a program meet through
 * varyings matched by name and type, so renaming an `out` means changing each fragment shader that
 * reads it. Attribute locations are written into the text and must agree with the attrib constants
 * in GlResourceCache.h.
 */
#include "platform/glrender/GlShaderSources.h"

namespace fp::shaders {

// Each slot takes four vec4s: slot 2 reads uSlots[8] to uSlots[10] as matrix rows and uSlots[11]
// as colour. Skinning comes before the slot's matrix and divides the blended rows by the weight
// sum; a sum of 1e-4 or less leaves the vertex unbent. The outline shift is multiplied by w to
// cancel the perspective divide: width 3 in a viewport 1200 wide gives 2 * 3 / 1200 = 0.005, which
// is 3 pixels for a horizontal normal. lightFacing repeats the formula of kMeshFragment, so a
// change to one belongs in both.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aSlot;
#ifdef SKINNED
layout(location = 5) in vec4 aJoints;
layout(location = 6) in vec4 aWeights;
uniform vec4 uJoints[3 * MAX_JOINTS];
#endif
uniform vec4 uSlots[4 * MAX_SLOTS];
uniform mat4 uViewProjection;
#ifdef OUTLINE
uniform vec2 uViewportSize;
uniform float uOutlineWidth;
#else
// 2: lit here, per vertex, for both faces (faint translucent surfaces); see kMeshFragment.
uniform int uLit;
uniform float uRim;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPosition;
out vec4 vFrontLight;
out vec4 vBackLight;

// The light falling on a surface facing `n`: colour in rgb, the rim added on top in a.
vec4 lightFacing(vec3 n, vec3 toCamera) {
    float sun = max(dot(n, uSunDirection), 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    float facing = max(dot(n, toCamera), 0.0);
    return vec4(ambient + uSunColor * sun, uRim * pow(1.0 - facing, 3.0));
}
#endif
out vec3 vNormal;
out vec3 vWorldPosition;
out vec2 vUv;
out vec4 vColor;

// Rows r0..r2 of an affine matrix applied to a direction that must stay perpendicular to
// surfaces: dividing by each axis' squared scale keeps it right under rotation and scaling.
vec3 transformNormal(vec4 r0, vec4 r1, vec4 r2, vec3 n) {
    vec3 scale2 = r0.xyz * r0.xyz + r1.xyz * r1.xyz + r2.xyz * r2.xyz;
    vec3 m = n / max(scale2, vec3(1e-12));
    return vec3(dot(r0.xyz, m), dot(r1.xyz, m), dot(r2.xyz, m));
}

void main() {
    int s = int(aSlot + 0.5) * 4;
    vec4 r0 = uSlots[s];
    vec4 r1 = uSlots[s + 1];
    vec4 r2 = uSlots[s + 2];
    vec4 position = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
#ifdef SKINNED
    vec4 j0 = vec4(0.0), j1 = vec4(0.0), j2 = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
        int j = int(aJoints[i] + 0.5) * 3;
        float w = aWeights[i];
        j0 += uJoints[j] * w;
        j1 += uJoints[j + 1] * w;
        j2 += uJoints[j + 2] * w;
        total += w;
    }
    if (total > 1e-4) {
        j0 /= total;
        j1 /= total;
        j2 /= total;
        position = vec4(dot(j0, position), dot(j1, position), dot(j2, position), 1.0);
        normal = transformNormal(j0, j1, j2, normal);
    }
#endif
    vec3 world = vec3(dot(r0, position), dot(r1, position), dot(r2, position));
    vec3 worldNormal = transformNormal(r0, r1, r2, normal);
    vNormal = worldNormal;
    vWorldPosition = world;
    vUv = aUv;
    vColor = aColor * uSlots[s + 3];
    gl_Position = uViewProjection * vec4(world, 1.0);
#ifndef OUTLINE
    if (uLit == 2) {
        vec3 toCamera = normalize(uCameraPosition - world);
        float len = length(worldNormal);
        vec3 n = len > 1e-6 ? worldNormal / len : toCamera;
        vFrontLight = lightFacing(n, toCamera);
        vBackLight = lightFacing(-n, toCamera);
    } else {
        vFrontLight = vec4(1.0);
        vBackLight = vec4(1.0);
    }
#endif
#ifdef OUTLINE
    vec2 screenNormal = (uViewProjection * vec4(worldNormal, 0.0)).xy * uViewportSize;
    float len = length(screenNormal);
    if (len > 1e-6)
        gl_Position.xy += screenNormal / len * (2.0 * uOutlineWidth / uViewportSize) * gl_Position.w;
#endif
}
)";

// uLit: 0 unlit, 1 lit per pixel, 2 lit per vertex (the light arrives in vFrontLight and
// vBackLight).
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorldPosition;
in vec2 vUv;
in vec4 vColor;
in vec4 vFrontLight;
in vec4 vBackLight;
uniform sampler2D uTexture;
uniform int uLit;
uniform float uRim;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPosition;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    if (uLit == 0) {
        fragColor = base;
        return;
    }
    if (uLit == 2) {
        vec4 light = gl_FrontFacing ? vFrontLight : vBackLight;
        fragColor = vec4(base.rgb * light.rgb + vec3(light.a), base.a);
        return;
    }
    vec3 n = vNormal;
    float len = length(n);
    vec3 toCamera = normalize(uCameraPosition - vWorldPosition);
    n = len > 1e-6 ? n / len : toCamera;
    if (!gl_FrontFacing) n = -n;
    float sun = max(dot(n, uSunDirection), 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    float facing = max(dot(n, toCamera), 0.0);
    float rim = uRim * pow(1.0 - facing, 3.0);
    fragColor = vec4(base.rgb * (ambient + uSunColor * sun) + vec3(rim), base.a);
}
)";

// Pairs with kMeshVertex built with OUTLINE. Its inputs mirror that variant's outputs, which is
// why vFrontLight and vBackLight are absent; the vertex colour and texture have no effect here.
const char* const kOutlineFragment = R"(
in vec3 vNormal;
in vec3 vWorldPosition;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uOutlineColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = uOutlineColor; }
)";

// Applies no world matrix, so the quad corners must already be in world space and turned to the
// camera when they are put in the buffer.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// With uSoftDot at 1 no texture is read: alpha falls off as (1 - r) squared, so uv (0.5, 0.5)
// keeps it all, (0.75, 0.5) keeps a quarter and the rim has none. The clamp matters in the
// corners, where r is about 1.41 and the square of a negative number would make them visible
// again.
const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uSoftDot;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uSoftDot == 1) {
        float r = length(vUv * 2.0 - 1.0);
        c.a *= clamp(1.0 - r, 0.0, 1.0) * clamp(1.0 - r, 0.0, 1.0);
    } else {
        c *= texture(uTexture, vUv);
    }
    fragColor = c;
}
)";

// UI vertices arrive in clip space (the canvas works them out). A glyph atlas holds the
// distance to the glyph's edge, the edge at 0.5.
const char* const kUiVertex = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = aPosition;
}
)";

// The vertex colour tints the picture and its alpha fades it; opaque white leaves the picture as
// it is.
const char* const kUiPictureFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Leaves out vUv although kUiVertex writes it: an output that the fragment stage does not read
// still links.
const char* const kUiSolidFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The smoothing band follows how fast the distance changes per pixel, so edges stay about equally
// sharp at any text size: a change of 0.1 gives an edge of 0.075 and a ramp from 0.425 to 0.575.
// The floor of 1e-4 keeps the two smoothstep limits apart where the distance is flat, as equal
// limits give an undefined result.
const char* const kUiGlyphFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    // A grey atlas arrives as grey colour with full alpha, a white one as alpha: take either.
    float d = min(t.r, t.a);
    float edge = max(fwidth(d) * 0.75, 1e-4);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - edge, 0.5 + edge, d));
}
)";

}  // namespace fp::shaders
