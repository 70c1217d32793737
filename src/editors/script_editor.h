// The level designer's script editor: its fields and button handlers as plain
// functions over the live point table (scripts/script_points.h). The ImGui
// window that shows them is in tool_windows_ui.cpp.
#pragma once
#include <array>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

struct T_Game_World;
struct T_Script_point;

struct T_ScriptEditor {
  int Id = 0;  // the slot shown, 0 to SCRIPT_MAX_POINTS
  int X = 0, Y = 0, Z = 0;
  int Size = 0;
  int Radius = 1;
  int Recharge = 1;
  std::string Action = "БОТ>1>";
  std::string Model = "models\\Инвентарь\\Бомба\\Model boom.3DS";
  std::vector<std::string> Memo{"scripting..."};
  std::string Message;  // the outcome of the last button, shown under the buttons
  // The mine trap's action as the list made it for the position fields: while
  // the action is still that text it follows the fields (the blast point
  // belongs to the trap's place).
  std::string MineChoice;
};

// The action list and the model that goes with each action, item by item.
struct T_ScriptActionChoice {
  const char* Action;
  const char* Model;
};
extern const std::array<T_ScriptActionChoice, 10> SCRIPT_ACTION_CHOICES;

constexpr int EDITOR_MIN_POSITION = -10000000, EDITOR_MAX_POSITION = 10000000;
constexpr int EDITOR_MAX_SIZE = 10000;
constexpr int EDITOR_MIN_RADIUS = 1, EDITOR_MAX_RADIUS = 1000000;
constexpr int EDITOR_MIN_RECHARGE = -10000, EDITOR_MAX_RECHARGE = 99999;  // 99999: works once

// One line of the level script file for a point, its numbers rounded down:
// «3|120|-41|2210|6|200|10|АПТЕЧКА>15>|m.3DS|».
std::string ScriptListingLine(int number, const T_Script_point& point);

// Shows point Id in the fields (rounded down); a slot outside the table is
// shown as it is stored (blank).
void ShowEditorPoint(T_ScriptEditor& ed);
// The fields X, Y, Z := a position rounded down (the hero's, the last hit).
void TakeEditorPosition(T_ScriptEditor& ed, const glm::vec4& at);
// Writes the fields into point Id. Refuses slot 0 and slots above PointCount
// (they hold no point) with a message; false then.
bool ApplyEditorPoint(T_Game_World& world, T_ScriptEditor& ed);
// Creating, changing and resetting recount the keys left from the live table.
// Appends a point made of the fields and shows it; returns its slot, 0 when
// the table is full (with a message).
int CreateEditorPoint(T_Game_World& world, T_ScriptEditor& ed);
// Picks item index of the action list: the action and its model. The mine
// trap's item gives its blast point relative to the trap: it is made from the
// position fields and follows them until the action text is changed.
void ChooseEditorAction(T_ScriptEditor& ed, int index);
// The listing of points 1 to PointCount into Memo, numbered by line; loot
// that bots dropped in play is left out (it is no part of the level).
void ListEditorPoints(T_ScriptEditor& ed);
// The listing into Memo, then Memo into the file (code page 1251, CR LF,
// whole or not at all). Refuses the loaded level's own script file, which
// the next load of the level replaces. False with a message on failure.
bool SaveEditorScript(T_ScriptEditor& ed, const std::string& file);
// Replaces the points by the file's, then Memo := the file's lines. An
// unreadable file gives one message and changes nothing. False on any error.
bool LoadEditorScript(T_Game_World& world, T_ScriptEditor& ed, const std::string& file);
// Empties the table: every slot blanked and hidden, PointCount 0.
void ResetEditorPoints(T_Game_World& world, T_ScriptEditor& ed);

// Where a save survives the next load of the level: a file of the level's
// folder that the level command neither unpacks nor deletes.
std::string EditorSaveFile();
// Whether file is the loaded level's script file (same file on disk, any case).
bool IsLevelScriptFile(const std::string& file);
