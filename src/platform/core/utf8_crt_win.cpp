// Windows only: the C library's conversions between char and wchar_t made
// UTF-8, and fopen taking a UTF-8 name. The C++ library turns every narrow path (std::filesystem::path of a
// std::string, path::string()) into the system's UTF-16 and back through
// mbrtowc and wcrtomb, which would otherwise take each byte for a character
// of its own; with these, the game's UTF-8 file names ("Menu_ГЛАВНОЕ
// МЕНЮ.Menu_Save") are the names on the disk. std::ofstream of a
// std::string and the libraries' own fopen go through fopen64 and fopen,
// which would take the name in the system's code page. Linked ahead of the C
// library's own (see the top CMakeLists), with the other functions of the
// same two objects of that library, which would otherwise come along. wchar_t is UTF-16 here: characters
// beyond it, which need two wchar_t, are refused as unconvertible.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/core/windows_text.h"

extern "C" {

size_t mbrtowc(wchar_t* out, const char* s, size_t n, mbstate_t*) {
  if (!s) return 0;
  if (n == 0) return static_cast<size_t>(-2);
  const unsigned char c = static_cast<unsigned char>(*s);
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
  if (len == 0) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  if (n < len) return static_cast<size_t>(-2);
  wchar_t w[2];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, static_cast<int>(len), w, 2) != 1) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  if (out) *out = w[0];
  return w[0] == 0 ? 0 : len;
}

size_t wcrtomb(char* out, wchar_t w, mbstate_t*) {
  char buf[4];
  if (w >= 0xD800 && w <= 0xDFFF) {  // half of a pair
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, &w, 1, out ? out : buf, 4, nullptr, nullptr);
  if (n <= 0) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  return static_cast<size_t>(n);
}

size_t mbrlen(const char* s, size_t n, mbstate_t* state) { return mbrtowc(nullptr, s, n, state); }

size_t mbsrtowcs(wchar_t* out, const char** src, size_t len, mbstate_t* state) {
  size_t count = 0;
  const char* s = *src;
  while (!out || count < len) {
    wchar_t w = 0;
    const size_t n = mbrtowc(&w, s, 4, state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      *src = s;
      errno = EILSEQ;
      return static_cast<size_t>(-1);
    }
    if (out) out[count] = w;
    if (n == 0) {
      if (out) *src = nullptr;
      return count;
    }
    s += n;
    ++count;
  }
  *src = s;
  return count;
}

size_t wcsrtombs(char* out, const wchar_t** src, size_t len, mbstate_t* state) {
  size_t count = 0;
  const wchar_t* s = *src;
  for (;; ++s) {
    char buf[4];
    const size_t n = *s == 0 ? 1 : wcrtomb(buf, *s, state);
    if (n == static_cast<size_t>(-1)) {
      *src = s;
      return n;
    }
    if (*s == 0) buf[0] = 0;
    if (out) {
      if (count + n > len) break;
      for (size_t i = 0; i < n; ++i) out[count + i] = buf[i];
    }
    if (*s == 0) {
      if (out) *src = nullptr;
      return count;
    }
    count += n;
  }
  *src = s;
  return count;
}

FILE* fopen(const char* name, const char* mode) {
  if (!name || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(platform::WideFromUtf8(name).c_str(), platform::WideFromUtf8(mode).c_str());
}

FILE* fopen64(const char* name, const char* mode) { return fopen(name, mode); }

}  // extern "C"
