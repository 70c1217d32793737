// What is left out of a frame: meshes wholly outside the view, and the far
// sides of closed surfaces seen from outside.
#include "platform/render/renderer.h"

#include "platform/render/renderer_impl.h"

namespace platform {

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

}  // namespace platform
