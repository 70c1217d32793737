// RGBA pictures: fills, shapes, gradients and noise. Text lives in text_raster.cpp.
#include <algorithm>
#include <cmath>

#include "gamedata.h"

namespace gamedata {

namespace {
std::uint8_t Clamp8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }
}  // namespace

// Interpolates every channel, alpha included. t is not clamped, but each result is: mixing 0 and
// 255 at t = 0.5 gives 127.5, which rounds to 128.
Rgba Mix(Rgba a, Rgba b, float t) {
  return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t),
          Clamp8(a.a + (b.a - a.a) * t)};
}

// Alpha is kept as it is, and only the colour channels are scaled.
Rgba Shade(Rgba c, float f) { return {Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f), c.a}; }

// A width or height below 1 becomes 1, so a picture always has at least one pixel and at() always
// has a valid index.
Image::Image(int width, int height, Rgba fill)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void Image::Fill(Rgba c) { std::fill(pixels_.begin(), pixels_.end(), c); }

// Points outside the picture are ignored; this is the clipping that every drawing call relies on.
// The blend weight is coverage times c's alpha. The new alpha is the larger of the old alpha and
// that weight, so blending never makes a pixel less opaque. Example: coverage 0.5 with an opaque c
// lands halfway in colour and keeps alpha 255.
void Image::Blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float t = std::clamp(coverage, 0.0f, 1.0f) * (c.a / 255.0f);
  Rgba& p = at(x, y);
  const std::uint8_t alpha = std::max(p.a, Clamp8(255.0f * t));
  p = Mix(p, c, t);
  p.a = alpha;
}

// The rectangle is clipped to the picture, and a zero or negative size draws nothing. Opaque
// colours are written directly, while translucent ones go through Blend.
void Image::FillRect(int x, int y, int w, int h, Rgba c) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      if (c.a == 255)
        at(i, j) = c;
      else
        Blend(i, j, c);
    }
}

// The top and bottom strips span the full width, and the side strips fill only the rows between
// them, so no pixel is drawn twice even with a translucent colour. Example: 128x32 with t = 3
// gives rows 0-2, rows 29-31, and sides on rows 3-28.
void Image::Frame(int x, int y, int w, int h, int t, Rgba c) {
  FillRect(x, y, w, t, c);
  FillRect(x, y + h - t, w, t, c);
  FillRect(x, y + t, t, h - 2 * t, c);
  FillRect(x + w - t, y + t, t, h - 2 * t, c);
}

// The scan box is one pixel wider than the ellipse on each side. Each pixel centre gets a
// normalised distance d from the centre, and coverage fades over about one pixel at the smaller
// radius.
void Image::FillEllipse(float cx, float cy, float rx, float ry, Rgba c) {
  if (rx <= 0 || ry <= 0) return;
  const int x0 = static_cast<int>(std::floor(cx - rx - 1)), x1 = static_cast<int>(std::ceil(cx + rx + 1));
  const int y0 = static_cast<int>(std::floor(cy - ry - 1)), y1 = static_cast<int>(std::ceil(cy + ry + 1));
  const float edge = 1.0f / std::min(rx, ry);
  for (int j = y0; j <= y1; ++j)
    for (int i = x0; i <= x1; ++i) {
      const float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Example with rx = ry = 10: edge is 0.1. d = 0.95 gives coverage 1, d = 1.0 gives 0.5, and
      // d = 1.05 gives 0.
      const float cover = std::clamp((1.0f - d) / edge + 0.5f, 0.0f, 1.0f);
      if (cover > 0) Blend(i, j, c, cover);
    }
}

// Draws a capsule: each pixel uses its distance to the nearest point of the segment. Clamping t
// rounds both ends, and a zero-length line draws a disc of radius thickness/2.
void Image::Line(float x0, float y0, float x1, float y1, float thickness, Rgba c) {
  const float len = std::hypot(x1 - x0, y1 - y0);
  const float r = thickness / 2;
  const int minX = static_cast<int>(std::floor(std::min(x0, x1) - r - 1));
  const int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
  const int minY = static_cast<int>(std::floor(std::min(y0, y1) - r - 1));
  const int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
  for (int j = minY; j <= maxY; ++j)
    for (int i = minX; i <= maxX; ++i) {
      const float px = i + 0.5f, py = j + 0.5f;
      float t = len > 0 ? ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (len * len) : 0;
      t = std::clamp(t, 0.0f, 1.0f);
      const float d = std::hypot(px - (x0 + t * (x1 - x0)), py - (y0 + t * (y1 - y0)));
      // Coverage is 0.5 at exactly distance r and falls to 0 half a pixel further out.
      const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      if (cover > 0) Blend(i, j, c, cover);
    }
}

// Row j mixes by j/(h-1), so the first row is exactly top and the last row exactly bottom. When h
// is 1 the single row is top. Drawing goes through FillRect, so rows are clipped and blended by
// alpha.
void Image::Gradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
  for (int j = 0; j < h; ++j) {
    const Rgba c = Mix(top, bottom, h > 1 ? static_cast<float>(j) / (h - 1) : 0.0f);
    FillRect(x, y + j, w, 1, c);
  }
}

// Adds one offset per pixel, the same to r, g and b, drawn evenly from -strength..strength;
// strength 6 gives 13 possible values. Alpha is left alone. One number is drawn per pixel, so the
// generator's later state depends on the picture size.
void Image::Noise(Rng& rng, int strength) {
  for (auto& p : pixels_) {
    const float n = static_cast<float>(rng.Int(2 * strength + 1) - strength);
    p.r = Clamp8(p.r + n);
    p.g = Clamp8(p.g + n);
    p.b = Clamp8(p.b + n);
  }
}

// All lattice values are drawn before any pixel is shaded, so the result depends only on the
// generator state, period and size. The octave weights 1, 0.5 and 0.25 are divided by their sum of
// 1.75, which keeps the noise value in 0..1.
void Image::Clouds(Rng& rng, int period, Rgba a, Rgba b, float amount) {
  period = std::max(period, 1);
  // Three octaves of tiling value noise on lattices of period, 2*period, 4*period.
  std::vector<std::vector<float>> lattices;
  for (int o = 0, n = period; o < 3; ++o, n *= 2) {
    std::vector<float> v(static_cast<size_t>(n) * n);
    for (auto& f : v) f = static_cast<float>(rng.Unit());
    lattices.push_back(std::move(v));
  }
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i) {
      float sum = 0, weight = 0, amp = 1;
      for (int o = 0, n = period; o < 3; ++o, n *= 2, amp *= 0.5f) {
        // fx lies in 0..n, so ix + 1 can equal n. L wraps it with % n, so the right edge blends
        // toward the left column and the noise tiles.
        const float fx = static_cast<float>(i) / width_ * n, fy = static_cast<float>(j) / height_ * n;
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const float tx = fx - ix, ty = fy - iy;
        // Smoothstep, 3t² - 2t³, gives the noise a flat slope at lattice points, which avoids
        // visible creases.
        const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        auto L = [&](int x, int y) { return lattices[o][static_cast<size_t>(y % n) * n + x % n]; };
        const float top = L(ix, iy) + (L(ix + 1, iy) - L(ix, iy)) * sx;
        const float bot = L(ix, iy + 1) + (L(ix + 1, iy + 1) - L(ix, iy + 1)) * sx;
        sum += amp * (top + (bot - top) * sy);
        weight += amp;
      }
      Rgba& p = at(i, j);
      // amount = 1 replaces the pixel with the noise colour, and smaller values keep part of the
      // old pixel.
      p = Mix(p, Mix(a, b, sum / weight), amount);
    }
}

// Scales by nearest pixel with integer arithmetic: a 64-wide source pasted into 128 pixels uses sx
// = i / 2. The std::min keeps sx and sy inside the source. Pixels are blended, so source alpha is
// respected and parts outside the picture are clipped.
void Image::Paste(const Image& src, int x, int y, int w, int h) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int sx = std::min(src.width() - 1, i * src.width() / std::max(w, 1));
      const int sy = std::min(src.height() - 1, j * src.height() / std::max(h, 1));
      const Rgba c = src.at(sx, sy);
      Blend(x + i, y + j, c);
    }
}

}  // namespace gamedata
