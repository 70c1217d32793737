// Choosing another level in the menu: the preview runs, the console file
// names the level, the game ends to hand over, and the next start loads it.
#include <gtest/gtest.h>

#include "e2e_support.h"

TEST(LevelChoice, PreviewWritesTheConsoleAndTheNextStartLoadsTheLevel) {
  const auto folder = e2e::FreshGameFolder("choice");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  std::vector<std::string> input;
  // "ЗАГРУЗКА" (design 80..420 x 350..410), then "EVEL2" (480..860 x 300..360).
  long frame = e2e::MoveMenuCursor(input, 40, 0, 0, e2e::DesignToScreenX(250), e2e::DesignToScreenY(380));
  input.push_back(std::to_string(frame + 2) + " click");
  frame = e2e::MoveMenuCursor(input, frame + 20, e2e::DesignToScreenX(250), e2e::DesignToScreenY(380),
                              e2e::DesignToScreenX(670), e2e::DesignToScreenY(330));
  input.push_back(std::to_string(frame + 2) + " click");
  // Then click through the preview, one frame pair after another.
  for (long f = frame + 40; f < frame + 40 + 12 * 30; f += 30) input.push_back(std::to_string(f) + " click");
  const auto run = e2e::RunHeadless(folder, {"--frames", "1200"}, input);
  EXPECT_EQ(run.exitCode, 3) << run.output;  // hand over to the next start
  EXPECT_TRUE(run.Logged("MENU: page Menu_ЗАГРУЗКА.Menu_Save")) << run.output;
  EXPECT_EQ(e2e::ReadConsole(folder), (std::vector<std::string>{"1", "LEVEL2"}));

  const auto next = e2e::RunHeadless(folder, {"--frames", "60", "--answer-dialogs", "cancel"});
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_TRUE(next.Logged("LEVEL: loaded Levels\\2\\Level.3DS")) << next.output;
  EXPECT_EQ(next.State("level"), "Levels\\2\\");
}
