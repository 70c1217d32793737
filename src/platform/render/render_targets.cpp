// Frame buffers the scene is drawn into: the smaller picture of the render
// scale, and the motion blur's ring of three.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/render/renderer_impl.h"

namespace platform {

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
    r.DrawStretched(r.scaled.targets.color[0]);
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

bool Renderer::Impl::SceneTargets::Prepare(int w, int h, const char* failure, bool* fresh) {
  if (fresh) *fresh = false;
  if (broken) return false;
  if (frameBuffer[0] && width == w && height == h) return true;
  Free();
  depth = MakeDepthStencil(w, h);
  bool complete = true;
  for (int i = 0; i < count; ++i) complete = MakeSceneTarget(w, h, depth, frameBuffer[i], color[i]) && complete;
  if (!complete) {
    Log("RENDER", failure);
    Free();
    broken = true;
    return false;
  }
  width = w;
  height = h;
  if (fresh) *fresh = true;
  return true;
}

void Renderer::Impl::SceneTargets::Free() {
  for (int i = 0; i < count; ++i) {
    if (frameBuffer[i]) glDeleteFramebuffers(1, &frameBuffer[i]);
    gpu::FreeTexture(color[i]);
    frameBuffer[i] = color[i] = 0;
  }
  if (depth) glDeleteRenderbuffers(1, &depth);
  depth = 0;
  width = height = 0;
}

void Renderer::Impl::BeginScreenQuad(unsigned program) {
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  UseProgram(program);
  const glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(Uniform(program, "uProjection"), 1, GL_FALSE, glm::value_ptr(ortho));
}

void Renderer::Impl::DrawScreenQuad() {
  glBindVertexArray(flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float quad[] = {0, 0, 0, 1, w, 0, 1, 1, w, h, 1, 0, 0, 0, 0, 1, w, h, 1, 0, 0, h, 0, 0};
  DrawFlat(quad, std::size(quad));
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawStretched(unsigned texture) {
  BeginScreenQuad(stretchProgram);
  glUniform1i(Uniform(stretchProgram, "uScene"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  DrawScreenQuad();
  glBindTexture(GL_TEXTURE_2D, 0);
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
  const unsigned p = r.blurProgram;
  r.BeginScreenQuad(p);
  for (int k = 0; k < 3; ++k) {
    glActiveTexture(GL_TEXTURE0 + k);
    glBindTexture(GL_TEXTURE_2D, b.targets.color[(b.current + 3 - k) % 3]);
  }
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(r.Uniform(p, "uFrame0"), 0);
  glUniform1i(r.Uniform(p, "uFrame1"), 1);
  glUniform1i(r.Uniform(p, "uFrame2"), 2);
  glUniform3fv(r.Uniform(p, "uWeights"), 1, glm::value_ptr(weights));
  r.DrawScreenQuad();
  // No frame of the ring stays bound where the next frame draws into it.
  for (int k = 2; k >= 0; --k) {
    glActiveTexture(GL_TEXTURE0 + k);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  b.history = std::min(b.history + 1, 2);
  b.current = (b.current + 1) % 3;
  b.drawing = false;
}

}  // namespace platform
