// Run-time settings of the platform: the archive password and the archiver.
//   GAME_ARCHIVE_PASSWORD       environment: the password of the data archives
//   --archive-password-file F   option: read the password from the first line of F
//   GAME_ARCHIVER / --archiver P  the archiver program (default: 7zz or 7z)
// The password is never logged and never put on a command line.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct Settings {
  std::string ArchivePassword;
  std::string Archiver;  // empty: look in the archive's folder, then on PATH
};

Settings& GetSettings();
const std::string& DefaultArchivePassword();

// Applies the environment variables, then the options among args (which are
// removed from args). Throws std::runtime_error for an option without its
// value or an unreadable password file.
void LoadSettings(std::vector<std::string>& args);

}  // namespace platform
