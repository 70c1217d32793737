// The frame-buffer renderer for shadows: a scene object that, when the
// renderer's walk reaches it, draws a subtree from its own camera into a
// depth texture, with hooks before and after that pass.
#pragma once
#include <cstdint>
#include <functional>

#include <glm/mat4x4.hpp>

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

}  // namespace platform
