// Menu page pictures: a designed background, the page title, notes, and a
// button drawn exactly over each hot spot. No pixel is pure black: the game
// shows pure black of menu pictures as transparent.
#include <algorithm>

#include "gamedata.h"
#include "level_plans.h"
#include "level_preview.h"
#include "level_textures.h"
#include "menu_pages.h"

namespace gamedata {

namespace {

const Rgba kInk{245, 236, 210, 255}, kGold{255, 200, 80, 255}, kEdge{24, 16, 10, 255};

// The seed comes from the page file name, so each page gets its own cloud pattern but the same one
// on every run.
Image Background(std::uint64_t seed) {
  Rng rng(seed);
  Image img(1024, 768);
  img.Gradient(0, 0, 1024, 768, Rgba{40, 52, 78, 255}, Rgba{22, 26, 36, 255});
  img.Clouds(rng, 5, Rgba{30, 40, 64, 255}, Rgba{70, 84, 112, 255}, 0.45f);
  img.Noise(rng, 4);
  // A frame and a title band.
  img.Frame(16, 16, 1024 - 32, 768 - 32, 4, Rgba{170, 130, 60, 255});
  // Dark band behind the title, which MenuPicture draws at y 52.
  img.FillRect(20, 40, 984, 110, Rgba{12, 14, 20, 140});
  return img;
}

// A settings line: the game writes its value over the right part, which
// stays plain and dark.
bool SettingLine(const MenuItem& item) {
  // rfind at position 0 is a prefix test. The keys_default line has the prefix but has no value to
  // show, so it gets an ordinary centred button.
  return item.command.rfind("НАСТРОЙКА>", 0) == 0 && item.command != "НАСТРОЙКА>keys_default>";
}

void Button(Image& img, const MenuItem& item) {
  const int w = item.x2 - item.x1, h = item.y2 - item.y1;
  img.Gradient(item.x1, item.y1, w, h, Rgba{120, 70, 30, 255}, Rgba{70, 36, 16, 255});
  img.Frame(item.x1, item.y1, w, h, 3, Rgba{230, 180, 90, 255});
  if (SettingLine(item)) {
    // The value box starts at 60% of the width. For a Line item spanning 150..874 (w 724), valueX
    // is 584, and the label has 584 - 150 - 30 = 404 pixels of room.
    const int valueX = item.x1 + w * 6 / 10;
    img.FillRect(valueX, item.y1 + 6, item.x2 - 6 - valueX, h - 12, Rgba{40, 22, 12, 255});
    const float px = std::min(28.0f, h * 0.5f);
    const int room = valueX - item.x1 - 30;
    const int textWidth = MeasureText(px, item.label, Font::Bold);
    // A label wider than its room is scaled down in proportion. For example, size 28 with a width
    // of 500 in 404 pixels of room gives about 22.6.
    const float fit = textWidth > room ? px * room / textWidth : px;
    // The text is centred vertically by taking its line height as 1.15 times the font size.
    img.OutlinedText(item.x1 + 18, item.y1 + (h - static_cast<int>(fit * 1.15f)) / 2, fit, item.label, kInk, kEdge, Font::Bold);
    return;
  }
  const float px = std::min(34.0f, h * 0.55f);
  const int textWidth = MeasureText(px, item.label, Font::Bold);
  const float fit = textWidth > w - 24 ? px * (w - 24) / textWidth : px;
  img.CentredText(item.x1 + w / 2, item.y1 + (h - static_cast<int>(fit * 1.15f)) / 2, fit, item.label, kInk,
                  Font::Bold);
}

}  // namespace

Image MenuPicture(const MenuPage& page, const Image* view) {
  std::uint64_t seed = 7;
  // Folds the file name's bytes into the seed (seed * 131 + byte, wrapping modulo 2^64).
  for (unsigned char c : page.file) seed = seed * 131 + c;
  Image img = Background(seed);
  img.CentredText(512, 52, 76, page.title, kGold, Font::Bold);
  if (view) {
    // The main menu shows the harbour on the right.
    img.FillRect(474, 184, 500, 380, Rgba{170, 130, 60, 255});
    img.Paste(*view, 480, 190, 488, 368);
    img.OutlinedText(480, 575, 26, "Три уровня, одиннадцать видов врагов", kInk, kEdge);
  }
  int y = 200;
  // Middle items start at x 480 and end no lower than y 600 (row 4), while Back items end at 720.
  // Only pages with buttons in the middle column match, and their notes then go smaller, at x 80,
  // to the left of that column.
  const bool hasMiddle = std::any_of(page.items.begin(), page.items.end(), [](const MenuItem& i) {
    return i.x1 == 480 && i.y2 < 660;
  });
  const int notesX = hasMiddle ? 80 : 120;
  for (const std::string& note : page.notes) {
    img.OutlinedText(notesX, y, hasMiddle ? 26.0f : 32.0f, note, kInk, kEdge);
    y += hasMiddle ? 46 : 60;
  }
  for (const MenuItem& item : page.items) Button(img, item);
  // Keep every pixel off pure black.
  for (int j = 0; j < img.height(); ++j)
    for (int i = 0; i < img.width(); ++i) {
      Rgba& p = img.at(i, j);
      // Raises every channel to at least 12, so no pixel is pure black.
      p.r = std::max<std::uint8_t>(p.r, 12), p.g = std::max<std::uint8_t>(p.g, 12), p.b = std::max<std::uint8_t>(p.b, 12);
    }
  return img;
}

std::vector<std::string> MakeMenus(const Output& out) {
  std::vector<std::string> files;
  const LevelPlan harbour = PlanLevel(1);
  std::vector<Image> textures;
  // One texture per material in index order, as RenderLevelView expects.
  for (int m = 0; m < kLevelMatCount; ++m) textures.push_back(LevelTextureImage(1, m, harbour.colours[m]));
  // The 488 x 368 frame matches the area MenuPicture pastes it into.
  const Image view = RenderLevelView(harbour, textures, {-1100, 900, 1500}, {500, 0, -400}, 488, 368);
  for (const MenuPage& page : MenuPages()) {
    const bool main = page.file == "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save";
    WritePicture(out, page.picture, MenuPicture(page, main ? &view : nullptr));
    out.WriteText(page.file, MenuFileLines(page));
    // The list holds each page's picture and file in page order, with the asset list added last.
    files.push_back(page.picture);
    files.push_back(page.file);
  }
  out.WriteText("M_Patch.Game", AssetListLines());
  files.push_back("M_Patch.Game");
  return files;
}

}  // namespace gamedata
