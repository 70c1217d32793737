// Character catalogue. (Loading of the kinds comes with the character work.)
#include "characters/catalogue.h"

#include "platform/core/files.h"

void InitStorage(T_Storage& storage) { storage = T_Storage{}; }

void LoadCatalogue(T_Storage&) {}

void DeleteMenuFiles() {
  for (const char* f : {"Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", "Menu_ЗАГРУЗКА.Menu_Save", "Menu_НАСТРОЙКИ.Menu_Save",
                        "Menu_ГРАФИКА.Menu_Save", "Menu_ЗВУКИ.Menu_Save", "Menu_УПРАВЛЕНИЕ.Menu_Save",
                        "Menu_Авторы.Menu_Save", "Menu_ВЫХОД.Menu_Save", "Menu_BY.Menu_Save", "GameOver.Menu_Save",
                        "Menu_test.Menu_Save", "M_Patch.Game"})
    platform::DeleteFileIfPresent(f);
}

void DeleteModelFiles(T_Storage&) {}
