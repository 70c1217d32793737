// The depth-map pass: frame buffer and depth texture, and drawing a subtree
// from the light's camera into it.
#include "platform/render/depth_map.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include <glm/common.hpp>

#include "platform/core/log.h"
#include "platform/render/renderer_impl.h"
#include "platform/scene/objects.h"

namespace platform {

DepthMapRenderer::~DepthMapRenderer() {
  if (!SDL_GL_GetCurrentContext()) return;
  if (gpu.frameBuffer) glDeleteFramebuffers(1, &gpu.frameBuffer);
  if (gpu.texture) glDeleteTextures(1, &gpu.texture);
}

namespace {

// (Re)makes the depth texture and its frame buffer at the wanted size.
bool Prepare(DepthMapRenderer& d) {
  int w = std::max(d.width, 1), h = std::max(d.height, 1);
  if (d.gpu.texture && d.gpu.width == w && d.gpu.height == h) return true;
  if (!d.gpu.texture) glGenTextures(1, &d.gpu.texture);
  if (!d.gpu.frameBuffer) glGenFramebuffers(1, &d.gpu.frameBuffer);
  glBindTexture(GL_TEXTURE_2D, d.gpu.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // Outside the map counts as lit: the light sees nothing there.
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, d.gpu.frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.gpu.texture, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Log("RENDER", "the depth map frame buffer is not complete; shadows are off");
    return false;
  }
  d.gpu.width = w;
  d.gpu.height = h;
  return true;
}

}  // namespace

glm::mat4 FollowInWholeTexels(const glm::mat4& projection, const glm::mat4& view, const glm::vec3& focus, int width,
                              int height) {
  const glm::vec4 clip = projection * view * glm::vec4(focus, 1.0f);
  if (!(clip.w > 1e-6f)) return projection;
  // Texels from the centre, rounded: the shift is a whole number of them, so
  // every texel's centre still looks along a ray it looked along before.
  const glm::vec2 half(0.5f * static_cast<float>(std::max(width, 1)), 0.5f * static_cast<float>(std::max(height, 1)));
  const glm::vec2 texels = glm::round(glm::vec2(clip) / clip.w * half);
  const glm::vec2 shift = texels / half;
  // In clip space a move of the picture by shift is x' = x - shift.x * w.
  glm::mat4 move(1.0f);
  move[3] = glm::vec4(-shift, 0.0f, 1.0f);
  return move * projection;
}

void Renderer::Impl::DrawDepthMap(Renderer& self, DepthMapRenderer& d) {
  if (!d.camera || !d.root || depthPass) return;
  // The main pass may draw into a frame buffer of its own (the blur's).
  GLint savedFrameBuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFrameBuffer);
  const bool ready = Prepare(d);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFrameBuffer));
  if (!ready) return;
  EnterPass(RenderPass::Shadow);
  ++stats.depthPasses;
  // The main pass's state, restored afterwards.
  glm::mat4 savedView = viewMatrix, savedProjection = projection;
  glm::vec3 savedEye = cameraPosition;

  viewMatrix = d.camera->ViewMatrix();
  projection = d.camera->ProjectionMatrix(d.gpu.width, d.gpu.height);
  if (d.focus) projection = FollowInWholeTexels(projection, viewMatrix, *d.focus, d.gpu.width, d.gpu.height);
  cameraPosition = d.camera->AbsolutePosition();
  glBindFramebuffer(GL_FRAMEBUFFER, d.gpu.frameBuffer);
  glViewport(0, 0, d.gpu.width, d.gpu.height);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  depthPass = true;
  BeginMeshPass();
  if (d.beforeRender) d.beforeRender(viewMatrix, projection);
  Walk(self, *d.root, nullptr);
  if (d.afterRender) d.afterRender();
  depthPass = false;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFrameBuffer));
  glViewport(0, 0, sceneWidth, sceneHeight);
  viewMatrix = savedView;
  projection = savedProjection;
  cameraPosition = savedEye;
  BeginMeshPass();
}

}  // namespace platform
