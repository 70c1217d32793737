// Damaged and extreme files the menus read: a folder in place of a file, an
// empty page, out-of-range coordinates, and pages the editor saves that must
// read back exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/scene/image.h"
#include "platform/window/dialogs.h"
#include "base/asset_list.h"
#include "ui/menu.h"

namespace fs = std::filesystem;

namespace {

// Each test gets an empty current folder, dialogs answered Ok without being shown, and every log
// line collected in log_.
class UntrustedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart. Any earlier leftover is removed first.
    folder_ = fs::temp_directory_path() / ("untrusted_ui_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    saved_ = platform::CurrentFolder();
    platform::SetCurrentFolder(folder_);
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    // Appending a newline after each line lets an expectation end in "\n", as the first two
    // messages at 883 do, and so match the whole line.
    platform::SetLogSink([this](std::string_view line) { log_ += std::string(line) + "\n"; });
  }
  void TearDown() override {
    platform::SetLogSink({});
    platform::SetDialogPolicy(std::nullopt);
    platform::SetCurrentFolder(saved_);
    fs::remove_all(folder_);
  }
  // A substring search over the whole collected log, so a message can be matched by its start.
  bool Logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

  fs::path folder_, saved_;
  std::string log_;
};

}  // namespace

TEST_F(UntrustedFiles, AFolderInPlaceOfAFileCannotBeReadAndAnEmptyPageIsReported) {
  // Three folders named like the files the loaders expect.
  for (const char* name : {"M_Patch.Game", "folder.Menu_Save", "picture.jpg"}) fs::create_directory(name);
  T_GAME_PATCH list;
  LoadAssetList(list, "M_Patch.Game");
  EXPECT_TRUE(Logged("ASSETS: cannot read the asset list: M_Patch.Game: cannot read: it is a folder, not a file"))
      << log_;
  T_Game_Menu menu;
  LoadMenu(menu, "folder.Menu_Save");
  EXPECT_TRUE(Logged("MENU: cannot read page folder.Menu_Save: folder.Menu_Save: cannot read: it is a folder")) << log_;
  std::ofstream("empty.Menu_Save").close();
  LoadMenu(menu, "empty.Menu_Save");
  EXPECT_TRUE(Logged("MENU: cannot read page empty.Menu_Save: the page file is empty")) << log_;
  // LoadImage must throw for a folder. If it returns, the test fails.
  try {
    platform::LoadImage("picture.jpg", platform::ImageAlpha{});
    ADD_FAILURE() << "a folder read as a picture";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "picture.jpg: cannot read: it is a folder, not a file");
  }
}

TEST_F(UntrustedFiles, OutOfRangeMenuNumbersNameTheLineTheFieldAndTheRange) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"0|A|1|1|99999999999|2|", "line 3: field 5: '99999999999' is out of range (-16777216 to 16777216)"},
      {"0|A|1|16777217|2|2|", "line 3: field 4: '16777217' is out of range (-16777216 to 16777216)"},
      {"0|A|1|1|2|-99999999999999999999|", "line 3: field 6: '-99999999999999999999' is out of range"},
  };
  // Fields count from 1 and lines from 1 (picture, design size, first item), so the fifth field of
  // the third line is X2. The limit 16777216 is 2^24, and 16777217 is one past it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    log_.clear();
    platform::WriteTextLines("p.Menu_Save", {"", "1024|768|", c.line});
    T_Game_Menu menu;
    LoadMenu(menu, "p.Menu_Save");
    EXPECT_TRUE(Logged(std::string("MENU: cannot read page p.Menu_Save: ") + c.message)) << log_;
  }
  log_.clear();
  // The design size has a wider limit than the coordinates. 4294967296 is 2^32, past ±2147483647.
  platform::WriteTextLines("p.Menu_Save", {"", "4294967296|768|"});
  T_Game_Menu menu;
  LoadMenu(menu, "p.Menu_Save");
  EXPECT_TRUE(Logged("line 2: field 1: '4294967296' is out of range (-2147483647 to 2147483647)")) << log_;
}

// Random pages with the extremes mixed in: what the editor saves reads back
// the same, and a saved page is saved again byte for byte.
TEST_F(UntrustedFiles, SavedPagesReadBackExactly) {
  // A fixed seed, so every run checks the same 50 pages.
  std::mt19937 random(16);
  // The coordinate limits and the values just inside them, 2^23 + 1, and a common design size.
  const int extremes[] = {0, -1, 16777216, -16777216, 16777215, 8388609, 1024, 768};
  auto coordinate = [&] {
    switch (random() % 3) {
      case 0: return extremes[random() % 8];
      // random() % 33554433 gives 0 to 33554432, and minus 16777216 that covers −16777216 to
      // 16777216, the whole allowed range, both ends included.
      case 1: return static_cast<int>(random() % 33554433) - 16777216;
      default: return static_cast<int>(random() % 2048);
    }
  };
  for (int page = 0; page < 50; ++page) {
    SCOPED_TRACE(page);
    T_Game_Menu menu;
    // Adding 1 keeps the sizes between 1 and 4000, never zero.
    menu.ScreenWidth = static_cast<int>(random() % 4000) + 1;
    menu.ScreenHeight = static_cast<int>(random() % 4000) + 1;
    // From 0 to 5 items, so empty pages are saved too.
    const int items = static_cast<int>(random() % 6);
    for (int i = 0; i < items; ++i) {
      // Commands of any code page 1251 byte but the separators, 0x98 always among them.
      std::string command = "\x98";
      for (int k = static_cast<int>(random() % 8); k > 0; --k) {
        // Bytes 33 to 255 (33 + 222). The field separator '|' is skipped.
        const char b = static_cast<char>(33 + random() % 223);
        if (b != '|') command += b;
      }
      // The command is built in code page 1251 and converted to UTF-8 before it is added.
      AddMenuItem(menu, coordinate(), coordinate(), coordinate(), coordinate(), platform::Cp1251ToUtf8(command));
    }
    SaveMenu(menu, "a.Menu_Save");
    T_Game_Menu back;
    LoadMenu(back, "a.Menu_Save");
    // The screen size at saving becomes the design size when the page is read back.
    EXPECT_EQ(back.DesignWidth, menu.ScreenWidth);
    EXPECT_EQ(back.DesignHeight, menu.ScreenHeight);
    ASSERT_EQ(back.Items.size(), menu.Items.size()) << log_;
    for (size_t i = 0; i < menu.Items.size(); ++i) {
      const T_Menu_Select &a = menu.Items[i], &b = back.Items[i];
      EXPECT_EQ(b.Command, a.Command);
      EXPECT_EQ(b.X1, a.X1);
      EXPECT_EQ(b.Y1, a.Y1);
      EXPECT_EQ(b.X2, a.X2);
      EXPECT_EQ(b.Y2, a.Y2);
    }
    // Copying the design size back as the screen size makes the second save write the same header,
    // so the files can be compared byte for byte.
    back.ScreenWidth = back.DesignWidth;
    back.ScreenHeight = back.DesignHeight;
    SaveMenu(back, "b.Menu_Save");
    EXPECT_EQ(platform::ReadFileBytes("b.Menu_Save"), platform::ReadFileBytes("a.Menu_Save"));
  }
}

// A file's bytes inside a message are escaped where the message is made: a
// NUL no longer cuts it, a CR no longer breaks it, and UTF-16 is named.
TEST_F(UntrustedFiles, MessagesFromNulCrAndUtf16FilesAreWhole) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {std::string("\xFF\xFEM\0e\0n\0u\0", 10),
       "MENU: cannot read page p.Menu_Save: p.Menu_Save: the file is in UTF-16; save it in code page 1251\n"},
      {std::string("Menus/\xE3\xEB") + '\0' + "x.bmp\r\n1024|768|\r\n",
       "MENU: cannot read page p.Menu_Save: line 1: picture: path 'Menus/гл\\0x.bmp' refused: it holds a NUL byte\n"},
      {"\r1024|7\x01" "68|\r", "MENU: cannot read page p.Menu_Save: line 2: field 2: '7\\x0168' is not a valid integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    log_.clear();
    // Binary mode with truncation writes the bytes exactly, with no newline translation and
    // nothing left from the previous case.
    std::ofstream("p.Menu_Save", std::ios::binary | std::ios::trunc) << c.bytes;
    T_Game_Menu menu;
    LoadMenu(menu, "p.Menu_Save");
    EXPECT_TRUE(Logged(c.message)) << log_;
  }
  // A page with CR-only line ends is read line by line.
  log_.clear();
  // Three lines ended by CR alone: an empty picture path, the design size and one item.
  std::ofstream("p.Menu_Save", std::ios::binary | std::ios::trunc) << "\r1024|768|\r0|A|1|1|2|2|\r";
  T_Game_Menu menu;
  LoadMenu(menu, "p.Menu_Save");
  EXPECT_EQ(menu.Count, 1) << log_;
  // An asset list in UTF-16 is refused as such, not read as entries.
  std::ofstream("M_Patch.Game", std::ios::binary | std::ios::trunc) << std::string("\xFF\xFEL\0E\0|\0", 8);
  T_GAME_PATCH list;
  LoadAssetList(list, "M_Patch.Game");
  EXPECT_TRUE(Logged("ASSETS: cannot read the asset list: M_Patch.Game: the file is in UTF-16")) << log_;
}
