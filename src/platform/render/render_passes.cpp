// Frame statistics and the timing of the frame's passes.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <ctime>

#include "platform/render/renderer_impl.h"

namespace platform {

long long Renderer::TrianglesDrawn() const { return impl_->stats.triangles; }
const FrameStats& Renderer::Stats() const { return impl_->stats; }
void Renderer::SetPassTiming(bool on) { impl_->passTiming = on; }
void Renderer::Finish() { glFinish(); }

const char* RenderPassName(RenderPass pass) {
  static const char* const names[kRenderPassCount] = {"sky",         "level",  "characters", "effects",
                                                      "HUD",         "motion blur", "shadow pass", "other"};
  int i = static_cast<int>(pass);
  // The names follow the order of the RenderPass enumerators; a value outside
  // 0..kRenderPassCount-1 yields "?" rather than reading past the table.
  return i >= 0 && i < kRenderPassCount ? names[i] : "?";
}

namespace {

// Process CPU time in seconds, e.g. tv_sec 2 and tv_nsec 500000000 give 2.5.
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

// Waiting for the rasterizer before taking the start times keeps work queued earlier from being
// charged to this frame's first pass.
void Renderer::Impl::RestartPassClock() {
  pass = RenderPass::Other;
  if (!passTiming) return;
  glFinish();
  passWallStart = WallSeconds();
  passCpuStart = CpuSeconds();
}

void Renderer::Impl::EnterPass(RenderPass p) {
  // During a depth pass the current pass stays, so its time goes to the pass that was entered
  // before it.
  if (p == pass || depthPass) return;
  if (passTiming) {
    // The queued GL work is finished first, so that its time is charged to the pass being left.
    glFinish();
    const double wall = WallSeconds(), cpu = CpuSeconds();
    const int i = static_cast<int>(pass);
    stats.passWall[i] += wall - passWallStart;
    stats.passCpu[i] += cpu - passCpuStart;
    passWallStart = wall;
    passCpuStart = cpu;
  }
  // The pass is recorded even with timing off, because Collect stores it with each draw.
  pass = p;
}

}  // namespace platform
