// Bitmap fonts made at start from a TrueType file (stb_truetype): an alpha
// atlas of Latin, Latin-1, Cyrillic and punctuation, and UTF-8 text layout.
// CPU only; the renderer uploads the atlas.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/texts.h"  // DecodeUtf8
#ifdef _WIN32
#include "platform/core/windows_text.h"
#endif

namespace platform {

// The font the game's texts use when none is named.
#ifdef _WIN32
// Windows has no DejaVu: the game's fonts lie in fonts\ beside its program.
inline const char* const kDefaultFontFile = [] {
  static const std::string file = ProgramFolderUtf8() + "\\fonts\\DejaVuSans.ttf";
  return file.c_str();
}();
#else
inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

struct GlyphQuad {
  float x0, y0, x1, y1;  // screen pixels, y down
  float s0, t0, s1, t1;  // atlas coordinates 0..1
};

struct TextSize {
  float width = 0, height = 0;
};

class FontAtlas {
 public:
  // pixelHeight is the height of the font's ascent-to-descent box. Throws
  // LoadError naming the file when it is missing or not a TrueType font.
  static std::unique_ptr<FontAtlas> Load(std::string_view ttfPath, float pixelHeight);
  ~FontAtlas();

  float PixelHeight() const { return pixelHeight_; }
  float LineHeight() const { return lineHeight_; }
  int AtlasWidth() const { return atlasWidth_; }
  int AtlasHeight() const { return atlasHeight_; }
  // One byte of coverage per texel, rows top to bottom.
  const std::vector<std::uint8_t>& AtlasPixels() const { return atlas_; }
  bool HasGlyph(char32_t ch) const;

  // Lines break at "\n" (a "\r" before it is ignored). Characters the atlas
  // lacks are drawn as "?"; broken UTF-8 bytes as U+FFFD's stand-in "?".
  TextSize Measure(std::string_view utf8) const;
  // Quads for a text whose first line's top-left corner is at (x, y).
  std::vector<GlyphQuad> Layout(std::string_view utf8, float x, float y) const;
  // The same into quads (cleared first), which keeps its memory between calls.
  void Layout(std::string_view utf8, float x, float y, std::vector<GlyphQuad>& quads) const;

  // The renderer's texture for the atlas; the font never reads it.
  std::uint32_t rendererHandle = 0;

  struct Glyphs;

 private:
  FontAtlas() = default;
  float pixelHeight_ = 0, lineHeight_ = 0, ascent_ = 0;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  std::vector<std::uint8_t> atlas_;
  std::unique_ptr<Glyphs> glyphs_;
};


}  // namespace platform
