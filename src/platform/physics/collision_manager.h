// The collision and movement manager: owns the dynamic and static bodies and moves the
// dynamic ones by a manual Step(dt), sliding them along the level and each other.
//
// Units. Gravity is in units/s² along world Y. Horizontal speed follows acceleration with a
// drag rate of movementScale / worldScale per second (10 by default), scaled by the body's
// friction times the friction of the ground it stands on (in the air, and on other bodies,
// that factor is 1). A steady acceleration a thus gives a top speed of
// a × worldScale / movementScale: 3000 walks at 300 units/s, 5500 runs at 550. A body on
// ground that nothing accelerates also brakes, so it stops from a run within 0.25 s.
//
// Bodies are ellipsoids that collide and slide: they slide along walls, walk up slopes of
// up to maxSlopeDegrees and step onto ledges up to their step height, hold on to the ground
// when walking down slopes and stairs, rest on walkable slopes without creeping, and never
// pass through a surface whatever the frame time (every move is a swept test).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/physics/bodies.h"

namespace platform {

class BodyStepper;

// Work counters since the manager was made, for the log and the benchmarks.
struct CollisionStats {
  std::uint64_t bodySteps = 0;          // sub-steps of single bodies
  std::uint64_t trianglesGathered = 0;  // level triangles near a body, summed over body steps
  std::uint64_t sweeps = 0;             // nearest-contact searches
};

class CollisionManager {
 public:
  CollisionManager();
  ~CollisionManager();
  CollisionManager(const CollisionManager&) = delete;
  CollisionManager& operator=(const CollisionManager&) = delete;

  float gravity = -800.0f;
  float worldScale = 10.0f;
  float movementScale = 100.0f;
  // A longer Step is cut to this (seconds); inside, the time is split into sub-steps of at
  // most kMaxSubStep so that the drag and gravity integrate the same at any frame rate.
  static constexpr double kMaxStep = 0.1;
  static constexpr double kMaxSubStep = 0.025;
  // Surfaces steeper than this (degrees from level) are walls: bodies slide off them and do
  // not stand on them.
  float maxSlopeDegrees = 50.0f;

  // The node's body, made (with default settings) when it has none. The node must outlive
  // the body, or be handed to RemoveDynamic before it is freed.
  DynamicBody& Dynamic(Node& node);
  DynamicBody* FindDynamic(const Node& node) const;
  void RemoveDynamic(const Node& node);
  std::size_t DynamicCount() const { return dynamics_.size(); }

  // The octree's static body, made when it has none (the same octree gives the same body,
  // so reloading a level into one mesh keeps one collider).
  StaticBody& Static(const Octree& octree, const glm::mat4& toWorld = glm::mat4(1.0f));
  StaticBody* FindStatic(const Octree& octree) const;
  // The static body of a free-form mesh's octree (build the octree first: an unbuilt one
  // holds no triangles). The body follows the mesh if it moves.
  StaticBody& Static(const FreeForm& mesh);
  void RemoveStatic(const Octree& octree);

  // Moves every active dynamic body by dt seconds (at most kMaxStep) and clears the
  // accelerations added since the last step.
  void Step(double dt);

  const std::vector<std::unique_ptr<DynamicBody>>& Dynamics() const { return dynamics_; }
  const std::vector<std::unique_ptr<StaticBody>>& Statics() const { return statics_; }
  const CollisionStats& Stats() const;

 private:
  std::vector<std::unique_ptr<DynamicBody>> dynamics_;
  std::vector<std::unique_ptr<StaticBody>> statics_;
  std::unique_ptr<BodyStepper> stepper_;  // scratch space, reused by every step
};

}  // namespace platform
