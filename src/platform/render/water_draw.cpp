// The water plane as a lit height-field grid in its local X/Z plane, see-
// through and bluish; the vertex buffer is refilled only when heights change.
#include <epoxy/gl.h>

#include <glm/geometric.hpp>

#include "platform/render/renderer_impl.h"
#include "platform/scene/water.h"

namespace platform {

namespace {

// The grid's vertices into d (reusing its storage); its triangles too when
// withIndices.
void WaterGrid(const WaterPlane& w, MeshData& d, bool withIndices) {
  d.vertices.clear();
  d.indices.clear();
  int n = w.Resolution();
  auto h = [&](int x, int y) { return w.Height(std::clamp(x, 0, n - 1), std::clamp(y, 0, n - 1)) * w.heightScale; };
  float step = 1.0f / static_cast<float>(n - 1);
  d.vertices.reserve(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      glm::vec3 p(x * step - 0.5f, h(x, y), y * step - 0.5f);
      glm::vec3 normal = glm::normalize(glm::vec3(h(x - 1, y) - h(x + 1, y), 2 * step, h(x, y - 1) - h(x, y + 1)));
      d.vertices.push_back({p, normal, {x * step, y * step}});
    }
  if (!withIndices) return;
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      std::uint32_t a = y * n + x, b = a + n;
      d.indices.insert(d.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

}  // namespace

void Renderer::Impl::DrawWater(WaterPlane& w, const glm::mat4& model) {
  if (w.Resolution() < 2) return;
  WaterSlot& slot = waters[&w];
  if (slot.revision != w.Revision() || slot.resolution != w.Resolution()) {
    // The heights change on every step of the simulation: the same storage
    // is refilled, and only the vertices go to the buffer.
    MeshData& grid = slot.scratch;
    const bool refill = slot.mesh.vao && slot.resolution == w.Resolution();
    WaterGrid(w, grid, !refill);
    if (refill) {
      gpu::UpdateVertices(slot.mesh, grid.vertices);
    } else {
      gpu::Free(slot.mesh);
      slot.mesh = gpu::Upload(grid);
    }
    slot.revision = w.Revision();
    slot.resolution = w.Resolution();
  }
  Material* water = own.Find("@water");
  if (!water) {
    water = &own.Add("@water");
    water->diffuse = {0.25f, 0.45f, 0.65f, 0.75f};
    water->blending = Blending::Transparency;
  }
  state.skinned = false;
  const Resolved res{water, &own};
  const auto count = static_cast<std::uint32_t>(slot.mesh.indexCount);
  if (Collecting()) {
    // Out of view, its grid of triangles would only be clipped away.
    if (OutsideView(projection * viewMatrix * model, slot.mesh.box)) return;
    Collect(slot.mesh, 0, count, res, model, false, true);
    return;
  }
  UseMaterial(res, false);
  SetModel(model);
  Draw(slot.mesh, 0, count);
  glDepthMask(GL_TRUE);
}

}  // namespace platform
