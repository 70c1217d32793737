// What bots do each frame: sight, shouts, walking, firing, wounds, death
// with its loot, and revival; and the hero's death, which ends the game, with
// the way back into play.
#pragma once
#include <array>
#include <string>

#include <glm/vec4.hpp>

struct T_Game_World;
struct T_Player_smd;
struct T_Player_smd_Proxy;

// Tuning of the behaviour.
constexpr float BOT_SIGHT_PERIOD = 2.0f;   // seconds between two wall rays
constexpr float BOT_SIGHT_RANGE = 2500;    // farthest a bot sees the hero
constexpr float BOT_SIGHT_CONE = 0.9f;     // |unit look - unit to hero|: about 53.5 degrees
constexpr float BOT_FIRST_SHOUT = 1.0f;    // seconds from a new sighting to the shout
constexpr float BOT_SHOUT_PERIOD = 30.0f;  // then while the sighting lasts
constexpr float BOT_STAND_RANGE = 800;     // nearer than this a bot stands to fire
constexpr double BOT_TURN_HOLD = 5.0;      // seconds without wandering turns after a sighting
constexpr float BOT_TURN_PERIOD = 3.0f;    // seconds between new wandering turn rates
constexpr float BOT_TURN_UNIT = 24;        // degrees a second per unit of TurnRate
constexpr float BOT_HEAR_RANGE = 1500;     // the hero's loud shots alert bots within this
constexpr float BOT_WOUNDED = 20;          // at or below this health a bot walks in circles
constexpr float BOT_WOUNDED_TURN = 22;     // degrees a second
constexpr float BOT_HEALING = 1;           // health a second below 100
constexpr float BOT_STAND_FIRE_FACTOR = 1.4f;  // standing bots fire this much slower
// A death animation that never runs out (missing, one frame long, stopped)
// ends after its length plus this, or after BOT_DEATH_FALLBACK without one.
constexpr float BOT_DEATH_MARGIN = 0.5f;
constexpr float BOT_DEATH_FALLBACK = 1.5f;
// Finding a way: a bot that walked this long without getting a body's width
// away follows a way over the walk grid for at most BOT_WAY_SECONDS, planned
// with a search over at most BOT_WAY_SEARCH places; without a sighting it
// heads for a place within BOT_WANDER_REACH. Below the level's lowest floor
// by BOT_FALLEN_BELOW a bot is taken out.
constexpr float BOT_STUCK_SECONDS = 1.0f;
constexpr float BOT_BODY_WIDTH = 80;
constexpr float BOT_BODY_ABOVE_FLOOR = 100;  // the body's centre over its floor
constexpr float BOT_WAY_SECONDS = 8.0f;
constexpr int BOT_WAY_SEARCH = 3000;
constexpr int BOT_WANDER_REACH = 1500;
constexpr float BOT_FALLEN_BELOW = 1000;
// A bot that sees the hero but is held up by another bot within this gap of
// its body stands and fires for BOT_HOLD_SECONDS instead of walking on.
constexpr float BOT_CROWD_GAP = 40;
constexpr float BOT_HOLD_SECONDS = 3;
// One that does not see him turns away, waits about BOT_CROWD_WAIT (half to
// one and a half times) and walks off for BOT_AWAY_SECONDS before the hero's
// shots turn it back. A bot that hears the hero looks
// every BOT_NOISE_PERIOD whether a wall stands between them.
constexpr float BOT_AWAY_SECONDS = 2;
constexpr float BOT_CROWD_WAIT = 1;
constexpr float BOT_NOISE_PERIOD = 0.5f;

// Loot of a dead bot, one row a possible drop.
struct T_Bot_Loot {
  const char* Action;
  const char* Model;
  int Chance;  // dropped when Random(Chance) == 3; 0: always
};
extern const std::array<T_Bot_Loot, 3> BotLoot;
constexpr float LOOT_RECHARGE = 99999, LOOT_RADIUS = 200, LOOT_SIZE = 6;
constexpr int LOOT_SCATTER = 99;  // each of X and Z moves by Random(99) - Random(99)

// The voice samples, looked up in the asset list and added to the sound
// library once: the bots' shouts "BotS1" to "BotS4" and the hero's answers
// "БорвикS1" to "БорвикS5". A key the list lacks, or whose file is not a
// regular file, gives an empty path and stays silent.
struct T_Bot_Voices {
  bool Ready = false;
  std::array<std::string, 4> Shouts;
  std::array<std::string, 5> Answers;
};
extern T_Bot_Voices BotVoices;
void PrepareBotVoices(T_Game_World& world);
// The bot's emitters of the shouts, once the voices are prepared, so that its
// first shout allocates nothing.
void PrepareBotShouts(T_Player_smd_Proxy& bot);

void BotsStep(T_Game_World& world, float dt);
void BotThink(T_Game_World& world, int botIndex, float dt);
void BotWalk(T_Player_smd_Proxy& bot);
void BotTurn(T_Player_smd_Proxy& bot, float degrees);
// The fire timers tick by the engine's frame time and the hero's pistol interval.
void BotWalkFire(T_Player_smd_Proxy& bot, const T_Player_smd& hero, float frameTime);
void BotStandFire(T_Player_smd_Proxy& bot, const T_Player_smd& hero, float frameTime);
// One frame of dying; the loot drops once, on the frame after the bot is dead.
void BotDie(T_Player_smd_Proxy& bot, float frameTime);
void DropBotLoot(const T_Player_smd_Proxy& bot);
// Where a bot wanted at `wanted` stands: on the walk grid's nearest place
// a body's width from walls and edges with no living bot on it, its body's
// centre above the floor (the spot itself without a grid).
glm::vec4 BotStandingPlace(const T_Game_World& world, const glm::vec4& wanted);
void BotRevive(T_Game_World& world, int botIndex);

// Called every frame while the hero's health is 0 or below: he falls, and when
// his death animation has run the game-over page opens.
void HeroDeath(T_Game_World& world);
// How long the hero's fall lasts before the game-over page: his death
// animation's length, or this when he has none.
constexpr float HERO_DEATH_FALLBACK = 1.5f;
// The way back from the game-over page ("ИГРАТЬ"): a hero at 0 health or
// below gets full health and his starting weapons, and no shot still in
// flight can hit him. A living hero is left as he is.
void RestartHero(T_Game_World& world);
