// Held keys through the layout tables, and the virtual cursor.
#include "platform/window/input.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllKeys();
    SetLayoutMapper({});
    SetKeyboardLayout("us");
    SetCursorBounds(800, 600);
    SetCursorPos(0, 0);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(InputTest, CharactersMapThroughTheActiveLayout) {
  struct Case {
    const char* layout;
    const char* ch;
    Key key;
  };
  const Case cases[] = {
      {"us", "w", Key::W},         {"us", "W", Key::W},        {"us", "ц", Key::None},
      {"us", "~", Key::Backquote}, {"us", "+", Key::Equals},   {"us", "0", Key::D0},
      {"ru", "ц", Key::W},         {"ru", "Ц", Key::W},        {"ru", "w", Key::None},
      {"ru", "у", Key::E},         {"ru", "ё", Key::Backquote}, {"ru", "ю", Key::Period},
      {"ru", "+", Key::Equals},    {"ru", "0", Key::D0},       {"ru", ".", Key::Slash},
  };
  for (const Case& c : cases) {
    SetKeyboardLayout(c.layout);
    SCOPED_TRACE(std::string(c.layout) + " " + c.ch);
    ReleaseAllKeys();
    EXPECT_FALSE(KeyHeldChar(c.ch));
    if (c.key == Key::None) {
      // A character the layout cannot type is never held, whatever is down.
      for (int k = 1; k < static_cast<int>(Key::Count); ++k) SetKeyHeld(static_cast<Key>(k), true);
      EXPECT_FALSE(KeyHeldChar(c.ch));
      continue;
    }
    SetKeyHeld(c.key, true);
    SetKeyHeld(Key::Shift, true);  // Shift is not part of the test
    EXPECT_TRUE(KeyHeldChar(c.ch));
  }
}

TEST_F(InputTest, AWindowLayoutReplacesTheTables) {
  SetLayoutMapper([](char32_t ch) { return ch == U'ц' ? Key::W : Key::None; });
  SetKeyHeld(Key::W, true);
  EXPECT_TRUE(KeyHeldChar("Ц"));  // upper case is folded before the mapper sees it
  EXPECT_FALSE(KeyHeldChar("w"));
  EXPECT_THROW(SetKeyboardLayout("de"), std::invalid_argument);
}

TEST_F(InputTest, EventsPressReleaseAndLetGoOfEverything) {
  InjectEvent({.type = InputEvent::Type::KeyDown, .key = Key::MouseLeft});
  InjectEvent({.type = InputEvent::Type::KeyDown, .key = Key::F1});
  EXPECT_TRUE(KeyHeld(Key::MouseLeft));
  BeginInputFrame();  // the press was seen by a frame; a release then lets go
  InjectEvent({.type = InputEvent::Type::KeyUp, .key = Key::MouseLeft});
  EXPECT_FALSE(KeyHeld(Key::MouseLeft));
  EXPECT_TRUE(KeyHeld(Key::F1));
  InjectEvent({.type = InputEvent::Type::ReleaseAll});
  EXPECT_FALSE(KeyHeld(Key::F1));
  EXPECT_FALSE(KeyHeld(Key::None));
  EXPECT_FALSE(KeyHeld(static_cast<Key>(9999)));
}

// Keys are states read once a frame, but a press that went up again before
// the frame read it counts as held for that one frame, and only that one.
TEST_F(InputTest, APressReleasedBeforeTheFrameIsHeldForOneFrame) {
  struct Case {
    const char* name;
    std::vector<InputEvent::Type> events;  // between two frames, for the key
    bool first, second;                    // held in the frame after, and in the next
  };
  using T = InputEvent::Type;
  const Case cases[] = {
      {"tap", {T::KeyDown, T::KeyUp}, true, false},
      {"two taps", {T::KeyDown, T::KeyUp, T::KeyDown, T::KeyUp}, true, false},
      {"press", {T::KeyDown}, true, true},
      {"release and press again", {T::KeyUp, T::KeyDown}, true, true},
      {"nothing", {}, false, false},
      {"a tap, then everything let go", {T::KeyDown, T::KeyUp, T::ReleaseAll}, false, false},
  };
  for (const Case& c : cases) {
    for (Key key : {Key::MouseLeft, Key::Escape}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::string(KeyName(key)));
      ReleaseAllKeys();
      BeginInputFrame();
      for (T type : c.events) InjectEvent({.type = type, .key = key});
      EXPECT_EQ(KeyHeld(key), c.first);
      EXPECT_EQ(KeyHeld(key), c.first) << "reading does not use the press up";
      BeginInputFrame();
      EXPECT_EQ(KeyHeld(key), c.second);
      EXPECT_FALSE(KeyHeld(Key::F3)) << "another key";
    }
  }
}

TEST_F(InputTest, CursorFollowsMotionAndStaysInTheWindow) {
  SetCursorPos(400, 300);
  InjectEvent({.type = InputEvent::Type::MouseMove, .dx = 10, .dy = -20});
  EXPECT_EQ(CursorPos().x, 410);
  EXPECT_EQ(CursorPos().y, 280);
  InjectEvent({.type = InputEvent::Type::MouseMove, .dx = 5000, .dy = -5000});
  EXPECT_EQ(CursorPos().x, 799);
  EXPECT_EQ(CursorPos().y, 0);
  SetCursorPos(-3, 9000);
  EXPECT_EQ(CursorPos().x, 0);
  EXPECT_EQ(CursorPos().y, 599);
  SetCursorBounds(100, 100);  // a smaller window pulls the cursor in
  EXPECT_EQ(CursorPos().y, 99);
  ShowCursor(false);
  EXPECT_FALSE(CursorVisible());
  ShowCursor(true);
}

TEST_F(InputTest, KeyNamesRoundTrip) {
  for (int k = 1; k < static_cast<int>(Key::Count); ++k)
    EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(k))), static_cast<Key>(k)) << KeyName(static_cast<Key>(k));
  // The digit keys also go by D0..D9; other names stay what they were.
  const std::pair<const char*, Key> names[] = {
      {"escape", Key::Escape}, {"nonsense", Key::None}, {"2", Key::D2},   {"D2", Key::D2}, {"d0", Key::D0},
      {"D9", Key::D9},         {"D", Key::D},          {"D10", Key::None}, {"DA", Key::None}, {"F2", Key::F2},
  };
  for (const auto& [name, key] : names) EXPECT_EQ(KeyFromName(name), key) << name;
}

}  // namespace
}  // namespace platform
