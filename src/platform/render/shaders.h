// Private to the renderer: the sources of its own small GLSL programs.
#pragma once

namespace platform::shaders {

// The mesh programs are compiled per variant: the text below follows a
// header of #defines (TEX 0 none / 1 modulate / 2 replace, LIGHT 0 unlit /
// 1 ambient only / 2 ambient and the light, ALPHA_TEST, FOG, SKINNED, SKY).
// llvmpipe runs both sides of a branch on a uniform, so every branch left
// out of a variant is work not done for each pixel; without ALPHA_TEST there
// is no discard and the rasterizer can reject hidden fragments early.
// The light is worked out per vertex, as the fixed-function pipeline the
// game was made for did: a level has few vertices and a million pixels.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in ivec4 aBones;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform bool uFlipNormals;
uniform vec2 uUvScale;
#if SKINNED
uniform mat4 uBones[128];
#endif
uniform vec3 uLightPosition;
uniform vec3 uLightDiffuse;
uniform vec3 uAmbient;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec4 uDiffuse;
out vec2 vUv;
// The fog's share before clamping: linear in the eye-space depth, so
// interpolating it per pixel gives exactly what working it out there would.
out float vFog;
#if LIGHT > 1
// Two-sided lighting: back faces are lit as if their normal were reversed.
// The light comes times the diffuse colour, which is the same at every
// vertex of a draw: one product a vertex instead of one a pixel.
out vec3 vLightFront;
out vec3 vLightBack;
#endif
void main() {
#if SKINNED
  mat4 skin = aWeights.x * uBones[aBones.x] + aWeights.y * uBones[aBones.y] +
              aWeights.z * uBones[aBones.z] + aWeights.w * uBones[aBones.w];
  mat4 model = uModel * skin;
#else
  mat4 model = uModel;
#endif
  vec4 world = model * vec4(aPosition, 1.0);
#if LIGHT > 1
  vec3 normal = normalize(mat3(model) * (uFlipNormals ? -aNormal : aNormal));
  float facing = dot(normal, normalize(uLightPosition - world.xyz));
  vLightFront = uDiffuse.rgb * (uAmbient + uLightDiffuse * max(facing, 0.0));
  vLightBack = uDiffuse.rgb * (uAmbient + uLightDiffuse * max(-facing, 0.0));
#endif
  vUv = vec2(aUv.x, 1.0 - aUv.y) * uUvScale;
  vec4 eye = uView * world;
  vFog = (uFogEnd + eye.z) / max(uFogEnd - uFogStart, 0.001);
  gl_Position = uProjection * eye;
#if SKY
  // On the far plane: drawn after the world, it fills only what nothing hides.
  gl_Position.z = gl_Position.w;
#endif
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec2 vUv;
in float vFog;
#if LIGHT > 1
in vec3 vLightFront;
in vec3 vLightBack;
#endif
uniform vec4 uDiffuse;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform float uAlphaTest;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uFogColor;
out vec4 outColor;
void main() {
#if LIGHT > 1
  vec4 color = vec4(gl_FrontFacing ? vLightFront : vLightBack, uDiffuse.a);
#else
  vec4 color = uDiffuse;
#if LIGHT > 0
  color.rgb *= uAmbient;
#endif
#endif
#if TEX == 1
  color *= texture(uTexture, vUv);
#elif TEX == 2
  color = texture(uTexture, vUv);
#endif
#if ALPHA_TEST
  if (color.a < uAlphaTest) discard;
#endif
#if FOG
  float f = clamp(vFog, 0.0, 1.0);
  color.rgb = mix(uFogColor, color.rgb, f);
#endif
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

// Screen-space quads, per variant: MODE 0 colour, 1 picture, 2 coverage
// atlas (text); ALPHA_TEST only where no blending hides what is dropped.
inline constexpr const char* kFlatFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform float uAlphaTest;
out vec4 outColor;
void main() {
  vec4 c = uColor;
#if MODE == 1
  c *= texture(uTexture, vUv);
#elif MODE == 2
  c.a *= texture(uTexture, vUv).r;
#endif
#if ALPHA_TEST
  if (c.a < uAlphaTest) discard;
#endif
  outColor = c;
}
)";

// The motion blur: this frame and the two before it, weighted as laying each
// shown frame over the next at the blur's share would weigh them (the third
// takes the older frames' small rest).
inline constexpr const char* kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame0;
uniform sampler2D uFrame1;
uniform sampler2D uFrame2;
uniform vec3 uWeights;
out vec4 outColor;
void main() {
  vec3 c = uWeights.x * texture(uFrame0, vUv).rgb + uWeights.y * texture(uFrame1, vUv).rgb +
           uWeights.z * texture(uFrame2, vUv).rgb;
  outColor = vec4(c, 1.0);
}
)";

// A scene drawn smaller than the frame, stretched over it: nothing but the
// texture fetch, interpolated in screen space, which the software
// rasterizer has a fast way for.
inline constexpr const char* kStretchVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uProjection;
noperspective out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";
inline constexpr const char* kStretchFragment = R"(#version 330 core
noperspective in vec2 vUv;
uniform sampler2D uScene;
out vec4 outColor;
void main() { outColor = texture(uScene, vUv); }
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
