// The frame-buffer renderer for shadows: a scene object that, when the
// renderer's walk reaches it, draws a subtree from its own camera into a
// depth texture, with hooks before and after that pass.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/node.h"

namespace platform {

class Camera;

class DepthMapRenderer : public Node {
 public:
  using Node::Node;
  ~DepthMapRenderer() override;

  Camera* camera = nullptr;  // not owned; nothing is drawn without one
  Node* root = nullptr;      // not owned; the subtree drawn into the map
  int width = 512, height = 512;  // texels; the texture follows changes
  // A world point the map is centred on (a walking hero): the map's window
  // slides across the camera's picture, in whole texels, while the camera
  // itself stays put. A still object then falls on the same texels however
  // the point moves, and its shadow's edge holds still. Unset: the camera's
  // own picture.
  std::optional<glm::vec3> focus;

  // view and projection are the light camera's matrices for this pass. The
  // before-hook runs with the depth target bound, so state it sets (polygon
  // offset through the renderer) applies to the pass.
  std::function<void(const glm::mat4& view, const glm::mat4& projection)> beforeRender;
  std::function<void()> afterRender;

  // The GL texture name of the depth map (0 before the first pass): linear,
  // clamped to a border of depth 1, compared with GL_LEQUAL for
  // sampler2DShadow.
  std::uint32_t DepthTexture() const { return gpu.texture; }

  // Renderer side: the texture and frame buffer, kept between frames.
  struct Gpu {
    std::uint32_t texture = 0, frameBuffer = 0;
    int width = 0, height = 0;
  } gpu;
};

// The projection moved across the picture so that focus comes to lie within
// half a texel of the centre of a map of width x height texels, by a whole
// number of texels (the same projection when focus is behind the camera).
glm::mat4 FollowInWholeTexels(const glm::mat4& projection, const glm::mat4& view, const glm::vec3& focus, int width,
                              int height);

}  // namespace platform
