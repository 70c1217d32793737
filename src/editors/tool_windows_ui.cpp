// The tool windows drawn with the platform's widgets: the script editor
// with its instruction window, and the test window. Only drawing and
// wiring; the work is done by the handlers of script_editor.h and
// test_window.h.
#include <algorithm>

#include "characters/hero.h"
#include "commands/commands.h"
#include "engine/level_loading.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/render/file_chooser.h"
#include "platform/render/tools_ui.h"
#include "scripts/script_points.h"
#include "editors/tool_windows.h"
#include "shots/bullet_pool.h"

namespace {

// These are file-scope so each dialog keeps its state across frames: a button calls Start once,
// and Draw runs on every frame after that until a file is chosen.
platform::FileChooser OpenChooser, SaveChooser;

// The text names the editor's buttons by their labels, so a renamed button needs this text changed
// too.
const char* const kInstruction =
    "Как расставить скрипты уровня\n\n"
    "1. Встаньте героем туда, где будет скрипт, и нажмите «Взять с Борвика»;\n"
    "   или выстрелите в это место и нажмите «Последн.попадание».\n"
    "2. Выберите действие в списке «Какое действие скрипта:» — модель\n"
    "   подставится сама; текст действия и путь модели можно вписать.\n"
    "3. Задайте размер модели, дальность срабатывания и время перезарядки\n"
    "   (99999 — сработает один раз).\n"
    "4. «Создать(скрипт)» добавляет новый скрипт, он сразу в игре.\n"
    "   Чтобы поправить скрипт, выберите его номер, измените поля и\n"
    "   нажмите «Применить(изм.)».\n"
    "5. «>>» показывает список, «Сохранить» пишет его в файл по выбору\n"
    "   (один файл на уровень), «cx.>>» — в Levels_edit.Script папки уровня.\n"
    "   Файл Levels.Script уровня при каждой загрузке заменяется копией из\n"
    "   архива: чтобы скрипт вошёл в уровень, положите его в архив уровня\n"
    "   под именем Levels.Script (см. README).\n"
    "6. «Збросс//» удаляет все скрипты уровня.\n\n"
    "F9 — закрыть редактор, F10 — тест окно.";

void IntBox(const char* label, int& v, int lo, int hi) {
  platform::IntInput(label, v, 140);
  v = std::clamp(v, lo, hi);
}

void DrawInstruction(bool* open) {
  platform::SetNextWindowSize(640, 420);
  // PopColors(2) pops both pushed colours together after EndWindow, so the count must match the
  // pushes.
  platform::PushColor(platform::UiColor::WindowBackground, {0, 0, 0, 255});
  platform::PushColor(platform::UiColor::Text, {0, 255, 0, 255});
  if (platform::BeginWindow("Инструкция", *open)) platform::Label(kInstruction);
  platform::EndWindow();
  platform::PopColors(2);
}

void DrawEditor(T_ToolWindows& t, T_GameEngine_01& engine) {
  T_ScriptEditor& ed = t.Editor;
  platform::SetNextWindowPosition(20, 20);
  platform::SetNextWindowSize(1040, 560);
  // EndWindow is called on both paths, because each BeginWindow needs it even when the window is
  // collapsed or closed.
  if (!platform::BeginWindow("Редактор Сценариев Игры", t.EditorOpen)) {
    platform::EndWindow();
    return;
  }
  // Both file choosers start in this folder, which is built from the game folder and the level
  // folder.
  const std::string levelFolder =
      platform::ResolvePath(engine.GameFolder + "/" + platform::SlashPath(LastLoadLevel.LevelFolder)).string();

  platform::BeginPanel("fields", 620, 0);
  platform::Label(" Скрипт id: ");
  platform::SameLine();
  // The old id is kept so that ShowEditorPoint runs only in the frame the id changes, not on every
  // frame.
  const int id = ed.Id;
  IntBox("##id", ed.Id, 0, SCRIPT_MAX_POINTS);
  if (ed.Id != id) ShowEditorPoint(ed);
  platform::SameLine();
  platform::Label("всего: " + std::to_string(PointCount));

  platform::Separator();
  platform::Label(" Позиция Скрипта:");
  IntBox("X:", ed.X, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  platform::SameLine();
  // The position comes either from the hero here or, on the next row, from LastHitPoint.
  if (platform::Button("Взять с Борвика")) TakeEditorPosition(ed, HeroPosition(engine.Hero));
  IntBox("Y:", ed.Y, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  platform::SameLine();
  if (platform::Button("Последн.попадание")) TakeEditorPosition(ed, LastHitPoint);
  IntBox("Z:", ed.Z, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);

  platform::Separator();
  platform::Label("Розмер модели");
  platform::SameLine();
  IntBox("##size", ed.Size, 0, EDITOR_MAX_SIZE);
  platform::Label("Дальн.Скрипта");
  platform::SameLine();
  IntBox("##radius", ed.Radius, EDITOR_MIN_RADIUS, EDITOR_MAX_RADIUS);
  platform::SameLine();
  platform::Label("Время перезарядки:");
  platform::SameLine();
  IntBox("##recharge", ed.Recharge, EDITOR_MIN_RECHARGE, EDITOR_MAX_RECHARGE);

  platform::Separator();
  platform::Label("Настройка Скрипта");
  platform::Label("Какое действие скрипта:");
  const int n = static_cast<int>(SCRIPT_ACTION_CHOICES.size());
  // A value below zero is taken as no pick from the list this frame; text typed into the box stays
  // in ed.Action.
  const int action = platform::EditableCombo(
      "action", ed.Action, [](int i) { return SCRIPT_ACTION_CHOICES[static_cast<size_t>(i)].Action; }, n, 500);
  // A picked action goes through ChooseEditorAction, while a picked model is only copied into
  // ed.Model.
  if (action >= 0) ChooseEditorAction(ed, action);
  platform::Label("Путь файла 3D-Модели:");
  const int model = platform::EditableCombo(
      "model", ed.Model, [](int i) { return SCRIPT_ACTION_CHOICES[static_cast<size_t>(i)].Model; }, n, 500);
  if (model >= 0) ed.Model = SCRIPT_ACTION_CHOICES[static_cast<size_t>(model)].Model;
  platform::BeginDisabled();
  platform::Label("Доп.Инициализация");
  static std::string extra = "МИНАЛОВУШКА>33;44;222;0;>";
  platform::TextInput("##extra", extra, 500);
  platform::EndDisabled();

  platform::Separator();
  if (platform::Button("Применить(изм.)")) ApplyEditorPoint(engine, ed);
  platform::SameLine();
  if (platform::Button("Создать(скрипт)")) CreateEditorPoint(engine, ed);
  platform::SameLine();
  if (platform::Button("Збросс//")) ResetEditorPoints(engine, ed);
  // The open dialog lists only .Script files, and the save dialog proposes Levels_edit.Script.
  if (platform::Button("Загрузить")) OpenChooser.Start(platform::FileChooser::Mode::Open, levelFolder, {}, {".Script"});
  platform::SameLine();
  if (platform::Button("Сохранить"))
    SaveChooser.Start(platform::FileChooser::Mode::Save, levelFolder, "Levels_edit.Script");
  platform::SameLine();
  if (platform::Button(">>")) ListEditorPoints(ed);
  platform::SameLine();
  // Saves straight to EditorSaveFile() with no dialog.
  if (platform::Button("cx.>>")) SaveEditorScript(ed, EditorSaveFile());
  platform::SameLine();
  if (platform::Button("Инструкция")) t.InstructionOpen = true;
  if (!ed.Message.empty()) platform::WrappedText(ed.Message);

  // Draw returns true in the frame a file is chosen, and only then is the chosen path loaded or
  // saved. Both dialogs are drawn inside the fields panel.
  if (OpenChooser.Draw("Открыть скрипты")) LoadEditorScript(engine, ed, OpenChooser.Chosen().string());
  if (SaveChooser.Draw("Сохранить скрипты")) SaveEditorScript(ed, SaveChooser.Chosen().string());
  platform::EndPanel();

  platform::SameLine();
  // Zero sizes let the memo panel take the rest of the window beside the fields; it shows one
  // label per Memo line and scrolls sideways for long lines.
  platform::BeginPanel("memo", 0, 0, {.border = true, .horizontalScroll = true});
  for (const std::string& line : ed.Memo) platform::Label(line);
  platform::EndPanel();
  platform::EndWindow();
}

void DrawTest(T_ToolWindows& t, T_GameEngine_01& engine) {
  T_TestWindow& w = t.Test;
  platform::SetNextWindowPosition(60, 60);
  platform::SetNextWindowSize(620, 480);
  if (!platform::BeginWindow("Тест Окно!!!", t.TestOpen)) {
    platform::EndWindow();
    return;
  }
  platform::Label("Карта Уровня");
  platform::TextInput("папка:", w.Folder, 360);
  platform::TextInput("файл:", w.File, 360);
  platform::Checkbox("Грузить все Текстуры(уровня)", w.Materials);
  platform::Checkbox("Грузить Карту теней", w.LightMaps);
  IntBox("уровень оптимизации:", w.Depth, TEST_MIN_DEPTH, TEST_MAX_DEPTH);
  IntBox("розмер карты:", w.Scale, TEST_MIN_SCALE, TEST_MAX_SCALE);
  // The button is tested first, so the scene loads only on a click; the window closes only when
  // TestLoadScene returns true.
  if (platform::Button("Загрузить карту") && TestLoadScene(engine, w)) t.TestOpen = false;
  platform::SameLine();
  // Optimising is greyed out, with a note beside it, when CanRebuildOctree is false.
  const bool level = CanRebuildOctree(engine);
  platform::BeginDisabled(!level);
  if (platform::Button("Оптимизировать") && TestRebuildOctree(engine, w)) t.TestOpen = false;
  platform::EndDisabled();
  if (!level) {
    platform::SameLine();
    platform::Label("(нет загруженного уровня)");
  }
  if (!w.Message.empty()) platform::WrappedText(w.Message);

  platform::Separator();
  platform::Label("Игрок");
  platform::BeginDisabled();
  static std::string player = "1", size = "1", kind = "Hero";
  static bool aim = false, centre = false, shadow = true;
  platform::TextInput("Игрок№", player, 80);
  platform::Checkbox("показать прицел(вылет пули)", aim);
  platform::Checkbox("показать центр между камерой и прицелом", centre);
  platform::Checkbox("тень(метод ShadownVolum)", shadow);
  platform::TextInput("розмер 3д-модели:", size, 80);
  platform::TextInput("##kind", kind, 160);
  platform::Button("создать(из файла)");
  platform::SameLine();
  platform::Button("создать(метод прокси)");
  platform::SameLine();
  platform::Button("применить, изменения");
  platform::EndDisabled();
  platform::EndWindow();
}

}  // namespace

// The instruction window is drawn only while the editor is open, so closing the editor hides it
// too; the test window is drawn independently.
void DrawToolWindows(T_ToolWindows& t, T_GameEngine_01& engine) {
  if (t.EditorOpen) DrawEditor(t, engine);
  if (t.EditorOpen && t.InstructionOpen) DrawInstruction(&t.InstructionOpen);
  if (t.TestOpen) DrawTest(t, engine);
}
