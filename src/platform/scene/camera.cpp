// Camera view and projection from the scene state.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/objects.h"

namespace platform {

glm::vec3 Camera::LookDirection() const {
  if (target) {
    const glm::vec3 d = target->AbsolutePosition() - AbsolutePosition();
    // A target at the camera's own position gives no direction, so the camera's absolute direction
    // is used instead.
    if (glm::length(d) > 1e-6f) return glm::normalize(d);
  }
  return AbsoluteDirection();
}

glm::mat4 Camera::ViewMatrix() const {
  const glm::vec3 eye = AbsolutePosition();
  const glm::vec3 look = LookDirection();
  glm::vec3 up = AbsoluteUp();
  // lookAt needs an up that is not parallel to the view line, so the right axis stands in.
  if (glm::length(glm::cross(up, look)) < 1e-4f) up = AbsoluteRight();  // looking along up
  return glm::lookAt(eye, eye + look, up);
}

float Camera::HorizontalFov(int width) const {
  const float f = std::max(focalLength, 1e-3f);
  // Width over ten times the focal length gives the tangent of the half-angle: a width of 800 and
  // a focal length of 50 give 2·atan(0.8), about 77.3 degrees.
  return glm::degrees(2.0f * std::atan(static_cast<float>(std::max(width, 1)) / (20.0f * f)));
}

glm::mat4 Camera::ProjectionMatrix(int width, int height) const {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float half_h = std::tan(glm::radians(HorizontalFov(width)) * 0.5f);
  // Converts the horizontal angle to a vertical one with tan(fovy/2) = tan(fovx/2)/aspect. At 800
  // by 600 with focal length 50 this is 0.8/1.333 = 0.6, so fovy is about 1.08 radians.
  const float fovy = 2.0f * std::atan(half_h / aspect);
  const float near_plane = std::max(nearPlaneBias, 0.01f);
  // Near is kept at 0.01 or more, and far at twice near or more.
  const float far_plane = std::max(depthOfView, near_plane * 2.0f);
  return glm::perspective(fovy, aspect, near_plane, far_plane);
}

}  // namespace platform
