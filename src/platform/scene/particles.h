// Particle effects as state: a manager that owns, ages and moves its particles, and sources
// on scene objects that emit into a manager. The renderer draws each live particle as a
// camera-facing soft sprite from its plain fields (position, size, colours, rotation); the
// noise-texture settings are kept here for it and play no part in the simulation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/node.h"

namespace platform {

enum class ParticleBlending { Additive, Transparency };
enum class SpritesPerTexture { One, Four };

// One stage of a particle's life: by the time `lifeTime` (seconds since birth) the particle
// has these colours, its size is particleSize × sizeScale and its sprite is turned by
// rotateAngle degrees. Between stages everything changes linearly.
struct LifeColor {
  glm::vec4 inner{1.0f, 1.0f, 1.0f, 0.0f};
  glm::vec4 outer{1.0f, 1.0f, 1.0f, 0.0f};
  float lifeTime = 1.0f;
  float sizeScale = 1.0f;
  float rotateAngle = 0.0f;
};

// A live particle, in world space. `scale` is the emitting source's effect scale.
struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0.0f;
  float scale = 1.0f;
  // Derived from the age by the manager's life colours at every progress step:
  float size = 1.0f;
  glm::vec4 inner{1.0f};
  glm::vec4 outer{1.0f};
  float rotation = 0.0f;  // degrees
};

// The manager is a scene object so that the scene's progress step ages its particles; its
// own position plays no part (particles live in world space).
class ParticleManager : public Node {
 public:
  using Node::Node;

  // Motion: acceleration in units/s² (times the source's effect scale); friction is the
  // share of its velocity a particle keeps after one second (1: no slowing).
  glm::vec3 acceleration{0.0f};
  float friction = 1.0f;
  // Look: size at birth (times the effect scale), colours at birth, then the life stages.
  // A particle dies when it passes the last stage's lifeTime (1 s with no stages).
  float particleSize = 1.0f;
  glm::vec4 colorInner{1.0f};
  glm::vec4 colorOuter{1.0f, 1.0f, 1.0f, 0.0f};
  std::vector<LifeColor> lifeColors;
  ParticleBlending blending = ParticleBlending::Additive;
  float brightness = 1.0f;
  // The noise texture the renderer makes for the sprites.
  int texMapSize = 5;  // the texture is 2^texMapSize pixels square
  float smoothness = 1.0f;
  float gamma = 1.0f;
  float noiseScale = 100.0f;
  float noiseAmplitude = 50.0f;
  SpritesPerTexture spritesPerTexture = SpritesPerTexture::One;
  // Emission beyond this many live particles is dropped.
  std::size_t maxParticles = 20000;

  // Adds one particle at a world position with a world velocity. Returns false when full.
  bool Emit(const glm::vec3& position, const glm::vec3& velocity, float scale = 1.0f);
  // Ages, moves and recolours every particle; removes those past their life.
  void Progress(double dt) override;
  void Clear() { particles_.clear(); }

  std::span<const Particle> Particles() const { return particles_; }
  std::size_t Count() const { return particles_.size(); }
  float LifeTime() const { return lifeColors.empty() ? 1.0f : lifeColors.back().lifeTime; }

  // Colours, size factor and rotation at an age (for tests and for the renderer's tools).
  LifeColor StageAt(float age) const;

  // A float in [0, 1) from the manager's own generator (the game's shared one is left alone
  // so that effects never change the game's random draws).
  float Random01();

 private:
  void Refresh(Particle& p) const;

  std::vector<Particle> particles_;  // live ones, in no particular order; capacity is kept
  std::uint32_t seed_ = 0x9e3779b9u;
};

// Where a source's offset and velocities are measured.
enum class SourcePositionMode {
  Absolute,  // world axes
  Relative,  // the object's own axes: they turn with it
};

// Emits particles at its parent object's position into a manager, one every
// `particleInterval` seconds while enabled, spread along the way the object moved during the
// step so that fast objects leave unbroken trails. Add it as a child of the object.
class ParticleSource : public Node {
 public:
  using Node::Node;

  ParticleManager* manager = nullptr;  // not owned; must outlive the source
  float effectScale = 1.0f;            // multiplies sizes, dispersions, velocities, acceleration
  float particleInterval = 0.1f;       // seconds between particles
  glm::vec3 initialPosition{0.0f};     // offset from the object
  glm::vec3 initialVelocity{0.0f};
  float positionDispersion = 0.0f;  // radius of the ball particles are born in
  float velocityDispersion = 0.0f;  // radius of the ball their velocities are drawn from
  SourcePositionMode positionMode = SourcePositionMode::Absolute;
  bool enabled = true;
  // At most this many particles per progress step (a long pause does not make a burst).
  int maxPerStep = 200;

  void Progress(double dt) override;
  // Forgets where the object was, so the next step emits only at its current place (for
  // sources moved far away in one go, e.g. a reused shot).
  void Restart() { has_last_ = false; time_ = 0; }

 private:
  glm::vec3 last_{0.0f};
  bool has_last_ = false;
  double time_ = 0;  // since the last particle
};

// The source on an object (its first ParticleSource child), made when it has none.
ParticleSource& SourceOf(Node& object);

}  // namespace platform
