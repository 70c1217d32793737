// Held keys, mouse buttons and the virtual cursor. Plain state with no SDL in
// it: the window's event pump, headless input scripts and tests all feed it
// through InjectEvent, and the game reads it through KeyHeld and the cursor.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Physical keys, named after what they print on a US keyboard.
enum class Key : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  D0, D1, D2, D3, D4, D5, D6, D7, D8, D9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Shift, Ctrl, Alt, Space, Enter, Tab, Backspace, Delete, Insert,
  Home, End, PageUp, PageDown, Left, Right, Up, Down,
  Backquote, Minus, Equals, LeftBracket, RightBracket, Backslash,
  Semicolon, Apostrophe, Comma, Period, Slash,
  MouseLeft, MouseRight, MouseMiddle,
  Count
};

// "W", "F5", "Escape", "MouseLeft", "0".."9"...; KeyFromName is
// case-insensitive, also takes "D0".."D9" for the digits, and gives Key::None
// for an unknown name.
std::string_view KeyName(Key key);
Key KeyFromName(std::string_view name);

struct InputEvent {
  enum class Type { KeyDown, KeyUp, MouseMove, ReleaseAll };
  Type type = Type::KeyDown;
  Key key = Key::None;
  int dx = 0, dy = 0;  // MouseMove: relative motion in window pixels
};

// Applies one event to the held state and the cursor.
void InjectEvent(const InputEvent& event);
void SetKeyHeld(Key key, bool held);
// Lets go of every key and button (focus lost, tests).
void ReleaseAllKeys();
// Called once a frame before its events are applied. Keys are read as held
// states, but a key that went down since the last call counts as held until
// the next one even when it is already up again: a click or tap shorter than
// a frame is seen once.
void BeginInputFrame();

bool KeyHeld(Key key);
// The key went down since the frame began and was up before it: one press,
// whatever the system's key repeat sends while it stays down.
bool KeyWentDown(Key key);
// A character (Latin or Cyrillic, either case; Shift is not part of the test)
// is held when the key that types it in the active layout is held. A
// character the layout cannot type is never held.
bool KeyHeldChar(char32_t ch);
// The same for the first character of a UTF-8 text ("ц", "W", "~").
bool KeyHeldChar(std::string_view utf8);

// The active layout: the key that types a character, Key::None when none does.
using LayoutMapper = std::function<Key(char32_t ch)>;
// Our own tables: "us" (default) or "ru" (ЙЦУКЕН: "ц" is W, "w" maps to nothing).
// Throws std::invalid_argument for another name.
void SetKeyboardLayout(std::string_view name);
// A window installs the layout its system reports; an empty mapper goes back
// to the table chosen with SetKeyboardLayout.
void SetLayoutMapper(LayoutMapper mapper);
Key KeyForChar(char32_t ch);
// The table lookups behind SetKeyboardLayout, for a given layout.
Key KeyForCharInLayout(std::string_view layout, char32_t ch);

// The virtual cursor, in window pixels with the origin at the top left. Mouse
// motion moves it; it stays inside 0..width-1, 0..height-1 of the bounds.
struct CursorPoint {
  int x = 0, y = 0;
};
CursorPoint CursorPos();
void SetCursorPos(int x, int y);
void SetCursorBounds(int width, int height);
void ShowCursor(bool visible);
bool CursorVisible();

}  // namespace platform
