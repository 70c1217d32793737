// The shadow-mapping program files of the demo game folder, apart from the
// pictures so that the game's render tests draw with the very files the
// generator writes.
#include "shader_files.h"

namespace gamedata {

// Writes two GLSL files at the top of the output folder. In the vertex stage eye.z is negative in
// front of the camera, so Fog = (FogEnd - distance) / (FogEnd - FogStart). That is 1 at FogStart
// and 0 at FogEnd, and the fragment stage mixes further towards FogColor as it falls. With
// FogStart 10, FogEnd 50 and eye.z -30 it is 20 / 40 = 0.5. The max with 0.001 keeps equal start
// and end from dividing by zero. Facing keeps both signs of the light term, so a face seen from
// behind is lit on its back side. Uv flips V before scaling.
void MakeShaders(const Output& out) {
  // Lit per vertex like the game's other meshes; the light's texture
  // coordinates and the fog's share are linear in the position, so they too
  // are worked out per vertex and interpolated exactly.
  out.WriteText("shadowmap_vp.glsl",
                {"#version 330 core",
                 "// Shadow-mapped level, vertex stage: the light (front and back faces),",
                 "// the position in the light's depth map and the fog's share, for the",
                 "// fragment stage to look up and mix.",
                 "layout(location = 0) in vec3 Position;",
                 "layout(location = 1) in vec3 Normal;",
                 "layout(location = 2) in vec2 TexCoord;",
                 "uniform mat4 ModelViewMatrix;",
                 "uniform mat4 ProjectionMatrix;",
                 "uniform mat3 NormalMatrix;",
                 "uniform mat4 EyeToLightMatrix;",
                 "uniform vec2 UvScale;",
                 "uniform vec3 LightPosition;  // eye space",
                 "uniform float FogStart;",
                 "uniform float FogEnd;",
                 "out vec4 LightCoord;",
                 "out vec2 Uv;",
                 "out vec2 Facing;  // towards the light: front face, back face",
                 "out float Fog;    // the fog's share before clamping",
                 "void main() {",
                 "  vec4 eye = ModelViewMatrix * vec4(Position, 1.0);",
                 "  float facing = dot(normalize(NormalMatrix * Normal), normalize(LightPosition - eye.xyz));",
                 "  Facing = vec2(max(facing, 0.0), max(-facing, 0.0));",
                 "  LightCoord = EyeToLightMatrix * eye;",
                 "  Fog = (FogEnd + eye.z) / max(FogEnd - FogStart, 0.001);",
                 "  Uv = vec2(TexCoord.x, 1.0 - TexCoord.y) * UvScale;",
                 "  gl_Position = ProjectionMatrix * eye;",
                 "}"});
  // The fragment stage picks Facing.x or Facing.y by gl_FrontFacing. It keeps 35 per cent of the
  // direct light where textureProj reports shadow (lit 0) and all of it where lit is 1; ambient is
  // never reduced. textureProj divides by LightCoord.w, so its answer means nothing for w <= 0,
  // and that case is overridden. TextureMode 2 replaces the lit colour with the texel, so lighting
  // is lost in that mode, and any mode other than 1 or 2 ignores the texture. The text itself
  // defines no ALPHA_TEST.
  out.WriteText("shadowmap_fp.glsl",
                {"#version 330 core",
                 "// Shadow-mapped level, fragment stage: ShadowMap is the light's depth map",
                 "// compared with GL_LEQUAL. Lit as the game lights its meshes, with most of",
                 "// the light's direct part taken away where the map says something stands",
                 "// in its way.",
                 "uniform sampler2DShadow ShadowMap;",
                 "uniform sampler2D DiffuseMap;",
                 "uniform vec4 DiffuseColor;",
                 "uniform vec3 Ambient;",
                 "uniform vec3 LightDiffuse;",
                 "uniform int TextureMode;  // 0 none, 1 modulate, 2 replace",
                 "uniform float AlphaTest;",
                 "uniform bool FogOn;",
                 "uniform vec3 FogColor;",
                 "in vec4 LightCoord;",
                 "in vec2 Uv;",
                 "in vec2 Facing;",
                 "in float Fog;",
                 "out vec4 FragColor;",
                 "void main() {",
                 "  float lit = textureProj(ShadowMap, LightCoord);",
                 "  // Behind the light or past its far plane the map knows nothing: lit.",
                 "  if (LightCoord.w <= 0.0 || LightCoord.z > LightCoord.w) lit = 1.0;",
                 "  float facing = gl_FrontFacing ? Facing.x : Facing.y;",
                 "  vec4 colour = DiffuseColor;",
                 "  colour.rgb *= Ambient + LightDiffuse * facing * mix(0.35, 1.0, lit);",
                 "  vec4 texel = texture(DiffuseMap, Uv);",
                 "  if (TextureMode == 1) colour *= texel;",
                 "  else if (TextureMode == 2) colour = texel;",
                 "  // The game defines ALPHA_TEST 0 where the test can drop nothing: with no",
                 "  // discard, hidden fragments are rejected before they are shaded.",
                 "#if ALPHA_TEST",
                 "  if (colour.a < AlphaTest) discard;",
                 "#endif",
                 "  if (FogOn) colour.rgb = mix(FogColor, colour.rgb, clamp(Fog, 0.0, 1.0));",
                 "  FragColor = colour;",
                 "}"});
}

}  // namespace gamedata
