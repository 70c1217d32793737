// Posing triangles and drawing them with a depth buffer and Lambert light.
#include "smd_preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace gamedata::smd {

namespace {

// For each bone, builds the matrix that carries a bind-pose vertex to its posed place. The inverse
// of the bind global matrix takes the point into the bone's own frame, and the posed global matrix
// carries it back out. At the bind pose every product is the identity, so vertices stay where the
// mesh file put them.
std::vector<glm::mat4> Skinning(const Model& model, const Frame& pose) {
  const auto bind = GlobalMatrices(model.bones, model.bind);
  const auto now = GlobalMatrices(model.bones, pose);
  std::vector<glm::mat4> out(bind.size());
  // The order matters: the bind is undone first, then the new pose is applied.
  for (size_t b = 0; b < bind.size(); ++b) out[b] = now[b] * glm::inverse(bind[b]);
  return out;
}

}  // namespace

// Each vertex moves rigidly with its one bone, and its uv is pushed alongside, so positions and
// uvs stay three per triangle in step, as DrawShapes reads them. Normals are not carried, because
// DrawShapes works them out again from the positions.
Shape PosedShape(const Model& model, const Frame& pose, const Image* skin) {
  Shape s;
  s.texture = skin;
  const auto m = Skinning(model, pose);
  for (const Triangle& t : model.triangles)
    for (const Vertex& v : t.v) {
      s.positions.push_back(glm::vec3(m[static_cast<size_t>(v.bone)] * glm::vec4(v.position, 1.0f)));
      s.uvs.push_back(v.uv);
    }
  return s;
}

// The positions are already in the bone's frame, so only the bone's posed global matrix is
// applied, with no inverse bind. Indices pick positions three per triangle and may repeat one. No
// uvs are set, so the shape draws in its plain colour.
Shape AttachedShape(const Model& model, const Frame& pose, int bone, const std::vector<glm::vec3>& positions,
                    const std::vector<std::uint32_t>& indices, Rgba colour) {
  Shape s;
  s.colour = colour;
  const glm::mat4 m = GlobalMatrices(model.bones, pose)[static_cast<size_t>(bone)];
  for (std::uint32_t i : indices) s.positions.push_back(glm::vec3(m * glm::vec4(positions[i], 1.0f)));
  return s;
}

// The projection is orthographic: `height` units fill 92% of the image height, with the floor at
// 96% of it. For example, a 256-pixel image with height 190 gives about 1.24 pixels per unit and a
// floor at y 245.76, so z = 95 lands at y 128. One depth buffer serves every shape, so the weapon
// and the body hide each other.
void DrawShapes(Image& target, const std::vector<Shape>& shapes, View view, float column_x, float height) {
  const int w = target.width(), h = target.height();
  const float scale = static_cast<float>(h) * 0.92f / height;
  const float floor_y = static_cast<float>(h) * 0.96f;
  std::vector<float> depth(static_cast<size_t>(w) * h, std::numeric_limits<float>::max());
  const glm::vec3 light = glm::normalize(glm::vec3(0.4f, -0.7f, 0.6f));
  for (const Shape& s : shapes) {
    for (size_t i = 0; i + 2 < s.positions.size(); i += 3) {
      glm::vec3 p[3];  // screen x, screen y, depth (smaller is nearer)
      for (int k = 0; k < 3; ++k) {
        const glm::vec3& q = s.positions[i + k];
        // Front looks along +Y, so nearer means smaller y. Side looks from +X, so depth is -x.
        // Screen y flips z because image rows grow downward.
        const float sx = view == View::Front ? q.x : q.y;
        const float d = view == View::Front ? q.y : -q.x;
        p[k] = {column_x + sx * scale, floor_y - q.z * scale, d};
      }
      // A degenerate triangle normalises to NaN and is skipped.
      const glm::vec3 n = glm::normalize(glm::cross(s.positions[i + 1] - s.positions[i], s.positions[i + 2] - s.positions[i]));
      if (!std::isfinite(n.x)) continue;
      // Taking the absolute value lights both faces alike, so winding does not change brightness.
      // The light then ranges from 0.35 to 1.
      const float lit = 0.35f + 0.65f * std::fabs(glm::dot(n, light));
      // This is twice the signed screen area. Dividing the weights by it makes both windings give
      // positive weights inside, so nothing is culled. Edge-on triangles are skipped before any
      // division by zero.
      const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
      if (std::fabs(area) < 1e-6f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
      const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
      const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
          const float b0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
          const float b1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
          const float b2 = 1.0f - b0 - b1;
          if (b0 < 0 || b1 < 0 || b2 < 0) continue;
          // Linear depth is exact for an orthographic view. On a tie the shape drawn first keeps
          // the pixel.
          const float d = b0 * p[0].z + b1 * p[1].z + b2 * p[2].z;
          float& slot = depth[static_cast<size_t>(y) * w + x];
          if (d >= slot) continue;
          slot = d;
          Rgba c = s.colour;
          if (s.texture && !s.uvs.empty()) {
            const glm::vec2 uv = b0 * s.uvs[i] + b1 * s.uvs[i + 1] + b2 * s.uvs[i + 2];
            const int tx = std::clamp(static_cast<int>(uv.x * s.texture->width()), 0, s.texture->width() - 1);
            // v is flipped because SMD puts v = 0 at the bottom while image rows start at the top.
            // Clamping stops a uv of exactly 1 indexing past the edge.
            const int ty = std::clamp(static_cast<int>((1.0f - uv.y) * s.texture->height()), 0, s.texture->height() - 1);
            c = s.texture->at(tx, ty);
          }
          target.at(x, y) = Shade(c, lit);
        }
    }
  }
}

}  // namespace gamedata::smd
