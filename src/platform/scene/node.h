// Scene tree objects: a Node owns its children and carries a local frame
// (position, direction = local +Z, up = local +Y, scale). Object kinds derive
// from it; see objects.h for the simple ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/geom/octree.h"  // RayHit

namespace platform {

// A number never handed out before in this process (the first is 1). Objects
// whose drawing the renderer keeps copies of (meshes, water heights) take a
// new one at every change: the renderer keys its copies by the object's
// address, and an object made where a destroyed one was must never match the
// copy of the old one (which an address alone would, once memory is reused).
std::uint64_t NewRevision();

// Orientation rules, in degrees:
// - local X = up x direction: the rotation part of the local matrix has the
//   columns X, up, direction (right-handed);
// - Turn(a) rotates about the own up axis, positive clockwise seen from above
//   (down the up axis); Roll(a) rotates about the own direction with the
//   right-hand rule (a positive roll carries +X toward +up); Pitch(a) rotates
//   about the own X axis with the right-hand rule (carries up toward direction).
// - SetDirection turns the whole frame by the smallest rotation that carries
//   the old direction onto the new one, so up stays orthogonal and follows.
//   A default object given direction (0,1,0) thus gets up (0,0,-1). A
//   reversed direction turns half a turn about up, keeping it.
// - SetUp keeps the direction and takes the part of the new up orthogonal to
//   it; an up parallel to the direction turns the whole frame by the smallest
//   rotation from the old up instead.
// - Setting one direction component edits the direction last asked for, as
//   it was given (not normalised), when no other rotation came since; else
//   the current direction. So setting X, then Y, then Z gives the direction of
//   the three values, and may pass through the zero vector on the way (the
//   orientation then stays as it was until a component makes it usable).
class Node {
 public:
  explicit Node(std::string name = {});
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }

  // --- Tree -----------------------------------------------------------------
  Node* Parent() const { return parent_; }
  template <class T, class... A>
  T& AddChild(A&&... args) {
    auto child = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *child;
    Adopt(std::move(child));
    return ref;
  }
  // Takes ownership and appends the child.
  Node& Adopt(std::unique_ptr<Node> child);
  // Detaches a direct child and hands back its ownership (nullptr if not ours).
  std::unique_ptr<Node> Release(Node& child);
  // Moves this node under another parent (appended last), keeping its local
  // position, direction, up and scale. Not allowed onto itself or a descendant
  // (returns false); a root node (no parent) cannot be moved.
  bool MoveTo(Node& newParent);
  std::size_t ChildCount() const { return children_.size(); }
  Node& Child(std::size_t i) const { return *children_.at(i); }
  // Index among the parent's children (0 for a root).
  std::size_t Index() const;
  // Moves this node to the given place among its siblings (clamped).
  void SetIndex(std::size_t index);
  // Depth-first search by exact name, this node excluded.
  Node* Find(const std::string& name) const;
  void DeleteChildren();

  // --- Local frame ----------------------------------------------------------
  const glm::vec3& Position() const { return position_; }
  void SetPosition(const glm::vec3& p) { position_ = p; FrameChanged(); }
  void SetPosition(float x, float y, float z) { SetPosition({x, y, z}); }
  const glm::vec3& Direction() const { return direction_; }
  const glm::vec3& Up() const { return up_; }
  glm::vec3 Right() const;  // local X axis = up x direction
  void SetDirection(const glm::vec3& d);
  void SetDirection(float x, float y, float z) { SetDirection({x, y, z}); }
  void SetDirectionX(float x);
  void SetDirectionY(float y);
  void SetDirectionZ(float z);
  void SetUp(const glm::vec3& u);
  void SetUp(float x, float y, float z) { SetUp({x, y, z}); }
  const glm::vec3& Scale() const { return scale_; }
  void SetScale(const glm::vec3& s) { scale_ = s; FrameChanged(); }
  void SetScale(float s) { SetScale(glm::vec3(s)); }

  void Turn(float degrees);
  void Roll(float degrees);
  void Pitch(float degrees);
  // The sums of the turns, rolls and pitches since the last ResetRotations;
  // setting one rotates by the difference.
  float TurnAngle() const { return turn_angle_; }
  float RollAngle() const { return roll_angle_; }
  float PitchAngle() const { return pitch_angle_; }
  void SetTurnAngle(float degrees) { Turn(degrees - turn_angle_); }
  void SetRollAngle(float degrees) { Roll(degrees - roll_angle_); }
  void SetPitchAngle(float degrees) { Pitch(degrees - pitch_angle_); }
  // Direction (0,0,1), up (0,1,0), angles 0; position and scale stay.
  void ResetRotations();
  // Along the own direction, in the parent's units.
  void Move(float distance);
  // Turns the frame so that the direction points at a world position (the up
  // stays as close to worldUp as it can).
  void PointTo(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

  // Translation * rotation * scale.
  glm::mat4 LocalMatrix() const;
  // Takes position, scale and orientation apart from a matrix (a mirrored
  // matrix gives a negative X scale; shear is lost).
  void SetLocalMatrix(const glm::mat4& m);

  // --- World frame (through the parents) -------------------------------------
  glm::mat4 AbsoluteMatrix() const;
  glm::vec3 AbsolutePosition() const;
  void SetAbsolutePosition(const glm::vec3& p);
  glm::vec3 AbsoluteDirection() const;  // unit
  glm::vec3 AbsoluteUp() const;         // unit
  glm::vec3 AbsoluteRight() const;      // unit, the world image of local X
  glm::vec3 LocalToAbsolute(const glm::vec3& localPoint) const;
  glm::vec3 AbsoluteToLocal(const glm::vec3& worldPoint) const;
  // The parent's absolute matrix (identity for a root).
  glm::mat4 ParentMatrix() const;

  // --- Behaviour --------------------------------------------------------------
  // Called once per scene update with the frame time in seconds.
  virtual void Progress(double /*dt*/) {}
  // Progress on this node, then on each child in order (children added
  // during the walk are progressed on the next update).
  void ProgressTree(double dt);
  // World-space ray test against the object's own geometry; none by default.
  // The direction need not be unit; distance in the hit is in world units.
  virtual std::optional<RayHit> RayCast(const glm::vec3& /*origin*/, const glm::vec3& /*direction*/) const {
    return std::nullopt;
  }

 private:
  void RotateFrame(const glm::vec3& axis, float radians);
  void TurnFrameOnto(const glm::vec3& newDirection);
  void RequestDirection(const glm::vec3& d);
  // Any change of a frame or of a parent, of any node, moves the count on;
  // a world matrix worked out at the current count is still good. World
  // frames are asked for far more often than frames change (every bullet is
  // tested against every bot between two moves), and a chain of parents
  // costs a matrix product per level.
  static void FrameChanged() { ++frames_changed_; }
  static std::uint64_t frames_changed_;
  mutable glm::mat4 absolute_{1.0f};
  mutable std::uint64_t absolute_at_ = 0;  // frames_changed_ when absolute_ was worked out; 0: never

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  bool visible_ = true;
  glm::vec3 position_{0.0f};
  glm::vec3 direction_{0.0f, 0.0f, 1.0f};
  glm::vec3 up_{0.0f, 1.0f, 0.0f};
  glm::vec3 scale_{1.0f};
  glm::vec3 requested_direction_{0.0f, 0.0f, 1.0f};
  float turn_angle_ = 0.0f;
  float roll_angle_ = 0.0f;
  float pitch_angle_ = 0.0f;
};

}  // namespace platform
