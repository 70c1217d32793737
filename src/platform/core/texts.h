// Text helpers: UTF-8 <-> Windows code page 1251, trimming, and case folding
// for ASCII and Cyrillic. Inside the program all texts are UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Characters that code page 1251 cannot hold become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// Every byte of code page 1251 has a Unicode character (0x98 becomes U+FFFD).
std::string Cp1251ToUtf8(std::string_view cp1251);

// Decodes the UTF-8 character at i and moves i past it; a broken or cut
// sequence gives U+FFFD and moves past its first byte only.
char32_t NextCodepoint(std::string_view utf8, size_t& i);
std::u32string DecodeUtf8(std::string_view utf8);
// The first character of a text (0 for an empty text).
char32_t FirstCodepoint(std::string_view utf8);

// Bytes of a file made fit for a one-line message: NUL, CR, LF, other control
// bytes and bytes that are not valid UTF-8 become "\0", "\r", "\n", "\xNN".
std::string Printable(std::string_view bytes);

// Removes characters with codes below 33 (blanks, tabs, CR, LF...) from both ends.
std::string TrimLow(std::string_view text);

// Lower case for ASCII and Cyrillic (А-Я, Ё), other characters unchanged.
std::string FoldCase(std::string_view utf8);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
