// A bot's record and its physical side: the invisible body with its
// collision body, the head and rear points that give the look, the three
// proxies that draw it (near model, far model, weapon in hand), turning,
// aiming and the single shot. What a bot decides to do is bot_behaviour.h.
#pragma once
#include <array>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "base/timers.h"

namespace platform {
class DummyCube;
class ActorProxy;
class Actor;
class Node;
class CollisionManager;
class DynamicBody;
}  // namespace platform

struct T_Player_smd;

struct T_Player_smd_Proxy {
  bool Dead = false;        // the death animation has run out and the bot is hidden
  bool DeadBefore = false;  // Dead as the last death step left it: decides the one loot drop
  platform::DummyCube* Body = nullptr;       // carries the collision body; the look is its local -X
  platform::DummyCube* RearPoint = nullptr;  // child of HeadPoint
  platform::DummyCube* HeadPoint = nullptr;  // child of Body
  platform::ActorProxy* Model = nullptr;     // full detail; shots are tested against it
  platform::ActorProxy* FarModel = nullptr;  // low detail, shown at a distance
  platform::ActorProxy* WeaponModel = nullptr;
  int LastFrame = 0;  // Model's frame at the last death step
  int Kind = 0;       // 1 to 11
  std::string Name;   // "BOT" + number: the owner of its shots
  float Health = 0;
  float WalkAccel = 0;
  platform::Node* WorldRoot = nullptr;  // the engine's DynamicRoot
  bool Sees = false;
  bool SawBefore = false;
  T_Period_Timer VoiceTimer;
  float HeroDistance = 0;
  float WallDistance = 0;  // along the look to the level; 0 before the first ray
  T_Period_Timer FireTimer;
  T_Period_Timer SightTimer;
  T_Period_Timer TurnTimer;
  T_Period_Timer DetailTimer;
  double TurnHold = 0;  // seconds left without wandering turns
  float TurnRate = 0;   // wandering turn, in units of 24 degrees a second

  // Added to the record for this engine: the collision body of Body (owned by
  // the collision manager); the last usable aim, kept when the hero stands where
  // the head is; seconds spent dying, for a death animation that never ends.
  platform::DynamicBody* Collider = nullptr;
  glm::vec3 LastAim{0.0f};
  float DeathTime = 0;

  // Finding a way. A bot that walks for a second without getting a body's
  // width from where the second began follows a way over the level's walk
  // grid: Way holds its first places, WayAt the next one to reach.
  bool Walked = false;  // it was pushed forward this frame
  glm::vec3 WalkFrom{0.0f};
  float WalkTime = 0;
  std::array<int, 48> Way{};
  int WayLength = 0, WayAt = 0;
  float WayTime = 0;
  bool HeroKnown = false;  // HeroKnownAt holds where it last saw or heard the hero
  glm::vec3 HeroKnownAt{0.0f};
  float HoldTime = 0;  // seconds it stands and fires, held up by other bots
  int Stuck = 0;       // seconds in a row it walked without getting anywhere
  // It heard the hero behind a wall: a way round is planned as soon as the
  // frame's planning is free, not after it walked into the wall.
  bool WayWanted = false;
  T_Period_Timer NoiseTimer{TIMER_DUE, 0};  // when to look again whether a wall stands between
  bool NoiseBehindWall = false;
  float AwayTime = 0;  // seconds it walks away from a crowd, deaf to the hero's shots
};

// Where the body frame's points sit: the head lower than the hero's.
constexpr glm::vec3 BOT_HEAD_OFFSET{1.0f, 88.0f, -22.0f};
constexpr glm::vec3 BOT_REAR_OFFSET{111.0f, 0.0f, 0.0f};

// Placement of the proxies by kind: the near model's offset below the body
// and its scale, the far model's scale (kind 1 leaves it alone) and how far
// the far model is lifted along its own direction.
struct T_Bot_Placement {
  glm::vec4 Offset;
  glm::vec3 ModelScale;
  bool SetFarScale;
  glm::vec3 FarScale;
  float FarLift;
};
const T_Bot_Placement& BotPlacement(int kind);

// The weapon is held by the first of these bones the skeleton has, the
// second winning when both are there.
extern const char* const BotHandBones[2];

// Makes the objects that are missing and gives the starting values.
void InitBot(T_Player_smd_Proxy& bot, platform::Node& parent, const std::string& name, const glm::vec4& position);
void SetBotModels(T_Player_smd_Proxy& bot, platform::Actor* master, platform::Actor* farMaster);
// mode: 0 slide, 1 bounce.
void SetBotCollider(T_Player_smd_Proxy& bot, platform::CollisionManager& manager, const glm::vec4& size, float mode,
                    float bounceFactor, float friction);
void SetBotWeapon(T_Player_smd_Proxy& bot, platform::Actor* mesh);
// The weapon on the hand bone as the near model last stored it; left where
// it was while no bones are stored.
void AttachBotWeapon(T_Player_smd_Proxy& bot);
void PlaceBotModels(T_Player_smd_Proxy& bot);
void PlaceBotModel(T_Player_smd_Proxy& bot, const glm::vec4& offset);

// The body's world position (zero without a body).
glm::vec3 BotPosition(const T_Player_smd_Proxy& bot);
// Head minus rear point in the world: along the look, length 111.
glm::vec3 BotLookVector(const T_Player_smd_Proxy& bot);
// The near model turned to face along the look.
void FaceBotModel(T_Player_smd_Proxy& bot);
// Turns the body about the vertical to look at the target and tilts the head
// toward the target's height, with a small random tilt of -4 to +1 degrees
// (positive up). A target straight above or below, or at the body's own
// place, keeps the body's last direction.
void TurnBotTo(T_Player_smd_Proxy& bot, const platform::Node& target);
// Turns the body about the vertical only, to look at a point.
void TurnBotBodyTo(T_Player_smd_Proxy& bot, const glm::vec3& target);
// Unit vector from the head to the hero, each component moved by up to
// (spread-1)/100 either way. Where no direction exists (the hero at the
// head's place) the last aim is kept.
glm::vec3 AimAtHero(T_Player_smd_Proxy& bot, const T_Player_smd& hero, int spread);
// One pistol shot at the hero with the hero's pistol figures. Nothing is
// fired while there is no hero or his pistol has no figures yet.
void BotFire(T_Player_smd_Proxy& bot, const T_Player_smd& hero);
// Makes ahead of play what the bot's first shot and the first shot at it
// would otherwise make: its shot's sound emitter, its model's ray-cast pose.
void PrepareBotFire(T_Player_smd_Proxy& bot);

// Animation names every kind has.
constexpr const char* BOT_WALK = "Walk";
constexpr const char* BOT_FIRE = "Fire";
constexpr const char* BOT_DEATH = "Death01";
constexpr const char* BOT_STAND = "Walk_Stop";
// Plays the near model's animation of that name unless it already does.
void PlayBotAnimation(T_Player_smd_Proxy& bot, const char* name);
// Adds to the collision body's acceleration, in the body's own frame, and
// marks the bot as walking this frame.
void AccelerateBot(T_Player_smd_Proxy& bot, const glm::vec3& local);
