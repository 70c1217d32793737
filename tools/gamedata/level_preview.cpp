// A small software renderer for level previews: triangles clipped at the
// near plane, perspective-correct texturing, a z-buffer, one sun and haze.
#include "level_preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace gamedata {

namespace {

// A clip-space position with its texture coordinate, interpolated together when an edge is cut.
struct ClipVertex {
  glm::vec4 clip;
  glm::vec2 uv;
};

// This is both the projection's near distance and the clip threshold on w. With glm::perspective,
// clip w equals the distance in front of the eye.
constexpr float kNear = 10.0f;

// Keeps the part of the polygon in front of the near plane (w >= kNear).
std::vector<ClipVertex> ClipNear(const std::vector<ClipVertex>& in) {
  std::vector<ClipVertex> out;
  for (size_t i = 0; i < in.size(); ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % in.size()];
    const bool ina = a.clip.w >= kNear, inb = b.clip.w >= kNear;
    if (ina) out.push_back(a);
    if (ina != inb) {
      const float t = (kNear - a.clip.w) / (b.clip.w - a.clip.w);
      out.push_back({a.clip + (b.clip - a.clip) * t, a.uv + (b.uv - a.uv) * t});
    }
  }
  return out;
}

// The uv is wrapped to [0, 1) so textures repeat, then sampled with the nearest texel. For
// example, u = -0.25 wraps to 0.75, which is x = 192 on a 256-wide texture. The clamp catches
// rounding up to width.
Rgba Sample(const Image& tex, glm::vec2 uv) {
  const float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
  const int x = std::clamp(static_cast<int>(u * tex.width()), 0, tex.width() - 1);
  const int y = std::clamp(static_cast<int>(v * tex.height()), 0, tex.height() - 1);
  return tex.at(x, y);
}

}  // namespace

Image RenderLevelView(const LevelPlan& plan, const std::vector<Image>& textures, glm::vec3 eye, glm::vec3 target,
                      int width, int height) {
  Image img(width, height);
  const Rgba skyTop{70, 120, 200, 255}, skyLow{190, 210, 230, 255};
  img.Gradient(0, 0, width, height, skyTop, skyLow);
  // The depth buffer stores view distance (w), starting at infinity, so the first surface drawn at
  // any pixel always passes.
  std::vector<float> depth(static_cast<size_t>(width) * height, std::numeric_limits<float>::infinity());

  const glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
  const glm::mat4 proj = glm::perspective(glm::radians(60.0f), static_cast<float>(width) / height, kNear, 20000.0f);
  const glm::mat4 vp = proj * view;
  const glm::vec3 sun = glm::normalize(glm::vec3(0.4f, 1.0f, 0.3f));

  const std::vector<MeshPart> parts = plan.geometry.Parts();
  for (const MeshPart& part : parts) {
    int mat = 0;
    while (mat < kLevelMatCount && part.texture != LevelTexture(plan.number, mat)) ++mat;
    const Image& tex = textures.at(static_cast<size_t>(std::min(mat, kLevelMatCount - 1)));
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
      glm::vec3 w[3];
      std::vector<ClipVertex> poly;
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t i = part.indices[t + k];
        w[k] = FileToWorld(part.positions[i]);
        poly.push_back({vp * glm::vec4(w[k], 1), part.uvs[i]});
      }
      glm::vec3 n = glm::cross(w[1] - w[0], w[2] - w[0]);
      if (glm::length(n) <= 0) continue;
      n = glm::normalize(n);
      // The absolute value lights both sides of a face alike, with light ranging from 0.45 to 1.
      // An upward face gets 0.45 + 0.55 × 0.894 ≈ 0.94.
      const float light = 0.45f + 0.55f * std::abs(glm::dot(n, sun));
      poly = ClipNear(poly);
      if (poly.size() < 3) continue;
      // Screen positions, 1/w and uv/w for perspective-correct texturing.
      struct S { float x, y, z, iw; glm::vec2 uvw; };
      std::vector<S> s;
      for (const auto& v : poly) {
        const float iw = 1.0f / v.clip.w;
        // NDC is mapped to pixels, with y flipped so that row 0 is the top. The z field stores w,
        // and uv / w with 1 / w interpolate linearly on screen.
        s.push_back({(v.clip.x * iw * 0.5f + 0.5f) * width, (0.5f - v.clip.y * iw * 0.5f) * height, v.clip.w, iw,
                     v.uv * iw});
      }
      // The clipped polygon is fanned from its first vertex. Both windings pass, because the
      // barycentrics divide by the signed area, so no faces are culled.
      for (size_t k = 1; k + 1 < s.size(); ++k) {
        const S& a = s[0];
        const S& b = s[k];
        const S& c = s[k + 1];
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(area) < 1e-6f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float l0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
            const float l1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
            const float l2 = 1 - l0 - l1;
            if (l0 < 0 || l1 < 0 || l2 < 0) continue;
            // 1 / w is interpolated linearly and inverted to get the view depth. Only a strictly
            // nearer depth replaces the pixel.
            const float iw = l0 * a.iw + l1 * b.iw + l2 * c.iw;
            const float z = 1.0f / iw;
            float& d = depth[static_cast<size_t>(y) * width + x];
            if (z >= d) continue;
            d = z;
            const glm::vec2 uv = (a.uvw * l0 + b.uvw * l1 + c.uvw * l2) * z;
            // Haze is zero up to depth 2500 and grows linearly to its cap of 0.5 at 8500, where
            // (8500 - 2500) / 12000 = 0.5. It is the weight of the horizon colour skyLow in the
            // mix.
            const float haze = std::clamp((z - 2500.0f) / 12000.0f, 0.0f, 0.5f);
            img.at(x, y) = Mix(Shade(Sample(tex, uv), light), skyLow, haze);
          }
      }
    }
  }
  return img;
}

}  // namespace gamedata
