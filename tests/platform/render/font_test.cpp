// The font atlas and text layout (no GL needed).
#include "platform/render/font.h"

#include <gtest/gtest.h>

#include "platform/core/error.h"

namespace platform {
namespace {

TEST(FontTest, HudFontHasCyrillicAndMeasuresLines) {
  auto font = FontAtlas::Load(kDefaultFontFile, 29);
  for (char32_t ch : {U'A', U'я', U'Ё', U'«', U'—', U'№'}) EXPECT_TRUE(font->HasGlyph(ch)) << static_cast<int>(ch);
  EXPECT_GE(font->LineHeight(), 29);
  TextSize one = font->Measure("Привет");
  TextSize two = font->Measure("Привет\r\nПривет, мир");
  EXPECT_GT(one.width, 60);
  EXPECT_FLOAT_EQ(two.height, 2 * one.height);
  EXPECT_GT(two.width, one.width);
  auto quads = font->Layout("Ab\nC", 10, 20);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_GE(quads[0].x0, 10);
  EXPECT_GE(quads[0].y0, 20);
  EXPECT_GT(quads[2].y0, quads[0].y1 - 5);  // "C" is on the next line
  // Characters the atlas lacks and broken bytes still take a place ("?").
  EXPECT_EQ(font->Layout("\xff" "中", 0, 0).size(), 2u);
}

TEST(FontTest, Utf8Decoding) {
  EXPECT_EQ(DecodeUtf8("aя€😀"), std::u32string(U"aя€😀"));
  EXPECT_EQ(DecodeUtf8("\xd0"), std::u32string(U"\xFFFD"));     // cut short
  EXPECT_EQ(DecodeUtf8("\xd0z"), std::u32string(U"\xFFFDz"));   // bad continuation
}

TEST(FontTest, BadFontFilesThrowNamingTheFile) {
  for (const char* path : {"/no/such/font.ttf", "/etc/hostname"}) {
    try {
      FontAtlas::Load(path, 29);
      ADD_FAILURE() << path;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file(), path);
    }
  }
}

}  // namespace
}  // namespace platform
