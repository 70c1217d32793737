// Field extraction and the small text helpers built on it.
#include "base/fields.h"

#include <charconv>

#include "platform/core/error.h"
#include "platform/core/texts.h"

// Counts separators from the left: field n is the text between the (n-1)th and nth separator, so
// text after the last separator is never returned. Example: "a|b|c" with n = 2 gives "b", with n =
// 3 gives empty.
std::string GetFieldBy(std::string_view line, int n, char separator) {
  if (n < 1) return {};
  size_t start = 0;
  int count = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != separator) continue;
    if (++count == n) return platform::TrimLow(line.substr(start, i - start));
    start = i + 1;
  }
  return {};
}

std::string GetField(std::string_view line, int n) { return GetFieldBy(line, n, '|'); }

float TextToFloat(std::string_view text) {
  std::string s(text);
  for (auto& c : s)
    if (c == ',') c = '.';
  // from_chars takes no leading "+", which a hand-written file may have.
  size_t begin = (!s.empty() && s[0] == '+' && s.size() > 1 && s[1] != '-') ? 1 : 0;
  float value = 0.0f;
  const char* first = s.data() + begin;
  const char* last = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // An empty text, a lone "+", a failed parse and any characters left after the number all throw;
  // "+-5" keeps its "+" (begin stays 0), so from_chars fails on it.
  if (s.empty() || begin == s.size() || ec != std::errc() || ptr != last)
    throw platform::ConvertError("'" + platform::Printable(text) + "' is not a valid floating point value");
  return value;
}

float GetFieldFloat(std::string_view line, int n) { return TextToFloat(GetField(line, n)); }

glm::vec4 GetFieldVector(std::string_view line, int n, char separator) {
  const std::string field = GetFieldBy(line, n, separator);
  glm::vec4 v;
  // Each of the four parts must be closed by ";": "1;2;3;4" without the last ";" leaves part 4
  // empty, and TextToFloat throws on it.
  for (int i = 0; i < 4; ++i) v[i] = TextToFloat(GetFieldBy(field, i + 1, ';'));
  return v;
}

std::string LevelDigit(std::string_view text) {
  std::string result;
  // Stops one short of the end so that next is always valid; each later qualifying digit replaces
  // the earlier one, so "Levels\12\" gives "2".
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i], next = text[i + 1];
    if (c >= '0' && c <= '9' && next != 'd' && next != 'D') result = std::string(1, c);
  }
  return result;
}

std::string ParentFolder(std::string_view text, char separator) {
  const size_t last = text.rfind(separator);
  if (last == std::string_view::npos) return {};
  // With the separator at 0 there is nothing before it; rfind from last - 1 would wrap around and
  // find last itself again.
  const size_t before = last == 0 ? std::string_view::npos : text.rfind(separator, last - 1);
  if (before == std::string_view::npos) return std::string(text.substr(0, last + 1));
  return std::string(text.substr(0, before + 1));
}
