// The menu pages. A held button runs the item under the cursor on every
// frame, also on the page that has just opened; so an item that opens
// another page never lies where that page has an item: main-menu items sit
// in the left column, sub-page items in the middle or on the right, and the
// "back" items at the bottom right where no opening item lies.
#include "menu_pages.h"

#include "platform/core/error.h"

namespace gamedata {

namespace {

// Columns and rows of the layout (design pixels, 1024 x 768).
MenuItem Left(int row, std::string label, std::string command) {
  return {std::move(label), std::move(command), 80, 190 + row * 80, 420, 250 + row * 80};
}
MenuItem Middle(int row, std::string label, std::string command) {
  return {std::move(label), std::move(command), 480, 220 + row * 80, 860, 280 + row * 80};
}
MenuItem Back(std::string label, std::string command) {
  return {std::move(label), std::move(command), 700, 660, 980, 720};
}

// Back from a page opened from a sub-page: where neither the sub-page nor
// the main menu has an item.
MenuItem BackLeft(std::string label, std::string command) {
  return {std::move(label), std::move(command), 60, 670, 340, 730};
}

// A line of a settings page: its name on the left, the value (which the game
// draws) on the right.
MenuItem Line(int row, std::string label, std::string setting) {
  return {std::move(label), "НАСТРОЙКА>" + setting + ">", 150, 150 + row * 68, 874, 206 + row * 68};
}
// The controls page has two columns of them.
MenuItem Column(int column, int row, std::string label, std::string setting) {
  const int x = column == 0 ? 60 : 530;
  return {std::move(label), "НАСТРОЙКА>" + setting + ">", x, 140 + row * 66, x + 434, 194 + row * 66};
}

}  // namespace

std::vector<MenuPage> MenuPages() {
  std::vector<MenuPage> pages;
  pages.push_back({"GameOver.Menu_Save", "Menus\\конец.jpg", "ИГРА ОКОНЧЕНА",
                   {"Борвик пал в бою.", "Попробуйте ещё раз!"},
                   {Middle(3, "Играть снова", "ИГРАТЬ"), Middle(4, "Выйти", "ВЫХОД")}});
  pages.push_back({"Menu_BY.Menu_Save", "Menus\\магазин.jpg", "МАГАЗИН",
                   {"Граната — 30 $", "Шесть зарядов — 500 $"},
                   {Middle(1, "Купить гранату: 30 $", "ПАТРОНЫ>3>"),
                    Middle(2, "Купить 6 зарядов: 500 $", "ПАТРОНЫ>4>"), Back("В игру", "В=ИГРУ")}});
  pages.push_back({"Menu_test.Menu_Save", "Menus\\проба.jpg", "ПРОБНАЯ СТРАНИЦА",
                   {"Редактор: F1+F2 — вкл/выкл, F5 — сохранить, F6 — загрузить"},
                   {Back("Главное меню", "ГЛАВНОЕ МЕНЮ")}});
  pages.push_back({"Menu_Авторы.Menu_Save", "Menus\\авторы.jpg", "АВТОРЫ",
                   {"Игра «Борвик»", "Уровни, меню, картинки — генератор данных", "Персонажи и звуки — генератор данных",
                    "Спасибо, что играете!"},
                   {Back("Назад", "ГЛАВНОЕ МЕНЮ")}});
  pages.push_back({"Menu_ВЫХОД.Menu_Save", "Menus\\выход.jpg", "ВЫЙТИ ИЗ ИГРЫ?",
                   {},
                   {Middle(2, "Да, выйти", "ВЫХОД=ДА"), Back("Нет, назад", "ГЛАВНОЕ МЕНЮ")}});
  pages.push_back({"Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", "Menus\\главное.jpg", "БОРВИК",
                   {},
                   {Left(0, "Играть", "ИГРАТЬ"), Left(1, "Продолжить", "В=ИГРУ"), Left(2, "Уровни", "ЗАГРУЗКА"),
                    Left(3, "Настройки", "НАСТРОЙКИ"), Left(4, "Авторы", "АВТОРЫ"), Left(5, "Выход", "ВЫХОД")}});
  pages.push_back({"Menu_ГРАФИКА.Menu_Save", "Menus\\графика.jpg", "ГРАФИКА",
                   {},
                   {Line(0, "Размер окна", "window"), Line(1, "Полный экран", "fullscreen"), Line(2, "Тени", "shadows"),
                    Line(3, "Размытие в движении", "motion_blur"), Line(4, "Разрешение сцены", "render_scale"),
                    Line(5, "Вертикальная синхронизация", "vsync"), BackLeft("Назад", "НАСТРОЙКИ")}});
  pages.push_back({"Menu_ЗАГРУЗКА.Menu_Save", "Menus\\уровни.jpg", "ВЫБОР УРОВНЯ",
                   {},
                   {Middle(0, "1. Гавань", "EVEL1"), Middle(1, "2. Крепость", "EVEL2"),
                    Middle(2, "3. Завод", "EVEL3"), Back("Назад", "ГЛАВНОЕ МЕНЮ")}});
  pages.push_back({"Menu_ЗВУКИ.Menu_Save", "Menus\\звуки.jpg", "ЗВУКИ",
                   {},
                   {Line(1, "Музыка", "music_volume"), Line(2, "Выстрелы, взрывы, голоса", "effects_volume"),
                    BackLeft("Назад", "НАСТРОЙКИ")}});
  pages.push_back({"Menu_НАСТРОЙКИ.Menu_Save", "Menus\\настройки.jpg", "НАСТРОЙКИ",
                   {},
                   {Middle(0, "Графика", "ГРАФИКА"), Middle(1, "Звуки", "ЗВУКИ"),
                    Middle(2, "Управление", "УПРАВЛЕНИЕ"), Back("Главное меню", "ГЛАВНОЕ МЕНЮ")}});
  pages.push_back({"Menu_УПРАВЛЕНИЕ.Menu_Save", "Menus\\управление.jpg", "УПРАВЛЕНИЕ",
                   {},
                   {Column(0, 0, "Вперёд", "key_forward"), Column(0, 1, "Назад", "key_backward"),
                    Column(0, 2, "Влево", "key_left"), Column(0, 3, "Вправо", "key_right"), Column(0, 4, "Бег", "key_run"),
                    Column(0, 5, "Прыжок", "key_jump"), Column(0, 6, "Взять, открыть", "key_use"),
                    Column(1, 0, "Пистолет", "key_weapon1"), Column(1, 1, "Винтовка", "key_weapon2"),
                    Column(1, 2, "Гранаты", "key_weapon3"), Column(1, 3, "Заряды", "key_weapon4"),
                    Column(1, 4, "Мышь: скорость", "mouse_sensitivity"), Column(1, 5, "Мышь: инверсия", "invert_mouse"),
                    Column(1, 6, "По умолчанию", "keys_default"), BackLeft("Назад", "НАСТРОЙКИ")}});
  return pages;
}

std::vector<std::string> MenuFileLines(const MenuPage& page) {
  std::vector<std::string> lines{page.picture, "1024|768|"};
  int index = 0;
  for (const MenuItem& item : page.items)
    lines.push_back(std::to_string(index++) + "|" + item.command + "|" + std::to_string(item.x1) + "|" +
                    std::to_string(item.y1) + "|" + std::to_string(item.x2) + "|" + std::to_string(item.y2) + "|");
  return lines;
}

}  // namespace gamedata
