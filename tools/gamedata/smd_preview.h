// A small software rasteriser that draws posed characters and the weapon in
// their hand as flat-lit orthographic pictures, so that generated models can
// be looked at without a GPU.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "gamedata.h"
#include "smd_model.h"

namespace gamedata::smd {

struct Shape {
  std::vector<glm::vec3> positions;  // model space, three per triangle
  std::vector<glm::vec2> uvs;        // SMD convention (v up); empty: plain colour
  const Image* texture = nullptr;
  Rgba colour{200, 200, 200, 255};
};

// The model's triangles moved to a pose.
Shape PosedShape(const Model& model, const Frame& pose, const Image* skin);
// Triangles given in a bone's frame (a weapon in the hand) placed at a pose.
Shape AttachedShape(const Model& model, const Frame& pose, int bone, const std::vector<glm::vec3>& positions,
                    const std::vector<std::uint32_t>& indices, Rgba colour);

enum class View { Front, Side };  // from the character's front (-Y) or its left (+X)

// Draws into target, which maps `height` model units onto its height with
// the feet (z = 0) near the bottom edge and x = 0 (or y = 0) in the middle
// of the column at column_x (in pixels).
void DrawShapes(Image& target, const std::vector<Shape>& shapes, View view, float column_x, float height);

}  // namespace gamedata::smd
