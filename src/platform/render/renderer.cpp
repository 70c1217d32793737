// Renderer set-up, GL state per material, the scene walk and the
// screen-space primitives. Object kinds have their own files (scene_kinds,
// billboards, water_draw, depth_map, hud); screenshots are in screenshot.cpp.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/render/depth_map.h"
#include "platform/render/shader_program.h"
#include "platform/scene/freeform.h"
#include "platform/scene/particles.h"
#include "platform/scene/water.h"
#include "platform/render/font.h"
#include "platform/render/gpu.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/shaders.h"

namespace platform {

int Renderer::Impl::Uniform(unsigned program, const char* name) {
  auto key = std::make_pair(program, std::string(name));
  auto it = uniforms.find(key);
  if (it != uniforms.end()) return it->second;
  int at = glGetUniformLocation(program, name);
  uniforms.emplace(key, at);
  return at;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  int major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 33) throw std::runtime_error("renderer: OpenGL 3.3 core is needed");
  Impl& r = *impl_;
  r.Variant(0);  // the plainest program, to fail here when the shaders do not compile
  r.FlatVariant(0, false);
  r.blurProgram = gpu::CompileProgram(shaders::kFlatVertex, shaders::kBlurFragment, "blur shader");
  r.stretchProgram = gpu::CompileProgram(shaders::kStretchVertex, shaders::kStretchFragment, "stretch shader");
  glGenSamplers(1, &r.magnifySampler);
  glSamplerParameteri(r.magnifySampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(r.magnifySampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(r.magnifySampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(r.magnifySampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  r.particleProgram = gpu::CompileProgram(shaders::kParticleVertex, shaders::kParticleFragment, "particle shader");
  r.sphere = gpu::Upload(MakeSphereData(24, 16));
  // The light is worked out at the vertices, and a plane may be kilometres
  // wide (the sea) with the light above one corner: planes are grids.
  r.plane = gpu::Upload(MakePlaneData(32));
  r.quad = gpu::Upload(MakePlaneData(1));
  glGenVertexArrays(1, &r.flatVao);
  glGenBuffers(1, &r.flatVbo);
  glBindVertexArray(r.flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.flatVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  // Particles: world position, corner (-1..1), inner and outer colour.
  glGenVertexArrays(1, &r.particleVao);
  glGenBuffers(1, &r.particleVbo);
  glBindVertexArray(r.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.particleVbo);
  const GLsizei stride = 13 * 4;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(36));
  glBindVertexArray(0);
}

Renderer::~Renderer() {
  Impl& r = *impl_;
  for (auto& [key, mesh] : r.meshes) gpu::Free(mesh);
  for (auto& [m, t] : r.textures) gpu::FreeTexture(t.texture);
  for (auto& [f, t] : r.fontTextures) gpu::FreeTexture(t);
  for (auto& [w, slot] : r.waters) gpu::Free(slot.mesh);
  gpu::Free(r.sphere);
  gpu::Free(r.plane);
  gpu::Free(r.quad);
  r.FreeBlurRing();
  r.FreeScaleTarget();
  glDeleteBuffers(1, &r.flatVbo);
  glDeleteVertexArrays(1, &r.flatVao);
  glDeleteBuffers(1, &r.particleVbo);
  glDeleteVertexArrays(1, &r.particleVao);
  for (auto& [key, v] : r.meshVariants) glDeleteProgram(v.program);
  for (auto& [key, p] : r.flatVariants) glDeleteProgram(p);
  glDeleteProgram(r.blurProgram);
  glDeleteProgram(r.stretchProgram);
  glDeleteSamplers(1, &r.magnifySampler);
  glDeleteProgram(r.particleProgram);
}

void Renderer::SetMaterials(MaterialLibrary* library) { impl_->materials = library; }

// Key bits: texture mode (2), light (2), alpha test, fog, skinned, sky.
Renderer::Impl::MeshVariant& Renderer::Impl::Variant(int key) {
  auto found = meshVariants.find(key);
  if (found != meshVariants.end()) return found->second;
  const std::string defines = "#version 330 core\n#define TEX " + std::to_string(key & 3) + "\n#define LIGHT " +
                              std::to_string((key >> 2) & 3) + "\n#define ALPHA_TEST " + std::to_string((key >> 4) & 1) +
                              "\n#define FOG " + std::to_string((key >> 5) & 1) + "\n#define SKINNED " +
                              std::to_string((key >> 6) & 1) + "\n#define SKY " + std::to_string((key >> 7) & 1) + "\n";
  MeshVariant v;
  v.program = gpu::CompileProgram(defines + shaders::kMeshVertex, defines + shaders::kMeshFragment, "mesh shader");
  auto at = [&](const char* name) { return glGetUniformLocation(v.program, name); };
  v.model = at("uModel"), v.view = at("uView"), v.projection = at("uProjection"), v.flip = at("uFlipNormals");
  v.uvScale = at("uUvScale"), v.bones = at("uBones"), v.diffuse = at("uDiffuse"), v.texture = at("uTexture");
  v.lightPosition = at("uLightPosition"), v.lightDiffuse = at("uLightDiffuse"), v.ambient = at("uAmbient");
  v.alphaTest = at("uAlphaTest"), v.fogStart = at("uFogStart"), v.fogEnd = at("uFogEnd"), v.fogColor = at("uFogColor");
  return meshVariants.emplace(key, v).first->second;
}

unsigned Renderer::Impl::FlatVariant(int mode, bool alphaTestOn) {
  const int key = mode * 2 + (alphaTestOn ? 1 : 0);
  auto found = flatVariants.find(key);
  if (found != flatVariants.end()) return found->second;
  const std::string defines =
      "#version 330 core\n#define MODE " + std::to_string(mode) + "\n#define ALPHA_TEST " + (alphaTestOn ? "1" : "0") + "\n";
  const unsigned p = gpu::CompileProgram(shaders::kFlatVertex, defines + shaders::kFlatFragment, "flat shader");
  return flatVariants.emplace(key, p).first->second;
}

void Renderer::Impl::UseProgram(unsigned program) {
  if (boundProgram == program) return;
  glUseProgram(program);
  boundProgram = program;
}

void Renderer::Impl::ApplyMeshState(const glm::mat4& model) {
  const MeshState& s = state;
  int lightKey = !s.lit ? 0 : light ? 2 : 1;
  int textureMode = s.textureMode;
  const bool alphaTestOn = s.alphaTest > 0.0f;
  bool fog = s.fog && !s.sky;
  if (depthPass) {
    // Only depth is written: colour work is left out, the picture only where it drops texels.
    lightKey = 0;
    fog = false;
    if (!alphaTestOn) textureMode = 0;
  }
  const int key = textureMode | lightKey << 2 | (alphaTestOn ? 16 : 0) | (fog ? 32 : 0) | (s.skinned ? 64 : 0) |
                  (s.sky ? 128 : 0);
  MeshVariant& v = Variant(key);
  UseProgram(v.program);
  if (v.passSerial != passSerial) {
    v.passSerial = passSerial;
    glUniformMatrix4fv(v.view, 1, GL_FALSE, glm::value_ptr(viewMatrix));
    glUniformMatrix4fv(v.projection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(v.texture, 0);
    glm::vec3 ambient(0.25f);
    if (light) {
      glUniform3fv(v.lightPosition, 1, glm::value_ptr(light->AbsolutePosition()));
      glUniform3fv(v.lightDiffuse, 1, glm::value_ptr(glm::vec3(light->diffuse)));
      ambient += glm::vec3(light->ambient);
    }
    glUniform3fv(v.ambient, 1, glm::value_ptr(ambient));
    glUniform1f(v.fogStart, view.fogStart);
    glUniform1f(v.fogEnd, view.fogEnd);
  }
  if (fog) glUniform3fv(v.fogColor, 1, glm::value_ptr(s.fogToBlack ? glm::vec3(0.0f) : glm::vec3(view.fogColor)));
  glUniformMatrix4fv(v.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniform1i(v.flip, flipNormals);
  glUniform2fv(v.uvScale, 1, glm::value_ptr(s.uvScale));
  glUniform4fv(v.diffuse, 1, glm::value_ptr(s.diffuse));
  glUniform1f(v.alphaTest, s.alphaTest);
  if (s.skinned && boneData && boneCount > 0)
    glUniformMatrix4fv(v.bones, static_cast<GLsizei>(std::min<std::size_t>(boneCount, 128)), GL_FALSE,
                       glm::value_ptr(boneData[0]));
}

const Image* Renderer::Impl::TexturePicture(const Material* m) const {
  auto it = textures.find(m);
  return it == textures.end() ? nullptr : it->second.picture;
}

bool Renderer::Impl::Blended(const Material* m) const {
  return m && (m->blending == Blending::Transparency || m->blending == Blending::Additive);
}

int Renderer::Width() const { return impl_->width; }
int Renderer::Height() const { return impl_->height; }
long long Renderer::TrianglesDrawn() const { return impl_->stats.triangles; }
const FrameStats& Renderer::Stats() const { return impl_->stats; }
void Renderer::SetPassTiming(bool on) { impl_->passTiming = on; }
void Renderer::Finish() { glFinish(); }

const char* RenderPassName(RenderPass pass) {
  static const char* const names[kRenderPassCount] = {"sky",         "level",  "characters", "effects",
                                                      "HUD",         "motion blur", "shadow pass", "other"};
  int i = static_cast<int>(pass);
  return i >= 0 && i < kRenderPassCount ? names[i] : "?";
}

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

void Renderer::Impl::RestartPassClock() {
  pass = RenderPass::Other;
  if (!passTiming) return;
  glFinish();
  passWallStart = WallSeconds();
  passCpuStart = CpuSeconds();
}

void Renderer::Impl::EnterPass(RenderPass p) {
  if (p == pass || depthPass) return;
  if (passTiming) {
    glFinish();
    const double wall = WallSeconds(), cpu = CpuSeconds();
    const int i = static_cast<int>(pass);
    stats.passWall[i] += wall - passWallStart;
    stats.passCpu[i] += cpu - passCpuStart;
    passWallStart = wall;
    passCpuStart = cpu;
  }
  pass = p;
}

void Renderer::Impl::Draw(const gpu::Mesh& mesh, std::uint32_t first, std::uint32_t count) {
  if (skipDraw && !activeProgram) return;
  gpu::DrawRange(mesh, first, count);
  ++stats.drawCalls;
  stats.triangles += count / 3;
}
const glm::mat4& Renderer::ViewMatrix() const { return impl_->viewMatrix; }
const glm::mat4& Renderer::ProjectionMatrix() const { return impl_->projection; }

void Renderer::SetMaterialProgram(const Material& material, ShaderProgram* program) {
  if (program) impl_->programs[&material] = program;
  else impl_->programs.erase(&material);
}

void Renderer::SetPolygonOffset(bool on, float factor, float units) {
  if (on) {
    glPolygonOffset(factor, units);
    glEnable(GL_POLYGON_OFFSET_FILL);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

void Renderer::SetWireframe(bool on) { impl_->wireframe = on; }

double Renderer::FramesPerSecond() const { return impl_->frames.PerSecond(ClockSeconds()); }
void Renderer::ResetFrameCounter() {
  impl_->frames.Reset(ClockSeconds());
  impl_->framesStarted = true;
}

void Renderer::BeginFrame(int width, int height, const ViewSettings& view) {
  Impl& r = *impl_;
  r.width = std::max(1, width);
  r.height = std::max(1, height);
  r.view = view;
  r.stats = FrameStats{};
  r.boundProgram = 0;
  r.RestartPassClock();
  const float scale = std::clamp(view.renderScale, 0.25f, 1.0f);
  r.sceneWidth = scale < 1.0f ? std::max(1, static_cast<int>(std::lround(static_cast<float>(r.width) * scale))) : r.width;
  r.sceneHeight = scale < 1.0f ? std::max(1, static_cast<int>(std::lround(static_cast<float>(r.height) * scale))) : r.height;
  // A blurred frame is drawn into the blur's ring and shown by FinishScene;
  // a smaller scene into its own frame buffer, stretched by FinishScene.
  r.blur.drawing = view.motionBlur > 0.0f && r.PrepareBlurRing();
  const bool smaller = r.sceneWidth != r.width || r.sceneHeight != r.height;
  r.scaled.drawing = !r.blur.drawing && smaller && r.PrepareScaleTarget();
  if (smaller && !r.blur.drawing && !r.scaled.drawing) r.sceneWidth = r.width, r.sceneHeight = r.height;
  glBindFramebuffer(GL_FRAMEBUFFER, r.blur.drawing     ? r.blur.frameBuffer[r.blur.current]
                                    : r.scaled.drawing ? r.scaled.frameBuffer
                                                       : 0);
  glViewport(0, 0, r.sceneWidth, r.sceneHeight);
  glDepthMask(GL_TRUE);
  glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// ---- Materials --------------------------------------------------------------

Renderer::Impl::Resolved Renderer::Impl::Resolve(const std::string& name, const MeshMaterial* fromFile) {
  if (name.empty() && !fromFile) return {};
  if (materials)
    if (Material* m = materials->Find(name)) return {m, materials};
  if (Material* m = own.Find(name)) return {m, &own};
  // Not in any library: a material of our own from what the mesh file says,
  // or from the name itself when it is a texture file ("skin.bmp").
  Material& m = own.Add(name, fromFile ? fromFile->textureFile : (name.find('.') != std::string::npos ? name : ""));
  if (fromFile) m.diffuse = fromFile->diffuse;
  return {&m, &own};
}

unsigned Renderer::Impl::Texture(const Resolved& res) {
  Material& m = *res.material;
  if (!m.textureEnabled || m.textureFile.empty()) return 0;
  const Image* picture = res.library->Picture(m);
  if (!picture) return 0;
  TextureSlot& slot = textures[&m];
  if (slot.picture != picture) {
    gpu::FreeTexture(slot.texture);
    slot.texture = gpu::UploadTexture(*picture);
    slot.picture = picture;
    std::uint8_t lo = 255, hi = 0;
    for (std::size_t i = 3; i < picture->rgba.size(); i += 4) {
      lo = std::min(lo, picture->rgba[i]);
      hi = std::max(hi, picture->rgba[i]);
    }
    slot.minAlpha = picture->rgba.empty() ? 1.0f : lo / 255.0f;
    slot.maxAlpha = picture->rgba.empty() ? 1.0f : hi / 255.0f;
  }
  return slot.texture;
}

void Renderer::Impl::ApplyBlending(Blending blending, bool depthWrite) {
  alphaTest = 0.0f;
  blendOn = blending == Blending::Transparency || blending == Blending::Additive;
  switch (blending) {
    case Blending::Opaque: glDisable(GL_BLEND); break;
    case Blending::Transparency:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      alphaTest = 1.0f / 255.0f;
      break;
    case Blending::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      depthWrite = false;
      break;
    case Blending::AlphaTest50: glDisable(GL_BLEND); alphaTest = 0.5f; break;
    case Blending::AlphaTest100: glDisable(GL_BLEND); alphaTest = 1.0f; break;
  }
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
}

// Fog mixes a fragment towards the fog colour; an additive one must fade to
// black (adding nothing) instead, or the black around a glow shows as a
// fog-coloured square.
glm::vec3 Renderer::Impl::FogColorFor(Blending blending) const {
  return blending == Blending::Additive ? glm::vec3(0.0f) : glm::vec3(view.fogColor);
}

void Renderer::Impl::UseMaterial(const Resolved& res, bool depthWrite) {
  glm::vec4 diffuse(1.0f);
  glm::vec2 uvScale(1.0f);
  int mode = 0;
  Blending blending = Blending::Opaque;
  if (res.material) {
    diffuse = res.material->diffuse;
    blending = res.material->blending;
    uvScale = res.material->textureScale;
    if (unsigned t = Texture(res)) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, t);
      mode = res.material->textureMode == TextureMode::Replace ? 2 : 1;
    }
  }
  ApplyBlending(blending, depthWrite);
  // Filtering and mipmaps only mix texels, so a fragment's alpha stays within
  // the picture's range times the colour's. When that range lies wholly on
  // one side of the alpha test, the test decides nothing: passing everything
  // it is left out (and hidden fragments can be rejected early); dropping
  // everything, nothing is drawn.
  skipDraw = false;
  float testAlpha = alphaTest;
  if (alphaTest > 0.0f) {
    float lo = diffuse.a, hi = diffuse.a;
    if (mode != 0) {
      const TextureSlot& slot = textures[res.material];
      lo = (mode == 2 ? 1.0f : diffuse.a) * slot.minAlpha;
      hi = (mode == 2 ? 1.0f : diffuse.a) * slot.maxAlpha;
    }
    constexpr float kMargin = 0.5f / 255.0f;
    if (alphaTest < 1.0f && lo >= alphaTest + kMargin) testAlpha = 0.0f;
    else if (hi < alphaTest - kMargin) skipDraw = true;
  }
  // A material with its own program draws with it, given the standard inputs.
  auto own_program = res.material && !depthPass ? programs.find(res.material) : programs.end();
  if (own_program != programs.end() && own_program->second->Apply(testAlpha > 0.0f)) {
    ShaderProgram& sp = *own_program->second;
    activeProgram = &sp;
    glUniform1i(sp.Uniform("DiffuseMap"), 0);
    glUniform4fv(sp.Uniform("DiffuseColor"), 1, glm::value_ptr(diffuse));
    glUniformMatrix4fv(sp.Uniform("ViewMatrix"), 1, GL_FALSE, glm::value_ptr(viewMatrix));
    glUniformMatrix4fv(sp.Uniform("ProjectionMatrix"), 1, GL_FALSE, glm::value_ptr(projection));
    glm::vec3 lightEye = light ? glm::vec3(viewMatrix * glm::vec4(light->AbsolutePosition(), 1.0f)) : glm::vec3(0, 1e6f, 0);
    glUniform3fv(sp.Uniform("LightPosition"), 1, glm::value_ptr(lightEye));
    // Towards the light from the point straight ahead at the light's distance:
    // one direction for the whole view, as for a distant sun.
    glm::vec3 ahead(0.0f, 0.0f, -glm::length(lightEye));
    glm::vec3 towards = lightEye == ahead ? glm::vec3(0, 0, 1) : glm::normalize(lightEye - ahead);
    glUniform3fv(sp.Uniform("LightDirection"), 1, glm::value_ptr(towards));
    // What the standard program does with the material and the view, so a
    // program can keep the same look (the shadow-mapped level does).
    glUniform1i(sp.Uniform("TextureMode"), mode);
    glUniform2fv(sp.Uniform("UvScale"), 1, glm::value_ptr(uvScale));
    glUniform1f(sp.Uniform("AlphaTest"), testAlpha);
    glUniform1i(sp.Uniform("FogOn"), view.fog);
    glUniform1f(sp.Uniform("FogStart"), view.fogStart);
    glUniform1f(sp.Uniform("FogEnd"), view.fogEnd);
    glUniform3fv(sp.Uniform("FogColor"), 1, glm::value_ptr(FogColorFor(blending)));
    glm::vec3 ambient(0.25f);
    if (light) ambient += glm::vec3(light->ambient);
    glUniform3fv(sp.Uniform("Ambient"), 1, glm::value_ptr(ambient));
    glUniform3fv(sp.Uniform("LightDiffuse"), 1, glm::value_ptr(light ? glm::vec3(light->diffuse) : glm::vec3(0.0f)));
    boundProgram = 0;
    return;
  }
  state.diffuse = diffuse;
  state.uvScale = uvScale;
  state.textureMode = mode;
  state.lit = mode != 2;
  state.alphaTest = testAlpha;
  state.fogToBlack = blending == Blending::Additive;
}

void Renderer::Impl::EndMaterial() {
  if (!activeProgram) return;
  activeProgram->UnApply();
  activeProgram = nullptr;
  boundProgram = 0;
}

void Renderer::Impl::SetModel(const glm::mat4& model) {
  if (activeProgram) {
    ShaderProgram& sp = *activeProgram;
    glm::mat4 modelView = viewMatrix * model;
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(modelView)));
    glUniformMatrix4fv(sp.Uniform("ModelMatrix"), 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix4fv(sp.Uniform("ModelViewMatrix"), 1, GL_FALSE, glm::value_ptr(modelView));
    glUniformMatrix3fv(sp.Uniform("NormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
    return;
  }
  ApplyMeshState(model);
}

// ---- Scene -------------------------------------------------------------------

namespace {

const Light* FindLight(const Node& node) {
  if (!node.Visible()) return nullptr;
  if (auto* l = dynamic_cast<const Light*>(&node); l && l->shining) return l;
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (const Light* l = FindLight(node.Child(i))) return l;
  return nullptr;
}

}  // namespace

void Renderer::Impl::BeginMeshPass() {
  // View, light and fog go to each program again when it is next used.
  ++passSerial;
  boundProgram = 0;
  state = MeshState{};
  state.fog = view.fog;
}

void Renderer::Impl::SetFog(bool on) { state.fog = on; }

void Renderer::Impl::Collect(const gpu::Mesh& mesh, std::uint32_t first, std::uint32_t count, const Resolved& res,
                             const glm::mat4& model, bool depthWrite, bool lit, const MeshChunk* chunk) {
  const bool seeThrough = Blended(res.material) && !programs.count(res.material);
  std::vector<CollectedDraw>& list = seeThrough ? seeThroughDraws : opaqueDraws;
  CollectedDraw d{.mesh = &mesh, .first = first, .count = count, .material = res.material, .library = res.library,
             .model = model, .depthWrite = depthWrite, .lit = lit, .flip = flipNormals, .pass = pass, .chunk = chunk,
             .distance = glm::length(glm::vec3(model * glm::vec4(chunk ? chunk->centre : mesh.centre, 1.0f)) - cameraPosition),
             .order = list.size()};
  if (state.skinned && boneData && boneCount > 0) {
    d.firstBone = static_cast<int>(collectedBones.size());
    d.boneCount = static_cast<int>(boneCount);
    collectedBones.insert(collectedBones.end(), boneData, boneData + boneCount);
  }
  list.push_back(d);
}

void Renderer::Impl::DrawCollected(const std::vector<CollectedDraw>& draws, Faces faces) {
  if (draws.empty()) return;
  drawingCollected = true;
  for (const CollectedDraw& d : draws) {
    // Only pieces of static meshes that write depth and blend nothing are
    // drawn in two rounds: for the rest the order of their triangles shows,
    // and a skinned mesh would have its vertices worked out twice.
    const bool solid = d.chunk && d.depthWrite && !Blended(d.material);
    if (faces == Faces::AwayFromEye && !solid) continue;
    if (faces == Faces::TowardsEye && solid) glEnable(GL_CULL_FACE);
    else if (faces == Faces::TowardsEye) glDisable(GL_CULL_FACE);
    EnterPass(d.pass);
    flipNormals = d.flip;
    state.skinned = d.boneCount > 0;
    boneData = d.boneCount > 0 ? &collectedBones[static_cast<std::size_t>(d.firstBone)] : nullptr;
    boneCount = static_cast<std::size_t>(d.boneCount);
    UseMaterial({d.material, d.library}, d.depthWrite);
    if (!d.lit) state.lit = false;
    SetModel(d.model);
    if (faces == Faces::AwayFromEye && ClosedSidesHidden(d)) {
      stats.farSidesLeftOut += d.chunk->closedCount / 3;
      if (d.count > d.chunk->closedCount) Draw(*d.mesh, d.first + d.chunk->closedCount, d.count - d.chunk->closedCount);
    } else {
      Draw(*d.mesh, d.first, d.count);
    }
    EndMaterial();
  }
  flipNormals = false;
  state.skinned = false;
  boneData = nullptr;
  boneCount = 0;
  drawingCollected = false;
  glDepthMask(GL_TRUE);
}

// A closed surface that faces outwards, seen from outside it, shows only
// faces turned towards the eye: a ray from the eye to a face turned away
// first enters the surface through one turned towards it. This holds while
// the eye is outside the surface's box and the near plane cuts nothing off
// it; not where a texture's holes or a program of the material's own may
// let the far side through, nor in a mirrored drawing, nor in wireframe.
bool Renderer::Impl::ClosedSidesHidden(const CollectedDraw& d) const {
  if (!d.chunk || d.chunk->closedCount == 0 || d.count < d.chunk->closedCount) return false;
  if (state.alphaTest > 0.0f || activeProgram || wireframe || nearReach <= 0.0f) return false;
  if (glm::determinant(glm::mat3(d.model)) <= 0.0f) return false;
  const glm::mat3 turn(d.model);
  glm::mat3 spread;
  for (int c = 0; c < 3; ++c) spread[c] = glm::abs(turn[c]);
  for (const Aabb& box : d.chunk->closedBoxes) {
    const glm::vec3 centre = glm::vec3(d.model * glm::vec4(box.Centre(), 1.0f));
    const glm::vec3 half = spread * (0.5f * box.Size()) + glm::vec3(nearReach);
    const glm::vec3 off = glm::abs(cameraPosition - centre);
    if (off.x <= half.x && off.y <= half.y && off.z <= half.z) return false;
  }
  return true;
}

namespace {

// One of the box's eight corners (bits of c: the high side on X, Y, Z).
glm::vec4 Corner(const Aabb& box, int c) {
  return {c & 1 ? box.max.x : box.min.x, c & 2 ? box.max.y : box.min.y, c & 4 ? box.max.z : box.min.z, 1.0f};
}

}  // namespace

bool Renderer::Impl::OutsideView(const glm::mat4& clip, const Aabb& box) {
  int beyond[6] = {};
  for (int c = 0; c < 8; ++c) {
    const glm::vec4 p = clip * Corner(box, c);
    beyond[0] += p.x < -p.w, beyond[1] += p.x > p.w;
    beyond[2] += p.y < -p.w, beyond[3] += p.y > p.w;
    beyond[4] += p.z < -p.w, beyond[5] += p.z > p.w;
  }
  return std::find(std::begin(beyond), std::end(beyond), 8) != std::end(beyond);
}

bool Renderer::Impl::MeshOutsideView(const gpu::Mesh& mesh, const glm::mat4& clip) const {
  if (!state.skinned || !boneData || boneCount == 0) return OutsideView(clip, mesh.box);
  // Bones past what was handed over (or past the shader's room): no bound.
  if (mesh.boneBoxes.size() > std::min<std::size_t>(boneCount, 128)) return false;
  // A posed vertex is a weighted mean of its bones' moves of it (the weights
  // sum to 1), so it lies in the box of every bone's move of the bind-pose box
  // of the vertices that bone moves.
  Aabb posed;
  for (std::size_t b = 0; b < mesh.boneBoxes.size(); ++b)
    if (!mesh.boneBoxes[b].Empty())
      for (int c = 0; c < 8; ++c) posed.Add(glm::vec3(boneData[b] * Corner(mesh.boneBoxes[b], c)));
  return !posed.Empty() && OutsideView(clip, posed);
}

void Renderer::Impl::DrawParts(const gpu::Mesh& mesh, const glm::mat4& model, const MeshData* data, bool depthWrite) {
  // What lies wholly outside the view is not drawn: the rasterizer would work
  // out its vertices and clip its triangles for nothing. Its pictures are
  // still read (once), so that nothing stops play to read a file when it
  // comes into view.
  const glm::mat4 clip = projection * viewMatrix * model;
  auto resolve = [&](const MeshPart& part) {
    return overrideMaterial.empty() ? Resolve(part.material, data ? data->FindMaterial(part.material) : nullptr)
                                    : Resolve(overrideMaterial, nullptr);
  };
  auto readPicture = [&](const Resolved& res) {
    if (res.material) Texture(res);
  };
  if ((Collecting() || depthPass) && MeshOutsideView(mesh, clip)) {
    if (Collecting())
      for (const MeshPart& part : mesh.parts) readPicture(resolve(part));
    return;
  }
  if (Collecting() && !mesh.chunks.empty()) {
    // A big mesh goes piece by piece, each with its own distance from the eye.
    partMaterials.clear();
    for (const MeshPart& part : mesh.parts) partMaterials.push_back(resolve(part));
    partShown.assign(mesh.parts.size(), 0);
    for (const MeshChunk& c : mesh.chunks)
      if (!OutsideView(clip, c.box)) {
        Collect(mesh, c.first, c.count, partMaterials[c.part], model, depthWrite, true, &c);
        partShown[c.part] = 1;
      }
    for (std::size_t p = 0; p < partShown.size(); ++p)
      if (!partShown[p]) readPicture(partMaterials[p]);
    return;
  }
  if (depthPass && !mesh.chunks.empty()) {
    // The depth map needs only what the light's view holds: runs of adjacent
    // pieces of a part in one draw each.
    std::uint32_t runPart = 0, runFirst = 0, runEnd = 0;
    auto drawRun = [&] {
      if (runEnd > runFirst) {
        UseMaterial(resolve(mesh.parts[runPart]), depthWrite);
        SetModel(model);
        Draw(mesh, runFirst, runEnd - runFirst);
        EndMaterial();
      }
      runFirst = runEnd = 0;
    };
    for (const MeshChunk& c : mesh.chunks) {
      if (OutsideView(clip, c.box)) {
        drawRun();
        continue;
      }
      if (runEnd == runFirst || c.part != runPart || c.first != runEnd) {
        drawRun();
        runPart = c.part;
        runFirst = c.first;
      }
      runEnd = c.first + c.count;
    }
    drawRun();
    return;
  }
  for (const MeshPart& part : mesh.parts) {
    const Resolved res = resolve(part);
    if (Collecting()) {
      Collect(mesh, part.first, part.count, res, model, depthWrite, true);
      continue;
    }
    UseMaterial(res, depthWrite);
    SetModel(model);
    Draw(mesh, part.first, part.count);
    EndMaterial();
  }
}

void Renderer::Impl::DrawShape(const gpu::Mesh& mesh, const glm::mat4& model, const std::string& material,
                               bool depthWrite) {
  state.skinned = false;
  const Resolved res = Resolve(material, nullptr);
  const auto count = static_cast<std::uint32_t>(mesh.indexCount);
  if (Collecting()) {
    Collect(mesh, 0, count, res, model, depthWrite, true);
    return;
  }
  UseMaterial(res, depthWrite);
  SetModel(model);
  Draw(mesh, 0, count);
  EndMaterial();
}

void Renderer::Impl::Walk(Renderer& self, Node& node, const glm::mat4* skyShift) {
  if (!node.Visible()) return;
  glm::mat4 model = node.AbsoluteMatrix();
  if (skyShift) model = *skyShift * model;
  bool depthWrite = skyShift == nullptr;
  if (auto* s = dynamic_cast<Sphere*>(&node)) {
    EnterPass(skyShift ? RenderPass::Sky : RenderPass::Effects);
    DrawShape(sphere, glm::scale(model, glm::vec3(s->radius)), s->material, depthWrite);
  } else if (auto* pl = dynamic_cast<Plane*>(&node)) {
    EnterPass(skyShift ? RenderPass::Sky : RenderPass::Effects);
    DrawShape(plane, glm::scale(model, glm::vec3(pl->width, pl->height, 1.0f)), pl->material, depthWrite);
  } else if (auto* d = dynamic_cast<DirectRender*>(&node)) {
    if (d->render && !depthPass) {
      EnterPass(RenderPass::Other);
      d->render();
      BeginMeshPass();  // the hook may have changed any state
      glEnable(GL_DEPTH_TEST);
    }
  } else if (dynamic_cast<SkyBox*>(&node) && !skyShift) {
    // The sky is drawn after the opaque world (DrawSky); it casts no shadow.
    if (!depthPass) skies.push_back(&node);
    return;
  } else if (auto* dm = dynamic_cast<DepthMapRenderer*>(&node)) {
    DrawDepthMap(self, *dm);
  } else if (auto* sp = dynamic_cast<Sprite*>(&node)) {
    // Sprites cast no shadows; see-through ones wait for the solid pass to end.
    if (!depthPass && sp->noZWrite) deferred.push_back(&node);
    else if (!depthPass) {
      EnterPass(RenderPass::Effects);
      DrawSprite(*sp);
    }
  } else if (dynamic_cast<ParticleManager*>(&node)) {
    if (!depthPass) deferred.push_back(&node);
  } else if (dynamic_cast<HudSprite*>(&node) || dynamic_cast<HudText*>(&node)) {
    if (!depthPass) hud.push_back(&node);
  } else if (auto* w = dynamic_cast<WaterPlane*>(&node)) {
    if (!depthPass) {
      EnterPass(RenderPass::Effects);
      DrawWater(*w, model);
    }
  } else if (DrawExtraKind(self, node, model)) {
  }
  for (std::size_t i = 0; i < node.ChildCount(); ++i) Walk(self, node.Child(i), skyShift);
}

// The sky travels with the camera and hides nothing: drawn on the far plane
// after the opaque world, it covers only what the world left open. Its
// layers before the last opaque sphere around the eye are hidden by that
// sphere and are not drawn at all.
void Renderer::Impl::DrawSky(Renderer& self) {
  for (Node* sky : skies) {
    const glm::vec3 centre = sky->AbsolutePosition();
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), cameraPosition - centre);
    std::size_t first = 0;
    for (std::size_t i = 0; i < sky->ChildCount(); ++i) {
      auto* s = dynamic_cast<Sphere*>(&sky->Child(i));
      if (!s || !s->Visible()) continue;
      const Resolved res = Resolve(s->material, nullptr);
      const glm::mat4 m = s->AbsoluteMatrix();
      const float radius = s->radius * std::min({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                                 glm::length(glm::vec3(m[2]))});
      if (res.material && res.material->blending == Blending::Opaque && !programs.count(res.material) &&
          glm::length(s->AbsolutePosition() - centre) < radius)
        first = i;
    }
    drawingCollected = true;
    for (std::size_t i = first; i < sky->ChildCount(); ++i) {
      auto* s = dynamic_cast<Sphere*>(&sky->Child(i));
      glBindSampler(0, s && SkyMagnified(*s) ? magnifySampler : 0);
      state.sky = true;
      Walk(self, sky->Child(i), &shift);
      state.sky = false;
    }
    drawingCollected = false;
  }
  skies.clear();
  glBindSampler(0, 0);
  glDepthMask(GL_TRUE);
}

// Whether a sky sphere's picture is stretched over the view everywhere (but
// near its poles): then it is sampled without mipmaps, which spares the
// rasterizer the level-of-detail work on every sky pixel and looks the same.
// Its width goes once round the sphere and its height from pole to pole;
// pixels per radian are fewest at the middle of the screen.
bool Renderer::Impl::SkyMagnified(const Sphere& s) {
  const Resolved res = Resolve(s.material, nullptr);
  if (!res.material || !Texture(res)) return false;
  const Image* picture = TexturePicture(res.material);
  if (!picture) return false;
  const glm::vec2 scale = glm::abs(res.material->textureScale);
  const float pixelsPerRadianX = 0.5f * static_cast<float>(sceneWidth) * projection[0][0];
  const float pixelsPerRadianY = 0.5f * static_cast<float>(sceneHeight) * projection[1][1];
  const float pi = glm::pi<float>();
  return static_cast<float>(picture->width) * scale.x / (2.0f * pi) <= pixelsPerRadianX &&
         static_cast<float>(picture->height) * scale.y / pi <= pixelsPerRadianY;
}

void Renderer::DrawScene(Node& root, const Camera& camera) {
  Impl& r = *impl_;
  r.viewMatrix = camera.ViewMatrix();
  r.projection = camera.ProjectionMatrix(r.width, r.height);
  r.cameraPosition = camera.AbsolutePosition();
  // How far the near plane's corners lie from the eye (perspective only).
  const glm::mat4& p = r.projection;
  r.nearReach = p[2][3] == 0.0f ? 0.0f
                                : std::abs(p[3][2] / (p[2][2] - 1.0f)) *
                                      std::sqrt(1.0f + 1.0f / (p[0][0] * p[0][0]) + 1.0f / (p[1][1] * p[1][1]));
  r.light = FindLight(root);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // the game's viewer draws both faces
  r.deferred.clear();
  r.hud.clear();
  r.opaqueDraws.clear();
  r.seeThroughDraws.clear();
  r.collectedBones.clear();
  r.skies.clear();
  r.BeginMeshPass();
  if (r.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  r.Walk(*this, root, nullptr);
  std::sort(r.opaqueDraws.begin(), r.opaqueDraws.end(), [](const Impl::CollectedDraw& a, const Impl::CollectedDraw& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
  });
  // The solid draws go in two rounds: the faces turned towards the eye, then
  // those turned away. Each triangle is still drawn once and the depth test
  // still decides what shows; but the far sides of solid things (a crate's
  // back, a wall's inner face) now meet a depth buffer that already holds
  // what hides them, and the rasterizer drops them before shading. At equal
  // depth the face turned towards the eye keeps the pixel. The far sides of
  // closed solids seen from outside are not drawn at all (ClosedSidesHidden).
  glCullFace(GL_BACK);
  r.DrawCollected(r.opaqueDraws, Impl::Faces::TowardsEye);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glDepthFunc(GL_LESS);
  r.DrawCollected(r.opaqueDraws, Impl::Faces::AwayFromEye);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  r.opaqueDraws.clear();
  r.DrawSky(*this);
  r.DrawCollected(r.seeThroughDraws, Impl::Faces::All);
  r.seeThroughDraws.clear();
  r.collectedBones.clear();
  r.DrawDeferred();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::DrawMesh(const MeshData& mesh, const glm::mat4& model) {
  Impl& r = *impl_;
  gpu::Mesh& g = r.meshes[&mesh];
  if (!g.vao) g = gpu::Upload(mesh);
  r.state.skinned = false;
  r.DrawParts(g, model, &mesh, true);
}

void Renderer::DrawSkinned(const SkinnedMesh& mesh, const std::vector<glm::mat4>& skinning, const glm::mat4& model) {
  Impl& r = *impl_;
  gpu::Mesh& g = r.meshes[&mesh];
  if (!g.vao) g = gpu::Upload(mesh);
  constexpr std::size_t kMaxBones = 128;
  if (skinning.size() > kMaxBones) {
    Log("RENDER", "a skeleton has more than 128 bones; extra bones stay in the bind pose");
  }
  r.state.skinned = !skinning.empty();
  r.boneData = skinning.data();
  r.boneCount = skinning.size();
  r.DrawParts(g, model, nullptr, true);
  r.state.skinned = false;
  r.boneData = nullptr;
  r.boneCount = 0;
}

void Renderer::ForgetMesh(const void* mesh) {
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end()) return;
  gpu::Free(it->second);
  impl_->meshes.erase(it);
}

// ---- Screen-space layer ----------------------------------------------------------

void Renderer::Impl::BeginFlat(int mode, const glm::vec4& color) {
  // Under blending a texel too clear for the alpha test changes nothing
  // anyway (no depth is written here): only unblended quads discard.
  const unsigned p = FlatVariant(mode, alphaTest > 0.0f && !blendOn);
  UseProgram(p);
  glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(Uniform(p, "uProjection"), 1, GL_FALSE, glm::value_ptr(ortho));
  glUniform1i(Uniform(p, "uTexture"), 0);
  glUniform4fv(Uniform(p, "uColor"), 1, glm::value_ptr(color));
  glUniform1f(Uniform(p, "uAlphaTest"), alphaTest);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
}

void Renderer::Impl::DrawFlat(const float* vertices, std::size_t floats) {
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * 4), vertices, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(floats / 4));
  ++stats.drawCalls;
  stats.triangles += static_cast<long long>(floats / 12);
}

void Renderer::DrawSprite2D(const Sprite2D& s) {
  Impl& r = *impl_;
  r.boundProgram = 0;  // callers may have used programs of their own
  int mode = 0;
  Blending blending = Blending::Transparency;
  bool magnified = false, opaquePicture = false;
  if (s.material) {
    blending = s.material->blending == Blending::Opaque ? Blending::Transparency : s.material->blending;
    MaterialLibrary* lib = r.materials && r.materials->Find(s.material->name) == s.material ? r.materials : &r.own;
    if (unsigned t = r.Texture({s.material, lib})) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, t);
      mode = 1;
      // Drawn at its size or larger, a picture never reaches its smaller
      // mipmaps: plain bilinear filtering gives the same pixels for less work.
      const Image* picture = r.TexturePicture(s.material);
      magnified = picture && s.rotation == 0.0f && std::abs(s.width) >= picture->width * std::abs(s.tilesX) &&
                  std::abs(s.height) >= picture->height * std::abs(s.tilesY);
      const auto slot = r.textures.find(s.material);
      opaquePicture = slot != r.textures.end() && slot->second.minAlpha >= 1.0f;
    }
  }
  // The material's colour tints a modulated picture and is the colour of an
  // untextured one; a replacing picture keeps the material's alpha (fades).
  bool tint = s.material && (mode == 0 || s.material->textureMode == TextureMode::Modulate);
  glm::vec4 color = s.color * (tint ? s.material->diffuse : glm::vec4(1.0f, 1.0f, 1.0f, s.material ? s.material->diffuse.a : 1.0f));
  // A picture without a transparent texel drawn at full alpha looks the same
  // unblended, and the rasterizer then need not read the screen back (a menu
  // page is a whole screen of it).
  if (mode == 1 && opaquePicture && color.a >= 1.0f && blending == Blending::Transparency) blending = Blending::Opaque;
  r.ApplyBlending(blending, false);
  r.BeginFlat(mode, color);
  float a = glm::radians(s.rotation), c = std::cos(a), sn = std::sin(a);
  std::vector<float>& v = r.flatScratch;
  v.clear();
  for (auto [u, w] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}}) {
    float dx = (u - 0.5f) * s.width, dy = (w - 0.5f) * s.height;
    v.insert(v.end(), {s.x + dx * c - dy * sn, s.y + dx * sn + dy * c, u * s.tilesX, w * s.tilesY});
  }
  if (magnified) glBindSampler(0, r.magnifySampler);
  r.DrawFlat(v.data(), v.size());
  if (magnified) glBindSampler(0, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Renderer::DrawText2D(FontAtlas& font, std::string_view utf8, float x, float y, const glm::vec4& color,
                          float scaleX, float scaleY) {
  Impl& r = *impl_;
  r.boundProgram = 0;
  unsigned& texture = r.fontTextures[&font];
  if (!texture) texture = gpu::UploadAlphaTexture(font.AtlasWidth(), font.AtlasHeight(), font.AtlasPixels().data());
  std::vector<float>& v = r.flatScratch;
  v.clear();
  font.Layout(utf8, 0, 0, r.glyphScratch);
  for (GlyphQuad q : r.glyphScratch) {
    q.x0 = x + q.x0 * scaleX, q.x1 = x + q.x1 * scaleX;
    q.y0 = y + q.y0 * scaleY, q.y1 = y + q.y1 * scaleY;
    v.insert(v.end(), {q.x0, q.y0, q.s0, q.t0, q.x1, q.y0, q.s1, q.t0, q.x1, q.y1, q.s1, q.t1});
    v.insert(v.end(), {q.x0, q.y0, q.s0, q.t0, q.x1, q.y1, q.s1, q.t1, q.x0, q.y1, q.s0, q.t1});
  }
  if (v.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  r.ApplyBlending(Blending::Transparency, false);
  r.alphaTest = 0.0f;
  r.BeginFlat(2, color);
  r.DrawFlat(v.data(), v.size());
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// ---- Motion blur -----------------------------------------------------------------

void Renderer::FinishScene() {
  Impl& r = *impl_;
  r.boundProgram = 0;
  if (!r.framesStarted) ResetFrameCounter();
  r.frames.CountFrame();
  if (r.blur.drawing) {
    r.EnterPass(RenderPass::MotionBlur);
    ShowBlurredFrame();
  } else {
    r.blur.history = 0;  // a frame without blur: the history is out of date
  }
  if (r.scaled.drawing) {
    // Counted with the blur: the one pass that carries the scene onto the frame.
    r.EnterPass(RenderPass::MotionBlur);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, r.width, r.height);
    r.DrawStretched(r.scaled.color);
    r.scaled.drawing = false;
  }
  glViewport(0, 0, r.width, r.height);
  r.EnterPass(RenderPass::Hud);
  r.DrawHud(*this);
  r.hud.clear();
  r.EnterPass(RenderPass::Other);
}

namespace {

// The depth and stencil of a frame buffer the scene is drawn into.
unsigned MakeDepthStencil(int width, int height) {
  unsigned depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return depth;
}

// A frame buffer the scene is drawn into, with its colour as a texture that
// is read back texel for texel: at the frame's size one texel is one pixel,
// and a smaller scene stretched without filtering costs the software
// rasterizer about half a filtered stretch (a glBlitFramebuffer more still);
// a smaller scene is chosen for speed. False when it is not complete.
bool MakeSceneTarget(int width, int height, unsigned depth, unsigned& frameBuffer, unsigned& color) {
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

}  // namespace

bool Renderer::Impl::PrepareScaleTarget() {
  if (scaled.broken) return false;
  if (scaled.frameBuffer && scaled.width == sceneWidth && scaled.height == sceneHeight) return true;
  FreeScaleTarget();
  scaled.depth = MakeDepthStencil(sceneWidth, sceneHeight);
  const bool complete = MakeSceneTarget(sceneWidth, sceneHeight, scaled.depth, scaled.frameBuffer, scaled.color);
  if (!complete) {
    Log("RENDER", "the render scale's frame buffer is not complete; the scene is drawn at full size");
    FreeScaleTarget();
    scaled.broken = true;
    return false;
  }
  scaled.width = sceneWidth;
  scaled.height = sceneHeight;
  return true;
}

void Renderer::Impl::DrawStretched(unsigned texture) {
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  UseProgram(stretchProgram);
  const glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(Uniform(stretchProgram, "uProjection"), 1, GL_FALSE, glm::value_ptr(ortho));
  glUniform1i(Uniform(stretchProgram, "uScene"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float quad[] = {0, 0, 0, 1, w, 0, 1, 1, w, h, 1, 0, 0, 0, 0, 1, w, h, 1, 0, 0, h, 0, 0};
  DrawFlat(quad, std::size(quad));
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Renderer::Impl::FreeScaleTarget() {
  if (scaled.frameBuffer) glDeleteFramebuffers(1, &scaled.frameBuffer);
  gpu::FreeTexture(scaled.color);
  if (scaled.depth) glDeleteRenderbuffers(1, &scaled.depth);
  scaled.frameBuffer = scaled.color = scaled.depth = 0;
  scaled.width = scaled.height = 0;
}

bool Renderer::Impl::PrepareBlurRing() {
  if (blur.broken) return false;
  if (blur.frameBuffer[0] && blur.width == sceneWidth && blur.height == sceneHeight) return true;
  FreeBlurRing();
  const int width = sceneWidth, height = sceneHeight;
  blur.depth = MakeDepthStencil(width, height);
  bool complete = true;
  for (int i = 0; i < 3; ++i)
    complete = MakeSceneTarget(width, height, blur.depth, blur.frameBuffer[i], blur.color[i]) && complete;
  if (!complete) {
    Log("RENDER", "the motion blur's frame buffers are not complete; the blur is off");
    FreeBlurRing();
    blur.broken = true;
    return false;
  }
  blur.width = width;
  blur.height = height;
  blur.history = 0;
  return true;
}

void Renderer::Impl::FreeBlurRing() {
  for (int i = 0; i < 3; ++i) {
    if (blur.frameBuffer[i]) glDeleteFramebuffers(1, &blur.frameBuffer[i]);
    gpu::FreeTexture(blur.color[i]);
    blur.frameBuffer[i] = blur.color[i] = 0;
  }
  if (blur.depth) glDeleteRenderbuffers(1, &blur.depth);
  blur.depth = 0;
  blur.width = blur.height = 0;
}

void Renderer::ShowBlurredFrame() {
  Impl& r = *impl_;
  Impl::BlurRing& b = r.blur;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, r.width, r.height);
  // Shown = (1 - s) * this frame + s * the frame shown before, unrolled.
  const float s = std::clamp(r.view.motionBlur, 0.0f, 1.0f);
  glm::vec3 weights(1.0f, 0.0f, 0.0f);
  if (b.history == 1) weights = {1.0f - s, s, 0.0f};
  if (b.history >= 2) weights = {1.0f - s, s * (1.0f - s), s * s};
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  const unsigned p = r.blurProgram;
  r.UseProgram(p);
  glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(r.width), static_cast<float>(r.height), 0.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(r.Uniform(p, "uProjection"), 1, GL_FALSE, glm::value_ptr(ortho));
  for (int k = 0; k < 3; ++k) {
    glActiveTexture(GL_TEXTURE0 + k);
    glBindTexture(GL_TEXTURE_2D, b.color[(b.current + 3 - k) % 3]);
  }
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(r.Uniform(p, "uFrame0"), 0);
  glUniform1i(r.Uniform(p, "uFrame1"), 1);
  glUniform1i(r.Uniform(p, "uFrame2"), 2);
  glUniform3fv(r.Uniform(p, "uWeights"), 1, glm::value_ptr(weights));
  glBindVertexArray(r.flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.flatVbo);
  const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
  const float quad[] = {0, 0, 0, 1, w, 0, 1, 1, w, h, 1, 0, 0, 0, 0, 1, w, h, 1, 0, 0, h, 0, 0};
  r.DrawFlat(quad, std::size(quad));
  // No frame of the ring stays bound where the next frame draws into it.
  for (int k = 2; k >= 0; --k) {
    glActiveTexture(GL_TEXTURE0 + k);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  b.history = std::min(b.history + 1, 2);
  b.current = (b.current + 1) % 3;
  b.drawing = false;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace platform
