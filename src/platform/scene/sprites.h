// Camera-facing sprites in the world, and screen-space (HUD) sprites and
// texts. State only: the renderer draws them.
#pragma once
#include <string>

#include <glm/vec4.hpp>

#include "platform/scene/node.h"

namespace platform {

// A rectangle centred on the node's position, always facing the camera.
class Sprite : public Node {
 public:
  using Node::Node;
  float width = 1.0f;
  float height = 1.0f;
  float rotation = 0.0f;  // degrees, in the screen plane
  std::string material;   // name in the scene's material library
  bool noZWrite = false;  // drawn without writing depth (after solid objects)
};

// Screen-space sprite: Position().x and .y are the pixel coordinates of its
// centre (origin top left, y down); width and height in pixels. Drawn over
// the 3D view in tree order, later ones on top.
class HudSprite : public Node {
 public:
  using Node::Node;
  float width = 16.0f;
  float height = 16.0f;
  float rotation = 0.0f;  // degrees
  std::string material;
};

// A font the renderer rasterises (the face by name, DejaVu Sans when it has
// no such face). size is in points; a non-zero height (pixels, negative for
// the character height without leading) takes precedence over size.
struct Font {
  std::string name = "DejaVu Sans";
  int size = 10;
  int height = 0;
};

// Screen-space text: Position().x and .y are the pixel coordinates of its
// top left corner; lines break at "\n" (a CR before it is ignored).
class HudText : public Node {
 public:
  using Node::Node;
  std::string text;  // UTF-8
  glm::vec4 modulateColor{1.0f};  // RGBA 0..1
  const Font* font = nullptr;     // not owned; null: the renderer's default
  // The drawn size in pixels is the font's times the node's scale x and y.
};

}  // namespace platform
