// One sub-step of one dynamic body: drag, gravity and jump, then collide-and-slide against
// the nearby level triangles and the other bodies, stepping onto ledges and holding ground.
// Internal to the collision manager; kept apart so the movement rules read in one place.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/physics/collision_manager.h"
#include "platform/physics/sweep.h"

namespace platform {

class CollisionManager;
class DynamicBody;

class BodyStepper {
 public:
  // Another body as the mover meets it: a world-space ellipsoid.
  struct Other {
    DynamicBody* body;
    glm::vec3 centre;
    glm::vec3 radii;
  };

  // Moves `body` by h seconds under the world-space acceleration `accel`. `position` is the
  // body's world position, updated; `others` are the bodies that can block it (it may be
  // among them: it is skipped).
  void Step(const CollisionManager& manager, DynamicBody& body, glm::vec3& position, const glm::vec3& accel,
            float h, const std::vector<Other>& others);

  // The manager's per-step lists: active bodies with their world positions, and their
  // world accelerations (same order). Kept here so steps allocate nothing after warm-up.
  std::vector<Other> bodies;
  std::vector<glm::vec3> accels;
  mutable CollisionStats stats;

  // Triangles gathered by the last step (for tests and benchmarks).
  std::size_t GatheredTriangles() const { return tris_.size(); }

 private:
  static constexpr int kMaxSlides = 5;

  struct Contact {
    glm::vec3 normal{0};  // world, unit
    glm::vec3 push{0};    // world, unit: the normal that deflects movement (see Slide)
    float friction = 1;
    float bounce = 0;
    bool walkable = false;
    bool body = false;  // another dynamic body
  };
  struct SlideResult {
    glm::vec3 end{0};  // ellipsoid space
    int count = 0;
    Contact contacts[kMaxSlides];
    bool steep = false;     // blocked by a wall or a ceiling
    bool wall = false;      // blocked by something that is not a ceiling
    bool walkable = false;  // touched ground
    int ground = -1;        // the walkable contact, if any
  };

  void Gather(const CollisionManager& manager, const DynamicBody& body, const glm::vec3& origin, const glm::vec3& reach,
              const std::vector<Other>& others);
  SweepHit Nearest(const glm::vec3& from, const glm::vec3& move) const;
  Contact Describe(const SweepHit& hit) const;
  // Slides from `from` by `move` (ellipsoid space). With `flatten`, a slope too steep to
  // stand on deflects the move as if it were a vertical wall, so walking never climbs it.
  SlideResult Slide(const glm::vec3& from, const glm::vec3& move, bool stopOnWalkable, bool bounce,
                    bool flatten) const;

  // The current sub-step's scene, in the body's ellipsoid space around its start position.
  std::vector<SweepTriangle> tris_;
  struct Obstacle {
    glm::vec3 centre, radii;
    float friction;
  };
  std::vector<Obstacle> obstacles_;
  glm::vec3 radii_{1};
  float cos_slope_ = 0.64f;
  float edge_support_ = 0.65f;  // see Describe
  float restitution_ = 0;
};

}  // namespace platform
