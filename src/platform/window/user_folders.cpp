/*
 * Asks SDL for this user's preference folder and copies SDL's string into a path before freeing
 * it, or returns an empty path with SDL's error in why.
 */
#include "platform/window/user_folders.h"

#include <SDL.h>

namespace platform {

std::filesystem::path UserDataFolder(const std::string& organisation, const std::string& application,
                                     std::string& why) {
  char* pref = SDL_GetPrefPath(organisation.c_str(), application.c_str());
  if (!pref) {
    why = SDL_GetError();
    return {};
  }
  const std::filesystem::path folder = pref;
  SDL_free(pref);
  return folder;
}

}  // namespace platform
