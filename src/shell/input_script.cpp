// Input scripts: reading, playing back and recording.
#include "shell/input_script.h"

#include <sstream>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"


// Blank lines and lines whose first word starts with '#' are skipped. Events are collected per
// frame in the map, and later lines for the same frame are appended after earlier ones. Every
// error throws through fail with the 1-based line number.
T_InputScript ParseInputScript(const std::vector<std::string>& lines, std::string_view name) {
  using platform::InputEvent;
  T_InputScript script;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    std::string first;
    // first[0] exists here because a successful read gives a non-empty word.
    if (!(in >> first) || first[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      throw platform::LoadError(std::string(name), "line " + std::to_string(n + 1) + ": " + why);
    };
    long frame = 0;
    try {
      size_t used = 0;
      // used must cover the whole word, so "12x" is refused, and negative numbers are refused too.
      // Out-of-range and non-numeric words throw logic_error subclasses from stol.
      frame = std::stol(first, &used);
      if (used != first.size() || frame < 0) fail("bad frame number '" + platform::Printable(first) + "'");
    } catch (const std::logic_error&) {
      fail("bad frame number '" + platform::Printable(first) + "'");
    }
    if (frame > kMaxInputFrame)
      fail("frame number " + first + " is out of range (0 to " + std::to_string(kMaxInputFrame) + ")");
    // An unread action leaves what empty, which ends in the unknown-action failure below.
    std::string what, arg;
    in >> what;
    // The reference stays valid when key_event later inserts frame + 1, because std::map
    // insertions do not move existing elements. The entry is created even when the line is then
    // skipped.
    auto& events = script.Frames[frame];
    auto key_event = [&](InputEvent::Type type, platform::Key key, long at) {
      InputEvent e;
      e.type = type;
      e.key = key;
      // at may differ from frame, which is how tap and click place their release on the next
      // frame.
      script.Frames[at].push_back(e);
    };
    if (what == "down" || what == "up" || what == "tap") {
      if (!(in >> arg)) fail("missing key name");
      const platform::Key key = platform::KeyFromName(arg);
      if (key == platform::Key::None) fail("unknown key '" + platform::Printable(arg) + "'");
      key_event(what == "up" ? InputEvent::Type::KeyUp : InputEvent::Type::KeyDown, key, frame);
      if (what == "tap") key_event(InputEvent::Type::KeyUp, key, frame + 1);
    } else if (what == "char" || what == "charup") {
      if (!(in >> arg)) fail("missing character");
      // The layout is applied when the event is played, so keep the character.
      const platform::Key key = platform::KeyForChar(platform::FirstCodepoint(arg));
      // An unmappable character is logged and the line is dropped, not treated as a bad script.
      if (key == platform::Key::None) {
        platform::Log("INPUT", std::string(name) + " line " + std::to_string(n + 1) + ": '" + arg +
                                   "' has no key in the active layout");
        continue;
      }
      key_event(what == "char" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, key, frame);
    } else if (what == "move") {
      InputEvent e;
      e.type = InputEvent::Type::MouseMove;
      // Read as long long so that values beyond int are caught by the range check before the casts
      // below.
      long long dx = 0, dy = 0;
      if (!(in >> dx >> dy)) fail("move needs dx and dy");
      if (dx < -kMaxInputMotion || dx > kMaxInputMotion || dy < -kMaxInputMotion || dy > kMaxInputMotion)
        fail("motion " + std::to_string(dx) + " " + std::to_string(dy) + " is out of range (" +
             std::to_string(-kMaxInputMotion) + " to " + std::to_string(kMaxInputMotion) + " pixels)");
      e.dx = static_cast<int>(dx);
      e.dy = static_cast<int>(dy);
      events.push_back(e);
    } else if (what == "click") {
      key_event(InputEvent::Type::KeyDown, platform::Key::MouseLeft, frame);
      key_event(InputEvent::Type::KeyUp, platform::Key::MouseLeft, frame + 1);
    } else {
      fail("unknown action '" + platform::Printable(what) + "'");
    }
  }
  return script;
}

// The file name doubles as the name in error messages.
T_InputScript LoadInputScript(std::string_view file) { return ParseInputScript(platform::ReadTextLines(file, platform::FileKind::Input), file); }

void PlayInputFrame(const T_InputScript& script, long frame) {
  const auto it = script.Frames.find(frame);
  // Frames with no lines do nothing.
  if (it == script.Frames.end()) return;
  for (const auto& e : it->second) platform::InjectEvent(e);
}

void InputRecorder::Capture(long frame) {
  const int count = static_cast<int>(platform::Key::Count);
  // The first call starts with every key released and takes the current cursor as the baseline. A
  // key already held at that moment is therefore recorded as down on the first frame.
  if (!started_) {
    held_.assign(static_cast<size_t>(count), false);
    const auto c = platform::CursorPos();
    last_x_ = c.x;
    last_y_ = c.y;
    started_ = true;
  }
  // Index 0 is skipped. Each key whose held state differs from the previous capture yields one
  // down or up line.
  for (int k = 1; k < count; ++k) {
    const auto key = static_cast<platform::Key>(k);
    const bool now = platform::KeyHeld(key);
    if (now != held_[static_cast<size_t>(k)]) {
      lines_.push_back(std::to_string(frame) + (now ? " down " : " up ") + std::string(platform::KeyName(key)));
      held_[static_cast<size_t>(k)] = now;
    }
  }
  const auto c = platform::CursorPos();
  // Motion is measured from the position saved by AfterFrame, so only the player's own movement
  // between frames is recorded.
  if (c.x != last_x_ || c.y != last_y_)
    lines_.push_back(std::to_string(frame) + " move " + std::to_string(c.x - last_x_) + " " + std::to_string(c.y - last_y_));
}

void InputRecorder::AfterFrame() {
  // Taking the baseline after the game's frame keeps cursor moves made by the game itself out of
  // the recording.
  const auto c = platform::CursorPos();
  last_x_ = c.x;
  last_y_ = c.y;
}

void InputRecorder::Save() const {
  // The header starts with '#', so ParseInputScript skips it when the file is played back.
  std::vector<std::string> out{"# recorded input: <frame> <action> <args>"};
  out.insert(out.end(), lines_.begin(), lines_.end());
  platform::WriteTextLines(file_, out);
}
