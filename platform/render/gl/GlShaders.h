#pragma once

// GLSL 3.30 core sources of the renderer's programs. The lit program comes in variants, each
// source preceded by "#version 330 core" and its defines: TEXTURED (0 or 1) and SHADOW_TAPS (0,
// 1 or 4), so that no pixel pays for a branch or a lookup it does not need. Software
// rasterisers spend most of a frame in the fragment stage: everything that is affine in the
// world (texture coordinates from the world, the shadow map's coordinates, the view depth for
// the fog) and the lighting of these low-polygon meshes is worked out per vertex.
namespace lh::gl_shaders {

inline constexpr const char* kVersion = "#version 330 core\n";

// Instanced meshes: the instance's model matrix in attributes 3 to 6.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uNormalOffset;
uniform vec3 uEye;
uniform vec3 uViewAxis;
uniform vec2 uFog;
uniform float uWorldUV;
uniform float uTiling;
out vec2 vUV;
out vec3 vLit;
out vec3 vSun;
out float vFog;
out vec3 vShadow;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    // The cofactors of the model's 3x3 part turn normals as its inverse transpose does.
    mat3 cof = mat3(cross(iM1.xyz, iM2.xyz), cross(iM2.xyz, iM0.xyz), cross(iM0.xyz, iM1.xyz));
    vec3 n = normalize(cof * aNormal);
    float ndl = max(dot(n, uLightDir), 0.0);
    vec3 sun = uColor.rgb * uLightColor * ndl;
#if SHADOW_TAPS > 0
    vLit = uColor.rgb * uAmbient + sun * (1.0 - uShadowStrength);
    vSun = sun * uShadowStrength;
    // Looked up a little off the surface, along its normal, so it does not shadow itself.
    vec4 s = uLightViewProj * vec4(w.xyz + n * uNormalOffset, 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
#else
    vLit = uColor.rgb * uAmbient + sun;
    vSun = vec3(0.0);
    vShadow = vec3(0.0);
#endif
    vUV = mix(aUV, w.xz, uWorldUV) * uTiling;
    vFog = (dot(w.xyz - uEye, uViewAxis) - uFog.x) / (uFog.y - uFog.x);
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec2 vUV;
in vec3 vLit;
in vec3 vSun;
in float vFog;
in vec3 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uFogColor;
uniform float uShadowTexel;
out vec4 fragColor;
void main() {
#if TEXTURED
    vec3 base = texture(uTex, vUV).rgb;
#else
    vec3 base = vec3(1.0);
#endif
#if SHADOW_TAPS == 4
    float h = 0.5 * uShadowTexel;
    float lit = 0.25 * (texture(uShadow, vShadow + vec3(-h, -h, 0.0)) +
                        texture(uShadow, vShadow + vec3(h, -h, 0.0)) +
                        texture(uShadow, vShadow + vec3(-h, h, 0.0)) +
                        texture(uShadow, vShadow + vec3(h, h, 0.0)));
    vec3 c = base * (vLit + vSun * lit);
#elif SHADOW_TAPS == 1
    vec3 c = base * (vLit + vSun * texture(uShadow, vShadow));
#else
    vec3 c = base * vLit;
#endif
    fragColor = vec4(mix(c, uFogColor, clamp(vFog, 0.0, 1.0)), 1.0);
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// One triangle over the whole screen at the far plane, drawn after the world so that only the
// pixels nothing covers pay for it. The direction to each corner is linear across the screen,
// so it is interpolated and only normalised per pixel.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvProjRotation;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vec4 d = uInvProjRotation * vec4(p, 1.0, 1.0);
    vDir = d.xyz / d.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float t = clamp(vDir.y * inversesqrt(dot(vDir, vDir)), 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
}
)";

// Flat 2D shapes in clip space (the minimap's marks).
inline constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec2 aPos;
void main() {
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

inline constexpr const char* kFlatFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = uColor;
}
)";

} // namespace lh::gl_shaders
