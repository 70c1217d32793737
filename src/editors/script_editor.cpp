// The script editor's handlers. They act on the live point table, so a point
// created or changed here is at once in the game.
#include "editors/script_editor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <glm/geometric.hpp>

#include "characters/hero.h"
#include "commands/commands.h"
#include "engine/level_loading.h"
#include "characters/world.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/objects.h"
#include "platform/scene/sprites.h"
#include "scripts/script_points.h"
#include "base/fields.h"

// Items are picked by index in ChooseEditorAction; the mine item is found by its verb, not its
// place, so the order can change. The numbers after the verb are each action's default argument.
const std::array<T_ScriptActionChoice, 10> SCRIPT_ACTION_CHOICES{{
    {"GameStart>1>", "models\\Инвентарь\\GameStart\\GameStart.3DS"},
    {"GameKey>*>", "models\\Инвентарь\\GameKey\\GameKey.3DS"},
    {"GameEnd>EVEL2>", "models\\Инвентарь\\GameEnd\\GameEnd.3DS"},
    // Relative to the trap: the list makes it the trap's place plus this.
    {"МИНАЛОВУШКА>0;1;0;0;>", "models\\Инвентарь\\Бомба\\Model boom.3DS"},
    {"АПТЕЧКА>15>", "models\\Инвентарь\\аптека\\aptechka.3DS"},
    {"БАКСЫ>40>", "models\\Инвентарь\\баксы\\баксы.3DS"},
    {"ПАТРОНЫ>5>", "models\\Инвентарь\\патроны\\shell_box.3DS"},
    {"МАГАЗИН>>", "models\\Инвентарь\\МАГАЗИН\\МАГАЗИН.3DS"},
    {"БОНУС>>", "models\\Инвентарь\\письмо\\письмо.3DS"},
    {"БОТ>1>", "models\\Инвентарь\\БОТ\\БОТ.3DS"},
}};

namespace {

// Rounded down and kept inside what an int field holds.
int Whole(float v, int lo, int hi) {
  // NaN and infinities give 0; rounding and clamping in double keep the int cast in range: -3.5
  // gives -4, and 3e9 with hi 10000000 gives 10000000.
  if (!std::isfinite(v)) return 0;
  const double d = std::floor(static_cast<double>(v));
  return static_cast<int>(std::clamp(d, static_cast<double>(lo), static_cast<double>(hi)));
}

// Rounds down without clamping: 120.9 gives "120" and -40.2 gives "-41".
std::string WholeText(float v) {
  if (!std::isfinite(v)) return "0";
  return std::to_string(static_cast<long long>(std::floor(static_cast<double>(v))));
}

// The mine trap's action for the position fields: the list item's vector
// added to them.
std::string MineActionAt(const T_ScriptEditor& ed, const char* item) {
  // Field 2 of «МИНАЛОВУШКА>0;1;0;0;>» is (0,1,0,0); with fields X=10, Y=5, Z=-3 the result is
  // «МИНАЛОВУШКА>10;6;-3;0;>».
  const glm::vec4 offset = GetFieldVector(item, 2, '>');
  const glm::vec4 at =
      glm::vec4(static_cast<float>(ed.X), static_cast<float>(ed.Y), static_cast<float>(ed.Z), 0.0f) + offset;
  return ActionVerb(item) + ">" + WholeText(at.x) + ";" + WholeText(at.y) + ";" + WholeText(at.z) + ";" +
         WholeText(at.w) + ";>";
}

// Returns the table entry's own pointer, so callers may compare it with an item's Action by
// address.
const char* MineItem() {
  for (const T_ScriptActionChoice& c : SCRIPT_ACTION_CHOICES)
    if (ActionVerb(c.Action) == "МИНАЛОВУШКА") return c.Action;
  return nullptr;
}

// A mine action the list made moves with the position fields.
void FollowMine(T_ScriptEditor& ed) {
  // Follows only while Action is still exactly the text the list made; once the designer edits it,
  // the typed text is kept. Both are set together so the next comparison still matches.
  if (ed.MineChoice.empty() || ed.Action != ed.MineChoice) return;
  ed.Action = ed.MineChoice = MineActionAt(ed, MineItem());
}

// Counted from the live table, so adding or changing a GameKey point changes how many keys the
// exit waits for.
void RecountKeys(T_Game_World& world) { world.KeysLeft = LiveKeyCount(); }

}  // namespace

// The number is the caller's, not the slot, so ListEditorPoints can number lines without gaps.
std::string ScriptListingLine(int number, const T_Script_point& p) {
  return std::to_string(number) + "|" + WholeText(p.Position.x) + "|" + WholeText(p.Position.y) + "|" +
         WholeText(p.Position.z) + "|" + WholeText(p.Size) + "|" + WholeText(p.Radius) + "|" + WholeText(p.Recharge) +
         "|" + p.Action + "|" + p.Model + "|";
}

void ShowEditorPoint(T_ScriptEditor& ed) {
  // Keeps the index inside ScriptPoints; slot 0 and slots above PointCount are shown as stored.
  ed.Id = std::clamp(ed.Id, 0, SCRIPT_MAX_POINTS);
  const T_Script_point& p = ScriptPoints[static_cast<size_t>(ed.Id)];
  // A stored value outside the editor's range shows as the nearest limit, and a later apply writes
  // that limit back.
  ed.X = Whole(p.Position.x, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  ed.Y = Whole(p.Position.y, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  ed.Z = Whole(p.Position.z, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  ed.Size = Whole(p.Size, 0, EDITOR_MAX_SIZE);
  ed.Radius = Whole(p.Radius, EDITOR_MIN_RADIUS, EDITOR_MAX_RADIUS);
  ed.Recharge = Whole(p.Recharge, EDITOR_MIN_RECHARGE, EDITOR_MAX_RECHARGE);
  ed.Action = p.Action;
  ed.Model = p.Model;
}

void TakeEditorPosition(T_ScriptEditor& ed, const glm::vec4& at) {
  ed.X = Whole(at.x, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  ed.Y = Whole(at.y, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  ed.Z = Whole(at.z, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  // Called after the new position so a list-made mine blast point moves with the trap.
  FollowMine(ed);
}

bool ApplyEditorPoint(T_Game_World& world, T_ScriptEditor& ed) {
  if (ed.Id < 1 || ed.Id > PointCount) {
    ed.Message = "Нет скрипта №" + std::to_string(ed.Id) + ": есть скрипты 1–" + std::to_string(PointCount) +
                 " (новый — «Создать(скрипт)»)";
    return false;
  }
  // Recomputes a list-made mine action from the current fields before it is stored.
  FollowMine(ed);
  T_Script_point& p = ScriptPoints[static_cast<size_t>(ed.Id)];
  // The w component is always stored as 0.
  p.Position = glm::vec4(static_cast<float>(ed.X), static_cast<float>(ed.Y), static_cast<float>(ed.Z), 0.0f);
  p.Action = ed.Action;
  // The marker follows a changed model at once, as a new point's would.
  if (p.Model != ed.Model) {
    p.Model = ed.Model;
    // A marker already in the scene is pointed at the new model's master; with no proxy only the
    // name changes.
    if (p.Proxy) p.Proxy->master = ModelFor(world, p.Model);
  }
  p.Size = static_cast<float>(ed.Size);
  p.Radius = static_cast<float>(ed.Radius);
  p.Recharge = static_cast<float>(ed.Recharge);
  // The action may have become or stopped being a GameKey.
  RecountKeys(world);
  ed.Message = "Скрипт №" + std::to_string(ed.Id) + " изменён";
  return true;
}

int CreateEditorPoint(T_Game_World& world, T_ScriptEditor& ed) {
  FollowMine(ed);
  const glm::vec4 at(static_cast<float>(ed.X), static_cast<float>(ed.Y), static_cast<float>(ed.Z), 0.0f);
  const int n = AddScriptPoint(world, at, ed.Action, ed.Model, static_cast<float>(ed.Recharge), static_cast<float>(ed.Radius),
                               static_cast<float>(ed.Size));
  // AddScriptPoint returns 0 when no slot is free; nothing is added then.
  if (n == 0) {
    ed.Message = "Таблица скриптов полна (" + std::to_string(SCRIPT_MAX_POINTS) + ")";
    return 0;
  }
  // The marker shows at once, as the trigger pass would show it.
  T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
  // Shown only when the hero has a body and stands within SCRIPT_SHOW_DISTANCE of the new point.
  if (p.Proxy && world.Hero.Body &&
      glm::distance(glm::vec3(HeroPosition(world.Hero)), glm::vec3(at)) <= SCRIPT_SHOW_DISTANCE)
    p.Proxy->SetVisible(true);
  RecountKeys(world);
  ed.Id = n;
  // Rereading the slot makes the fields show the values as stored, rounded down.
  ShowEditorPoint(ed);
  ed.Message = "Создан скрипт №" + std::to_string(n);
  return n;
}

void ChooseEditorAction(T_ScriptEditor& ed, int index) {
  // An index outside the list leaves every field unchanged.
  if (index < 0 || index >= static_cast<int>(SCRIPT_ACTION_CHOICES.size())) return;
  const T_ScriptActionChoice& c = SCRIPT_ACTION_CHOICES[static_cast<size_t>(index)];
  ed.Model = c.Model;
  // Address comparison: only the mine entry itself matches, since MineItem returns that entry's
  // pointer.
  ed.MineChoice = c.Action == MineItem() ? MineActionAt(ed, c.Action) : std::string();
  ed.Action = ed.MineChoice.empty() ? c.Action : ed.MineChoice;
}

void ListEditorPoints(T_ScriptEditor& ed) {
  ed.Memo.clear();
  for (int n = 1; n <= PointCount; ++n) {
    const T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
    // Points 1, 2 (dropped) and 3 give lines numbered 1 and 2.
    if (!p.Dropped) ed.Memo.push_back(ScriptListingLine(static_cast<int>(ed.Memo.size()) + 1, p));
  }
}

// The name is appended to LevelFolder directly, so that folder text carries its trailing
// separator.
std::string EditorSaveFile() { return LastLoadLevel.LevelFolder + "Levels_edit.Script"; }

bool IsLevelScriptFile(const std::string& file) {
  // With no level script loaded, no file counts as one.
  if (LastLoadLevel.ScriptFile.empty()) return false;
  // The folders as they are on disk, the file's name in any case: a file
  // not there yet is not found by its case.
  auto where = [](const std::string& path) {
    std::error_code ec;
    // Errors in ec are not checked; a path that cannot be resolved is compared as far as it got.
    const auto full = std::filesystem::absolute(platform::ResolvePath(path), ec).lexically_normal();
    const auto folder = std::filesystem::absolute(platform::ResolvePath(full.parent_path().string()), ec);
    // The folder compares by its resolved path, the file name case-folded, so «LEVELS.SCRIPT»
    // matches «Levels.Script».
    return std::pair{folder.lexically_normal(), platform::FoldCase(full.filename().string())};
  };
  return where(file) == where(LastLoadLevel.ScriptFile);
}

bool SaveEditorScript(T_ScriptEditor& ed, const std::string& file) {
  if (IsLevelScriptFile(file)) {
    ed.Message = "Не сохранено: " + file + " заменяется при каждой загрузке уровня. Выберите другой файл.";
    return false;
  }
  // The listing is rebuilt first so the file gets the table as it is now, and Memo shows what was
  // saved.
  ListEditorPoints(ed);
  try {
    platform::WriteTextLines(file, ed.Memo);
  } catch (const std::exception& e) {
    ed.Message = std::string("Не сохранено: ") + e.what();
    platform::Log("EDITOR", ed.Message);
    return false;
  }
  ed.Message = "Сохранено " + std::to_string(ed.Memo.size()) + " скриптов в " + file;
  platform::Log("EDITOR", "saved " + std::to_string(ed.Memo.size()) + " points to " + file);
  return true;
}

bool LoadEditorScript(T_Game_World& world, T_ScriptEditor& ed, const std::string& file) {
  // The loader reports its own errors (once) and leaves the table as it was
  // when the file cannot be read; the memo then stays too.
  const bool ok = LoadScriptFile(world, file);
  try {
    ed.Memo = platform::ReadTextLines(file, platform::FileKind::Script);
  } catch (const std::exception&) {
    ed.Message = "Не загружено: " + file;
    return false;
  }
  // On an error the count still reports the points loaded before it.
  ed.Message = ok ? "Загружено " + std::to_string(PointCount) + " скриптов из " + file
                  : "Ошибка в " + file + ": загружено " + std::to_string(PointCount) + " скриптов";
  return ok;
}

void ResetEditorPoints(T_Game_World& world, T_ScriptEditor& ed) {
  ClearScriptPoints();
  // Every slot is blanked, slot 0 and those past PointCount too, and Dropped is cleared, so
  // ShowEditorPoint shows any of them empty afterwards.
  for (auto& p : ScriptPoints) {
    p.Position = glm::vec4(0.0f);
    p.Radius = p.Size = p.Recharge = 0;
    p.Model.clear();
    p.Action.clear();
    p.Dropped = false;
  }
  RecountKeys(world);
  ed.Message = "Все скрипты сброшены";
}
