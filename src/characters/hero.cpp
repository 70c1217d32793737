// Building the hero: body frame, model and animations, camera and collision
// body; his pending move and where his model stands each frame.
#include "characters/hero.h"
#include "characters/collider.h"

#include <glm/geometric.hpp>

#include "base/object_sounds.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/actor.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"

// Indexes match T_Hero_Animation; for example HERO_FIRE, 5, is "Fire.smd". Index 0 is the mesh's
// own pose and has no file.
const char* const HeroAnimationFiles[9] = {"",         "Stand.smd",      "run.smd",  "walk.smd",     "Death01.smd",
                                           "Fire.smd", "Granate002.SMD", "Use2.smd", "Walk_Fire.smd"};

// Objects are created only when missing, so a repeated call reuses them and only resets positions
// and values. The rear point is a child of the head, so it follows the head's tilt.
void CreateHero(T_Player_smd& hero, platform::Node& parent, const glm::vec4& position, const std::string& name) {
  FillWeapons(hero);
  hero.Cash = 10;
  hero.CurrentWeapon = WEAPON_PISTOL;
  if (!hero.Body) hero.Body = &parent.AddChild<platform::DummyCube>("HeroBody");
  hero.Body->SetPosition(glm::vec3(position));
  if (!hero.Actor) hero.Actor = &parent.AddChild<platform::Actor>("HeroModel");
  hero.Actor->SetPosition(0, 0, 0);
  if (!hero.HeadPoint) hero.HeadPoint = &hero.Body->AddChild<platform::DummyCube>("HeroHead");
  hero.HeadPoint->SetPosition(HEAD_OFFSET);
  if (!hero.RearPoint) hero.RearPoint = &hero.HeadPoint->AddChild<platform::DummyCube>("HeroRear");
  hero.RearPoint->SetPosition(REAR_OFFSET);
  hero.Name = name;
  hero.Health = 100;
  hero.WalkAccel = 3000;
  hero.RunAccel = 5500;
  hero.Bonus = 0;
}

// Without a model nothing is stored, not even the library. A null library is stored as it is.
void LoadHeroModel(T_Player_smd& hero, const std::string& file, platform::MaterialLibrary* library) {
  if (!hero.Actor) return;
  hero.MaterialLibrary = library;
  // The skin pictures stay in the hero's folder after the loading is done;
  // the library also serves the first bot kind and the bot weapon.
  if (library) library->AddTextureFolder(platform::CurrentFolder().string());
  hero.Actor->materials = library;
  hero.Actor->LoadMesh(file);
  // The model is stored Z-up: this stands it upright.
  hero.Actor->SetScale(1.0f);
  hero.Actor->SetDirection(0, 1, 0);
  hero.Actor->SetUp(1, 0, 0);
  hero.Actor->player.interval = 50;
}

void AddHeroAnimation(T_Player_smd& hero, int index, const std::string& file) {
  if (!hero.Actor) return;
  hero.Actor->AddAnimation(file);
  hero.Actor->player.mode = platform::AnimationMode::Loop;
  // Each call switches to the given index, in loop mode.
  hero.Actor->SwitchToAnimation(index);
}

void AttachCamera(T_Player_smd& hero, platform::Camera& camera) {
  // With the camera at the rear point looking at the head, the view runs along HeroAimVector.
  if (!hero.RearPoint || !hero.HeadPoint) return;
  camera.MoveTo(*hero.RearPoint);
  camera.target = hero.HeadPoint;
}

void SetHeroCollider(T_Player_smd& hero, platform::CollisionManager& manager, const glm::vec4& size, float mode,
                     float bounceFactor, float friction) {
  // Without a body, Collider is left as it was.
  if (hero.Body) hero.Collider = &MakeCharacterCollider(manager, *hero.Body, size, mode, bounceFactor, friction);
}

void HeroModelUpdate(T_Player_smd& hero) {
  if (!hero.Body || !hero.Actor) return;
  // Only x, y and z are tested, so a pending position at the world origin counts as no move.
  if (glm::length(glm::vec3(hero.PendingPosition)) != 0.0f) {
    hero.Body->SetPosition(glm::vec3(hero.PendingPosition));
    hero.PendingPosition = glm::vec4(0.0f);
  }
  // The pending move is applied first, so the model is placed at the body's new position.
  SwitchWeaponModel(hero);
  PlaceHeroActor(hero, ACTOR_OFFSET);
}

void PlaceHeroActor(T_Player_smd& hero, const glm::vec4& offset) {
  if (!hero.Body || !hero.Actor) return;
  // Actor is a sibling of Body, so it is placed in world terms. With ACTOR_OFFSET it stands 99
  // units below the body's centre.
  hero.Actor->SetAbsolutePosition(hero.Body->AbsolutePosition() + glm::vec3(offset));
}

glm::vec4 HeroPosition(const T_Player_smd& hero) {
  if (!hero.Body) return glm::vec4(0.0f);
  return glm::vec4(hero.Body->AbsolutePosition(), 0.0f);
}

glm::vec3 HeroAimVector(const T_Player_smd& hero) {
  if (!hero.HeadPoint || !hero.RearPoint) return glm::vec3(0.0f);
  return hero.HeadPoint->AbsolutePosition() - hero.RearPoint->AbsolutePosition();
}

void PlayHeroSound(const T_Player_smd& hero, const std::string& name) { PlayFlatSound(hero.Body, name); }
