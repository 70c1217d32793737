// Renderer set-up and teardown, the frame's start and the draw call every
// pass goes through. The rest of the renderer, by concern: render_materials
// (GL state per material), render_passes (frame statistics and pass timing),
// render_scene (the scene walk), render_culling (what is left out), render_sky,
// render_overlay (screen-space sprites and text), render_targets (render scale
// and the motion-blur ring); object kinds in scene_kinds, billboards,
// water_draw, depth_map and hud; screenshots in screenshot.cpp.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include "platform/core/clock.h"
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
  r.blur.targets.Free();
  r.scaled.targets.Free();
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
  bool fresh = false;
  r.blur.drawing = view.motionBlur > 0.0f &&
                   r.blur.targets.Prepare(r.sceneWidth, r.sceneHeight,
                                          "the motion blur's frame buffers are not complete; the blur is off", &fresh);
  if (fresh) r.blur.history = 0;  // new frame buffers hold no frames yet
  const bool smaller = r.sceneWidth != r.width || r.sceneHeight != r.height;
  r.scaled.drawing = !r.blur.drawing && smaller &&
                     r.scaled.targets.Prepare(r.sceneWidth, r.sceneHeight,
                                              "the render scale's frame buffer is not complete; the scene is drawn at "
                                              "full size");
  if (smaller && !r.blur.drawing && !r.scaled.drawing) r.sceneWidth = r.width, r.sceneHeight = r.height;
  glBindFramebuffer(GL_FRAMEBUFFER, r.blur.drawing     ? r.blur.targets.frameBuffer[r.blur.current]
                                    : r.scaled.drawing ? r.scaled.targets.frameBuffer[0]
                                                       : 0);
  glViewport(0, 0, r.sceneWidth, r.sceneHeight);
  glDepthMask(GL_TRUE);
  glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace platform
