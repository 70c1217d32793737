// Private to the renderer: the sources of its own small GLSL programs.
#pragma once

namespace platform::shaders {

inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in ivec4 aBones;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform bool uSkinned;
uniform bool uFlipNormals;
uniform vec2 uUvScale;
uniform mat4 uBones[128];
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vDepth;
void main() {
  mat4 skin = mat4(1.0);
  if (uSkinned)
    skin = aWeights.x * uBones[aBones.x] + aWeights.y * uBones[aBones.y] +
           aWeights.z * uBones[aBones.z] + aWeights.w * uBones[aBones.w];
  vec4 world = uModel * skin * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel * skin) * (uFlipNormals ? -aNormal : aNormal);
  vUv = vec2(aUv.x, 1.0 - aUv.y) * uUvScale;
  vec4 eye = uView * world;
  vDepth = -eye.z;
  gl_Position = uProjection * eye;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vDepth;
uniform vec4 uDiffuse;
uniform sampler2D uTexture;
uniform int uTextureMode;  // 0 none, 1 modulate, 2 replace
uniform bool uLit;
uniform bool uLightOn;
uniform vec3 uLightPosition;
uniform vec3 uLightDiffuse;
uniform vec3 uAmbient;
uniform float uAlphaTest;
uniform bool uFog;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uFogColor;
out vec4 outColor;
void main() {
  vec4 color = uDiffuse;
  if (uLit) {
    // Two-sided lighting: back faces use the reversed normal.
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient;
    if (uLightOn) light += uLightDiffuse * max(dot(n, normalize(uLightPosition - vWorld)), 0.0);
    color.rgb *= light;
  }
  if (uTextureMode == 1) color *= texture(uTexture, vUv);
  else if (uTextureMode == 2) color = texture(uTexture, vUv);
  if (color.a < uAlphaTest) discard;
  if (uFog) {
    float f = clamp((uFogEnd - vDepth) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
    color.rgb = mix(uFogColor, color.rgb, f);
  }
  outColor = color;
}
)";

inline constexpr const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uProjection;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

inline constexpr const char* kFlatFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uMode;  // 0 colour, 1 picture, 2 coverage atlas (text)
uniform vec4 uColor;
uniform float uAlphaTest;
out vec4 outColor;
void main() {
  vec4 c = uColor;
  if (uMode == 1) c *= texture(uTexture, vUv);
  else if (uMode == 2) c.a *= texture(uTexture, vUv).r;
  if (c.a < uAlphaTest) discard;
  outColor = c;
}
)";

// Particles: a round soft sprite per particle, inner colour at the centre
// fading to the outer colour at the rim.
inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aInner;
layout(location = 3) in vec4 aOuter;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out vec4 vInner;
out vec4 vOuter;
void main() {
  vCorner = aCorner;
  vInner = aInner;
  vOuter = aOuter;
  gl_Position = uProjection * uView * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vInner;
in vec4 vOuter;
uniform float uBrightness;
out vec4 outColor;
void main() {
  float r = length(vCorner);
  if (r > 1.0) discard;
  vec4 c = mix(vInner, vOuter, r);
  c.a *= 1.0 - r * r;  // soft rim
  c.rgb *= uBrightness;
  outColor = c;
}
)";

}  // namespace platform::shaders
