// Script points of a level: the point table, the level script file, the model
// cache of markers and the per-frame trigger pass. What a point does when it
// fires is in commands/script_actions.h, reached through the game host.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {
class Actor;
class ActorProxy;
class Sphere;
class Sprite;
}  // namespace platform
struct T_Game_World;

struct T_Script_point {
  platform::ActorProxy* Proxy = nullptr;  // the visible marker
  platform::Sphere* Sphere = nullptr;     // the trigger sphere, never left visible
  platform::Sprite* Sprite = nullptr;     // never left visible
  bool Active = false;
  float Radius = 0;
  float Size = 0;
  float Countdown = 0;  // recharge time left, seconds; fires only at <= 0
  float Recharge = 0;
  glm::vec4 Position{0.0f};
  std::string Model;
  std::string Action;
  // Seconds since the point was last processed: each point is processed about
  // every SCRIPT_PERIOD and its countdown runs down by this real time.
  float SinceProcessed = 0;
  bool BadActionReported = false;  // a bad action is reported once per point
  bool Dropped = false;            // loot a dead bot left: part of the play, not of the level
};

// The model cache: one shared mesh per marker file.
struct T_Script_point_Storage {
  int Count = 0;
  std::vector<platform::Actor*> Actors;
  std::vector<std::string> Files;
};

constexpr int SCRIPT_SLOTS = 1000;  // slots 1 to 999 hold points; slot 0 is never used
constexpr int SCRIPT_MAX_POINTS = SCRIPT_SLOTS - 1;
constexpr float SCRIPT_PERIOD = 0.2f;  // seconds between two processings of one point
// A marker farther from the hero than this is not shown when its point is processed.
constexpr float SCRIPT_SHOW_DISTANCE = 3000.0f;

extern std::array<T_Script_point, SCRIPT_SLOTS> ScriptPoints;
extern int PointCount;
extern T_Script_point_Storage ModelStore;

// Replaces the points by those of the file (code page 1251, one point a line,
// nine fields closed by "|"). A file that cannot be opened changes nothing;
// a bad line stops the load there with the message box. Returns false when
// the load stopped on an error.
bool LoadScriptFile(T_Game_World& world, std::string_view file);
// What stopped the last LoadScriptFile, or cut it short at SCRIPT_MAX_POINTS,
// naming the file and the line ("Levels\1\Levels.Script line 22: ...");
// empty when it read every line of its file.
extern std::string ScriptLoadProblem;
// Appends one point; returns its slot, or 0 when the table is full (logged).
int AddScriptPoint(T_Game_World& world, const glm::vec4& position, const std::string& action, const std::string& model,
                   float recharge, float radius, float size);
// The same for loot a dead bot leaves: a point that level saves leave out.
int DropScriptPoint(T_Game_World& world, const glm::vec4& position, const std::string& action, const std::string& model,
                    float recharge, float radius, float size);
// The number of keys still to take in the live table: its active «GameKey»
// points. The loader counts them as it reads; an edit of the table recounts.
int LiveKeyCount();
// The cached mesh of a marker file, loaded on first request (never null once
// the engine has its DynamicRoot; an unreadable file gives an empty mesh).
platform::Actor* ModelFor(T_Game_World& world, const std::string& file);
// The per-frame pass: spin every marker, process each point every SCRIPT_PERIOD.
void UpdateScriptPoints(T_Game_World& world, float frameTime);
// One point's trigger step; elapsed is the time since it was last processed.
void ProcessScriptPoint(T_Game_World& world, T_Script_point& point, int number, float elapsed);
// Hides and switches off every slot (the table is emptied; scene objects stay
// for reuse).
void ClearScriptPoints();

// The verb (field 1) and argument (field 2) of an action text «verb>argument>».
std::string ActionVerb(std::string_view action);
std::string ActionArgument(std::string_view action);
// A «БОТ» action whose kind is a whole number from 0 to KIND_COUNT - 1.
bool BotKindValid(std::string_view action);
// Field n (from 1) of an action, trimmed, as a view into it (no copies made);
// empty when the action has fewer closed fields.
std::string_view ActionField(std::string_view action, int n);
// Whether the action's verb is exactly verb.
bool ActionVerbIs(std::string_view action, std::string_view verb);
