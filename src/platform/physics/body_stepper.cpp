// One sub-step of one dynamic body (see body_stepper.h).
#include "platform/physics/body_stepper.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/geom/octree.h"
#include "platform/physics/collision_manager.h"

namespace platform {

namespace {

// How far (in ellipsoid space, i.e. radii) a body keeps from what it touched, so the next
// sweep starts clear of it.
constexpr float kSkin = 0.002f;
// A body on ground with nothing pushing it also brakes as if it were this much faster
// (units/s), so that it comes to a stop instead of creeping on ever slower.
constexpr float kBrakeSpeed = 60.0f;
// In Bounce mode a landing slower than this (units/s) after the bounce settles on the ground.
constexpr float kSettleSpeed = 20.0f;
// The most a body sunk into the ground rises out of it per sub-step (radius units).
constexpr float kMaxRise = 0.1f;
// A contact whose normal points down more than this is a ceiling: it ends a jump.
constexpr float kCeilingNormalY = -0.3f;

glm::vec3 Horizontal(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

// Removes (slide) or reverses (bounce) the part of v that goes into the surface.
glm::vec3 Deflect(const glm::vec3& v, const glm::vec3& n, bool bounce, float restitution) {
  const float into = glm::dot(v, n);
  if (into >= 0) return v;
  return v - n * (into * (bounce ? 1.0f + restitution : 1.0f));
}

bool BoxesOverlap(const glm::vec3& alo, const glm::vec3& ahi, const glm::vec3& blo, const glm::vec3& bhi) {
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
}

}  // namespace

void BodyStepper::Gather(const CollisionManager& manager, const DynamicBody& body, const glm::vec3& origin,
                         const glm::vec3& reach, const std::vector<Other>& others) {
  tris_.clear();
  obstacles_.clear();
  const glm::vec3 half = radii_ + reach;
  const glm::vec3 elo = -half / radii_, ehi = half / radii_;
  Aabb world;
  world.Add(origin - half);
  world.Add(origin + half);

  for (const auto& owned : manager.Statics()) {
    const StaticBody& stat = *owned;
    if (!stat.active) continue;
    Aabb query = world;
    if (!stat.Identity()) {
      query = Aabb{};
      for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? world.max.x : world.min.x, (i & 2) ? world.max.y : world.min.y,
                               (i & 4) ? world.max.z : world.min.z);
        query.Add(glm::vec3(stat.FromWorld() * glm::vec4(corner, 1.0f)));
      }
    }
    const Octree& octree = stat.GetOctree();
    octree.ForEachTriangleInBox(query, [&](std::uint32_t index) {
      std::array<glm::vec3, 3> c = octree.Triangle(index);
      if (!stat.Identity())
        for (glm::vec3& p : c) p = glm::vec3(stat.ToWorld() * glm::vec4(p, 1.0f));
      SweepTriangle tri;
      if (!MakeSweepTriangle((c[0] - origin) / radii_, (c[1] - origin) / radii_, (c[2] - origin) / radii_, tri))
        return;
      if (!BoxesOverlap(tri.lo, tri.hi, elo, ehi)) return;
      tri.friction = stat.friction;
      tri.bounce = stat.bounceFactor;
      tris_.push_back(tri);
    });
  }

  for (const Other& other : others) {
    if (other.body == &body) continue;
    const glm::vec3 grown = other.radii + radii_;
    if (!BoxesOverlap(other.centre - grown, other.centre + grown, origin - half, origin + half)) continue;
    obstacles_.push_back({(other.centre - origin) / radii_, grown / radii_, other.body->friction});
  }
}

SweepHit BodyStepper::Nearest(const glm::vec3& from, const glm::vec3& move) const {
  ++stats.sweeps;
  SweepHit best;
  const glm::vec3 lo = glm::min(from, from + move) - glm::vec3(1.0f);
  const glm::vec3 hi = glm::max(from, from + move) + glm::vec3(1.0f);
  float limit = 1.0f;
  for (std::size_t i = 0; i < tris_.size(); ++i) {
    const SweepTriangle& tri = tris_[i];
    if (!BoxesOverlap(tri.lo, tri.hi, lo, hi)) continue;
    if (SweepSphereTriangle(from, move, tri, limit, best)) {
      limit = best.t;
      best.index = static_cast<int>(i);
    }
  }
  for (std::size_t j = 0; j < obstacles_.size(); ++j) {
    if (SweepPointEllipsoid(from, move, obstacles_[j].centre, obstacles_[j].radii, limit, best)) {
      limit = best.t;
      best.index = static_cast<int>(tris_.size() + j);
    }
  }
  return best;
}

BodyStepper::Contact BodyStepper::Describe(const SweepHit& hit) const {
  Contact c;
  // Normals map back to the world by the inverse of the scale that made ellipsoid space.
  c.normal = glm::normalize(hit.normal / radii_);
  c.walkable = c.normal.y >= cos_slope_;
  if (!c.walkable && hit.normal.y >= edge_support_) {
    // An edge or a corner low under the body (the rim of a ledge no higher than a step) holds
    // it up like ground; a face is judged by its slope alone.
    const auto index = static_cast<std::size_t>(hit.index);
    const bool face = index < tris_.size() && std::fabs(glm::dot(hit.normal, tris_[index].normal)) > 0.9999f;
    c.walkable = !face;
  }
  c.push = c.normal;
  if (!c.walkable && c.normal.y > 0) {
    const glm::vec3 flat = Horizontal(c.normal);
    if (glm::dot(flat, flat) > 1e-12f) c.push = glm::normalize(flat);
  }
  const auto index = static_cast<std::size_t>(hit.index);
  if (index < tris_.size()) {
    c.friction = tris_[index].friction;
    c.bounce = tris_[index].bounce;
  } else {
    c.body = true;
    c.bounce = 1;  // bodies bounce off each other by the mover's own factor
    c.friction = obstacles_[index - tris_.size()].friction;
  }
  return c;
}

BodyStepper::SlideResult BodyStepper::Slide(const glm::vec3& from, const glm::vec3& move, bool stopOnWalkable,
                                            bool bounce, bool flatten) const {
  SlideResult r;
  glm::vec3 pos = from, rem = move;
  glm::vec3 lastNormal(0);
  for (int i = 0; i < kMaxSlides; ++i) {
    if (glm::dot(rem, rem) < 1e-14f) break;
    const SweepHit hit = Nearest(pos, rem);
    if (!hit.Hit()) {
      pos += rem;
      break;
    }
    const Contact contact = Describe(hit);
    // Back off from ground we stop on straight up, so that a body resting on a slope does not
    // creep down it by the skin every frame.
    const bool stop = stopOnWalkable && contact.walkable;
    pos += rem * hit.t + (stop ? glm::vec3(0, kSkin, 0) : hit.normal * kSkin);
    rem *= 1.0f - hit.t;
    r.contacts[r.count++] = contact;
    if (contact.walkable) {
      r.walkable = true;
      r.ground = r.count - 1;
    } else {
      r.steep = true;
      r.wall = r.wall || contact.normal.y > kCeilingNormalY;
    }
    if (stopOnWalkable && contact.walkable) break;
    const glm::vec3 n = flatten ? glm::normalize(contact.push * radii_) : hit.normal;
    rem = Deflect(rem, n, bounce, restitution_ * contact.bounce);
    // In a crease between two surfaces, go along the crease instead of back into the first.
    if (i > 0 && !bounce && glm::dot(rem, lastNormal) < 0) {
      const glm::vec3 crease = glm::cross(lastNormal, n);
      const float len2 = glm::dot(crease, crease);
      rem = len2 > 1e-10f ? crease * (glm::dot(rem, crease) / len2) : glm::vec3(0);
    }
    lastNormal = n;
  }
  r.end = pos;
  return r;
}

void BodyStepper::Step(const CollisionManager& manager, DynamicBody& body, glm::vec3& position,
                       const glm::vec3& accel, float h, const std::vector<Other>& others) {
  radii_ = SafeSize(body.size);
  cos_slope_ = std::cos(glm::radians(manager.maxSlopeDegrees));
  const bool bounce = body.mode == BodyMode::Bounce;
  restitution_ = bounce && std::isfinite(body.bounceFactor) ? std::clamp(body.bounceFactor, 0.0f, 1.0f) : 0.0f;
  const float stepHeight = body.stepHeight >= 0 ? std::min(body.stepHeight, 2 * radii_.y) : 0.35f * radii_.y;
  const bool wasGrounded = body.on_ground_;
  // On a unit sphere, a contact at height f × radius above the bottom has a normal with Y = 1 - f.
  edge_support_ = std::clamp(1.0f - stepHeight / radii_.y, 0.5f, 0.95f);

  // Velocity: exact integration of dv/dt = a - k v horizontally; gravity or the jump vertically.
  glm::vec3 v = body.velocity_;
  const float baseDrag = manager.worldScale > 0 ? manager.movementScale / manager.worldScale : 0.0f;
  float k = baseDrag * body.drag_factor_;
  if (!std::isfinite(k) || k < 0) k = 0;
  const glm::vec3 ah = Horizontal(accel);
  glm::vec3 vh = Horizontal(v);
  const bool braking = wasGrounded && ah == glm::vec3(0);
  if (k > 1e-6f) {
    const float e = std::exp(-k * h);
    if (braking) {
      // dv/dt = -k (v + kBrakeSpeed) along the motion, down to a standstill.
      const float speed = glm::length(vh);
      const float slower = (speed + kBrakeSpeed) * e - kBrakeSpeed;
      vh = slower > 0 ? vh * (slower / speed) : glm::vec3(0);
    } else {
      vh = vh * e + ah * ((1.0f - e) / k);
    }
  } else {
    vh += ah * h;
  }
  const bool jumping = body.Jumping();
  const float gravity = std::isfinite(manager.gravity) ? manager.gravity : 0.0f;
  float vy = jumping ? body.jump_speed_ : v.y + (accel.y + gravity) * h;
  v = {vh.x, vy, vh.z};

  // The mean of the old and new velocity: exact for gravity, close for the drag.
  glm::vec3 lateral = (v + glm::vec3(body.velocity_.x, jumping ? vy : body.velocity_.y, body.velocity_.z)) * (0.5f * h);
  float down = 0;
  if (jumping) {
    lateral.y = std::min(lateral.y, body.jump_left_);
  } else if (lateral.y < 0) {
    down = lateral.y;
    lateral.y = 0;
  }
  // Everything this step can touch: the move, a ledge's height up and down, and a margin.
  const float travel = glm::length(lateral) - down + 1.0f;
  Gather(manager, body, position, glm::vec3(travel, travel + stepHeight, travel), others);

  // Along the ground (and up, when jumping or thrown).
  ++stats.bodySteps;
  stats.trianglesGathered += tris_.size();
  const glm::vec3 eLat = lateral / radii_;
  SlideResult a = Slide(glm::vec3(0), eLat, false, bounce, !bounce);
  if (wasGrounded && !jumping && a.wall && stepHeight > 0 && !bounce) {
    // Try the same move from a ledge's height: up, across, and back down onto ground.
    const SlideResult up = Slide(glm::vec3(0), glm::vec3(0, stepHeight / radii_.y, 0), false, false, false);
    const SlideResult across = Slide(up.end, eLat, false, false, true);
    const glm::vec3 drop(0, -(up.end.y + kSkin), 0);
    const SweepHit land = Nearest(across.end, drop);
    const bool low = (land.point.y + 1.0f) * radii_.y <= stepHeight + 0.01f;
    if (land.Hit() && low && Describe(land).walkable) {
      const glm::vec3 landed = across.end + drop * land.t + glm::vec3(0, kSkin, 0);
      if (glm::length(Horizontal(landed)) > glm::length(Horizontal(a.end)) + 1e-4f) {
        a = across;
        a.end = landed;
      }
    }
  }
  for (int i = 0; i < a.count; ++i) {
    const Contact& c = a.contacts[i];
    if (!c.walkable || bounce) v = Deflect(v, bounce ? c.normal : c.push, bounce, restitution_ * c.bounce);
  }
  glm::vec3 pos = a.end;

  if (jumping) {
    bool ceiling = false;
    for (int i = 0; i < a.count; ++i) ceiling = ceiling || a.contacts[i].normal.y < kCeilingNormalY;
    body.jump_left_ -= std::max(0.0f, pos.y * radii_.y);
    if (ceiling || body.jump_left_ <= 1e-3f) {
      body.jump_left_ = 0;
      v.y = 0;
    }
  }

  // Down: gravity, or holding on to the ground when it was under us a moment ago.
  bool grounded = false;
  const Contact* ground = nullptr;
  Contact landedOn;
  if (!jumping) {
    const float snap = wasGrounded && !bounce ? stepHeight : 0.0f;
    const float probe = down - snap;
    bool held = false;
    if (probe < 0 && snap > 0) {
      const glm::vec3 m(0, probe / radii_.y, 0);
      const SweepHit hit = Nearest(pos, m);
      if (hit.Hit() && (landedOn = Describe(hit)).walkable) {
        // Sunk into the ground (placed there, or the ground moved): rise out of it, a
        // little at a time so that the body does not jump.
        const float rise = std::min(hit.depth / std::max(hit.normal.y, 0.5f), kMaxRise);
        pos += m * hit.t + glm::vec3(0, kSkin + rise, 0);
        held = true;
      }
    }
    if (held) {
      grounded = true;
      ground = &landedOn;
      v.y = 0;
    } else if (down < 0) {
      const SlideResult b = Slide(pos, glm::vec3(0, down / radii_.y, 0), true, bounce, false);
      pos = b.end;
      for (int i = 0; i < b.count; ++i) {
        const Contact& c = b.contacts[i];
        if (c.walkable && !bounce) continue;
        v = Deflect(v, c.normal, bounce, restitution_ * c.bounce);
      }
      if (b.walkable) {
        landedOn = b.contacts[b.ground];
        ground = &landedOn;
        if (!bounce || v.y < kSettleSpeed) {
          grounded = true;
          v.y = 0;
        }
      }
    }
  }

  body.on_ground_ = grounded;
  if (ground) {
    body.ground_friction_ = ground->body ? 1.0f : ground->friction;
    body.drag_factor_ = ground->body ? 1.0f : body.friction * ground->friction;
  } else if (!grounded) {
    body.drag_factor_ = 1.0f;
  }
  body.velocity_ = v;
  position += pos * radii_;
}

}  // namespace platform
