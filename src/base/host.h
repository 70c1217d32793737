// The one way up. The game's floors lie one above the other (base, shots,
// characters, ui, scripts, engine, commands, editors, shell) and each may
// call only those below it. Where a lower floor must ask something of a
// higher one, it calls through this record, which the start of the game
// fills (ConnectGameHost with the commands, the loading screen with the
// main window). Unfilled, every call does nothing (and answers "no").
#pragma once
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

struct T_GameHost {
  // A command of the interpreter: a menu hot spot's (ui), the game-over page
  // after the hero's fall (characters).
  void (*RunCommand)(std::string_view command) = [](std::string_view) {};
  // The end of the level preview: the game ends so that the next start
  // loads the level (ui).
  void (*HandOver)(const std::string& level) = [](const std::string&) {};
  // The loading screen's status line and progress bar (characters: the
  // catalogue; engine: the level world).
  void (*SetLoadingStatus)(const std::string& text) = [](const std::string&) {};
  void (*StepLoadingProgress)(int amount) = [](int) {};
  // What a script point does when the hero reaches it; true when it was
  // carried out (scripts).
  bool (*RunScriptAction)(std::string_view action, int point) = [](std::string_view, int) { return false; };
  // A script point a dead bot leaves as loot, taken out of level saves;
  // its slot, or 0 (characters).
  int (*DropScriptPoint)(const glm::vec4& at, const std::string& action, const std::string& model, float recharge,
                         float radius, float size) = [](const glm::vec4&, const std::string&, const std::string&,
                                                        float, float, float) { return 0; };
  // A burst's area damage around a point, by the shot's kind and owner (shots).
  void (*Burst)(int shotKind, double damage, const glm::vec3& at, std::string_view owner) =
      [](int, double, const glm::vec3&, std::string_view) {};
};
extern T_GameHost GameHost;
