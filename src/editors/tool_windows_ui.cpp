// The tool windows drawn with ImGui: the script editor with its instruction
// window, and the test window. Only drawing and wiring; the work is done by
// the handlers of script_editor.h and test_window.h.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "characters/hero.h"
#include "commands/commands.h"
#include "engine/level_loading.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/render/file_chooser.h"
#include "scripts/script_points.h"
#include "editors/tool_windows.h"
#include "shots/bullet_pool.h"

namespace {

platform::FileChooser OpenChooser, SaveChooser;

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
  ImGui::SetNextItemWidth(140);
  ImGui::InputInt(label, &v);
  v = std::clamp(v, lo, hi);
}

// An editable combo: free text plus a list; returns the index picked, or -1.
int EditableCombo(const char* id, std::string& text, const char* (*item)(int), int count, float width) {
  int picked = -1;
  ImGui::PushID(id);
  ImGui::SetNextItemWidth(width);
  ImGui::InputText("##text", &text);
  ImGui::SameLine(0, 0);
  if (ImGui::BeginCombo("##list", nullptr, ImGuiComboFlags_NoPreview | ImGuiComboFlags_PopupAlignLeft)) {
    for (int i = 0; i < count; ++i)
      if (ImGui::Selectable(item(i), text == item(i))) picked = i;
    ImGui::EndCombo();
  }
  ImGui::PopID();
  return picked;
}

void DrawInstruction(bool* open) {
  ImGui::SetNextWindowSize(ImVec2(640, 420), ImGuiCond_FirstUseEver);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 255));
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 255, 0, 255));
  if (ImGui::Begin("Инструкция", open)) ImGui::TextUnformatted(kInstruction);
  ImGui::End();
  ImGui::PopStyleColor(2);
}

void DrawEditor(T_ToolWindows& t, T_GameEngine_01& engine) {
  T_ScriptEditor& ed = t.Editor;
  ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(1040, 560), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Редактор Сценариев Игры", &t.EditorOpen)) {
    ImGui::End();
    return;
  }
  const std::string levelFolder =
      platform::ResolvePath(engine.GameFolder + "/" + platform::SlashPath(LastLoadLevel.LevelFolder)).string();

  ImGui::BeginChild("fields", ImVec2(620, 0));
  ImGui::TextUnformatted(" Скрипт id: ");
  ImGui::SameLine();
  const int id = ed.Id;
  IntBox("##id", ed.Id, 0, SCRIPT_MAX_POINTS);
  if (ed.Id != id) ShowEditorPoint(ed);
  ImGui::SameLine();
  ImGui::Text("всего: %d", PointCount);

  ImGui::Separator();
  ImGui::TextUnformatted(" Позиция Скрипта:");
  IntBox("X:", ed.X, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  ImGui::SameLine();
  if (ImGui::Button("Взять с Борвика")) TakeEditorPosition(ed, HeroPosition(engine.Hero));
  IntBox("Y:", ed.Y, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);
  ImGui::SameLine();
  if (ImGui::Button("Последн.попадание")) TakeEditorPosition(ed, LastHitPoint);
  IntBox("Z:", ed.Z, EDITOR_MIN_POSITION, EDITOR_MAX_POSITION);

  ImGui::Separator();
  ImGui::TextUnformatted("Розмер модели");
  ImGui::SameLine();
  IntBox("##size", ed.Size, 0, EDITOR_MAX_SIZE);
  ImGui::TextUnformatted("Дальн.Скрипта");
  ImGui::SameLine();
  IntBox("##radius", ed.Radius, EDITOR_MIN_RADIUS, EDITOR_MAX_RADIUS);
  ImGui::SameLine();
  ImGui::TextUnformatted("Время перезарядки:");
  ImGui::SameLine();
  IntBox("##recharge", ed.Recharge, EDITOR_MIN_RECHARGE, EDITOR_MAX_RECHARGE);

  ImGui::Separator();
  ImGui::TextUnformatted("Настройка Скрипта");
  ImGui::TextUnformatted("Какое действие скрипта:");
  const int n = static_cast<int>(SCRIPT_ACTION_CHOICES.size());
  const int action = EditableCombo(
      "action", ed.Action, [](int i) { return SCRIPT_ACTION_CHOICES[static_cast<size_t>(i)].Action; }, n, 500);
  if (action >= 0) ChooseEditorAction(ed, action);
  ImGui::TextUnformatted("Путь файла 3D-Модели:");
  const int model = EditableCombo(
      "model", ed.Model, [](int i) { return SCRIPT_ACTION_CHOICES[static_cast<size_t>(i)].Model; }, n, 500);
  if (model >= 0) ed.Model = SCRIPT_ACTION_CHOICES[static_cast<size_t>(model)].Model;
  ImGui::BeginDisabled();
  ImGui::TextUnformatted("Доп.Инициализация");
  static std::string extra = "МИНАЛОВУШКА>33;44;222;0;>";
  ImGui::SetNextItemWidth(500);
  ImGui::InputText("##extra", &extra);
  ImGui::EndDisabled();

  ImGui::Separator();
  if (ImGui::Button("Применить(изм.)")) ApplyEditorPoint(engine, ed);
  ImGui::SameLine();
  if (ImGui::Button("Создать(скрипт)")) CreateEditorPoint(engine, ed);
  ImGui::SameLine();
  if (ImGui::Button("Збросс//")) ResetEditorPoints(engine, ed);
  if (ImGui::Button("Загрузить")) OpenChooser.Start(platform::FileChooser::Mode::Open, levelFolder, {}, {".Script"});
  ImGui::SameLine();
  if (ImGui::Button("Сохранить"))
    SaveChooser.Start(platform::FileChooser::Mode::Save, levelFolder, "Levels_edit.Script");
  ImGui::SameLine();
  if (ImGui::Button(">>")) ListEditorPoints(ed);
  ImGui::SameLine();
  if (ImGui::Button("cx.>>")) SaveEditorScript(ed, EditorSaveFile());
  ImGui::SameLine();
  if (ImGui::Button("Инструкция")) t.InstructionOpen = true;
  if (!ed.Message.empty()) ImGui::TextWrapped("%s", ed.Message.c_str());

  if (OpenChooser.Draw("Открыть скрипты")) LoadEditorScript(engine, ed, OpenChooser.Chosen().string());
  if (SaveChooser.Draw("Сохранить скрипты")) SaveEditorScript(ed, SaveChooser.Chosen().string());
  ImGui::EndChild();

  ImGui::SameLine();
  ImGui::BeginChild("memo", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
  for (const std::string& line : ed.Memo) ImGui::TextUnformatted(line.c_str());
  ImGui::EndChild();
  ImGui::End();
}

void DrawTest(T_ToolWindows& t, T_GameEngine_01& engine) {
  T_TestWindow& w = t.Test;
  ImGui::SetNextWindowPos(ImVec2(60, 60), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(620, 480), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Тест Окно!!!", &t.TestOpen)) {
    ImGui::End();
    return;
  }
  ImGui::TextUnformatted("Карта Уровня");
  ImGui::SetNextItemWidth(360);
  ImGui::InputText("папка:", &w.Folder);
  ImGui::SetNextItemWidth(360);
  ImGui::InputText("файл:", &w.File);
  ImGui::Checkbox("Грузить все Текстуры(уровня)", &w.Materials);
  ImGui::Checkbox("Грузить Карту теней", &w.LightMaps);
  IntBox("уровень оптимизации:", w.Depth, TEST_MIN_DEPTH, TEST_MAX_DEPTH);
  IntBox("розмер карты:", w.Scale, TEST_MIN_SCALE, TEST_MAX_SCALE);
  if (ImGui::Button("Загрузить карту") && TestLoadScene(engine, w)) t.TestOpen = false;
  ImGui::SameLine();
  const bool level = CanRebuildOctree(engine);
  ImGui::BeginDisabled(!level);
  if (ImGui::Button("Оптимизировать") && TestRebuildOctree(engine, w)) t.TestOpen = false;
  ImGui::EndDisabled();
  if (!level) {
    ImGui::SameLine();
    ImGui::TextUnformatted("(нет загруженного уровня)");
  }
  if (!w.Message.empty()) ImGui::TextWrapped("%s", w.Message.c_str());

  ImGui::Separator();
  ImGui::TextUnformatted("Игрок");
  ImGui::BeginDisabled();
  static std::string player = "1", size = "1", kind = "Hero";
  static bool aim = false, centre = false, shadow = true;
  ImGui::SetNextItemWidth(80);
  ImGui::InputText("Игрок№", &player);
  ImGui::Checkbox("показать прицел(вылет пули)", &aim);
  ImGui::Checkbox("показать центр между камерой и прицелом", &centre);
  ImGui::Checkbox("тень(метод ShadownVolum)", &shadow);
  ImGui::SetNextItemWidth(80);
  ImGui::InputText("розмер 3д-модели:", &size);
  ImGui::SetNextItemWidth(160);
  ImGui::InputText("##kind", &kind);
  ImGui::Button("создать(из файла)");
  ImGui::SameLine();
  ImGui::Button("создать(метод прокси)");
  ImGui::SameLine();
  ImGui::Button("применить, изменения");
  ImGui::EndDisabled();
  ImGui::End();
}

}  // namespace

void DrawToolWindows(T_ToolWindows& t, T_GameEngine_01& engine) {
  if (t.EditorOpen) DrawEditor(t, engine);
  if (t.EditorOpen && t.InstructionOpen) DrawInstruction(&t.InstructionOpen);
  if (t.TestOpen) DrawTest(t, engine);
}
