// Particle managers and sources: emission, aging, motion and the life colours.
#include "platform/scene/particles.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace platform {

namespace {

// A point uniformly inside the unit ball (rejection sampling).
glm::vec3 InBall(ParticleManager& m) {
  // Tries up to 16 points in the cube [-1, 1]³ and keeps the first whose squared length is at most
  // 1.
  for (int tries = 0; tries < 16; ++tries) {
    const glm::vec3 p(m.Random01() * 2 - 1, m.Random01() * 2 - 1, m.Random01() * 2 - 1);
    if (glm::dot(p, p) <= 1) return p;
  }
  // After 16 misses the centre is returned, so the result always lies in the ball.
  return glm::vec3(0.0f);
}

}  // namespace

// The state must stay non-zero: a zero state would only ever give zero.
float ParticleManager::Random01() {
  // xorshift32: small, fast and the same on every platform.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The top 24 bits of the state divided by 2^24 give a float in [0, 1); 24 bits fit a float's
  // mantissa, so 1 is never reached.
  return static_cast<float>(seed_ >> 8) * (1.0f / 16777216.0f);
}

// Starts from a birth stage (birth colours, time 0, size factor 1, angle 0) and blends it with the
// first stage whose lifeTime is at or past the age. Stages at 1 s and 3 s with age 2 give f = (2 −
// 1) / (3 − 1) = 0.5. Stages are expected in rising lifeTime order.
LifeColor ParticleManager::StageAt(float age) const {
  LifeColor from;
  from.inner = colorInner;
  from.outer = colorOuter;
  from.lifeTime = 0;
  from.sizeScale = 1;
  from.rotateAngle = 0;
  for (const LifeColor& to : lifeColors) {
    if (age <= to.lifeTime) {
      const float span = to.lifeTime - from.lifeTime;
      // A stage no later than the one before it has a span of 0 or less; it takes the stage's own
      // values instead of dividing by it.
      const float f = span > 0 ? std::clamp((age - from.lifeTime) / span, 0.0f, 1.0f) : 1.0f;
      LifeColor at;
      at.inner = glm::mix(from.inner, to.inner, f);
      at.outer = glm::mix(from.outer, to.outer, f);
      at.lifeTime = age;
      at.sizeScale = from.sizeScale + (to.sizeScale - from.sizeScale) * f;
      at.rotateAngle = from.rotateAngle + (to.rotateAngle - from.rotateAngle) * f;
      return at;
    }
    from = to;
  }
  // Past the last stage, or with no stages, the last values are held.
  from.lifeTime = age;
  return from;
}

void ParticleManager::Refresh(Particle& p) const {
  const LifeColor stage = StageAt(p.age);
  p.inner = stage.inner;
  p.outer = stage.outer;
  // For example, size 1 × source scale 2 × stage factor 0.5 gives 1.
  p.size = particleSize * p.scale * stage.sizeScale;
  p.rotation = stage.rotateAngle;
}

bool ParticleManager::Emit(const glm::vec3& position, const glm::vec3& velocity, float scale) {
  if (particles_.size() >= maxParticles) return false;
  Particle p;
  p.position = position;
  p.velocity = velocity;
  p.scale = scale;
  // Refreshing here gives a new particle its birth look before its first progress step.
  Refresh(p);
  particles_.push_back(p);
  return true;
}

void ParticleManager::Progress(double dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const float h = static_cast<float>(dt);
  const float life = LifeTime();
  // The per-second friction raised to the step length makes the slowing independent of step size:
  // friction 0.25 over two 0.5 s steps keeps 0.5 × 0.5.
  const float keep = std::pow(std::max(friction, 0.0f), h);
  // i only advances past a surviving particle; the last particle swapped into slot i is examined
  // next at the same i.
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += h;
    if (p.age > life) {
      // Order does not matter to anyone: fill the hole with the last one.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // The acceleration is scaled by the source's effect scale, then friction applies. The position
    // then moves with the new velocity.
    p.velocity = (p.velocity + acceleration * (p.scale * h)) * keep;
    p.position += p.velocity * h;
    Refresh(p);
    ++i;
  }
}

void ParticleSource::Progress(double dt) {
  Node* object = Parent();
  if (!object) return;
  const glm::vec3 now = object->AbsolutePosition();
  // While not emitting, the position is still tracked and the timer cleared. Emission that starts
  // again neither trails from a stale place nor bursts.
  if (!enabled || !manager || !(particleInterval > 0) || !(dt > 0) || !std::isfinite(dt)) {
    last_ = now;
    has_last_ = true;
    time_ = 0;
    return;
  }
  const glm::vec3 from = has_last_ ? last_ : now;
  time_ += dt;
  // With a 0.1 s interval and 0.35 s gathered: 3 particles, 0.05 s kept. fmod also drops time
  // beyond maxPerStep.
  const int due = static_cast<int>(std::min<double>(std::floor(time_ / particleInterval), maxPerStep));
  time_ = std::fmod(time_, static_cast<double>(particleInterval));
  const bool relative = positionMode == SourcePositionMode::Relative;
  const glm::vec3 rx = relative ? object->AbsoluteRight() : glm::vec3(1, 0, 0);
  const glm::vec3 ry = relative ? object->AbsoluteUp() : glm::vec3(0, 1, 0);
  const glm::vec3 rz = relative ? object->AbsoluteDirection() : glm::vec3(0, 0, 1);
  auto axes = [&](const glm::vec3& v) { return rx * v.x + ry * v.y + rz * v.z; };
  const glm::vec3 offset = axes(initialPosition) * effectScale;
  const glm::vec3 velocity = axes(initialVelocity) * effectScale;
  // With due 3, along is 1/3, 2/3 and 1: the last lands at the current place, never at the
  // previous step's end.
  for (int i = 1; i <= due; ++i) {
    const float along = static_cast<float>(i) / static_cast<float>(due);
    const glm::vec3 at = from + (now - from) * along + offset + InBall(*manager) * (positionDispersion * effectScale);
    const glm::vec3 v = velocity + InBall(*manager) * (velocityDispersion * effectScale);
    if (!manager->Emit(at, v, effectScale)) break;
  }
  last_ = now;
  has_last_ = true;
}

// A newly made source has no manager; it emits nothing until one is set.
ParticleSource& SourceOf(Node& object) {
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    if (auto* source = dynamic_cast<ParticleSource*>(&object.Child(i))) return *source;
  return object.AddChild<ParticleSource>();
}

}  // namespace platform
