// The asset list: sections, entries, lookups and the path helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/files.h"
#include "platform/window/dialogs.h"
#include "base/asset_list.h"

namespace {

T_GAME_PATCH Load(const std::vector<std::string>& lines) {
  const std::string file = testing::TempDir() + "assets_" + std::to_string(::getpid()) + ".Game";
  platform::WriteTextLines(file, lines);
  T_GAME_PATCH list;
  LoadAssetList(list, file);
  platform::DeleteFileIfPresent(file);
  return list;
}

}  // namespace

TEST(AssetList, SectionsGiveKindsAndHeadersAreNoEntries) {
  const auto list = Load({"Уровни:|", "LEVEL1|Levels\\1\\Level.3DS|", "Музыка:|", "MusicMenu|Music\\menu.mp3|"});
  ASSERT_EQ(list.Count, 3);
  EXPECT_EQ(list.Names[1], "LEVEL1");
  EXPECT_EQ(list.Kinds[1], TP_LEVELS);
  EXPECT_EQ(list.Names[2], "MusicMenu");
  EXPECT_EQ(list.Kinds[2], TP_MUSICS);
  EXPECT_EQ(FindAsset(list, "MusicMenu"), "Music\\menu.mp3");
}

TEST(AssetList, TheLineAfterAHeaderIsAlwaysAnEntry) {
  const auto list = Load({"Музыка:|", "Звуки:|x.wav|", "BotS1|a.wav|", "", "no separator", "Lone|b.wav|"});
  ASSERT_EQ(list.Count, 6);
  EXPECT_EQ(list.Names[1], "Звуки:");
  EXPECT_EQ(list.Kinds[1], TP_MUSICS);
  EXPECT_EQ(FindAsset(list, "Звуки:"), "x.wav");  // a header's next line is an entry, found by name
  EXPECT_EQ(list.Kinds[2], TP_MUSICS);             // and it is no header: the section stays music
  EXPECT_EQ(FindAsset(list, "BotS1"), "a.wav");
  // Empty lines and lines without "|" are entries with no name and no path.
  EXPECT_EQ(list.Names[3], "");
  EXPECT_EQ(list.Names[4], "");
  EXPECT_EQ(list.Paths[4], "");
  EXPECT_EQ(FindAsset(list, "no separator"), "");
  EXPECT_EQ(FindAsset(list, "Lone"), "b.wav");  // the entries after them are still read
}

TEST(AssetList, LookupsTable) {
  const auto list = Load({"LEVEL1|first|", "LEVEL1|second|", "LEVEL2|Levels\\2\\Level.3DS"});
  const std::pair<const char*, const char*> cases[] = {
      {"LEVEL1", "second"},  // the later entry wins
      {"level1", ""},        // case counts
      {"LEVEL2", ""},        // its path field is not closed
      {"LEVEL9", ""},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(FindAsset(list, name), path) << name;
}

TEST(AssetList, MissingFileShowsTheErrorBoxAndLeavesTheListEmpty) {
  std::string shown;
  platform::SetDialogPolicy(std::nullopt);
  platform::SetDialogPresenter([&](std::string_view text, std::string_view caption, bool) {
    shown = std::string(caption) + "/" + std::string(text);
    return platform::DialogAnswer::Ok;
  });
  T_GAME_PATCH list;
  LoadAssetList(list, "/nonexistent/M_Patch.Game");
  EXPECT_EQ(shown, "Ошибки!!!/Ошибки!!!");
  EXPECT_EQ(list.Count, 0);
  // A list read before keeps its entries.
  list = Load({"LEVEL1|Levels\\1\\Level.3DS|"});
  shown.clear();
  LoadAssetList(list, "/nonexistent/M_Patch.Game");
  platform::SetDialogPresenter(nullptr);
  EXPECT_EQ(shown, "Ошибки!!!/Ошибки!!!");
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(FindAsset(list, "LEVEL1"), "Levels\\1\\Level.3DS");
}

TEST(AssetPaths, FolderAndFileName) {
  EXPECT_EQ(AssetFolder("Levels\\1\\Level.3DS"), "Levels\\1\\");
  EXPECT_EQ(AssetFileName("Levels\\1\\Level.3DS"), "Level.3DS");
  EXPECT_EQ(AssetFolder("Level.3DS"), "");
  EXPECT_EQ(AssetFileName("Level.3DS"), "Level.3DS");
  EXPECT_EQ(AssetFileName("Levels\\1\\"), "");
}
