// Where the system keeps a user's files for a program.
#pragma once
#include <filesystem>
#include <string>

namespace platform {

// The folder of this user for the program's own files (made when missing):
// under XDG_DATA_HOME on Linux, in the roaming application data on Windows.
// Empty, with the system's reason in why, when there is none.
std::filesystem::path UserDataFolder(const std::string& organisation, const std::string& application,
                                     std::string& why);

}  // namespace platform
