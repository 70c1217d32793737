// The hero's control step: movement keys, jumping, the model's facing and
// animation, and mouse look.
#include <algorithm>

#include <glm/geometric.hpp>

#include "characters/hero.h"
#include "platform/physics/bodies.h"
#include "platform/scene/actor.h"
#include "platform/scene/objects.h"
#include "platform/window/input.h"
#include "base/player_settings.h"

T_Mouse_Look_State MouseLookState;

namespace {

constexpr float kStrafeTurn = 77.0f;  // degrees the model turns into a strafe
constexpr float kJumpHeight = 44.0f;
constexpr float kJumpSpeed = 400.0f;
constexpr int kRunInterval = 50;   // ms per animation frame while running or firing
constexpr int kWalkInterval = 35;  // ms per frame otherwise, standing included
constexpr float kRollMax = 70.0f;  // the view tilts down at most this far
constexpr float kRollMin = -60.0f;  // and up at most this far

// The key the player's settings give the action (a physical key: the same
// under the Latin and the Russian layout).
bool Held(T_Key_Action action) { return platform::KeyHeld(PlayerSettings.Keys[static_cast<size_t>(action)]); }

void PlayBackward(T_Player_smd& hero) {
  PlayHeroAnimation(hero, HERO_WALK);
  hero.Actor->player.mode = platform::AnimationMode::LoopBackward;
}

}  // namespace

bool ForwardHeld() { return Held(T_Key_Action::Forward); }
bool BackwardHeld() { return Held(T_Key_Action::Backward); }
bool LeftHeld() { return Held(T_Key_Action::Left); }
bool RightHeld() { return Held(T_Key_Action::Right); }

void PlayHeroAnimation(T_Player_smd& hero, int n) {
  if (!hero.Actor || n < 0 || n >= hero.Actor->AnimationCount()) return;
  if (hero.Actor->CurrentAnimation() != hero.Actor->Animation(n).name) hero.Actor->SwitchToAnimation(n);
}

void AccelerateHero(T_Player_smd& hero, const glm::vec3& local) {
  if (hero.Collider) hero.Collider->AddAcceleration(local);
}

void HeroControl(T_Player_smd& hero, float dt) {
  if (!hero.Body || !hero.Actor) return;
  hero.Moving = false;
  hero.Actor->player.mode = platform::AnimationMode::Loop;
  hero.Actor->player.interval = kRunInterval;
  if (hero.ShotNoise >= 0) hero.ShotNoise -= dt;

  if (!platform::KeyHeld(platform::Key::MouseLeft)) {
    if (Held(T_Key_Action::Run)) {
      if (ForwardHeld()) {
        AccelerateHero(hero, {-hero.RunAccel, 0, 0});
        hero.Moving = true;
        PlayHeroAnimation(hero, HERO_RUN);
      }
      // Running backward goes at walking pace, the walk played backwards.
      if (BackwardHeld()) {
        AccelerateHero(hero, {hero.WalkAccel, 0, 0});
        hero.Moving = true;
        PlayBackward(hero);
      }
      if (LeftHeld()) {
        AccelerateHero(hero, {0, 0, hero.RunAccel});
        hero.Moving = true;
        PlayHeroAnimation(hero, HERO_RUN);
      }
      if (RightHeld()) {
        AccelerateHero(hero, {0, 0, -hero.RunAccel});
        hero.Moving = true;
        PlayHeroAnimation(hero, HERO_RUN);
      }
    } else {
      hero.Actor->player.interval = kWalkInterval;
      if (ForwardHeld()) {
        AccelerateHero(hero, {-hero.WalkAccel, 0, 0});
        hero.Moving = true;
        PlayHeroAnimation(hero, HERO_WALK);
      }
      if (LeftHeld()) {
        AccelerateHero(hero, {0, 0, hero.WalkAccel});
        hero.Moving = true;
        PlayHeroAnimation(hero, HERO_WALK);
      }
      if (RightHeld()) {
        AccelerateHero(hero, {0, 0, -hero.WalkAccel});
        hero.Moving = true;
        PlayHeroAnimation(hero, HERO_WALK);
      }
      if (BackwardHeld()) {
        AccelerateHero(hero, {hero.WalkAccel, 0, 0});
        hero.Moving = true;
        PlayBackward(hero);
      }
    }
  }

  HeroWeaponStep(hero, dt);
  if (Held(T_Key_Action::Jump) && hero.Collider) hero.Collider->Jump(kJumpHeight, kJumpSpeed);
  if (hero.Moving) {
    FaceHeroModel(hero);
  } else {
    PlayHeroAnimation(hero, HERO_STAND);
  }
  AttachHeroWeapon(hero);
}

void FaceHeroModel(T_Player_smd& hero) {
  if (!hero.Actor || !hero.HeadPoint || !hero.RearPoint) return;
  glm::vec3 v = hero.RearPoint->AbsolutePosition() - hero.HeadPoint->AbsolutePosition();
  v.y = 0;
  if (glm::length(v) == 0.0f) return;
  // The model stands Z-up, so its own up axis lies horizontal, pointing back.
  hero.Actor->SetUp(v);
  if (platform::KeyHeld(platform::Key::MouseLeft)) return;
  if (LeftHeld()) hero.Actor->Roll(kStrafeTurn);
  if (RightHeld()) hero.Actor->Roll(-kStrafeTurn);
}

void MouseLook(T_Player_smd& hero, int centreX, int centreY, int divisor) {
  if (divisor == 0) divisor = 1;
  // The player's mouse speed: fewer pixels a degree when faster.
  const float d = static_cast<float>(divisor) * 100.0f / static_cast<float>(std::max(1, PlayerSettings.MouseSensitivity));
  const float vertical = PlayerSettings.InvertMouse ? -1.0f : 1.0f;
  if (hero.Body) {
    const platform::CursorPoint c = platform::CursorPos();
    hero.Body->Turn(static_cast<float>(c.x - MouseLookState.LastX) / d);
  }
  if (hero.HeadPoint) {
    const platform::CursorPoint c = platform::CursorPos();
    const float roll = hero.HeadPoint->RollAngle() + vertical * static_cast<float>(c.y - MouseLookState.LastY) / d;
    hero.HeadPoint->SetRollAngle(std::clamp(roll, kRollMin, kRollMax));
  }
  platform::SetCursorPos(centreX, centreY);
  const platform::CursorPoint c = platform::CursorPos();
  MouseLookState.LastX = c.x;
  MouseLookState.LastY = c.y;
}
