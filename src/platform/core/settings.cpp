// Settings from the environment and the command line.
#include "platform/core/settings.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>


namespace platform {

const std::string& DefaultArchivePassword() {
  static const std::string value = "48193760524кх7ь3ржв51щнзшбт46ю907яЦЖДQmzpdkhsnvlw8";
  return value;
}

Settings& GetSettings() {
  static Settings s{DefaultArchivePassword(), {}};
  return s;
}

void LoadSettings(std::vector<std::string>& args) {
  auto& s = GetSettings();
  if (const char* p = std::getenv("GAME_ARCHIVE_PASSWORD")) s.ArchivePassword = p;
  if (const char* a = std::getenv("GAME_ARCHIVER")) s.Archiver = a;

  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--archiver" || arg == "--archive-password-file") {
      if (i + 1 >= args.size()) throw std::runtime_error(arg + " needs a value");
      const std::string value = args[++i];
      if (arg == "--archiver") {
        s.Archiver = value;
      } else {
        std::ifstream in(value);
        std::string line;
        if (!in || !std::getline(in, line)) throw std::runtime_error("cannot read the password file " + value);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        s.ArchivePassword = line;
      }
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
}

}  // namespace platform
