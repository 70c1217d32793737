// The simple scene object kinds: the root, dummy cubes, cameras, lights,
// spheres, planes, the sky box and direct-render hooks. They are state that
// the renderer reads; only the camera computes anything (its view).
#pragma once
#include <functional>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/node.h"

namespace platform {

// The root of a scene. Update(dt) progresses every object, parents first.
class Scene : public Node {
 public:
  Scene() : Node("Scene") {}
  void Update(double dt) { ProgressTree(dt); }
};

// An invisible marker or group; the cube size is only drawn in editors.
class DummyCube : public Node {
 public:
  using Node::Node;
  float cubeSize = 1.0f;
};

// The view looks from the camera's world position at its target's world
// position when a target is set, otherwise along its own direction.
// Horizontal field of view: tan(fov / 2) = viewport width / (20 * focal
// length), so a focal length of width / 20 gives 90 degrees at any size.
// The near plane lies nearPlaneBias units away, the far plane depthOfView.
class Camera : public Node {
 public:
  using Node::Node;
  Node* target = nullptr;  // not owned
  float focalLength = 50.0f;
  float depthOfView = 100.0f;
  float nearPlaneBias = 1.0f;

  // World -> eye (right-handed, looking down -Z in eye space).
  glm::mat4 ViewMatrix() const;
  // Perspective for a viewport of the given size in pixels.
  glm::mat4 ProjectionMatrix(int width, int height) const;
  // Unit world direction the camera looks along.
  glm::vec3 LookDirection() const;
  // Horizontal field of view in degrees for a viewport width.
  float HorizontalFov(int width) const;
};

class Light : public Node {
 public:
  using Node::Node;
  bool shining = true;
  glm::vec4 diffuse{1.0f};
  glm::vec4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
};

class Sphere : public Node {
 public:
  using Node::Node;
  float radius = 0.5f;
  std::string material;       // name in the scene's material library
  bool normalsInside = false;  // seen from inside (sky spheres)
  int slices = 16;
  int stacks = 16;
};

// A rectangle in the local XY plane facing +Z.
class Plane : public Node {
 public:
  using Node::Node;
  float width = 1.0f;
  float height = 1.0f;
  std::string material;
};

// Drawn around the camera with depth writes off; its children (the sky
// spheres) follow the camera's position.
class SkyBox : public Node {
 public:
  using Node::Node;
  std::string material;  // empty: children only
};

// Code that draws for itself, called by the renderer when the walk of the
// tree reaches this object (so its index among siblings orders it).
class DirectRender : public Node {
 public:
  using Node::Node;
  std::function<void()> render;
};

}  // namespace platform
