// Material lookup, texture search and the image alpha rules, on tiny
// pictures the tests write themselves.
#include <array>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/scene/material.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path path;
  TempFolder() {
    // The seed and the test name make up the folder name, and any leftover folder is removed
    // before use.
    path = fs::temp_directory_path() / ("scene_mat_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
};

// 2x2 RGBA: top-left grey-blue, top-right black, bottom-left same as
// top-left, bottom-right half transparent.
const std::array<unsigned char, 16> kPixels = {10, 20, 30, 255, 0, 0, 0, 255, 10, 20, 30, 255, 90, 120, 150, 128};

// The stride is 8 bytes, two RGBA pixels per row. EXPECT is used instead of ASSERT, because
// gtest's ASSERT macros work only in functions returning void.
std::string WritePng(const fs::path& file) {
  EXPECT_NE(stbi_write_png(file.c_str(), 2, 2, 4, kPixels.data(), 8), 0);
  return file.string();
}

// An exact match wins, so "skya" gets its own entry. Otherwise the lookup ignores case and "SKYA"
// finds "SkyA", and this also holds for Cyrillic letters. "Hit" resolves to the entry without a
// texture, and the empty query finds nothing.
TEST(MaterialLibrary, LookupExactThenIgnoringCase) {
  MaterialLibrary lib;
  lib.Add("SkyA", "sky.jpg");
  lib.Add("skya", "other.jpg");
  lib.Add("Баксы");
  lib.Add("Hit");
  lib.Add("Hit", "second.bmp");
  struct Case {
    const char* query;
    const char* texture;  // of the expected material; nullptr for none
    const char* name;
  };
  const Case cases[] = {
      {"SkyA", "sky.jpg", "SkyA"}, {"skya", "other.jpg", "skya"}, {"SKYA", "sky.jpg", "SkyA"},
      {"БАКСЫ", "", "Баксы"},     {"Hit", "", "Hit"},             {"Sky", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const Material* m = lib.Find(c.query);
    if (!c.name) {
      EXPECT_EQ(m, nullptr) << c.query;
      continue;
    }
    ASSERT_NE(m, nullptr) << c.query;
    EXPECT_EQ(m->name, c.name);
    EXPECT_EQ(m->textureFile, c.texture);
  }
  EXPECT_EQ(lib.Count(), 5u);
}

TEST(Image, AlphaModes) {
  TempFolder dir;
  const std::string file = WritePng(dir.path / "p.png");
  struct Case {
    ImageAlpha mode;
    std::array<int, 4> alpha;
  };
  // Default keeps the file's alpha. SuperBlack zeroes only the pure black texel. TopLeft gives 0
  // to texels matching texel 0's colour (texels 0 and 2) and 255 to all others, which turns 128
  // into 255. Intensity uses the channel mean: (10 + 20 + 30) / 3 = 20 and (90 + 120 + 150) / 3 =
  // 120.
  const Case cases[] = {
      {ImageAlpha::Default, {255, 255, 255, 128}},
      {ImageAlpha::SuperBlackTransparent, {255, 0, 255, 128}},
      {ImageAlpha::TopLeftPixelTransparent, {0, 255, 0, 255}},
      {ImageAlpha::AlphaFromIntensity, {20, 0, 20, 120}},
  };
  for (const auto& c : cases) {
    const Image img = LoadImage(file, c.mode);
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(img.rgba[i * 4 + 3], c.alpha[i]) << "mode " << static_cast<int>(c.mode) << " texel " << i;
      // In every mode the colour channels stay as written.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(img.rgba[i * 4 + k], kPixels[i * 4 + k]);
    }
  }
}

TEST(Image, PictureWithoutAlphaIsOpaque) {
  TempFolder dir;
  const unsigned char rgb[] = {0, 0, 0, 200, 100, 50};
  const fs::path file = dir.path / "p.bmp";
  // A 3-channel BMP whose first pixel is pure black.
  ASSERT_NE(stbi_write_bmp(file.c_str(), 2, 1, 3, rgb), 0);
  const Image img = LoadImage(file.string());
  EXPECT_EQ(img.rgba[3], 255);
  EXPECT_EQ(img.rgba[7], 255);
  EXPECT_EQ(LoadImage(file.string(), ImageAlpha::SuperBlackTransparent).rgba[3], 0);
}

TEST(Image, BadFilesThrowLoadErrorNamingTheFile) {
  TempFolder dir;
  const fs::path garbage = dir.path / "bad.jpg";
  WriteFileAtomic(garbage.string(), "this is not a picture");
  const fs::path empty = dir.path / "empty.png";
  WriteFileAtomic(empty.string(), "");
  // Garbage, empty and missing files all must throw LoadError carrying the exact path and a
  // reason.
  for (const fs::path& p : {garbage, empty, dir.path / "missing.png"}) {
    try {
      LoadImage(p.string());
      ADD_FAILURE() << p;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file(), p.string());
      EXPECT_FALSE(e.reason().empty());
    }
  }
}

TEST(MaterialLibrary, PictureFoundThroughSearchPathDecodedOnceAndMissingOnesAreNull) {
  TempFolder dir;
  fs::create_directories(dir.path / "Textures");
  WritePng(dir.path / "Textures" / "Wall.png");
  MaterialLibrary lib;
  // The list is separated by semicolons, and its first folder does not exist. The request differs
  // in case from both the folder "Textures" and the file "Wall.png", and the picture is still
  // found.
  lib.texturePaths = (dir.path / "nothing").string() + ";" + (dir.path / "textures").string();
  Material& wall = lib.Add("wall", "WALL.PNG");
  wall.imageAlpha = ImageAlpha::SuperBlackTransparent;
  Material& lost = lib.Add("lost", "lost.png");
  Material& plain = lib.Add("plain");

  EXPECT_EQ(wall.picture, nullptr);  // nothing decoded before it is asked for
  const Image* pic = lib.Picture(wall);
  ASSERT_NE(pic, nullptr);
  // Byte 7 is texel 1's alpha, which is black and so 0 under SuperBlack.
  EXPECT_EQ(pic->rgba[7], 0);
  EXPECT_EQ(lib.Picture(wall), pic);  // cached
  EXPECT_EQ(lib.Picture(lost), nullptr);
  EXPECT_EQ(lib.Picture(plain), nullptr);

  wall.imageAlpha = ImageAlpha::Default;
  // Forget drops the cached picture. Without it, Picture would return the cached image with alpha
  // 0 and ignore the new Default mode.
  MaterialLibrary::Forget(wall);
  ASSERT_NE(lib.Picture(wall), nullptr);
  EXPECT_EQ(lib.Picture(wall)->rgba[7], 255);
}

}  // namespace
}  // namespace platform
