// HUD icons (pure black around them is transparent in the game), the preview
// border, the default preview picture, sky, sea and sprite pictures.
#include "interface_pictures.h"

#include <cmath>

#include "level_plans.h"
#include "level_preview.h"
#include "level_textures.h"

namespace gamedata {

namespace {

// Opaque pure black, the background that the game treats as transparent around icons and glows.
const Rgba kBlack{0, 0, 0, 255};

// A white disc with a red cross: both bars are 12 pixels wide and centred on pixel 32 (26..37).
Image HealthIcon() {
  Image img(64, 64, kBlack);
  img.FillEllipse(32, 32, 29, 29, Rgba{240, 240, 240, 255});
  img.FillRect(26, 12, 12, 40, Rgba{210, 30, 30, 255});
  img.FillRect(12, 26, 40, 12, Rgba{210, 30, 30, 255});
  return img;
}

// Three cartridges centred at x = 14, 32 and 50. Each has a body, a tip ellipse over its top edge,
// and a darker base band on rows 50-55, drawn last so it covers the body.
Image AmmoIcon() {
  Image img(64, 64, kBlack);
  for (int k = 0; k < 3; ++k) {
    const float x = 14.0f + k * 18;
    img.FillRect(static_cast<int>(x) - 6, 26, 12, 30, Rgba{200, 150, 50, 255});
    img.FillEllipse(x, 24, 6, 12, Rgba{190, 110, 60, 255});
    img.FillRect(static_cast<int>(x) - 6, 50, 12, 6, Rgba{150, 110, 40, 255});
  }
  return img;
}

Image CashIcon() {
  Image img(64, 64, kBlack);
  img.FillEllipse(32, 32, 28, 28, Rgba{230, 190, 40, 255});
  img.FillEllipse(32, 32, 22, 22, Rgba{250, 215, 70, 255});
  img.CentredText(32, 8, 44, "$", Rgba{120, 80, 10, 255}, Font::Bold, false);
  return img;
}

// Kind 1 draws a pistol and 2 a rifle; any other kind draws a grenade, green with the label "1"
// for 3, otherwise red with "2".
Image WeaponIcon(int kind) {
  Image img(128, 64, kBlack);
  const Rgba steel{170, 175, 185, 255}, dark{90, 95, 105, 255}, wood{140, 90, 50, 255};
  if (kind == 1) {  // pistol
    img.FillRect(20, 18, 80, 16, steel);
    img.FillRect(24, 34, 20, 24, dark);
    img.FillRect(44, 34, 10, 8, dark);
  } else if (kind == 2) {  // rifle
    img.FillRect(8, 24, 112, 10, steel);
    img.FillRect(8, 34, 30, 16, wood);
    img.FillRect(56, 34, 10, 22, dark);
    img.FillRect(80, 34, 12, 14, dark);
  } else {  // grenades: green (3) and red (4)
    const Rgba body = kind == 3 ? Rgba{60, 130, 60, 255} : Rgba{170, 50, 40, 255};
    img.FillEllipse(64, 38, 20, 22, body);
    img.FillRect(56, 10, 16, 10, steel);
    img.Line(72, 14, 86, 26, 4, steel);
    img.CentredText(100, 30, 26, kind == 3 ? "1" : "2", Rgba{240, 240, 240, 255}, Font::Bold, false);
  }
  return img;
}

// The preview border: the picture shows through its pure black window
// (85.5 % x 76.5 % of the screen around (49.8 %, 43 %)); texts go below.
Image Border() {
  // Each picture uses its own fixed seed (31, 41, 43, 53), so it comes out the same whatever order
  // the pictures are made in.
  Rng rng(31);
  Image img(1024, 768, Rgba{60, 48, 32, 255});
  img.Clouds(rng, 6, Rgba{50, 38, 24, 255}, Rgba{96, 76, 50, 255});
  img.Noise(rng, 6);
  // Window: x = 1024 × (0.498 - 0.4275) = 72.19, giving 72; y = 768 × 0.0475 = 36.48, giving 36; w
  // = 875 and h = 587. The frame sits in the 8 pixels just outside the window.
  const int x = static_cast<int>(1024 * (0.498 - 0.855 / 2)), y = static_cast<int>(768 * (0.43 - 0.765 / 2));
  const int w = static_cast<int>(1024 * 0.855), h = static_cast<int>(768 * 0.765);
  img.Frame(x - 8, y - 8, w + 16, h + 16, 8, Rgba{200, 160, 80, 255});
  // The window is filled after Clouds and Noise, so that noise cannot turn its black into
  // near-black and the preview shows through.
  img.FillRect(x, y, w, h, kBlack);
  return img;
}

Image Sky() {
  Rng rng(41);
  Image img(512, 256);
  img.Gradient(0, 0, 512, 256, Rgba{50, 100, 190, 255}, Rgba{170, 200, 235, 255});
  // Clouds at amount 0.5 keep half of the gradient underneath.
  img.Clouds(rng, 4, Rgba{120, 160, 220, 255}, Rgba{250, 250, 255, 255}, 0.5f);
  return img;
}

Image Sea() {
  Rng rng(43);
  Image img(256, 256, Rgba{20, 70, 110, 255});
  img.Clouds(rng, 8, Rgba{14, 56, 96, 255}, Rgba{50, 120, 160, 255});
  img.Noise(rng, 5);
  return img;
}

// A round glow for bullets, sparks and pellets; black is transparent.
Image Glow(Rgba centre, Rgba rim) {
  // Draws discs from radius 30 down to 2 in steps of 2, each smaller one over the larger. The
  // colour moves from rim at r = 30 toward centre, reaching 1/15 of the way from centre at r = 2.
  Image img(64, 64, kBlack);
  for (int r = 30; r > 0; r -= 2)
    img.FillEllipse(32, 32, static_cast<float>(r), static_cast<float>(r), Mix(centre, rim, r / 30.0f));
  return img;
}

// Eight by eight cells of 16 pixels each; a cell is light where i + j is odd and dark elsewhere.
Image Checkers() {
  Image img(128, 128);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i)
      img.FillRect(i * 16, j * 16, 16, 16, (i + j) % 2 ? Rgba{220, 220, 220, 255} : Rgba{60, 60, 60, 255});
  return img;
}

// Three lines outline a triangle whose corner at (32, 32) is the tip.
Image Cursor() {
  // The menu selects at the sprite's centre: the arrow's tip is there.
  Image img(64, 64, kBlack);
  img.Line(32, 32, 32, 60, 4, Rgba{255, 230, 120, 255});
  img.Line(32, 32, 56, 56, 4, Rgba{255, 230, 120, 255});
  img.Line(32, 60, 56, 56, 4, Rgba{255, 230, 120, 255});
  return img;
}

// The 3-pixel frame leaves an inner area of 122x26 starting at (3, 3), which the fill covers
// exactly.
Image Highlight() {
  Image img(128, 32, kBlack);
  img.Frame(0, 0, 128, 32, 3, Rgba{255, 220, 120, 255});
  img.FillRect(3, 3, 122, 26, Rgba{60, 40, 10, 255});
  return img;
}

// Four arms with a gap from 24 to 40 around the centre point (32, 32).
Image Crosshair() {
  Image img(64, 64, kBlack);
  const Rgba c{120, 255, 120, 255};
  img.Line(32, 4, 32, 24, 3, c);
  img.Line(32, 40, 32, 60, 3, c);
  img.Line(4, 32, 24, 32, 3, c);
  img.Line(40, 32, 60, 32, 3, c);
  return img;
}

Image Loading() {
  Rng rng(53);
  Image img(1024, 768, Rgba{20, 24, 34, 255});
  img.Clouds(rng, 5, Rgba{20, 24, 34, 255}, Rgba{60, 70, 96, 255});
  img.CentredText(512, 300, 120, "БОРВИК", Rgba{255, 200, 80, 255}, Font::Bold);
  img.CentredText(512, 450, 36, "Загрузка...", Rgba{235, 235, 240, 255});
  return img;
}

}  // namespace

// The extension of each path chooses the format used by WritePicture: .bmp for the icons and menu
// sprites, and .jpg or .JPG for the rest.
void MakeInterfacePictures(const Output& out) {
  const std::string ui = "textures\\Интерфейс\\";
  WritePicture(out, ui + "Здоровье.bmp", HealthIcon());
  WritePicture(out, ui + "Патроны.bmp", AmmoIcon());
  WritePicture(out, ui + "Баксы.bmp", CashIcon());
  WritePicture(out, ui + "Пистолет-1.bmp", WeaponIcon(1));
  WritePicture(out, ui + "Автомат-1.bmp", WeaponIcon(2));
  WritePicture(out, ui + "Granate-1.bmp", WeaponIcon(3));
  WritePicture(out, ui + "Granate-2.bmp", WeaponIcon(4));
  WritePicture(out, "textures\\рамка.JPG", Border());

  // The default preview renders level 1's plan at 800x600. Its textures are made in material index
  // order, one for each of the kLevelMatCount materials, tinted by the plan's colours.
  const LevelPlan harbour = PlanLevel(1);
  std::vector<Image> textures;
  for (int m = 0; m < kLevelMatCount; ++m) textures.push_back(LevelTextureImage(1, m, harbour.colours[m]));
  WritePicture(out, "textures\\1вид.jpg", RenderLevelView(harbour, textures, {2600, 1400, 3800}, {1000, 0, 600}, 800, 600));

  WritePicture(out, "textures\\sky.jpg", Sky());
  WritePicture(out, "textures\\sea.jpg", Sea());
  WritePicture(out, "textures\\3q.jpg", Glow(Rgba{255, 250, 200, 255}, Rgba{200, 120, 20, 255}));
  WritePicture(out, "textures\\2q.jpg", Glow(Rgba{255, 200, 160, 255}, Rgba{160, 40, 20, 255}));
  WritePicture(out, "textures\\Hit.jpg", Glow(Rgba{255, 80, 60, 255}, Rgba{120, 10, 10, 255}));
  WritePicture(out, "textures\\Checkers.jpg", Checkers());
  WritePicture(out, "textures\\up.jpg", Glow(Rgba{200, 230, 255, 255}, Rgba{40, 80, 160, 255}));
  WritePicture(out, "textures\\cursor.bmp", Cursor());
  WritePicture(out, "textures\\selected.bmp", Highlight());
  WritePicture(out, "textures\\aim.bmp", Crosshair());
  WritePicture(out, "textures\\loading.jpg", Loading());
}

}  // namespace gamedata
