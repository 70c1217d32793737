// Run-time settings of the platform: the archive password, the archiver and
// the time limit of the programs the game starts.
//   GAME_ARCHIVE_PASSWORD       environment: the password of the data archives
//   --archive-password-file F   option: read the password from the first line of F
//   GAME_ARCHIVER / --archiver P  the archiver program (default: 7zz or 7z)
//   GAME_PROCESS_TIME_LIMIT / --process-time-limit S
//                               seconds a started program may run (default 60)
// The password is never logged and never put on a command line.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// 7-Zip derives the archive key by hashing the password 2^19 times over, so
// the work grows with its length: 1,000 bytes cost under a second here, a
// 100,000-byte line keeps the archiver busy for minutes. No real password
// comes near this, so a longer one is refused before the archiver starts.
inline constexpr size_t kMaxArchivePasswordBytes = 1000;

struct Settings {
  std::string ArchivePassword;
  std::string Archiver;            // empty: look in the archive's folder, then on PATH
  double ProcessTimeLimit = 60.0;  // seconds; 0: none
};

Settings& GetSettings();
const std::string& DefaultArchivePassword();

// Applies the environment variables, then the options among args (which are
// removed from args). Throws std::runtime_error for an option without its
// value, an unreadable password file, a password longer than
// kMaxArchivePasswordBytes, or a time limit that is not a number >= 0.
void LoadSettings(std::vector<std::string>& args);

// A program's arguments (UTF-8 on every system, its own name left out) once
// LoadSettings has taken the settings from them; none, after one line
// "program: why" on standard error, when it refused them.
std::optional<std::vector<std::string>> ProgramArguments(int argc, char** argv, const char* program);

}  // namespace platform
