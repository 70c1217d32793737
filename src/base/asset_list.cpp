// Asset list reading and lookups.
#include "base/asset_list.h"

#include <exception>
#include <optional>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "base/dialogs.h"
#include "base/fields.h"

namespace {

// Any first field other than these three headers means an ordinary line.
std::optional<T_TYPE_patch> HeaderKind(std::string_view field) {
  if (field == "Уровни:") return TP_LEVELS;
  if (field == "Музыка:") return TP_MUSICS;
  if (field == "Звуки:") return TP_SOUNDS;
  return std::nullopt;
}

}  // namespace

// Slot 0 is a blank entry that Count includes, so entries start at 1 and the logged total is Count
// - 1.
void LoadAssetList(T_GAME_PATCH& list, std::string_view fileName) {
  try {
    // If the file cannot be read, this throws before the list is reset, so the list keeps what it
    // held.
    const std::vector<std::string> lines = platform::ReadTextLines(fileName);
    list.Count = 1;
    list.Kinds.assign(1, TP_LEVELS);
    list.Names.assign(1, {});
    list.Paths.assign(1, {});
    T_TYPE_patch kind = TP_LEVELS;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];
      // The arrays grow one slot ahead of Count, so they can end a slot longer than Count.
      list.Kinds.resize(list.Count + 1, TP_LEVELS);
      list.Names.resize(list.Count + 1);
      list.Paths.resize(list.Count + 1);
      // A header's next line is taken as an entry whatever it holds.
      if (const auto header = HeaderKind(GetField(line, 1))) {
        kind = *header;
        line = ++i < lines.size() ? lines[i] : std::string();
      }
      // A level's files are deleted and unpacked where its path points:
      // an entry that points outside the game folder is left out.
      const std::string path = GetField(line, 2);
      if (const std::string why = platform::GamePathProblem(path); !why.empty()) {
        platform::Log("ASSETS", std::string(fileName) + ": line " + std::to_string(i + 1) + ": path '" +
                                    platform::Printable(path) + "' refused: " + why + "; the entry is left out");
        // Count does not advance, so the next accepted line reuses this slot.
        continue;
      }
      list.Kinds[list.Count] = kind;
      list.Names[list.Count] = GetField(line, 1);
      list.Paths[list.Count] = path;
      ++list.Count;
    }
    platform::Log("ASSETS", "read " + std::string(fileName) + " (" + std::to_string(list.Count - 1) + " entries)");
  } catch (const std::exception& e) {
    platform::Log("ASSETS", std::string("cannot read the asset list: ") + e.what());
    ShowErrorBox();
  }
}

// The loop goes on after a match, so the last entry with that name wins; it returns an empty
// string when none matches.
std::string FindAsset(const T_GAME_PATCH& list, std::string_view name) {
  std::string result;
  for (int i = 1; i < list.Count && i < static_cast<int>(list.Names.size()); ++i)
    if (list.Names[i] == name) result = list.Paths[i];
  return result;
}

// Only '\\' counts as a separator: "Levels\\1\\Level.3DS" gives "Levels\\1\\", and a path without
// one gives "".
std::string AssetFolder(std::string_view path) {
  const size_t p = path.rfind('\\');
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

// "Levels\\1\\Level.3DS" gives "Level.3DS"; a path without '\\' comes back whole.
std::string AssetFileName(std::string_view path) {
  const size_t p = path.rfind('\\');
  return p == std::string_view::npos ? std::string(path) : std::string(path.substr(p + 1));
}
