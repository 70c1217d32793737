// Settings from the environment and the command line.
#include "platform/core/settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>


#ifdef _WIN32
#include "platform/core/windows_text.h"
#endif

namespace platform {

const std::string& DefaultArchivePassword() {
  static const std::string value = "48193760524кх7ь3ржв51щнзшбт46ю907яЦЖДQmzpdkhsnvlw8";
  return value;
}

Settings& GetSettings() {
  // ArchivePassword starts from the default and Archiver starts empty, while ProcessTimeLimit
  // keeps its member default of 60 seconds.
  static Settings s{DefaultArchivePassword(), {}};
  return s;
}

namespace {

std::string CheckedPassword(std::string value, const std::string& from) {
  // The length is counted in bytes, not characters: a password of 600 Cyrillic letters is 1,200
  // UTF-8 bytes and is refused.
  if (value.size() > kMaxArchivePasswordBytes)
    throw std::runtime_error("the archive password " + from + " is " + std::to_string(value.size()) +
                             " bytes long; more than " + std::to_string(kMaxArchivePasswordBytes) +
                             " is refused");
  return value;
}

double TimeLimit(const std::string& value, const std::string& from) {
  char* end = nullptr;
  const double seconds = std::strtod(value.c_str(), &end);
  // strtod must use up the whole text. "10s" stops at 's' and is refused, "inf" and "nan" fail
  // isfinite, and an empty text is refused by the first test.
  if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0)
    throw std::runtime_error(from + ": \"" + value + "\" is not a number of seconds (0 or more)");
  return seconds;
}

}  // namespace

void LoadSettings(std::vector<std::string>& args) {
  auto& s = GetSettings();
  // The environment is read before the options, so an option on the command line overrides the
  // same setting taken from the environment.
  if (const char* p = std::getenv("GAME_ARCHIVE_PASSWORD"))
    s.ArchivePassword = CheckedPassword(p, "in GAME_ARCHIVE_PASSWORD");
  if (const char* a = std::getenv("GAME_ARCHIVER")) s.Archiver = a;
  if (const char* t = std::getenv("GAME_PROCESS_TIME_LIMIT"))
    s.ProcessTimeLimit = TimeLimit(t, "GAME_PROCESS_TIME_LIMIT");

  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--archiver" || arg == "--archive-password-file" || arg == "--process-time-limit") {
      if (i + 1 >= args.size()) throw std::runtime_error(arg + " needs a value");
      // The next argument is taken as the value whatever it looks like, even one starting with
      // "--", and the loop then skips past it.
      const std::string value = args[++i];
      if (arg == "--archiver") {
        s.Archiver = value;
      } else if (arg == "--process-time-limit") {
        s.ProcessTimeLimit = TimeLimit(value, arg);
      } else {
        std::ifstream in(value);
        std::string line;
        if (!in || !std::getline(in, line)) throw std::runtime_error("cannot read the password file " + value);
        // Only the first line is the password. A CR left by a file with CRLF line ends is dropped,
        // but other trailing blanks stay part of it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        s.ArchivePassword = CheckedPassword(line, "in " + value);
      }
    } else {
      rest.push_back(arg);
    }
  }
  // Arguments that are not settings keep their order, and the option names and their values are
  // gone.
  args = std::move(rest);
}

std::optional<std::vector<std::string>> ProgramArguments(int argc, char** argv, const char* program) {
#ifdef _WIN32
  argv = Utf8Argv(argv);  // argc stays: the same arguments
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    LoadSettings(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return std::nullopt;
  }
  return args;
}

}  // namespace platform
