// The asset list "M_Patch.Game": levels, music and voices by name.
#include "menu_pages.h"

namespace gamedata {

// Returns 15 entries in a fixed order: 3 levels, 3 music loops, 4 bot voices, then 5 Борвик
// voices. Entries of one section stay next to each other, which AssetListLines needs to print each
// section header once.
std::vector<AssetEntry> AssetEntries() {
  std::vector<AssetEntry> list;
  for (int n = 1; n <= 3; ++n)
    list.push_back({"Уровни:", "LEVEL" + std::to_string(n), "Levels\\" + std::to_string(n) + "\\Level.3DS"});
  for (const char* name : {"MusicMenu", "MusicGame", "MusicBonus"})
    list.push_back({"Музыка:", name, std::string("Sounds\\Music\\") + name + ".wav"});
  for (int n = 1; n <= 4; ++n)
    list.push_back({"Звуки:", "BotS" + std::to_string(n), "Sounds\\Voices\\BotS" + std::to_string(n) + ".wav"});
  for (int n = 1; n <= 5; ++n)
    list.push_back({"Звуки:", "БорвикS" + std::to_string(n), "Sounds\\Voices\\БорвикS" + std::to_string(n) + ".wav"});
  return list;
}

// Prints a "section|" header line each time the section changes, then one "name|path|" line per
// entry. The first entry always gets a header because section starts empty. Example: "Уровни:|"
// followed by "LEVEL1|Levels\1\Level.3DS|". Both voice groups share a single "Звуки:" header.
std::vector<std::string> AssetListLines() {
  std::vector<std::string> lines;
  std::string section;
  for (const AssetEntry& e : AssetEntries()) {
    if (e.section != section) lines.push_back((section = e.section) + "|");
    lines.push_back(e.name + "|" + e.path + "|");
  }
  return lines;
}

}  // namespace gamedata
