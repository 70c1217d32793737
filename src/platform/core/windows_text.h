// Windows only: UTF-8 (the game's text) to UTF-16 (the system's) and back,
// and a command line that the started program splits back into exactly the
// arguments given (CommandLineToArgvW's rules: quotes where needed, and
// backslashes doubled before a quote).
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline std::wstring WideFromUtf8(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

inline std::string Utf8FromWide(std::wstring_view w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// This program's arguments (argv[0] left out) in UTF-8: main's argv is in
// the system's code page, which has no room for every name.
inline std::vector<std::string> Utf8Arguments() {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> out;
  for (int i = 1; i < n; ++i) out.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return out;
}

// main's argv with the arguments made UTF-8 (argv[0] kept), for mains that
// read argv as it is; the strings live as long as the program.
inline char** Utf8Argv(char** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  args = Utf8Arguments();
  pointers = {argv[0]};
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return pointers.data();
}

// The folder of the running program, in UTF-8.
inline std::string ProgramFolderUtf8() {
  std::wstring buf(32768, L'\0');
  buf.resize(GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size())));
  const size_t slash = buf.find_last_of(L"\\/");
  return Utf8FromWide(slash == std::wstring::npos ? std::wstring(L".") : buf.substr(0, slash));
}

inline std::wstring CommandLine(const std::vector<std::wstring>& args) {
  std::wstring line;
  for (const std::wstring& a : args) {
    if (!line.empty()) line += L' ';
    // Quoted only when it must be: some programs (cmd.exe) take a quoted
    // switch for no switch.
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      line += a;
      continue;
    }
    line += L'"';
    size_t slashes = 0;
    for (wchar_t c : a) {
      if (c == L'\\') {
        ++slashes;
      } else {
        if (c == L'"') line.append(slashes + 1, L'\\');
        slashes = 0;
      }
      line += c;
    }
    line.append(slashes, L'\\');
    line += L'"';
  }
  return line;
}

}  // namespace platform
#endif
