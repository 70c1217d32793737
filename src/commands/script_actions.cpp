// Script actions: keys, the exit, mine traps, and the pick-ups and the shop
// that the hero takes with the use key.
#include "commands/script_actions.h"

#include <algorithm>
#include <exception>
#include <string>

#include "commands/commands.h"
#include "engine/engine.h"
#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/objects.h"
#include "platform/window/input.h"
#include "base/player_settings.h"
#include "scripts/script_points.h"
#include "base/fields.h"
#include "shots/bullet_pool.h"

namespace {

constexpr float kHealthMax = 100.0f;

// The mine trap's grenade: flung straight up from the blast point.
struct T_Mine_Shot {
  const char* Model;
  const char* Texture;
  float Scale;
  float Speed;
  float Damage;
  float Life;
};
// Nobody's: a trap's burst hurts the hero as well as bots.
constexpr const char* kMineOwner = "MINE";
constexpr T_Mine_Shot kMine{"models\\Weapons\\Granate.3DS", "models\\Weapons\\granate-green4.jpg", 2.2f, 500.0f,
                            22.0f, 0.4f};

T_Script_point* Slot(int point) {
  if (point < 1 || point >= SCRIPT_SLOTS) return nullptr;
  return &ScriptPoints[static_cast<size_t>(point)];
}

void SwitchOff(int point) {
  if (T_Script_point* p = Slot(point)) p->Active = false;
}

// Launches the trap's grenade; false (and a report once per point) when the
// vector is bad. The vector is read before a slot is taken, so a bad one
// costs the ring nothing.
bool LayMine(T_GameEngine_01& engine, std::string_view action, int point) {
  glm::vec4 at;
  try {
    at = GetFieldVector(action, 2, '>');
  } catch (const std::exception& e) {
    T_Script_point* p = Slot(point);
    if (!p || !p->BadActionReported) {
      if (p) p->BadActionReported = true;
      platform::Log("SCRIPT", "point " + std::to_string(point) + ": mine trap '" + std::string(action) +
                                  "' needs a blast point x;y;z;w; (" + e.what() + ")");
    }
    return false;
  }
  try {
    SpawnModelShot(BulletPool, engine.DynamicRoot, kMine.Model, kMine.Scale, kMineOwner, kMine.Texture);
  } catch (const platform::LoadError& e) {
    platform::Log("SCRIPT", std::string("mine trap: ") + e.what());
    return false;
  }
  AimShot(BulletPool, glm::vec3(at), {0.0f, 1.0f, 0.0f}, kMine.Speed);
  ArmShot(BulletPool, SHOT_GRENADE, kMine.Damage, kMine.Life);
  return true;
}

// Weapon 1 gains only while the weapon in hand is not full, weapon 2 always;
// weapons 1 to 3 are then clamped and weapon 4 is left alone. (As designed:
// the README tells level designers.)
void TakeAmmunition(T_Player_smd& hero) {
  auto& w = hero.Weapons;
  const int current = std::clamp(hero.CurrentWeapon, 1, 4);
  if (w[static_cast<size_t>(current)].Ammo < w[static_cast<size_t>(current)].AmmoMax) w[WEAPON_PISTOL].Ammo += 5;
  w[WEAPON_RIFLE].Ammo += 15;
  for (int k = WEAPON_PISTOL; k <= WEAPON_GRENADE; ++k)
    w[static_cast<size_t>(k)].Ammo = std::min(w[static_cast<size_t>(k)].Ammo, w[static_cast<size_t>(k)].AmmoMax);
}

}  // namespace

bool UseKeyHeld() { return platform::KeyHeld(PlayerSettings.Keys[static_cast<size_t>(T_Key_Action::Use)]); }

bool RunScriptAction(T_GameEngine_01& engine, std::string_view action, int point) {
  // Views into the action: the pass runs every frame and allocates nothing.
  const std::string_view verb = ActionField(action, 1);
  const bool oneShot = ActionField(action, 2) == "*";
  T_Player_smd& hero = engine.Hero;
  bool result = false;

  if (verb == "GameKey") {
    --engine.KeysLeft;
    SwitchOff(point);
    platform::Log("SCRIPT", "key taken; " + std::to_string(std::max(engine.KeysLeft, 0)) + " left");
  }
  if (verb == "GameEnd" && engine.KeysLeft <= 0) {
    const std::string command = ActionArgument(action);
    const std::string level = ExitLevel(command);
    if (level.empty()) {
      // Leaving for nowhere would strand the hero in a level with its exit
      // gone: the exit stays open and says once what is wrong with it.
      T_Script_point* p = Slot(point);
      if (!p || !p->BadActionReported) {
        if (p) p->BadActionReported = true;
        platform::Log("SCRIPT", "point " + std::to_string(point) + ": exit '" + std::string(action) +
                                    "' leads to no level of the asset list (a level choice EVEL1..EVEL9 or a "
                                    "level name such as LEVEL2); the exit stays open");
      }
      return false;
    }
    engine.KeysLeft = 999;  // the exit fires once
    platform::Log("SCRIPT", "exit: " + command);
    // A level name starts its level as the level choice does, so the next
    // start loads it afresh: its own bots, none of this level's.
    ChooseLevel(level);
    if (!engine.GameInterface.Splash.Running) {
      // No preview pictures: the menu's choice would stay in the menu, but
      // the hero has left this level, so the next one comes at once.
      platform::Log("SCRIPT", level + " has no preview pictures: handing over to it at once");
      HandOver(level);
    }
    return true;
  }
  if (verb == "МИНАЛОВУШКА") result = LayMine(engine, action, point);
  if (!UseKeyHeld()) return result;

  if (verb == "АПТЕЧКА") hero.Health = std::min(kHealthMax, hero.Health + 7.0f + static_cast<float>(platform::Random(10)));
  if (verb == "БАКСЫ") hero.Cash += 20.0f + static_cast<float>(platform::Random(20));
  if (verb == "ПАТРОНЫ") TakeAmmunition(hero);
  if (verb == "БОНУС") hero.Bonus = 1;
  if (verb == "МАГАЗИН") {
    LoadMenu(engine.Menu, "Menu_BY.Menu_Save");
    engine.Menu.Active = true;
    engine.Paused = true;
  }
  // A one-shot point goes only once it has been taken: walking over it
  // without the use key leaves it lying.
  if (oneShot) SwitchOff(point);
  return true;
}
