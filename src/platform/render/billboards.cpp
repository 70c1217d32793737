// Camera-facing objects in the world: sprites (see-through ones after the
// solid pass, farthest first) and particles as soft round billboards.
#include <epoxy/gl.h>

#include <algorithm>
#include <tuple>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/renderer_impl.h"
#include "platform/scene/particles.h"
#include "platform/scene/sprites.h"

namespace platform {

namespace {

// The camera's right, up and backward axes in world space.
glm::mat3 CameraAxes(const glm::mat4& view) { return glm::mat3(glm::inverse(view)); }

}  // namespace

void Renderer::Impl::DrawSprite(Sprite& s) {
  glm::mat3 axes = CameraAxes(viewMatrix);
  glm::vec3 scale = s.Scale();
  glm::mat4 model(axes);
  model[3] = glm::vec4(s.AbsolutePosition(), 1.0f);
  model = glm::rotate(model, glm::radians(s.rotation), glm::vec3(0, 0, 1));
  model = glm::scale(model, glm::vec3(s.width * scale.x, s.height * scale.y, 1.0f));
  state.skinned = false;
  const Resolved res = Resolve(s.material, nullptr);
  const auto count = static_cast<std::uint32_t>(quad.indexCount);
  // Sprites carry their own light.
  if (Collecting()) {
    Collect(quad, 0, count, res, model, !s.noZWrite, false);
    return;
  }
  UseMaterial(res, !s.noZWrite);
  if (!activeProgram) state.lit = false;
  SetModel(model);
  Draw(quad, 0, count);
  EndMaterial();
}

void Renderer::Impl::DrawParticles(ParticleManager& m) {
  auto particles = m.Particles();
  if (particles.empty()) return;
  glm::mat3 axes = CameraAxes(viewMatrix);
  glm::vec3 right = axes[0], up = axes[1];
  thread_local std::vector<float> v;
  v.clear();
  // Grown by doubling: a smoke trail that adds a few particles a frame does
  // not make every frame allocate.
  const std::size_t needed = particles.size() * 6 * 13;
  if (v.capacity() < needed) v.reserve(std::max(needed, 2 * v.capacity()));
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const Particle& p : particles) {
    float half = 0.5f * p.size;
    for (const auto& c : kCorners) {
      glm::vec3 at = p.position + (right * c[0] + up * c[1]) * half;
      v.insert(v.end(), {at.x, at.y, at.z, c[0], c[1], p.inner.r, p.inner.g, p.inner.b, p.inner.a, p.outer.r,
                         p.outer.g, p.outer.b, p.outer.a});
    }
  }
  unsigned prog = particleProgram;
  glUseProgram(prog);
  glUniformMatrix4fv(Uniform(prog, "uView"), 1, GL_FALSE, glm::value_ptr(viewMatrix));
  glUniformMatrix4fv(Uniform(prog, "uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
  glUniform1f(Uniform(prog, "uBrightness"), m.brightness);
  glEnable(GL_BLEND);
  if (m.blending == ParticleBlending::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glBindVertexArray(particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 13));
  glBindVertexArray(0);
  ++stats.drawCalls;
  stats.triangles += static_cast<long long>(particles.size()) * 2;
  boundProgram = 0;
}

void Renderer::Impl::DrawDeferred() {
  if (deferred.empty()) return;
  EnterPass(RenderPass::Effects);
  // Sprites farthest first so that nearer see-through ones blend over them;
  // particles after all sprites; ties keep the tree's order. The keys go to
  // a kept list and are sorted there (a stable sort would allocate).
  deferredOrder.clear();
  for (std::size_t i = 0; i < deferred.size(); ++i) {
    Node* n = deferred[i];
    const bool particles = dynamic_cast<ParticleManager*>(n) != nullptr;
    deferredOrder.push_back({particles ? 1 : 0, -glm::length(n->AbsolutePosition() - cameraPosition), i});
  }
  std::sort(deferredOrder.begin(), deferredOrder.end(), [](const DeferredKey& a, const DeferredKey& b) {
    return std::tie(a.group, a.distance, a.index) < std::tie(b.group, b.distance, b.index);
  });
  drawingCollected = true;  // everything else is drawn: nothing waits any more
  for (const DeferredKey& k : deferredOrder) {
    Node* n = deferred[k.index];
    if (auto* s = dynamic_cast<Sprite*>(n)) DrawSprite(*s);
    else if (auto* m = dynamic_cast<ParticleManager*>(n)) DrawParticles(*m);
  }
  drawingCollected = false;
  deferred.clear();
}

}  // namespace platform
