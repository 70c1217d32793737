// The bot pass of the level script: every «БОТ» point spawns its bot.
#include <charconv>
#include <string>

#include "engine/engine.h"
#include "scripts/script_points.h"

namespace {

// The kind of a «БОТ» point: a whole number that names a catalogue entry,
// or -1 (the loader has logged the bad line already).
int BotKind(const std::string& argument) {
  int kind = -1;
  const char* end = argument.data() + argument.size();
  const auto [stop, error] = std::from_chars(argument.data(), end, kind);
  if (error != std::errc() || stop != end || kind < 0 || kind >= KIND_COUNT) return -1;
  return kind;
}

}  // namespace

void SpawnScriptBots(T_GameEngine_01& engine) {
  // Every slot with objects takes part, also those above PointCount left
  // over from a longer script loaded earlier.
  for (const T_Script_point& point : ScriptPoints) {
    if (!point.Sphere || !ActionVerbIs(point.Action, "БОТ") || !BotKindValid(point.Action)) continue;
    const int kind = BotKind(ActionArgument(point.Action));
    if (kind >= 0) SpawnBot(engine, kind, point.Position);
  }
}
