// A game folder in a temporary directory with the interface's pictures (tiny
// BMP files, whatever their names' extensions), made the current folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

// A 2 x 2 picture of one colour.
inline void WritePicture(const fs::path& path, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Creates the missing parent folders first, because the pictures go into subfolders such as
  // textures/Интерфейс or Levels/2/0 that a fresh temporary folder lacks, and the stream cannot
  // make them.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  // Writes a 16-bit value low byte first (little-endian), as BMP headers need: 0x0102 becomes the
  // bytes 02 01.
  auto u16 = [&](std::uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); };
  // Writes a 32-bit value as two little-endian halves, low half first, so the whole value is
  // little-endian too.
  auto u32 = [&](std::uint32_t v) { u16(static_cast<std::uint16_t>(v & 0xffff)), u16(static_cast<std::uint16_t>(v >> 16)); };
  const std::uint32_t rowBytes = 8;  // 2 pixels x 3 bytes, padded to 4
  out << "BM";
  // File header: total size 54 + 8 * 2 = 70 bytes, two reserved zero words, then the pixel data
  // offset 54 (a 14-byte file header plus the 40-byte info header).
  u32(54 + rowBytes * 2), u32(0), u32(54);
  // Info header: its own size 40, width 2, height 2, one plane, 24 bits a pixel, no compression,
  // 16 bytes of pixels, 2835 pixels a metre both ways, and no palette.
  u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(rowBytes * 2), u32(2835), u32(2835), u32(0), u32(0);
  for (int row = 0; row < 2; ++row) {
    // A 24-bit BMP stores each pixel as blue, green, red, which is why the arguments are written
    // in reverse.
    for (int px = 0; px < 2; ++px) out.put(static_cast<char>(b)).put(static_cast<char>(g)).put(static_cast<char>(r));
    // Two zero bytes pad each 6-byte row to the 8 bytes in rowBytes.
    out.put(0).put(0);
  }
}

class InterfaceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests and concurrent runs out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("bullets_ui_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that had the same process id and test name.
    fs::remove_all(folder);
    fs::create_directories(folder);
    platform::SetCurrentFolder(folder);
    // Despite the .jpg and .JPG extensions, each of these files holds BMP data.
    for (const char* f : {"textures/1вид.jpg", "textures/рамка.JPG", "textures/Интерфейс/Здоровье.bmp",
                          "textures/Интерфейс/Патроны.bmp", "textures/Интерфейс/Баксы.bmp",
                          "textures/Интерфейс/Пистолет-1.bmp", "textures/Интерфейс/Автомат-1.bmp",
                          "textures/Интерфейс/Granate-1.bmp", "textures/Интерфейс/Granate-2.bmp"})
      if (withPictures) WritePicture(folder / f, 200, 10, 10);
    // menuRoot points into root's children, so it is only valid while root lives.
    menuRoot = &root.AddChild<platform::DummyCube>("Link_Menu");
    // The interface looks up materials in the fixture's library, so gi must not be used after the
    // fixture is gone.
    gi.Materials = &materials;
  }
  // The engine's play, as the engine hands it to the interface.
  static T_Play_State Play() { return {Engine.FrameTime, Engine.Paused, Engine.Menu.Active}; }

  void TearDown() override {
    // Goes back to the folder recorded when the fixture was built, before SetUp changed it.
    platform::SetCurrentFolder(saved);
    fs::remove_all(folder);
  }

  platform::Material& MaterialOf(const platform::HudSprite* s) {
    platform::Material* m = materials.Find(s->material);
    EXPECT_NE(m, nullptr);
    return *m;
  }

  // SetUp reads this flag, so a derived fixture has to clear it before calling
  // InterfaceFolder::SetUp to get a folder without pictures.
  bool withPictures = true;
  // Set when the fixture is constructed, which is before SetUp switches the current folder.
  fs::path saved = fs::current_path();
  fs::path folder;
  platform::Scene root;
  platform::DummyCube* menuRoot = nullptr;
  platform::MaterialLibrary materials;
  platform::Font font;
  T_Game_Interface gi;
  T_Player_smd hero;
};
