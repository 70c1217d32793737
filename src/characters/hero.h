// The hero: body, model, camera rig, movement and his weapons.
#pragma once
#include <array>
#include <string>

#include <glm/vec4.hpp>

#include "shell/timers.h"

namespace platform {
class Node;
class DummyCube;
class Actor;
class Camera;
class CollisionManager;
class MaterialLibrary;
class SoundLibrary;
}  // namespace platform

struct T_Weapon_Slot {
  int Ammo = 0;
  int AmmoMax = 0;
  float Damage = 0;
};

struct T_Player_smd {
  std::string Name;
  float Health = 0;
  float Cash = 0;
  int CurrentWeapon = 1;
  std::array<T_Weapon_Slot, 5> Weapons{};  // 1 to 4 are used
  platform::DummyCube* Body = nullptr;
  platform::Actor* Actor = nullptr;
  platform::Node* WorldRoot = nullptr;
};

// The body's world position (zero when there is no body yet).
glm::vec4 HeroPosition(const T_Player_smd& hero);

// Per-frame steps of the hero, in the order the frame update calls them.
void AttachHeroWeapon(T_Player_smd& hero);
void HeroModelUpdate(T_Player_smd& hero);
void HeroControl(T_Player_smd& hero, float dt);
void MouseLook(T_Player_smd& hero, int centreX, int centreY, int divisor);
