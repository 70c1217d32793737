// The demo game folder: made into a temporary folder, then checked the way
// the game will use it: names, archives, page files, level scripts, points
// on the floor and reachable on foot, and repeatable output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "level_read.h"
#include "make_all.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "base/fields.h"

namespace fs = std::filesystem;

namespace {

// The name holds the process id and a tag. The folder is emptied but not created here; the
// generator or Unpack creates it.
fs::path TempFolder(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("gamedata-test-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(p);
  return p;
}

// Unpacks archive into a fresh folder with the given password; true when 7-Zip succeeded.
bool Unpack(const fs::path& archive, const fs::path& into, const std::string& password) {
  // Clearing first means a failed extraction leaves an empty folder, which ArchivesNeedThePassword
  // checks. The password goes in on stdin, and -bso0 -bsp0 silence 7-Zip's normal output and
  // progress. The result is true only when the process started and exited with 0.
  fs::remove_all(into);
  fs::create_directories(into);
  const auto r = platform::RunProcess({"7zz", "x", archive.string(), "-y", "-bso0", "-bsp0"}, into, password + "\n");
  return r.started && r.exitCode == 0;
}

// Every regular file under root, relative path -> bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // Maps each file's relative path to its bytes. Because std::map is ordered, two trees can be
  // compared with ==.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = platform::ReadFileBytes(e.path().string());
  return files;
}

class GameFolder : public ::testing::Test {
 protected:
  // Generates the folder once, then unpacks the main archive into unpacked_/game and levels 1 to 3
  // into unpacked_/levels/n.
  static void SetUpTestSuite() {
    root_ = TempFolder("a");
    gamedata::MakeGameFolder(root_);
    unpacked_ = TempFolder("unpacked");
    const std::string& password = platform::GetSettings().ArchivePassword;
    ASSERT_TRUE(Unpack(root_ / "1-Game-1.7z", unpacked_ / "game", password));
    for (int n = 1; n <= 3; ++n)
      ASSERT_TRUE(Unpack(root_ / "Levels" / (std::to_string(n) + ".7z"), unpacked_ / "levels" / std::to_string(n),
                         password));
  }
  static void TearDownTestSuite() {
    fs::remove_all(root_);
    fs::remove_all(unpacked_);
  }
  // Each level archive unpacks into a folder named after its number, so level 2's script is at
  // unpacked_/levels/2/2/Levels.Script.
  static fs::path Level(int n, const std::string& file) {
    return unpacked_ / "levels" / std::to_string(n) / std::to_string(n) / file;
  }
  // Inline static members need no definition outside the class.
  static inline fs::path root_, unpacked_;
};

TEST_F(GameFolder, FilesTheGameNamesAreWhereItLooks) {
  const char* loose[] = {
      "Console", "shadowmap_vp.glsl", "shadowmap_fp.glsl", "Levels\\1\\Level.3ds", "Levels\\1\\Levels.Script",
      "textures\\рамка.JPG", "textures\\1вид.jpg", "textures\\Интерфейс\\Здоровье.bmp",
      "textures\\Интерфейс\\Патроны.bmp", "textures\\Интерфейс\\Баксы.bmp", "textures\\Интерфейс\\Пистолет-1.bmp",
      "textures\\Интерфейс\\Автомат-1.bmp", "textures\\Интерфейс\\Granate-1.bmp",
      "textures\\Интерфейс\\Granate-2.bmp"};
  for (const char* f : loose) EXPECT_TRUE(platform::FileExists((root_ / platform::SlashPath(f)).string())) << f;
  // Console must hold exactly two lines, "1" and then "LEVEL1".
  EXPECT_EQ(platform::ReadTextLines((root_ / "Console").string()), (std::vector<std::string>{"1", "LEVEL1"}));

  // The start-up deletes these twelve and unpacks them again from the main archive.
  const char* startup[] = {"GameOver.Menu_Save", "M_Patch.Game", "Menu_BY.Menu_Save", "Menu_test.Menu_Save",
                           "Menu_Авторы.Menu_Save", "Menu_ВЫХОД.Menu_Save", "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save",
                           "Menu_ГРАФИКА.Menu_Save", "Menu_ЗАГРУЗКА.Menu_Save", "Menu_ЗВУКИ.Menu_Save",
                           "Menu_НАСТРОЙКИ.Menu_Save", "Menu_УПРАВЛЕНИЕ.Menu_Save"};
  // Each start-up file must be inside the main archive and must not also lie loose in the folder.
  for (const char* f : startup) {
    EXPECT_TRUE(fs::exists(unpacked_ / "game" / f)) << f << " missing from the main archive";
    EXPECT_FALSE(fs::exists(root_ / f)) << f << " should only come out of the archive";
  }

  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(fs::exists(Level(n, "Level.3DS"))) << n;
    EXPECT_TRUE(fs::exists(Level(n, "Levels.Script"))) << n;
    // Preview pairs are looked for from k = 1 up; 3 to 5 of them, with no gap.
    int pairs = 0;
    // Checks k from 1 to 11; a picture and its overlay must exist together. EXPECT_EQ(++pairs, k)
    // catches any gap: if pairs 1 and 3 exist but 2 does not, then at k = 3 the count becomes 2,
    // not 3.
    for (int k = 1; k <= 11; ++k) {
      const std::string folder = "Levels\\" + std::to_string(n) + "\\0\\";
      const bool picture = platform::FileExists((root_ / platform::SlashPath(folder + std::to_string(k) + "вид.jpg")).string());
      const bool overlay = platform::FileExists((root_ / platform::SlashPath(folder + "т" + std::to_string(k) + ".JPG")).string());
      EXPECT_EQ(picture, overlay) << "level " << n << " frame " << k;
      if (picture && overlay) {
        EXPECT_EQ(++pairs, k);
      }
    }
    EXPECT_GE(pairs, 3);
    EXPECT_LE(pairs, 5);
  }
}

TEST_F(GameFolder, ArchivesNeedThePassword) {
  // A wrong password must make 7-Zip fail, and it must leave the freshly made folder empty.
  EXPECT_FALSE(Unpack(root_ / "Levels" / "2.7z", unpacked_ / "wrong", "not the password"));
  EXPECT_TRUE(fs::is_empty(unpacked_ / "wrong"));
}

TEST_F(GameFolder, AssetListNamesEveryLevelAndSound) {
  std::map<std::string, std::string> assets;
  // Field 1 of a line is the asset name and field 2 is its path.
  for (const std::string& line : platform::ReadTextLines((unpacked_ / "game" / "M_Patch.Game").string()))
    assets[GetField(line, 1)] = GetField(line, 2);
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(assets["LEVEL" + std::to_string(n)], "Levels\\" + std::to_string(n) + "\\Level.3DS");
  for (const char* name : {"MusicMenu", "MusicGame", "MusicBonus", "BotS1", "BotS4", "БорвикS1", "БорвикS5"})
    EXPECT_FALSE(assets[name].empty()) << name;
}

// A menu page: its picture file, then clickable items, each with a command and a rectangle from
// (x1, y1) to (x2, y2).
struct Page {
  std::string picture;
  struct Item {
    std::string command;
    int x1, y1, x2, y2;
  };
  std::vector<Item> items;
};

Page ReadPage(const fs::path& file) {
  const auto lines = platform::ReadTextLines(file.string());
  Page page;
  EXPECT_GE(lines.size(), 2u) << file;
  if (lines.size() < 2) return page;
  page.picture = lines[0];
  EXPECT_EQ(lines[1], "1024|768|") << file;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    page.items.push_back({GetField(l, 2), std::stoi(GetField(l, 3)), std::stoi(GetField(l, 4)),
                          std::stoi(GetField(l, 5)), std::stoi(GetField(l, 6))});
  }
  return page;
}

TEST_F(GameFolder, MenuItemsLeadWhereTheyShouldWithoutFallingThrough) {
  // Commands that open a page, and the file of that page.
  const std::map<std::string, std::string> opens = {
      {"ГЛАВНОЕ МЕНЮ", "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save"}, {"ЗАГРУЗКА", "Menu_ЗАГРУЗКА.Menu_Save"},
      {"НАСТРОЙКИ", "Menu_НАСТРОЙКИ.Menu_Save"},       {"АВТОРЫ", "Menu_Авторы.Menu_Save"},
      {"ВЫХОД", "Menu_ВЫХОД.Menu_Save"},               {"ГРАФИКА", "Menu_ГРАФИКА.Menu_Save"},
      {"ЗВУКИ", "Menu_ЗВУКИ.Menu_Save"},               {"УПРАВЛЕНИЕ", "Menu_УПРАВЛЕНИЕ.Menu_Save"}};
  // Commands that are accepted without opening a page.
  const std::set<std::string> others = {"ИГРАТЬ", "В=ИГРУ", "ВЫХОД=ДА", "EVEL1", "EVEL2", "EVEL3", "ПАТРОНЫ>3>",
                                        "ПАТРОНЫ>4>"};
  std::set<std::string> seen;
  for (const auto& e : fs::directory_iterator(unpacked_ / "game")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".Menu_Save") continue;
    const Page page = ReadPage(e.path());
    EXPECT_TRUE(fs::exists(unpacked_ / "game" / platform::SlashPath(page.picture))) << name << ": " << page.picture;
    for (const auto& item : page.items) {
      seen.insert(item.command);
      // rfind with position 0 can only match at the start, so this tests whether the command
      // begins with the setting prefix.
      const bool setting = item.command.rfind("НАСТРОЙКА>", 0) == 0;
      EXPECT_TRUE(opens.count(item.command) || others.count(item.command) || setting) << name << ": " << item.command;
      EXPECT_LT(item.x1, item.x2);
      EXPECT_LT(item.y1, item.y2);
      const auto next = opens.find(item.command);
      if (next == opens.end()) continue;
      // A held button goes on clicking on the page it opens.
      for (const auto& other : ReadPage(unpacked_ / "game" / next->second).items) {
        // A setting changes on a fresh click only, never under a held button.
        if (other.command.rfind("НАСТРОЙКА>", 0) == 0) continue;
        // Closed rectangles, so touching edges count as an overlap: x ranges 100..200 and 200..300
        // meet, because 100 <= 300 and 200 <= 200.
        const bool overlap = item.x1 <= other.x2 && other.x1 <= item.x2 && item.y1 <= other.y2 && other.y1 <= item.y2;
        EXPECT_FALSE(overlap) << name << " '" << item.command << "' falls through onto '" << other.command << "'";
      }
    }
  }
  // Each of these commands must appear on at least one page.
  for (const char* needed : {"ВЫХОД=ДА", "EVEL1", "EVEL2", "EVEL3", "ПАТРОНЫ>3>", "ПАТРОНЫ>4>", "В=ИГРУ"})
    EXPECT_TRUE(seen.count(needed)) << needed;
}

struct Point {
  glm::vec3 at;
  std::string action;
};

// Each script line must have ten fields (nine separators). Fields 2 to 7 must read as numbers and
// field 9 must not be empty. The point's position comes from fields 2 to 4 and its action from
// field 8.
std::vector<Point> ReadScript(const fs::path& file) {
  std::vector<Point> points;
  for (const std::string& line : platform::ReadTextLines(file.string())) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 9) << line;
    for (int f = 2; f <= 7; ++f) EXPECT_NO_THROW(GetFieldFloat(line, f)) << line;
    EXPECT_FALSE(GetField(line, 9).empty()) << line;
    points.push_back({{GetFieldFloat(line, 2), GetFieldFloat(line, 3), GetFieldFloat(line, 4)}, GetField(line, 8)});
  }
  return points;
}

TEST_F(GameFolder, LevelScriptsHoldWhatALevelNeeds) {
  for (int n = 1; n <= 3; ++n) {
    std::map<std::string, int> verbs;
    std::set<std::string> botKinds;
    for (const Point& p : ReadScript(Level(n, "Levels.Script"))) {
      // The verb is the part of the action before the first '>'.
      const std::string verb = GetFieldBy(p.action, 1, '>');
      ++verbs[verb];
      if (verb == "БОТ") botKinds.insert(GetFieldBy(p.action, 2, '>'));
      if (verb == "GameEnd") {
        // The exit leads on in a cycle, with n % 3 + 1 mapping 1 to 2, 2 to 3 and 3 to 1.
        EXPECT_EQ(GetFieldBy(p.action, 2, '>'), "EVEL" + std::to_string(n % 3 + 1));
      }
      if (verb == "МИНАЛОВУШКА") {
        EXPECT_NO_THROW(GetFieldVector(p.action, 2, '>'));
      }
    }
    EXPECT_EQ(verbs["GameStart"], 1) << n;
    EXPECT_GE(verbs["GameKey"], 2) << n;
    EXPECT_LE(verbs["GameKey"], 3) << n;
    EXPECT_EQ(verbs["GameEnd"], 1) << n;
    for (const char* v : {"АПТЕЧКА", "БАКСЫ", "ПАТРОНЫ", "МАГАЗИН", "МИНАЛОВУШКА", "БОНУС"})
      EXPECT_GE(verbs[v], 1) << n << " " << v;
    EXPECT_GE(verbs["БОТ"], 6) << n;
    EXPECT_LE(verbs["БОТ"], 12) << n;
    EXPECT_GE(botKinds.size(), 3u) << n;
  }
}

TEST_F(GameFolder, PointsStandOnTheFloorAndCanBeWalkedTo) {
  for (int n = 1; n <= 3; ++n) {
    // Each level must have between 1000 and 6000 triangles.
    const LevelMesh mesh = ReadLevel(Level(n, "Level.3DS"));
    EXPECT_GT(mesh.corners.size() / 3, 1000u) << n;
    EXPECT_LT(mesh.corners.size() / 3, 6000u) << n;
    // The hero is first dropped at x, z 0..1000 from a height of 222..321.
    for (float x = 0; x <= 1000; x += 250)
      for (float z = 0; z <= 1000; z += 250) EXPECT_TRUE(FloorBelow(mesh, {x, 222, z}, 2000)) << n << " " << x << "," << z;

    const std::vector<Point> points = ReadScript(Level(n, "Levels.Script"));
    // The walk grid is built with a cell size of 100, and ReachableFrom marks the cells that can
    // be reached from the start point.
    const WalkGrid grid(mesh, 100);
    const auto start = std::find_if(points.begin(), points.end(), [](const Point& p) {
      return p.action.rfind("GameStart", 0) == 0;
    });
    ASSERT_NE(start, points.end());
    const std::vector<bool> reach = grid.ReachableFrom(start->at);
    for (const Point& p : points) {
      // Each point needs a floor within 80 units below it.
      const auto floor = FloorBelow(mesh, p.at, 80);
      EXPECT_TRUE(floor) << "level " << n << ": " << p.action << " floats at " << p.at.x << "," << p.at.y << "," << p.at.z;
      const int place = grid.PlaceAt(p.at);
      // Checking place >= 0 first keeps a point outside the grid from indexing reach.
      EXPECT_TRUE(place >= 0 && reach[static_cast<size_t>(place)])
          << "level " << n << ": " << p.action << " at " << p.at.x << "," << p.at.y << "," << p.at.z
          << " cannot be reached from the start";
    }
  }
}

// A second generation must give the same set of files with the same bytes. Only the 7z archives
// are compared by their unpacked contents.
TEST_F(GameFolder, TwoRunsGiveTheSameFiles) {
  const fs::path again = TempFolder("b");
  gamedata::MakeGameFolder(again);
  const auto a = Tree(root_), b = Tree(again);
  ASSERT_EQ(a.size(), b.size());
  const std::string& password = platform::GetSettings().ArchivePassword;
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    if (fs::path(name).extension() == ".7z") {
      // The cipher's salt and IV differ from run to run; what comes out must not.
      ASSERT_TRUE(Unpack(root_ / name, again / "x1", password));
      // x1 and x2 are reused for every archive; Unpack clears them first, and they go when `again`
      // is removed.
      ASSERT_TRUE(Unpack(again / name, again / "x2", password));
      EXPECT_EQ(Tree(again / "x1"), Tree(again / "x2")) << name;
    } else {
      EXPECT_TRUE(bytes == b.at(name)) << name << " differs";
    }
  }
  fs::remove_all(again);
}

}  // namespace
