// Painting a skin: face and hair, clothes with their pattern, boots, gear.
#include "smd_skin.h"

#include <cmath>

#include "smd_body.h"

namespace gamedata::smd {

namespace {

// A rectangle in pixels. X and Y turn fractions u and v of its width and height into pixel
// coordinates, so features are placed by relative position whatever the skin size. Xi and Yi
// truncate.
struct Area {
  float x, y, w, h;  // pixels
  float X(float u) const { return x + u * w; }
  float Y(float v) const { return y + v * h; }
  int Xi(float u) const { return static_cast<int>(X(u)); }
  int Yi(float v) const { return static_cast<int>(Y(v)); }
};

// RegionOf gives corners as fractions of the square skin, and scaling by size turns them into
// pixels. For example, a region from 0.25 to 0.5 across on a 256 skin starts at x 64 and is 64
// wide.
Area AreaOf(Region r, int size) {
  const RegionRect q = RegionOf(r);
  const float s = static_cast<float>(size);
  return {q.x0 * s, q.y0 * s, (q.x1 - q.x0) * s, (q.y1 - q.y0) * s};
}

// Width and height round up, so fractional edges leave no unpainted gap between neighbouring
// regions.
void Fill(Image& im, const Area& a, Rgba c) {
  im.FillRect(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(std::ceil(a.w)),
              static_cast<int>(std::ceil(a.h)), c);
}

// Camo and Noise draw from the shared rng. Calling Cloth more or fewer times, or in another order,
// changes every later random detail of the skin.
void Cloth(Image& im, const Area& a, Rgba base, const Palette& p, Rng& rng) {
  Fill(im, a, base);
  switch (p.pattern) {
    case Pattern::Plain: break;
    case Pattern::Stripes:
      // The stripes start at v 0.05, 0.23, 0.41, 0.59, 0.77 and 0.95, which makes six trim bands,
      // each 8% tall.
      for (float v = 0.05f; v < 1.0f; v += 0.18f)
        im.FillRect(static_cast<int>(a.x), a.Yi(v), static_cast<int>(a.w), static_cast<int>(a.h * 0.08f), p.trim);
      break;
    case Pattern::Camo:
      // The blob centres fall anywhere in the area and their radii run to 14% of its size, so
      // blobs can reach past the area's edges. The blobs alternate between a dark shade and a mix
      // with the trim colour.
      for (int i = 0; i < 14; ++i)
        im.FillEllipse(a.X(rng.Range(0, 1)), a.Y(rng.Range(0, 1)), a.w * rng.Range(0.06f, 0.14f),
                       a.h * rng.Range(0.06f, 0.14f), i % 2 ? Shade(base, 0.6f) : Mix(base, p.trim, 0.5f));
      break;
    case Pattern::Plates:
      // Vertical seams sit at u 0, 0.25, 0.5 and 0.75, and horizontal seams at v 0, 0.33, 0.66 and
      // 0.99.
      for (float u = 0.0f; u < 1.0f; u += 0.25f)
        im.Line(a.X(u), a.y, a.X(u), a.y + a.h, 1.5f, Shade(base, 0.55f));
      for (float v = 0.0f; v < 1.0f; v += 0.33f)
        im.Line(a.x, a.Y(v), a.x + a.w, a.Y(v), 1.5f, Shade(base, 0.55f));
      break;
    case Pattern::Coat:
      // A darker strip 6% wide runs from u 0.47, along the front centre.
      im.FillRect(a.Xi(0.47f), static_cast<int>(a.y), static_cast<int>(a.w * 0.06f), static_cast<int>(a.h),
                  Shade(base, 0.7f));
      break;
  }
  im.Noise(rng, 10);
}

// Paints skin first, then hair, then the bandana, then the features, so the eyes and mouth sit on
// top of any hair.
void Face(Image& im, const Area& a, const Palette& p) {
  Fill(im, a, p.skin);
  // Hair covers the top and, long or short, the back of the head (u near 0 and 1).
  const float back = p.longHair ? 0.9f : 0.55f;
  // The height is taken as a difference of truncated rows, so the hair ends exactly at the row
  // Yi(0.3) gives.
  im.FillRect(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w), a.Yi(0.3f) - static_cast<int>(a.y),
              p.hair);
  // Each side strip is 30% wide and reaches 55% or 90% of the way down. The right strip gets one
  // extra pixel, so truncation leaves no gap at the right edge.
  im.FillRect(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w * 0.3f),
              static_cast<int>(a.h * back), p.hair);
  im.FillRect(a.Xi(0.7f), static_cast<int>(a.y), static_cast<int>(a.w * 0.3f) + 1, static_cast<int>(a.h * back),
              p.hair);
  if (p.bandana) {
    im.FillRect(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w), static_cast<int>(a.h * 0.36f),
                p.gear);
    for (float u = 0.05f; u < 1.0f; u += 0.12f) im.FillEllipse(a.X(u), a.Y(0.15f), 2.0f, 2.0f, p.trim);
  }
  // Eyes, brows, mouth around the front (u = 0.5).
  const Rgba white{235, 235, 230, 255};
  for (float s : {-1.0f, 1.0f}) {
    // Each eye gets a white, then an iris, then a brow at v 0.39, all at u 0.5 ± 0.055.
    const float ex = a.X(0.5f + s * 0.055f);
    im.FillEllipse(ex, a.Y(0.47f), a.w * 0.025f, a.h * 0.045f, white);
    im.FillEllipse(ex, a.Y(0.475f), a.w * 0.013f, a.h * 0.035f, p.eyes);
    im.Line(ex - a.w * 0.03f, a.Y(0.39f), ex + a.w * 0.03f, a.Y(0.39f), 2.0f, Shade(p.hair, 0.8f));
  }
  im.Line(a.X(0.47f), a.Y(0.7f), a.X(0.53f), a.Y(0.7f), 2.0f, Shade(p.skin, 0.55f));
  // The beard spans u 0.38–0.62 from v 0.66 down and is drawn after the mouth line at v 0.7, so it
  // hides the mouth.
  if (p.beard)
    im.FillRect(a.Xi(0.38f), a.Yi(0.66f), static_cast<int>(a.w * 0.24f), static_cast<int>(a.h * 0.34f), p.hair);
  // Ears at the sides.
  for (float u : {0.25f, 0.75f}) im.FillEllipse(a.X(u), a.Y(0.5f), a.w * 0.02f, a.h * 0.08f, Shade(p.skin, 0.85f));
}

}  // namespace

// Starts with the whole picture in skin colour, so any pixel no region covers shows skin. One rng
// seeded from seed is drawn in a fixed order, so the same palette and seed always paint the same
// picture.
Image PaintSkin(const Palette& p, std::uint64_t seed, int size) {
  Rng rng(seed);
  Image im(size, size, p.skin);
  Face(im, AreaOf(kFace, size), p);
  Fill(im, AreaOf(kHair, size), p.hair);
  im.Noise(rng, 12);

  const Area gear = AreaOf(kGear, size);
  Fill(im, gear, p.gear);
  // A trim band runs from 75% to 85% of the height, and studs sit at v 0.9.
  im.FillRect(static_cast<int>(gear.x), gear.Yi(0.75f), static_cast<int>(gear.w), static_cast<int>(gear.h * 0.1f),
              p.trim);
  for (float u = 0.1f; u < 1.0f; u += 0.2f) im.FillEllipse(gear.X(u), gear.Y(0.9f), 1.5f, 1.5f, Shade(p.gear, 1.5f));

  const Area shirt = AreaOf(kShirt, size);
  Cloth(im, shirt, p.shirt, p, rng);
  // Collar at the top; buttons or a zip down the front (u = 0.5).
  im.FillRect(static_cast<int>(shirt.x), static_cast<int>(shirt.y), static_cast<int>(shirt.w),
              static_cast<int>(shirt.h * 0.08f), Shade(p.shirt, 0.7f));
  for (float v = 0.2f; v < 0.95f; v += 0.15f) im.FillEllipse(shirt.X(0.5f), shirt.Y(v), 2.0f, 2.0f, p.trim);

  const Area belt = AreaOf(kBelt, size);
  Fill(im, belt, p.pants);
  im.Noise(rng, 8);
  // A belt strip runs from 8% to 24% down, and a trim buckle is centred on u 0.5.
  im.FillRect(static_cast<int>(belt.x), belt.Yi(0.08f), static_cast<int>(belt.w), static_cast<int>(belt.h * 0.16f),
              Shade(p.boots, 0.9f));
  im.FillRect(belt.Xi(0.46f), belt.Yi(0.06f), static_cast<int>(belt.w * 0.08f), static_cast<int>(belt.h * 0.2f),
              p.trim);

  Fill(im, AreaOf(kNeckSkin, size), p.skin);
  const Area sleeve = AreaOf(kSleeve, size);
  Cloth(im, sleeve, p.shirt, p, rng);
  const Area arm = AreaOf(kArm, size);
  // Long sleeves give the arm the shirt pattern and a darker cuff over the bottom 15%. Otherwise
  // the arm is bare skin.
  if (p.longSleeves) {
    Cloth(im, arm, p.shirt, p, rng);
    im.FillRect(static_cast<int>(arm.x), arm.Yi(0.85f), static_cast<int>(arm.w), static_cast<int>(arm.h * 0.15f) + 1,
                Shade(p.shirt, 0.7f));
  } else {
    Fill(im, arm, p.skin);
  }
  // Gloves reuse the boots colour.
  Fill(im, AreaOf(kHand, size), p.gloves ? p.boots : p.skin);

  const Area cape = AreaOf(kCape, size);
  im.Gradient(static_cast<int>(cape.x), static_cast<int>(cape.y), static_cast<int>(cape.w),
              static_cast<int>(cape.h), p.gear, Shade(p.gear, 0.45f));
  im.FillRect(static_cast<int>(cape.x), static_cast<int>(cape.y), static_cast<int>(cape.w),
              static_cast<int>(cape.h * 0.06f), p.trim);

  const Area thigh = AreaOf(kThigh, size), shin = AreaOf(kShin, size);
  Fill(im, thigh, p.pants);
  Fill(im, shin, p.pants);
  // For camo, Cloth refills the legs and patterns them, replacing the plain fills above.
  if (p.pattern == Pattern::Camo) {
    Cloth(im, thigh, p.pants, p, rng);
    Cloth(im, shin, p.pants, p, rng);
  }
  im.Noise(rng, 8);
  // Boot tops on the lower shins.
  im.FillRect(static_cast<int>(shin.x), shin.Yi(0.6f), static_cast<int>(shin.w), static_cast<int>(shin.h * 0.4f) + 1,
              p.boots);
  const Area boot = AreaOf(kBoot, size);
  Fill(im, boot, p.boots);
  im.FillRect(static_cast<int>(boot.x), boot.Yi(0.85f), static_cast<int>(boot.w), static_cast<int>(boot.h * 0.15f) + 1,
              Shade(p.boots, 0.5f));

  const Area metal = AreaOf(kMetal, size);
  im.Gradient(static_cast<int>(metal.x), static_cast<int>(metal.y), static_cast<int>(metal.w),
              static_cast<int>(metal.h), Shade(p.metal, 1.2f), Shade(p.metal, 0.75f));
  // Seams fall at v 0.2, 0.45, 0.7 and 0.95, with rivets on a 4 × 4 grid between them.
  for (float v = 0.2f; v < 1.0f; v += 0.25f)
    im.Line(metal.x, metal.Y(v), metal.x + metal.w, metal.Y(v), 1.5f, Shade(p.metal, 0.5f));
  for (float u = 0.12f; u < 1.0f; u += 0.25f)
    for (float v = 0.1f; v < 1.0f; v += 0.25f) im.FillEllipse(metal.X(u), metal.Y(v), 1.5f, 1.5f, Shade(p.metal, 1.4f));
  return im;
}

}  // namespace gamedata::smd
