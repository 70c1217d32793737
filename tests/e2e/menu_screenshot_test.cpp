// A screenshot of the main menu, drawn offscreen by the real game: the page
// picture fills the screen and the cursor is on it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>

#include "e2e_support.h"

TEST(MenuScreenshot, ShowsThePagePictureAndTheCursor) {
  const auto folder = e2e::FreshGameFolder("shot");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  const auto png = folder / "menu.png";
  const auto run = e2e::RunWindowed(folder, {"--frames", "60", "--window", "1024x768", "--screenshot", "55:" + png.string()},
                                    {"45 move 500 220", "46 move 0 220"});
  if (run.Logged("cannot open the window")) GTEST_SKIP() << "no GL here: " << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(pixels, nullptr) << run.output;
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  auto at = [&](int x, int y) {
    const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The page's dark blue background, not the sky's clear colour or a white quad.
  const auto bg = at(700, 700);
  EXPECT_LT(bg[0], 90);
  EXPECT_LT(bg[2], 140);
  EXPECT_GT(bg[2], bg[0]);
  // A brown button ("Уровни", design 80..420 x 350..410) beside its label.
  const auto button = at(100, 395);
  EXPECT_GT(button[0], button[2] + 20) << "button colour " << button[0] << "," << button[1] << "," << button[2];
  // The yellow cursor where the mouse took it (the page has no yellow there;
  // the highlight of the item under it lies above), its arrow's tip on the
  // point that selects: (250, 220).
  int yellow = 0, tipX = 0, tipY = 0;
  for (int y = 208; y < 330; ++y)
    for (int x = 230; x < 350; ++x) {
      const auto p = at(x, y);
      if (!(p[0] > 200 && p[1] > 170 && p[2] < 140)) continue;
      if (yellow++ == 0 || x + y < tipX + tipY) tipX = x, tipY = y;
    }
  EXPECT_GT(yellow, 200);
  EXPECT_NEAR(tipX, 250, 6);
  EXPECT_NEAR(tipY, 220, 6);
  stbi_image_free(pixels);
}
