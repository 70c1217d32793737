// Menu pages: a picture line, the design size and one hot spot a line. A page
// that loads whole must read back the same after the page editor saves it.
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/core/files.h"
#include "ui/menu.h"

namespace {
bool failed = false;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietGame();
  platform::SetLogSink([](std::string_view line) {
    if (line.find("cannot read") != std::string_view::npos || line.find("no hot spot") != std::string_view::npos)
      failed = true;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("page.Menu_Save", data, size);
  failed = false;
  T_Game_Menu menu;
  LoadMenu(menu, path);
  (void)MenuItemUnderCursor(menu);
  if (failed) return 0;

  // What was read whole, saved by the editor, reads back the same.
  menu.ScreenWidth = menu.DesignWidth;
  menu.ScreenHeight = menu.DesignHeight;
  const std::string again = (fuzz::Scratch() / "again.Menu_Save").string();
  try {
    SaveMenu(menu, again);
  } catch (const std::exception&) {
    return 0;
  }
  T_Game_Menu back;
  LoadMenu(back, again);
  bool same = !failed && back.DesignWidth == menu.DesignWidth && back.DesignHeight == menu.DesignHeight &&
              back.PictureFile == menu.PictureFile && back.Items.size() == menu.Items.size();
  for (size_t i = 0; same && i < menu.Items.size(); ++i) {
    const T_Menu_Select &a = menu.Items[i], &b = back.Items[i];
    same = a.Command == b.Command && a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
  }
  if (!same) {
    std::fprintf(stderr, "menu page: the saved page does not read back the same\n");
    std::abort();
  }
  return 0;
}
