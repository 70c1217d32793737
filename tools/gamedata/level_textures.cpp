// Level textures: ground, tiled floor, bricks, crate planks, metal plates and
// deck boards, tinted per level.
#include "level_textures.h"

#include <cmath>

namespace gamedata {

namespace {

// Scales each 0..1 channel to a byte by truncation, so 0.5 gives 127; alpha is always opaque.
Rgba ToRgba(glm::vec3 c) {
  return {static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
          static_cast<std::uint8_t>(c.b * 255), 255};
}

Image GroundTexture(Rng& rng, Rgba base) {
  Image img(256, 256, base);
  img.Clouds(rng, 4, Shade(base, 0.75f), Shade(base, 1.2f));
  img.Noise(rng, 14);
  return img;
}

Image FloorTexture(Rng& rng, Rgba base) {
  Image img(256, 256, base);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      // Each of the 4 x 4 tiles of 64 pixels gets its own shade of the base colour. The 2-pixel
      // inset and 60-pixel size leave a 4-pixel seam of the base colour between neighbouring
      // tiles.
      const Rgba c = Shade(base, 0.85f + 0.3f * static_cast<float>(rng.Unit()));
      img.FillRect(i * 64 + 2, j * 64 + 2, 60, 60, c);
    }
  img.Noise(rng, 8);
  return img;
}

Image BrickTexture(Rng& rng, Rgba base) {
  Image img(256, 256, Shade(base, 0.55f));
  const int bh = 32, bw = 64;
  for (int row = 0; row < 256 / bh; ++row) {
    // Odd rows shift by half a brick, 32 pixels. Columns run from -1 to 256 / bw = 4, so a shifted
    // row still has a brick covering the left edge: col -1 starts at x = -29.
    const int shift = (row % 2) * bw / 2;
    for (int col = -1; col <= 256 / bw; ++col) {
      const Rgba c = Shade(base, 0.8f + 0.35f * static_cast<float>(rng.Unit()));
      // The 3-pixel inset on every side leaves 6-pixel mortar lines of the darker background
      // between bricks.
      img.FillRect(col * bw + shift + 3, row * bh + 3, bw - 6, bh - 6, c);
    }
  }
  img.Noise(rng, 12);
  return img;
}

Image CrateTexture(Rng& rng, Rgba base) {
  Image img(256, 256, base);
  for (int k = 0; k < 8; ++k) img.FillRect(0, k * 32, 256, 2, Shade(base, 0.6f));
  img.Frame(0, 0, 256, 256, 18, Shade(base, 0.7f));
  img.Line(18, 18, 238, 238, 16, Shade(base, 0.8f));
  img.Noise(rng, 10);
  return img;
}

Image MetalTexture(Rng& rng, Rgba base) {
  Image img(256, 256, base);
  img.Gradient(0, 0, 256, 256, Shade(base, 1.15f), Shade(base, 0.85f));
  img.Frame(0, 0, 256, 256, 4, Shade(base, 0.55f));
  img.FillRect(126, 0, 4, 256, Shade(base, 0.6f));
  for (int x : {16, 112, 144, 240})
    for (int y : {16, 240}) img.FillEllipse(static_cast<float>(x), static_cast<float>(y), 5, 5, Shade(base, 1.4f));
  img.Noise(rng, 6);
  return img;
}

Image DeckTexture(Rng& rng, Rgba base) {
  Image img(256, 256, base);
  for (int k = 0; k < 8; ++k) {
    img.FillRect(k * 32, 0, 32, 256, Shade(base, 0.85f + 0.3f * static_cast<float>(rng.Unit())));
    img.FillRect(k * 32, 0, 2, 256, Shade(base, 0.5f));
  }
  img.Noise(rng, 10);
  return img;
}

}  // namespace

Image LevelTextureImage(int level, int material, glm::vec3 colour) {
  // The seed is fixed by level and material, for example 102 for level 1, material 2, so each run
  // makes the same picture.
  Rng rng(static_cast<std::uint64_t>(level * 100 + material));
  const Rgba base = ToRgba(colour);
  switch (material) {
    case kGround: return GroundTexture(rng, base);
    case kFloor: return FloorTexture(rng, base);
    case kWall: return BrickTexture(rng, base);
    case kCrate: return CrateTexture(rng, base);
    case kMetal: return MetalTexture(rng, base);
    // Any material not matched above gets deck boards.
    default: return DeckTexture(rng, base);
  }
}

}  // namespace gamedata
