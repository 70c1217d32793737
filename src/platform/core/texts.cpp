// Code page 1251 tables and the UTF-8 codec used by the text-file readers.
#include "platform/core/texts.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Unicode of bytes 0x80..0xBF in code page 1251; 0xC0..0xFF are U+0410..U+044F.
// 0x98, unused by the code page, stands for U+0098 so that it survives a
// read and a write.
constexpr std::array<char32_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// An ASCII byte maps to itself. 0xC5 falls in the 64-letter block and gives 0x0410 + 5 = U+0415.
// Only 0x80..0xBF go through the table.
char32_t ByteToUnicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kHigh[b - 0x80];
}

// This inverts ByteToUnicode. The letter block is computed directly and the 64 table entries are
// searched one by one. -1 means no byte of the code page holds c, which Utf8ToCp1251 turns into
// '?'.
int UnicodeToByte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(0xC0 + (c - 0x0410));
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c && c != 0xFFFD) return static_cast<int>(0x80 + i);
  return -1;
}

// Each range gets its shortest encoding. For example, U+0410 gives 0xC0|(0x410>>6) = 0xD0, then
// 0x80|(0x410&0x3F) = 0x90.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Only the listed ranges fold. A-Z and U+0410..U+042F both move up by 32, and U+0400..U+040F moves
// up by 80, so U+0401 becomes U+0451. Every folded character keeps its UTF-8 length.
char32_t LowerUnicode(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 80;   // Ѐ..Џ, Ё included
  return c;
}

}  // namespace

// s[i] is read without a bounds check, so i must be below s.size(). The lead byte's high bits give
// the count of continuation bytes. A stray continuation byte or a byte from 0xF8 up gives U+FFFD.
// Overlong forms and surrogates decode without complaint, so Printable checks them itself.
char32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; }
  else return 0xFFFD;
  const size_t start = i;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // A missing or wrong continuation byte rewinds i to just after the lead byte, so the byte
      // that broke the sequence is read next. For example, E0 41 gives U+FFFD, then 'A'.
      i = start;
      return 0xFFFD;
    }
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  // Each call moves i forward by at least one byte, so the loop always ends.
  for (size_t i = 0; i < utf8.size();) out.push_back(NextCodepoint(utf8, i));
  return out;
}

char32_t FirstCodepoint(std::string_view utf8) {
  size_t i = 0;
  // Empty text is checked here because NextCodepoint would read past its end.
  return utf8.empty() ? 0 : NextCodepoint(utf8, i);
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  // Each code point takes at least one UTF-8 byte and yields exactly one output byte, so the
  // input's size is always enough.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const int b = UnicodeToByte(NextCodepoint(utf8, i));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  // The letter block takes two UTF-8 bytes and some table entries take three, so twice the input
  // size is only a first guess at the length.
  out.reserve(cp1251.size() * 2);
  for (char ch : cp1251) AppendUtf8(out, ByteToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

std::string Printable(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  auto escape = [&](unsigned char b) {
    if (b == 0) out += "\\0";
    else if (b == '\r') out += "\\r";
    else if (b == '\n') out += "\\n";
    else out.append("\\x").append(1, kHex[b >> 4]).append(1, kHex[b & 15]);
  };
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      if ((b < 0x20 && b != '\t') || b == 0x7F) escape(b);
      else out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A whole, shortest-form sequence is kept; any other byte is shown alone.
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    size_t at = i;
    const char32_t c = extra < 0 ? 0 : NextCodepoint(bytes, at);
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    // A failed decode leaves at at i + 1 rather than past the sequence. Overlong forms fail the
    // least test: C0 80 decodes to 0 and comes out as \xC0 then \x80. Surrogates and values past
    // U+10FFFF are escaped too.
    if (extra < 0 || at != i + static_cast<size_t>(extra) + 1 || c < least || c > 0x10FFFF ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      escape(b);
      ++i;
      continue;
    }
    out.append(bytes.substr(i, at - i));
    i = at;
  }
  return out;
}

std::string TrimLow(std::string_view text) {
  // Bytes from 0x80 up are never trimmed, so a UTF-8 character at either end stays whole. A text
  // made only of low bytes gives an empty result.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) < 33) --e;
  return std::string(text.substr(b, e - b));
}

std::string FoldCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) AppendUtf8(out, LowerUnicode(NextCodepoint(utf8, i)));
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Code point by code point, without copies: lookups by name call this
  // for every entry, some of them on every frame.
  size_t i = 0, j = 0;
  // The two indexes move separately, so characters are compared by value whatever their UTF-8
  // length. The final test rejects a text that ends while the other goes on, such as "ab" and
  // "abc".
  while (i < a.size() && j < b.size())
    if (LowerUnicode(NextCodepoint(a, i)) != LowerUnicode(NextCodepoint(b, j))) return false;
  return i == a.size() && j == b.size();
}

}  // namespace platform
