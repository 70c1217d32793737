// Held-key state, keyboard layout tables and the virtual cursor.
#include "platform/window/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include "platform/core/texts.h"

namespace platform {
namespace {

// Indexed by the Key value, so the order must follow the enum exactly, with None at 0; KeyName and
// KeyFromName both rely on that.
constexpr std::array<std::string_view, static_cast<int>(Key::Count)> kNames = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "F1",
    "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Escape", "Shift", "Ctrl",
    "Alt", "Space", "Enter", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp",
    "PageDown", "Left", "Right", "Up", "Down", "Backquote", "Minus", "Equals", "LeftBracket",
    "RightBracket", "Backslash", "Semicolon", "Apostrophe", "Comma", "Period", "Slash", "MouseLeft",
    "MouseRight", "MouseMiddle"};

// One process-wide record of keys, cursor and layout; every function here reaches it through
// State().
struct InputState {
  std::array<bool, static_cast<int>(Key::Count)> held{};
  // Went down since the frame began: a press released before the frame reads
  // it still counts as held for that one frame.
  std::array<bool, static_cast<int>(Key::Count)> pressed{};
  // Held when the frame began: a press is new when the key was up then.
  std::array<bool, static_cast<int>(Key::Count)> heldBefore{};
  CursorPoint cursor;
  int width = 1280, height = 1024;  // headless runs keep this size unless told
  bool cursorVisible = true;
  bool russian = false;
  LayoutMapper mapper;
};

InputState& State() {
  static InputState state;
  return state;
}

// Folds only ASCII and Cyrillic capitals. In Unicode А..Я and а..я are parallel runs, but Ё lies
// outside them and needs its own case; any other character passes through unchanged.
char32_t Lower(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') return ch - U'A' + U'a';
  if (ch >= U'А' && ch <= U'Я') return ch - U'А' + U'а';
  if (ch == U'Ё') return U'ё';
  return ch;
}

// Characters both layouts type on the same keys (shifted or not).
Key SharedKey(char32_t ch) {
  // Digits are contiguous both in Unicode and in the Key enum, so '7' lands on D0 + 7 = D7.
  if (ch >= U'0' && ch <= U'9') return static_cast<Key>(static_cast<int>(Key::D0) + (ch - U'0'));
  switch (ch) {
    case U' ': return Key::Space;
    case U'!': return Key::D1;
    case U'%': return Key::D5;
    case U'*': return Key::D8;
    case U'(': return Key::D9;
    case U')': return Key::D0;
    case U'-': case U'_': return Key::Minus;
    case U'=': case U'+': return Key::Equals;
    case U'\\': return Key::Backslash;
    case U'\t': return Key::Tab;
    case U'\r': case U'\n': return Key::Enter;
    default: return Key::None;
  }
}

// Expects a lowercased character. Letters map by offset, e.g. 'c' is A + 2 = C, and characters not
// listed here fall back to SharedKey.
Key UsKey(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return static_cast<Key>(static_cast<int>(Key::A) + (ch - U'a'));
  switch (ch) {
    case U'@': return Key::D2;
    case U'#': return Key::D3;
    case U'$': return Key::D4;
    case U'^': return Key::D6;
    case U'&': return Key::D7;
    case U'`': case U'~': return Key::Backquote;
    case U'[': case U'{': return Key::LeftBracket;
    case U']': case U'}': return Key::RightBracket;
    case U';': case U':': return Key::Semicolon;
    case U'\'': case U'"': return Key::Apostrophe;
    case U',': case U'<': return Key::Comma;
    case U'.': case U'>': return Key::Period;
    case U'/': case U'?': return Key::Slash;
    case U'|': return Key::Backslash;
    default: return SharedKey(ch);
  }
}

// ЙЦУКЕН on the keys of a US keyboard.
Key RuKey(char32_t ch) {
  static constexpr std::u32string_view kRows = U"йцукенгшщзхъфывапролджэячсмитьбюё";
  static constexpr std::array<Key, 33> kKeys = {
      Key::Q, Key::W, Key::E, Key::R, Key::T, Key::Y, Key::U, Key::I, Key::O, Key::P,
      Key::LeftBracket, Key::RightBracket, Key::A, Key::S, Key::D, Key::F, Key::G, Key::H,
      Key::J, Key::K, Key::L, Key::Semicolon, Key::Apostrophe, Key::Z, Key::X, Key::C, Key::V,
      Key::B, Key::N, Key::M, Key::Comma, Key::Period, Key::Backquote};
  // kRows and kKeys are parallel, 33 entries each, so a character's position picks its key: 'ц' is
  // at 1, giving W. Latin letters are in neither table and end as None.
  if (auto at = kRows.find(ch); at != std::u32string_view::npos) return kKeys[at];
  switch (ch) {
    case U'"': return Key::D2;
    case U'№': return Key::D3;
    case U';': return Key::D4;
    case U':': return Key::D6;
    case U'?': return Key::D7;
    case U'.': case U',': return Key::Slash;
    case U'/': return Key::Backslash;
    default: return SharedKey(ch);
  }
}


void Clamp(CursorPoint& p) {
  const InputState& st = State();
  p.x = std::clamp(p.x, 0, std::max(0, st.width - 1));
  p.y = std::clamp(p.y, 0, std::max(0, st.height - 1));
}

}  // namespace

std::string_view KeyName(Key key) {
  int i = static_cast<int>(key);
  // Out-of-range values, Count included, read back as "None".
  return i >= 0 && i < static_cast<int>(Key::Count) ? kNames[i] : kNames[0];
}

Key KeyFromName(std::string_view name) {
  // The digit keys also go by "D0".."D9".
  if (name.size() == 2 && (name[0] == 'D' || name[0] == 'd') && name[1] >= '0' && name[1] <= '9')
    return static_cast<Key>(static_cast<int>(Key::D0) + (name[1] - '0'));
  // Compares byte by byte ignoring ASCII case; the cast to unsigned char keeps tolower defined for
  // bytes above 127.
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  // Starts at 1 so "None" is never matched as a key; it still yields None through the return
  // below.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i)
    if (same(kNames[i], name)) return static_cast<Key>(i);
  return Key::None;
}

void InjectEvent(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::KeyDown: SetKeyHeld(event.key, true); break;
    case InputEvent::Type::KeyUp: SetKeyHeld(event.key, false); break;
    case InputEvent::Type::MouseMove: {
      // Summed wide and clamped: a huge motion ends at the window's edge.
      CursorPoint& c = State().cursor;
      const InputState& st = State();
      // Example: width 1280, x = 1200, dx = 200 gives 1400, clamped to 1279. The long long sum
      // cannot overflow even for dx near INT_MAX.
      c.x = static_cast<int>(std::clamp<long long>(static_cast<long long>(c.x) + event.dx, 0, std::max(0, st.width - 1)));
      c.y = static_cast<int>(std::clamp<long long>(static_cast<long long>(c.y) + event.dy, 0, std::max(0, st.height - 1)));
      break;
    }
    case InputEvent::Type::ReleaseAll: ReleaseAllKeys(); break;
  }
}

void SetKeyHeld(Key key, bool held) {
  int i = static_cast<int>(key);
  // Key::None and values outside the enum are dropped, so unmapped scancodes and mouse buttons
  // change nothing.
  if (i <= 0 || i >= static_cast<int>(Key::Count)) return;
  State().held[i] = held;
  // pressed is only set here and only cleared by BeginInputFrame or ReleaseAllKeys, which keeps a
  // tap shorter than a frame visible.
  if (held) State().pressed[i] = true;
}

void ReleaseAllKeys() {
  State().held.fill(false);
  State().pressed.fill(false);
  // heldBefore is cleared too, so a key pressed right after a release-all counts as newly down.
  State().heldBefore.fill(false);
}

void BeginInputFrame() {
  State().pressed.fill(false);
  // Must run before the frame's events: it snapshots held as it stands, so KeyWentDown compares
  // the frame's presses against it.
  State().heldBefore = State().held;
}

bool KeyWentDown(Key key) {
  int i = static_cast<int>(key);
  // Example: a key held across frames has heldBefore true, so the system's repeat KeyDowns set
  // pressed but report no new press.
  return i > 0 && i < static_cast<int>(Key::Count) && State().pressed[i] && !State().heldBefore[i];
}

bool KeyHeld(Key key) {
  int i = static_cast<int>(key);
  // pressed keeps a press that was released within the same frame reading as held.
  return i > 0 && i < static_cast<int>(Key::Count) && (State().held[i] || State().pressed[i]);
}

bool KeyHeldChar(char32_t ch) { return KeyHeld(KeyForChar(ch)); }
bool KeyHeldChar(std::string_view utf8) { return KeyHeldChar(FirstCodepoint(utf8)); }

void SetKeyboardLayout(std::string_view name) {
  if (name == "us") State().russian = false;
  else if (name == "ru") State().russian = true;
  else throw std::invalid_argument("unknown keyboard layout '" + std::string(name) + "' (us or ru)");
}

void SetLayoutMapper(LayoutMapper mapper) { State().mapper = std::move(mapper); }

Key KeyForChar(char32_t ch) {
  const InputState& st = State();
  // The mapper receives the lowercased character; without one, the table path lowers it itself.
  if (st.mapper) return st.mapper(Lower(ch));
  return KeyForCharInLayout(st.russian ? "ru" : "us", ch);
}

Key KeyForCharInLayout(std::string_view layout, char32_t ch) {
  ch = Lower(ch);
  return layout == "ru" ? RuKey(ch) : UsKey(ch);
}

CursorPoint CursorPos() { return State().cursor; }

void SetCursorPos(int x, int y) {
  State().cursor = {x, y};
  Clamp(State().cursor);
}

void SetCursorBounds(int width, int height) {
  // Sizes below 1 are raised to 1, and the cursor is pulled inside the new bounds at once.
  State().width = std::max(1, width);
  State().height = std::max(1, height);
  Clamp(State().cursor);
}

void ShowCursor(bool visible) { State().cursorVisible = visible; }
bool CursorVisible() { return State().cursorVisible; }

}  // namespace platform
