#pragma once

// GLSL 3.30 core sources of the renderer's programs.
namespace lh::gl_shaders {

// Instanced meshes: the instance's model matrix in attributes 3 to 6.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform int uWorldUV;
uniform float uTiling;
out vec3 vNormal;
out vec2 vUV;
out vec3 vWorld;
out vec4 vShadow;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vUV = (uWorldUV == 1 ? w.xz : aUV) * uTiling;
    vShadow = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUV;
in vec3 vWorld;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uShadowStrength;
uniform int uUseShadow;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vUV) * uColor;
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uLightDir), 0.0);
    float lit = 1.0;
    if (uUseShadow == 1 && ndl > 0.0) {
        vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
        if (p.z < 1.0) {
            vec2 t = vec2(1.0 / 2048.0);
            lit = 0.25 * (texture(uShadow, vec3(p.xy + vec2(-t.x, -t.y) * 0.5, p.z)) +
                          texture(uShadow, vec3(p.xy + vec2(t.x, -t.y) * 0.5, p.z)) +
                          texture(uShadow, vec3(p.xy + vec2(-t.x, t.y) * 0.5, p.z)) +
                          texture(uShadow, vec3(p.xy + vec2(t.x, t.y) * 0.5, p.z)));
        }
    }
    float sun = ndl * mix(1.0 - uShadowStrength, 1.0, lit);
    vec3 c = base.rgb * (uAmbient + uLightColor * sun);
    float f = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, f), base.a);
}
)";

inline constexpr const char* kDepthVertex = R"(#version 330 core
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

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the whole screen; each pixel's view direction picks the sky's colour.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w);
    float t = clamp(dir.y, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
}
)";

// Flat 2D shapes in clip space (the minimap's icons).
inline constexpr const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void main() {
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

inline constexpr const char* kFlatFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = uColor;
}
)";

} // namespace lh::gl_shaders
