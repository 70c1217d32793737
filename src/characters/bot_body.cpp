// Bot bodies: creation of the body frame and proxies, the weapon in the hand,
// per-frame placement by kind, turning, aiming and the single shot.
#include "characters/bot_body.h"
#include "characters/collider.h"

#include <cmath>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "characters/hero.h"
#include "base/object_sounds.h"
#include "platform/core/random.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/objects.h"
#include "shots/bullet_pool.h"

const char* const BotHandBones[2] = {"Bip01 R Hand", "Bip02 R Hand"};

namespace {

// Kinds 1, 2 and the rest.
const T_Bot_Placement kPlacements[3] = {
    {.Offset = {0, -99, 0, 0}, .ModelScale = {1, 1, 1}, .SetFarScale = false, .FarScale = {1, 1, 1}, .FarLift = 0},
    {.Offset = {0, -89, 0, 0}, .ModelScale = {3, 3, 3}, .SetFarScale = true, .FarScale = {1.2f, 1.3f, 1.1f},
     .FarLift = 10},
    {.Offset = {0, -99, 0, 0}, .ModelScale = {1, 1, 1}, .SetFarScale = true, .FarScale = {1.4f, 1.5f, 1.0f},
     .FarLift = 0},
};

constexpr int kAnimationInterval = 50;  // ms per frame
constexpr float kMasterScale = 3.0f;    // until the first placement sets the kind's

// The bot's shot: the hero's pistol figures with a sprite, sound and life of its own.
constexpr const char* kShotSound = "Pistol-01.wav";
constexpr float kShotSoundMin = 700, kShotSoundMax = 5000;
constexpr const char* kShotSprite = "2q.jpg";
constexpr float kShotSize = 100;
constexpr int kShotDamageRandom = 5;
constexpr float kShotLife = 0.6f;
constexpr int kShotSpread = 11;

// Below this a horizontal offset gives no usable direction (world units).
constexpr float kNoDirection = 1e-4f;

// The scene root: two levels above the world root (DynamicRoot, Link_wForm).
platform::Node* SceneRoot(const T_Player_smd_Proxy& bot) {
  platform::Node* n = bot.WorldRoot;
  for (int up = 0; up < 2 && n && n->Parent(); ++up) n = n->Parent();
  return n;
}

}  // namespace

const T_Bot_Placement& BotPlacement(int kind) {
  if (kind == 1) return kPlacements[0];
  if (kind == 2) return kPlacements[1];
  return kPlacements[2];
}

void InitBot(T_Player_smd_Proxy& bot, platform::Node& parent, const std::string& name, const glm::vec4& position) {
  if (!bot.Body) bot.Body = &parent.AddChild<platform::DummyCube>(name);
  bot.Body->SetPosition(glm::vec3(position));
  if (!bot.Model) {
    bot.Model = &parent.AddChild<platform::ActorProxy>(name + " model");
    bot.Model->SetPosition(0, 0, 0);
    bot.Model->storeBonesMatrix = true;
  }
  if (!bot.FarModel) {
    // Nothing reads the far model's bones: it does not store them.
    bot.FarModel = &parent.AddChild<platform::ActorProxy>(name + " far model");
    bot.FarModel->SetPosition(0, 0, 0);
  }
  if (!bot.WeaponModel) bot.WeaponModel = &parent.AddChild<platform::ActorProxy>(name + " weapon");
  if (!bot.HeadPoint) bot.HeadPoint = &bot.Body->AddChild<platform::DummyCube>(name + " head");
  bot.HeadPoint->SetPosition(BOT_HEAD_OFFSET);
  if (!bot.RearPoint) bot.RearPoint = &bot.HeadPoint->AddChild<platform::DummyCube>(name + " rear");
  bot.RearPoint->SetPosition(BOT_REAR_OFFSET);
  bot.Name = name;
  bot.Health = 100;
  bot.WalkAccel = 3000;
}

void SetBotModels(T_Player_smd_Proxy& bot, platform::Actor* master, platform::Actor* farMaster) {
  if (bot.Model) {
    platform::ActorProxy& m = *bot.Model;
    m.master = master;
    m.drawMasterMesh = true;
    m.drawMasterEffects = true;
    // The meshes are stored Z-up: this stands them upright.
    m.SetScale(kMasterScale);
    m.SetDirection(0, 1, 0);
    m.SetUp(1, 0, 0);
    m.player.interval = kAnimationInterval;
  }
  if (bot.FarModel) {
    platform::ActorProxy& f = *bot.FarModel;
    f.master = farMaster;
    f.drawMasterMesh = true;
    f.drawMasterEffects = true;
    f.player.interval = kAnimationInterval;
  }
}

void SetBotCollider(T_Player_smd_Proxy& bot, platform::CollisionManager& manager, const glm::vec4& size, float mode,
                    float bounceFactor, float friction) {
  if (bot.Body) bot.Collider = &MakeCharacterCollider(manager, *bot.Body, size, mode, bounceFactor, friction);
}

void SetBotWeapon(T_Player_smd_Proxy& bot, platform::Actor* mesh) {
  if (!bot.WeaponModel) return;
  bot.WeaponModel->master = mesh;
  bot.WeaponModel->SetScale(1.0f);
  bot.WeaponModel->player.interval = kAnimationInterval;
  AttachBotWeapon(bot);
}

void AttachBotWeapon(T_Player_smd_Proxy& bot) {
  // A hidden weapon is placed again on the frame it is shown.
  if (!bot.Model || !bot.WeaponModel || !bot.WeaponModel->Visible()) return;
  std::optional<glm::mat4> hand;
  for (const char* bone : BotHandBones)
    if (auto m = bot.Model->BoneMatrix(bone)) hand = m;
  if (!hand) return;
  const glm::mat4 world = bot.Model->AbsoluteMatrix() * *hand;
  bot.WeaponModel->SetLocalMatrix(glm::inverse(bot.WeaponModel->ParentMatrix()) * world);
  bot.WeaponModel->SetScale(1.0f);
}

void PlaceBotModel(T_Player_smd_Proxy& bot, const glm::vec4& offset) {
  if (!bot.Model || !bot.Body) return;
  bot.Model->SetAbsolutePosition(bot.Body->AbsolutePosition() + glm::vec3(offset));
}

void PlaceBotModels(T_Player_smd_Proxy& bot) {
  if (!bot.Model || !bot.FarModel) return;
  const T_Bot_Placement& p = BotPlacement(bot.Kind);
  PlaceBotModel(bot, p.Offset);
  bot.Model->SetScale(p.ModelScale);
  if (p.SetFarScale) bot.FarModel->SetScale(p.FarScale);
  if (bot.FarModel->Animation() != bot.Model->Animation()) bot.FarModel->SetAnimation(bot.Model->Animation());
  bot.FarModel->SetPosition(bot.Model->Position());
  // Before the direction is copied: on a bot's first frame this lift goes
  // along the default direction, afterwards straight up.
  if (p.FarLift != 0) bot.FarModel->Move(p.FarLift);
  bot.FarModel->SetDirection(bot.Model->Direction());
  bot.FarModel->SetUp(bot.Model->Up());
}

glm::vec3 BotPosition(const T_Player_smd_Proxy& bot) {
  return bot.Body ? bot.Body->AbsolutePosition() : glm::vec3(0.0f);
}

glm::vec3 BotLookVector(const T_Player_smd_Proxy& bot) {
  if (!bot.HeadPoint || !bot.RearPoint) return glm::vec3(0.0f);
  return bot.HeadPoint->AbsolutePosition() - bot.RearPoint->AbsolutePosition();
}

void FaceBotModel(T_Player_smd_Proxy& bot) {
  if (!bot.Model || !bot.HeadPoint || !bot.RearPoint) return;
  glm::vec3 v = bot.RearPoint->AbsolutePosition() - bot.HeadPoint->AbsolutePosition();
  v.y = 0;
  if (glm::length(v) == 0.0f) return;
  // The model stands Z-up, so its own up axis lies horizontal, pointing back.
  bot.Model->SetUp(v);
}

void TurnBotBodyTo(T_Player_smd_Proxy& bot, const glm::vec3& target) {
  if (!bot.Body) return;
  const glm::vec3 d = bot.Body->AbsolutePosition() - target;
  if (std::hypot(d.x, d.z) <= kNoDirection) return;
  const glm::vec3 u = glm::normalize(d);
  // One component at a time: local X (up x direction) ends along d, so the
  // look (-X) points at the target.
  bot.Body->SetDirectionX(-u.z);
  bot.Body->SetDirectionY(0);
  bot.Body->SetDirectionZ(u.x);
}

void TurnBotTo(T_Player_smd_Proxy& bot, const platform::Node& target) {
  if (!bot.Body) return;
  const glm::vec3 d = bot.Body->AbsolutePosition() - target.AbsolutePosition();
  const float horizontal = std::hypot(d.x, d.z);
  TurnBotBodyTo(bot, target.AbsolutePosition());
  if (!bot.HeadPoint) return;
  const int up = platform::Random(2);
  const float jitter = static_cast<float>(up - platform::Random(5));
  const float elevation = glm::length(d) > kNoDirection ? glm::degrees(std::atan2(-d.y, horizontal)) : 0.0f;
  bot.HeadPoint->ResetRotations();
  // The rear point lies on the head's X axis: a positive roll lifts it and
  // tilts the look down, so looking up is a negative roll.
  bot.HeadPoint->Roll(-(elevation + jitter));
}

glm::vec3 AimAtHero(T_Player_smd_Proxy& bot, const T_Player_smd& hero, int spread) {
  glm::vec3 d(0.0f);
  if (bot.HeadPoint) d = glm::vec3(HeroPosition(hero)) - bot.HeadPoint->AbsolutePosition();
  if (glm::length(d) > kNoDirection) {
    d = glm::normalize(d);
    bot.LastAim = d;
  } else if (glm::length(bot.LastAim) > 0.0f) {
    d = bot.LastAim;
  } else {
    const glm::vec3 look = BotLookVector(bot);
    d = glm::length(look) > 0.0f ? glm::normalize(look) : glm::vec3(-1, 0, 0);
  }
  for (int i = 0; i < 3; ++i) {
    const float plus = static_cast<float>(platform::Random(spread)) / 100.0f;
    const float minus = static_cast<float>(platform::Random(spread)) / 100.0f;
    d[i] += plus - minus;
  }
  // Each component moves by at most 0.1 with the usual spread: far from zero.
  return glm::normalize(d);
}

void BotFire(T_Player_smd_Proxy& bot, const T_Player_smd& hero) {
  const T_Weapon_Slot& pistol = hero.Weapons[WEAPON_PISTOL];
  if (!hero.Body || !bot.HeadPoint || pistol.FireInterval <= 0 || pistol.BulletSpeed <= 0) return;
  PlayObjectSound(bot.Body, kShotSound, kShotSoundMin, kShotSoundMax);
  SpawnSpriteShot(BulletPool, SceneRoot(bot), kShotSprite, kShotSize, bot.Name);
  AimShot(BulletPool, bot.HeadPoint->AbsolutePosition(), AimAtHero(bot, hero, kShotSpread), pistol.BulletSpeed);
  ArmShot(BulletPool, SHOT_BULLET, pistol.Damage + static_cast<float>(platform::Random(kShotDamageRandom)),
          kShotLife);
  AddShotTrail(BulletPool, hero.RedTrailPFX);
}

void PrepareBotFire(T_Player_smd_Proxy& bot) {
  PrepareObjectSound(bot.Body, kShotSound);
  if (bot.Model) bot.Model->PrepareRayCasts();
}

void PlayBotAnimation(T_Player_smd_Proxy& bot, const char* name) {
  if (bot.Model && bot.Model->Animation() != name) bot.Model->SetAnimation(name);
}

void AccelerateBot(T_Player_smd_Proxy& bot, const glm::vec3& local) {
  if (!bot.Collider) return;
  bot.Collider->AddAcceleration(local);
  bot.Walked = true;
}
