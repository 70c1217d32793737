// The window's command-line size, and a real window on SDL's offscreen driver.
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/dialogs.h"
#include "platform/window/input.h"

namespace platform {
namespace {

TEST(WindowOptionsTest, SizeIsTakenOutOfTheArguments) {
  std::vector<std::string> args = {"Game", "--window", "1280x1024", "--headless"};
  WindowOptions o;
  ParseWindowOptions(args, o);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 1024);
  EXPECT_EQ(args, (std::vector<std::string>{"Game", "--headless"}));
  for (const char* bad : {"1280", "x1024", "0x10", "12ax5", "-5x5"}) {
    std::vector<std::string> a = {"--window", bad};
    EXPECT_THROW(ParseWindowOptions(a, o), std::invalid_argument) << bad;
  }
  std::vector<std::string> missing = {"--window"};
  EXPECT_THROW(ParseWindowOptions(missing, o), std::invalid_argument);
}

TEST(WindowTest, OffscreenWindowHasAContextAndACaption) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::unique_ptr<Window> w;
  try {
    w = Window::Open({.width = 320, .height = 200, .caption = "Borvik", .hidden = true});
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no GL context here: " << e.what();
  }
  EXPECT_EQ(w->Width(), 320);
  EXPECT_EQ(w->Height(), 200);
  EXPECT_NE(w->GlVersion(), "unknown");
  w->SetCaption("close");
  EXPECT_EQ(w->Caption(), "close");
  EXPECT_TRUE(w->PumpEvents());
  w->RequestClose();
  EXPECT_FALSE(w->PumpEvents());
  // The window's layout knows the letters of the US keymap SDL starts with.
  EXPECT_EQ(KeyForChar(U'w'), Key::W);
  EXPECT_EQ(KeyForChar(U'+'), Key::Equals);  // shifted: from the table of SDL's layout
  EXPECT_EQ(KeyForChar(U'ц'), Key::None);
}

// A hook (the tool windows) that takes an event keeps it from the game's
// input, except releases, which always get through.
TEST(WindowTest, EventHookTakesPressesButNeverReleases) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::unique_ptr<Window> w;
  try {
    w = Window::Open({.width = 64, .height = 64, .hidden = true});
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window here: " << e.what();
  }
  auto key = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&e);
  };
  int seen = 0;
  w->SetEventHook([&](const void* e) {
    ++seen;
    return static_cast<const SDL_Event*>(e)->type == SDL_KEYDOWN || static_cast<const SDL_Event*>(e)->type == SDL_KEYUP;
  });
  key(SDL_KEYDOWN);
  w->PumpEvents();
  EXPECT_GE(seen, 1);
  EXPECT_FALSE(KeyHeld(Key::W)) << "a taken press reached the game";
  w->SetEventHook({});
  key(SDL_KEYDOWN);
  w->PumpEvents();
  EXPECT_TRUE(KeyHeld(Key::W));
  w->SetEventHook([](const void*) { return true; });
  BeginInputFrame();  // a frame saw the press
  key(SDL_KEYUP);
  w->PumpEvents();
  EXPECT_FALSE(KeyHeld(Key::W)) << "a taken release left the key held";
}

// Through SDL's own event queue: a click and a key tap whose press and
// release both come between two frames are seen by the next frame, once.
TEST(WindowTest, ClicksAndTapsShorterThanAFrameAreSeenOnce) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::unique_ptr<Window> w;
  try {
    w = Window::Open({.width = 64, .height = 64, .hidden = true});
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window here: " << e.what();
  }
  ReleaseAllKeys();
  auto push_key = [](Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  };
  auto push_button = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
  };
  BeginInputFrame();
  push_button(SDL_MOUSEBUTTONDOWN);
  push_button(SDL_MOUSEBUTTONUP);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_2);
  push_key(SDL_KEYUP, SDL_SCANCODE_2);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_W);  // held on
  ASSERT_TRUE(w->PumpEvents());
  EXPECT_TRUE(KeyHeld(Key::MouseLeft));
  EXPECT_TRUE(KeyHeld(Key::D2));
  EXPECT_TRUE(KeyHeld(Key::W));
  BeginInputFrame();
  ASSERT_TRUE(w->PumpEvents());
  EXPECT_FALSE(KeyHeld(Key::MouseLeft));
  EXPECT_FALSE(KeyHeld(Key::D2));
  EXPECT_TRUE(KeyHeld(Key::W));
  push_key(SDL_KEYUP, SDL_SCANCODE_W);
  BeginInputFrame();
  ASSERT_TRUE(w->PumpEvents());
  EXPECT_FALSE(KeyHeld(Key::W));
}

}  // namespace
}  // namespace platform
