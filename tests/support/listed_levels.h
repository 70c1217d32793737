// An asset list naming levels LEVELd at "Levels\d\Level.3DS", as the game
// folder's M_Patch.Game does: what an exit or a level choice looks up.
#pragma once
#include <initializer_list>
#include <string>

#include "base/asset_list.h"

inline T_GAME_PATCH ListedLevels(std::initializer_list<int> digits) {
  T_GAME_PATCH list;
  list.Count = 1;  // slot 0 is never used
  list.Kinds.assign(1, TP_LEVELS);
  list.Names.assign(1, {});
  list.Paths.assign(1, {});
  for (int d : digits) {
    list.Kinds.push_back(TP_LEVELS);
    list.Names.push_back("LEVEL" + std::to_string(d));
    list.Paths.push_back("Levels\\" + std::to_string(d) + "\\Level.3DS");
    ++list.Count;
  }
  return list;
}
