// Collision bodies: a dynamic ellipsoid that moves a scene node, and a static body made of
// an octree's triangles. The CollisionManager owns both and steps them.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace platform {

class Node;
class Octree;
class FreeForm;
class CollisionManager;

enum class BodyMode { Slide, Bounce };

// The radii a body is moved with: sizes that are not numbers, or below 0.01, count as 0.01.
glm::vec3 SafeSize(const glm::vec3& size);

class DynamicBody {
 public:
  explicit DynamicBody(Node& node) : node_(&node) {}

  // Settings, read at every step.
  glm::vec3 size{1.0f};  // ellipsoid radii in world units (the hero: 40, 100, 40)
  // Times the ground's friction, the factor on the manager's drag while standing (the hero's
  // 0.1 on the level's 10 gives 1, the speeds the collision manager's notes list).
  float friction = 1.0f;
  // In Bounce mode, the share of the speed into a surface that comes back out, times the
  // surface's own bounce factor. Slide mode does not bounce.
  float bounceFactor = 0.0f;
  BodyMode mode = BodyMode::Slide;
  bool active = true;  // inactive bodies neither move nor block others
  // Highest ledge the body steps onto while walking; negative: 35 % of size.y.
  float stepHeight = -1.0f;

  Node& GetNode() const { return *node_; }

  // Adds to the acceleration of the coming step (units/s²), given in the node's own frame
  // (x along its local X, y along up, z along direction). Consumed by the next step.
  void AddAcceleration(const glm::vec3& local) { local_accel_ += local; }
  // The same in world axes.
  void AddAbsoluteAcceleration(const glm::vec3& world) { world_accel_ += world; }

  // Starts a jump: the body rises at `speed` (units/s) until it is `height` above where it
  // started, then falls. Ignored unless the body stands on ground and is not jumping yet.
  void Jump(float height, float speed);

  bool OnGround() const { return on_ground_; }
  bool Jumping() const { return jump_left_ > 0; }
  const glm::vec3& Velocity() const { return velocity_; }  // world units/s
  void SetVelocity(const glm::vec3& v) { velocity_ = v; }
  // Friction of the ground last stood on (1 when it was another body).
  float GroundFriction() const { return ground_friction_; }

 private:
  friend class CollisionManager;
  friend class BodyStepper;

  Node* node_;
  glm::vec3 local_accel_{0.0f};
  glm::vec3 world_accel_{0.0f};
  glm::vec3 velocity_{0.0f};
  bool on_ground_ = false;
  float ground_friction_ = 1.0f;
  float drag_factor_ = 1.0f;  // body × ground friction while on a static body, else 1
  float jump_left_ = 0.0f;  // height still to rise, units
  float jump_speed_ = 0.0f;
};

// The triangles of an octree as an immovable collider. The octree's coordinates are mapped
// to the world by `toWorld` (identity when the octree already holds world positions).
class StaticBody {
 public:
  StaticBody(const Octree& octree, const glm::mat4& toWorld);

  float friction = 1.0f;
  float bounceFactor = 0.0f;
  bool active = true;

  const Octree& GetOctree() const { return *octree_; }
  const glm::mat4& ToWorld() const { return to_world_; }
  // For meshes that move or are re-scaled after the body was made.
  void SetToWorld(const glm::mat4& toWorld);
  bool Identity() const { return identity_; }
  const glm::mat4& FromWorld() const { return from_world_; }

  // The free-form mesh the octree belongs to, if the body was made from one: its placement
  // is read again at every step, so the mesh may move after its octree was built.
  const FreeForm* Mesh() const { return mesh_; }
  void SetMesh(const FreeForm* mesh) { mesh_ = mesh; }
  // Re-reads the mesh's placement (no-op without a mesh).
  void Refresh();

 private:
  const Octree* octree_;
  const FreeForm* mesh_ = nullptr;
  glm::mat4 to_world_;
  glm::mat4 from_world_;
  bool identity_ = true;
};

}  // namespace platform
