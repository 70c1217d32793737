// The hero: his record, his body frame (body, head and rear points, model,
// camera, collision body), movement and mouse look. His weapons are in
// hero_weapons.h.
#pragma once
#include <array>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "characters/hero_weapons.h"
#include "base/timers.h"

namespace platform {
class Node;
class DummyCube;
class Actor;
class Camera;
class CollisionManager;
class DynamicBody;
class MaterialLibrary;
class SoundLibrary;
class ParticleManager;
}  // namespace platform

struct T_Player_smd {
  bool Moving = false;  // a movement key or the fire button acted this frame
  std::array<T_Weapon_Slot, 5> Weapons{};  // 1 to 4 are used
  glm::vec4 PendingPosition{0.0f};          // move the body here next frame; zero: none
  platform::DummyCube* Body = nullptr;      // carries the collision body; the look is its local -X
  platform::DummyCube* RearPoint = nullptr;  // child of HeadPoint; the camera sits here
  platform::DummyCube* HeadPoint = nullptr;  // child of Body
  platform::Actor* Actor = nullptr;          // the visible model, a sibling of Body
  platform::Actor* WeaponModel = nullptr;    // the weapon in his right hand
  int CurrentWeapon = 0;                     // 1 to 4 once created
  int ShownWeapon = 0;                       // the weapon whose hand model is loaded
  std::string Name;
  float Health = 0;
  float Cash = 0;
  float WalkAccel = 0;
  float RunAccel = 0;
  float Bonus = 0;
  platform::Node* WorldRoot = nullptr;  // the engine's DynamicRoot
  platform::ParticleManager* TrailPFX = nullptr;
  platform::ParticleManager* RedTrailPFX = nullptr;
  platform::MaterialLibrary* MaterialLibrary = nullptr;
  platform::SoundLibrary* SoundLibrary = nullptr;
  T_Period_Timer FireTimer;
  double ShotNoise = 0;  // seconds left of the last loud shot's noise

  // Added to the record for this engine: the collision body of Body (owned by
  // the collision manager), the hand model's materials (its texture is switched
  // with the weapon, so it gets a library of its own), and how long he has
  // been falling.
  platform::DynamicBody* Collider = nullptr;
  std::shared_ptr<platform::MaterialLibrary> WeaponMaterials;
  float DeathTime = 0;  // seconds since he fell (health 0 or below); 0 while alive
};

// The hero model's animations by index (0 is the mesh's own pose).
enum T_Hero_Animation {
  HERO_STAND = 1,
  HERO_RUN = 2,
  HERO_WALK = 3,
  HERO_DEATH = 4,
  HERO_FIRE = 5,
  HERO_THROW = 6,
  HERO_USE = 7,
  HERO_WALK_FIRE = 8,
};
// The animation files, by index 1 to 8 (index 0 unused).
extern const char* const HeroAnimationFiles[9];

// Where the body frame's points sit.
constexpr glm::vec3 HEAD_OFFSET{1.0f, 100.0f, -22.0f};
constexpr glm::vec3 REAR_OFFSET{111.0f, 0.0f, 0.0f};
constexpr glm::vec4 ACTOR_OFFSET{0.0f, -99.0f, 0.0f, 0.0f};

// Fills the weapons (drawing from the random generator), resets the values
// and makes the body frame objects that are missing.
void CreateHero(T_Player_smd& hero, platform::Node& parent, const glm::vec4& position, const std::string& name);
// Loads the model from the current folder. Throws LoadError.
void LoadHeroModel(T_Player_smd& hero, const std::string& file, platform::MaterialLibrary* library);
void AddHeroAnimation(T_Player_smd& hero, int index, const std::string& file);
void AttachCamera(T_Player_smd& hero, platform::Camera& camera);
// mode: 0 slide, 1 bounce.
void SetHeroCollider(T_Player_smd& hero, platform::CollisionManager& manager, const glm::vec4& size, float mode,
                     float bounceFactor, float friction);

// Per-frame steps, in the order the frame update calls them (the weapon
// attachment comes first, from hero_weapons.h). Each does nothing while the
// hero has no body or model.
void HeroModelUpdate(T_Player_smd& hero);
void HeroControl(T_Player_smd& hero, float dt);
void MouseLook(T_Player_smd& hero, int centreX, int centreY, int divisor);

// The model turned along the view (and 77 degrees into a strafe).
void FaceHeroModel(T_Player_smd& hero);
void PlaceHeroActor(T_Player_smd& hero, const glm::vec4& offset);
// Plays animation n unless the current frame already belongs to it.
void PlayHeroAnimation(T_Player_smd& hero, int n);
// Adds to the collision body's acceleration, in the body's own frame.
void AccelerateHero(T_Player_smd& hero, const glm::vec3& local);

// The body's world position (zero when there is no body yet).
glm::vec4 HeroPosition(const T_Player_smd& hero);
// A sample of the hero's own (his shots, his answers), heard alike everywhere.
void PlayHeroSound(const T_Player_smd& hero, const std::string& name);
// Head minus rear point in the world: along the view, length 111.
glm::vec3 HeroAimVector(const T_Player_smd& hero);

// The movement keys: a Latin and a Cyrillic letter each.
bool ForwardHeld();
bool BackwardHeld();
bool LeftHeld();
bool RightHeld();

// The cursor position the last MouseLook left (0, 0 at program start).
struct T_Mouse_Look_State {
  int LastX = 0;
  int LastY = 0;
};
extern T_Mouse_Look_State MouseLookState;
