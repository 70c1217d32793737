// Input scripts with extreme numbers: refused lines, and cursor arithmetic
// that ends at the window's edge.
#include <gtest/gtest.h>

#include <climits>

#include "platform/core/error.h"
#include "platform/window/input.h"
#include "shell/input_script.h"

TEST(InputScriptNumbers, OutOfRangeNumbersAreRefusedWithTheirLine) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"9223372036854775807 tap W", "in: line 2: frame number 9223372036854775807 is out of range (0 to 3000000000)"},
      {"99999999999999999999 click", "in: line 2: bad frame number '99999999999999999999'"},
      {"3 move 2147483647 0", "in: line 2: motion 2147483647 0 is out of range (-1000000 to 1000000 pixels)"},
      {"3 move 0 -2147483648", "in: line 2: motion 0 -2147483648 is out of range (-1000000 to 1000000 pixels)"},
      {"3 move 99999999999999999999 0", "in: line 2: move needs dx and dy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      ParseInputScript({"# extreme", c.line}, "in");
      ADD_FAILURE() << "accepted";
    } catch (const platform::LoadError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Both ends of each range are accepted, and the frame map holds key 3000000001, which is above
  // the 32-bit int limit of 2147483647.
  const T_InputScript ok = ParseInputScript({"3000000000 tap W", "1 move -1000000 1000000"}, "in");
  EXPECT_EQ(ok.Frames.count(3000000001L), 1u);
}

// A motion of INT_MAX or INT_MIN from the middle of a 1280 x 1024 window stops at the last pixel,
// 1279 or 1023, or at 0, rather than wrapping around.
TEST(InputScriptNumbers, TheCursorStopsAtTheWindowsEdges) {
  platform::SetCursorBounds(1280, 1024);
  platform::SetCursorPos(640, 512);
  platform::InputEvent e;
  e.type = platform::InputEvent::Type::MouseMove;
  e.dx = INT_MAX;
  e.dy = INT_MIN;
  platform::InjectEvent(e);
  EXPECT_EQ(platform::CursorPos().x, 1279);
  EXPECT_EQ(platform::CursorPos().y, 0);
  e.dx = INT_MIN;
  e.dy = INT_MAX;
  platform::InjectEvent(e);
  EXPECT_EQ(platform::CursorPos().x, 0);
  EXPECT_EQ(platform::CursorPos().y, 1023);
}
