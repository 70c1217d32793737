// Code page 1251 conversion, trimming and case folding.
#include <gtest/gtest.h>

#include "platform/core/texts.h"

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;  // the one unassigned byte
    const std::string one(1, static_cast<char>(b));
    // Each byte must come back unchanged after a trip to UTF-8 and back.
    EXPECT_EQ(platform::Utf8ToCp1251(platform::Cp1251ToUtf8(one)), one) << "byte " << b;
  }
}

TEST(Cp1251, KnownCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"А", "\xC0"}, {"я", "\xFF"}, {"Ё", "\xA8"}, {"ё", "\xB8"}, {"«", "\xAB"},
      {"»", "\xBB"}, {"№", "\xB9"}, {"—", "\x97"}, {"€", "\x88"}, {"Ѕ", "\xBD"},
  };
  // Each pair is checked in both directions.
  for (const auto& [utf8, cp] : cases) {
    EXPECT_EQ(platform::Utf8ToCp1251(utf8), cp) << utf8;
    EXPECT_EQ(platform::Cp1251ToUtf8(cp), utf8) << utf8;
  }
  EXPECT_EQ(platform::Utf8ToCp1251("ГЛАВНОЕ МЕНЮ"), "\xC3\xCB\xC0\xC2\xCD\xCE\xC5 \xCC\xC5\xCD\xDE");
  EXPECT_EQ(platform::Utf8ToCp1251("日本"), "??");  // not in the code page
  // The invalid byte becomes a single '?', and the bytes around it are kept.
  EXPECT_EQ(platform::Utf8ToCp1251("a\xFF" "b"), "a?b");  // broken UTF-8
}

TEST(Texts, TrimAndFold) {
  // Whitespace and control bytes such as 0x01 and 0x1F are stripped from both ends, but the inner
  // space stays.
  EXPECT_EQ(platform::TrimLow(" \t\r\n x y \x01\x1F"), "x y");
  EXPECT_EQ(platform::TrimLow("   "), "");
  // Cyrillic capitals, Ё among them, are lowered; the backslash and spaces are untouched.
  EXPECT_EQ(platform::FoldCase("Levels\\УРОВЕНЬ Ёж"), "levels\\уровень ёж");
  EXPECT_TRUE(platform::EqualsNoCase("Инвентарь", "иНВЕНТАРЬ"));
  // A prefix is not a match: a length difference alone makes them unequal.
  EXPECT_FALSE(platform::EqualsNoCase("Инвентарь", "Инвентар"));
}
