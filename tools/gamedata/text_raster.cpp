// Text on pictures: DejaVu fonts rasterised with stb_truetype, one glyph at
// a time, blended by coverage.
#include <stb_truetype.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "gamedata.h"
#ifdef _WIN32
#include "platform/core/windows_text.h"
#endif
#include "platform/core/error.h"
#include "platform/core/files.h"

namespace gamedata {

namespace {

struct LoadedFont {
  std::string bytes;
  stbtt_fontinfo info{};
};

#ifdef _WIN32
// Windows has no DejaVu: the fonts lie in fonts\ beside the program.
std::string FontFile(Font font) {
  // Builds the font path from the program's own folder at every call.
  const std::string dir = platform::ProgramFolderUtf8() + "\\fonts\\";
  switch (font) {
    case Font::Bold: return dir + "DejaVuSans-Bold.ttf";
    case Font::Condensed: return dir + "DejaVuSansCondensed.ttf";
    case Font::Regular: break;
  }
  return dir + "DejaVuSans.ttf";
}
#else
// Any Font value other than Bold and Condensed falls through to the regular face.
const char* FontFile(Font font) {
  switch (font) {
    case Font::Bold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Font::Condensed: return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    case Font::Regular: break;
  }
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}
#endif

// Loads each font at most once and caches it for the whole run under a mutex. The returned
// reference stays valid because entries are never erased and each LoadedFont lives on the heap, so
// its bytes never move under the info that reads them. If reading or parsing throws, the slot
// stays null and a later call tries again.
const LoadedFont& GetFont(Font font) {
  static std::mutex mutex;
  static std::map<Font, std::unique_ptr<LoadedFont>> fonts;
  std::lock_guard lock(mutex);
  auto& slot = fonts[font];
  if (!slot) {
    auto f = std::make_unique<LoadedFont>();
    f->bytes = platform::ReadFileBytes(FontFile(font));
    const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
    // Offset for font index 0, the first face in the file.
    if (!stbtt_InitFont(&f->info, data, stbtt_GetFontOffsetForIndex(data, 0)))
      throw platform::LoadError(FontFile(font), "not a TrueType font");
    // The slot is filled only after stbtt_InitFont succeeds.
    slot = std::move(f);
  }
  return *slot;
}

// Next code point of a UTF-8 text; malformed bytes come out as '?'.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // The lead byte gives the number of continuation bytes; a stray continuation byte (0x80 to 0xBF)
  // as a lead gives -1. Example: "é" is C3 A9, so extra is 1, cp starts as 0xC3 & 0x1F = 0x03,
  // then (0x03 << 6) | 0x29 = 0xE9.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  char32_t cp = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // On a truncated or broken sequence, i is left on the offending byte, so the next call reads
    // it again as a lead byte.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Walks the glyphs of a text; draw is called with each glyph's code point
// and pen position (in pixels, baseline at y = ascent).
template <typename F>
float WalkText(const LoadedFont& f, float px, std::string_view utf8, F&& draw) {
  const float scale = stbtt_ScaleForPixelHeight(&f.info, px);
  float pen = 0;
  char32_t prev = 0;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    // Kerning between the previous and this code point moves the pen before the glyph is drawn;
    // the first glyph has none.
    if (prev) pen += scale * stbtt_GetCodepointKernAdvance(&f.info, prev, cp);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f.info, cp, &advance, &lsb);
    draw(cp, pen, scale);
    pen += scale * advance;
    prev = cp;
  }
  return pen;
}

}  // namespace

int MeasureText(float px, std::string_view utf8, Font font) {
  // Walks with a no-op drawer, so the width matches what Text returns for the same arguments,
  // rounded up to whole pixels.
  return static_cast<int>(std::ceil(WalkText(GetFont(font), px, utf8, [](char32_t, float, float) {})));
}

int Image::Text(int x, int y, float px, std::string_view utf8, Rgba c, Font font) {
  const LoadedFont& f = GetFont(font);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&f.info, px);
  // y is the top of the line; the baseline lies the scaled ascent below it, e.g. an ascent of 18.6
  // px puts it at y + 19.
  const int baseline = y + static_cast<int>(std::lround(ascent * scale));
  const float width = WalkText(f, px, utf8, [&](char32_t cp, float pen, float s) {
    // Glyphs are placed at whole columns and the fractional pen goes to the subpixel rasteriser,
    // e.g. pen 12.7 draws at column 12 with a 0.7 px shift.
    const float shift = pen - std::floor(pen);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmapSubpixel(&f.info, s, s, shift, 0, static_cast<int>(cp), &w, &h, &xoff, &yoff);
    // Glyphs with no outline, such as a space, give no bitmap; the pen still advances in WalkText.
    if (!bitmap) return;
    const int gx = x + static_cast<int>(std::floor(pen)) + xoff, gy = baseline + yoff;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (const unsigned char v = bitmap[j * w + i]) Blend(gx + i, gy + j, c, v / 255.0f);
    stbtt_FreeBitmap(bitmap, nullptr);
  });
  return static_cast<int>(std::ceil(width));
}

int Image::OutlinedText(int x, int y, float px, std::string_view utf8, Rgba c, Rgba outline, Font font) {
  // The outline radius grows with the size: px 48 gives 3, anything under 32 gives 1.
  const int r = std::max(1, static_cast<int>(px / 16));
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if ((dx || dy) && dx * dx + dy * dy <= r * r + 1) Text(x + dx, y + dy, px, utf8, outline, font);
  return Text(x, y, px, utf8, c, font);
}

void Image::CentredText(int cx, int y, float px, std::string_view utf8, Rgba c, Font font, bool outlined) {
  // Shifts left by half the measured width, rounded down by integer division.
  const int x = cx - MeasureText(px, utf8, font) / 2;
  if (outlined)
    OutlinedText(x, y, px, utf8, c, Rgba{10, 10, 16, 220}, font);
  else
    Text(x, y, px, utf8, c, font);
}

}  // namespace gamedata
