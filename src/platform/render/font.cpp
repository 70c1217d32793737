// FontAtlas atlas baking with stb_truetype's packer, and text layout.
#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/error.h"
#include "platform/core/files.h"

namespace platform {

// Maps each kept code point to its packed rectangle and advance.
struct FontAtlas::Glyphs {
  std::map<char32_t, stbtt_packedchar> chars;
};

namespace {

struct Range {
  char32_t first, last;
};
// ASCII, Latin-1 (« » ©), Cyrillic, dashes and quotes, "№".
constexpr Range kRanges[] = {{0x20, 0x7E}, {0xA0, 0xFF}, {0x400, 0x4FF}, {0x2010, 0x205E}, {0x2116, 0x2116}};

}  // namespace

std::unique_ptr<FontAtlas> FontAtlas::Load(std::string_view ttfPath, float pixelHeight) {
  std::string name(ttfPath);
  std::string bytes;
  try {
    bytes = ReadFileBytes(ttfPath, FileKind::Font);
  } catch (const std::exception&) {
    throw LoadError(name, "font file cannot be read");
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  // Fewer than 12 bytes cannot hold a font header, so such input is rejected before stb_truetype
  // parses it.
  if (bytes.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) < 0 || !stbtt_InitFont(&info, data, 0))
    throw LoadError(name, "not a TrueType font");
  if (pixelHeight < 4 || pixelHeight > 256) throw LoadError(name, "font height out of range");

  std::unique_ptr<FontAtlas> font(new FontAtlas());
  font->glyphs_ = std::make_unique<Glyphs>();
  font->pixelHeight_ = pixelHeight;
  float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  font->ascent_ = std::round(ascent * scale);
  font->lineHeight_ = std::round((ascent - descent + gap) * scale);

  // Grow the atlas until every range fits.
  for (int side = 256; side <= 4096; side *= 2) {
    std::vector<std::uint8_t> atlas(static_cast<size_t>(side) * side);
    stbtt_pack_context pc;
    // Packs with 1 texel of padding, so bilinear sampling does not bleed across neighbouring
    // glyphs.
    if (!stbtt_PackBegin(&pc, atlas.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, 1, 1);
    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<stbtt_pack_range> ranges;
    // Makes one slot per code point in each range; {0x20, 0x7E} gives 95 slots.
    for (const Range& r : kRanges) packed.emplace_back(r.last - r.first + 1);
    for (size_t i = 0; i < std::size(kRanges); ++i) {
      stbtt_pack_range pr{};
      pr.font_size = pixelHeight;
      pr.first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
      pr.num_chars = static_cast<int>(packed[i].size());
      pr.chardata_for_range = packed[i].data();
      ranges.push_back(pr);
    }
    int ok = stbtt_PackFontRanges(&pc, data, 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pc);
    if (!ok) continue;
    for (size_t i = 0; i < std::size(kRanges); ++i)
      for (size_t k = 0; k < packed[i].size(); ++k) {
        char32_t ch = kRanges[i].first + static_cast<char32_t>(k);
        // Keeps only code points the font maps to a real glyph, plus the space. Any other code
        // point then falls back to "?" in Layout and Measure.
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(ch)) != 0 || ch == U' ')
          font->glyphs_->chars[ch] = packed[i][k];
      }
    font->atlas_ = std::move(atlas);
    font->atlasWidth_ = font->atlasHeight_ = side;
    return font;
  }
  throw LoadError(name, "glyphs do not fit a 4096 x 4096 atlas");
}

FontAtlas::~FontAtlas() = default;

bool FontAtlas::HasGlyph(char32_t ch) const { return glyphs_->chars.count(ch) > 0; }

std::vector<GlyphQuad> FontAtlas::Layout(std::string_view utf8, float x, float y) const {
  std::vector<GlyphQuad> quads;
  Layout(utf8, x, y, quads);
  return quads;
}

void FontAtlas::Layout(std::string_view utf8, float x, float y, std::vector<GlyphQuad>& quads) const {
  quads.clear();
  // The baseline sits ascent_ below y, which makes y the top of the first line.
  float penX = x, baseline = y + ascent_;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t ch = NextCodepoint(utf8, i);
    // Every "\r" is skipped, not only one before "\n".
    if (ch == U'\r') continue;
    if (ch == U'\n') {
      penX = x;
      baseline += lineHeight_;
      continue;
    }
    auto it = glyphs_->chars.find(ch);
    if (it == glyphs_->chars.end()) it = glyphs_->chars.find(U'?');
    // When the font has no "?" either, the character is dropped and the pen does not move.
    if (it == glyphs_->chars.end()) continue;
    stbtt_aligned_quad q;
    float px = penX, py = baseline;
    // stbtt_GetPackedQuad moves px on by the glyph's advance.
    stbtt_GetPackedQuad(&it->second, atlasWidth_, atlasHeight_, 0, &px, &py, &q, 0);
    // A space moves the pen but adds no quad.
    if (ch != U' ') quads.push_back({q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1});
    penX = px;
  }
}

TextSize FontAtlas::Measure(std::string_view utf8) const {
  TextSize size;
  float line = 0;
  int lines = 1;
  // Uses the same fallback as Layout, so the measured width matches the laid-out text. An empty
  // text is one line high and 0 wide.
  for (char32_t ch : DecodeUtf8(utf8)) {
    if (ch == U'\r') continue;
    if (ch == U'\n') {
      size.width = std::max(size.width, line);
      line = 0;
      ++lines;
      continue;
    }
    auto it = glyphs_->chars.find(ch);
    if (it == glyphs_->chars.end()) it = glyphs_->chars.find(U'?');
    if (it != glyphs_->chars.end()) line += it->second.xadvance;
  }
  size.width = std::max(size.width, line);
  size.height = lines * lineHeight_;
  return size;
}

}  // namespace platform
