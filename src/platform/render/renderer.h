// The OpenGL 3.3 renderer: the scene tree seen from a camera (one light,
// linear fog, background colour, materials with their blending, free-form
// meshes, skinned actors, sprites, particles, water, depth maps), and the
// screen-space layer on top in pixels with the origin at the top left.
// Needs a current GL context (Window).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/geom/mesh.h"
#include "platform/geom/skeleton.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/objects.h"
#include "platform/scene/sprites.h"

namespace platform {

class FontAtlas;
class ShaderProgram;

// The parts of a frame, as the frame-rate benchmark reports them.
enum class RenderPass { Sky, Level, Characters, Effects, Hud, MotionBlur, Shadow, Other };
inline constexpr int kRenderPassCount = 8;
const char* RenderPassName(RenderPass pass);

// What the frame drew since BeginFrame. Pass times are filled only while pass
// timing is on: seconds of wall clock and of the process's CPU time.
struct FrameStats {
  long long triangles = 0;
  int drawCalls = 0;
  int depthPasses = 0;
  long long farSidesLeftOut = 0;  // triangles: far sides of closed solids seen from outside
  double passWall[kRenderPassCount] = {};
  double passCpu[kRenderPassCount] = {};
};

struct ViewSettings {
  glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
  bool fog = true;
  float fogStart = 1.0f, fogEnd = 3000.0f;  // eye distance, scene units
  glm::vec4 fogColor{0.0f, 0.0f, 0.0f, 1.0f};  // alpha unused
  float motionBlur = 0.0f;  // share of the previous frame kept (the game uses 0.19)
  // The 3D scene is drawn with this share of the frame's width and height
  // and stretched over it (each pixel takes the nearest of the smaller
  // picture); the screen-space layer stays at full size.
  float renderScale = 1.0f;
};

// A screen-space sprite: centre, size and rotation in pixels / degrees.
struct Sprite2D {
  float x = 0, y = 0, width = 1, height = 1;
  float rotation = 0;                 // degrees, clockwise on screen
  glm::vec4 color{1.0f};              // multiplies the picture
  Material* material = nullptr;       // picture and blending; none: a flat colour
  float tilesX = 1, tilesY = 1;       // the picture repeated across the sprite
};

class Renderer {
 public:
  // Throws std::runtime_error when the context is not GL 3.3 core or better.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Materials named by scene objects are looked up here first, then in a
  // library of the renderer's own built from texture names.
  void SetMaterials(MaterialLibrary* library);

  // Clears to the background and sets the viewport.
  void BeginFrame(int width, int height, const ViewSettings& view);
  // The tree below root, from the camera; hidden objects and their children
  // are skipped. The light is the first shining Light in the tree. Direct-
  // render hooks and depth maps run as the walk meets them; then the opaque
  // objects are drawn nearest first, the sky boxes on the far plane where
  // nothing covers them, see-through objects in tree order, and world
  // sprites without depth writes and particles (farthest first). HudSprite
  // and HudText nodes are collected in tree order for FinishScene.
  void DrawScene(Node& root, const Camera& camera);
  // Motion blur over what DrawScene drew, then the HudSprite and HudText
  // nodes it met (later ones on top). Counts the frame for FramesPerSecond.
  void FinishScene();

  // A material that draws with its own program (nullptr: the standard one
  // again). The program is not owned and must outlive its use here.
  void SetMaterialProgram(const Material& material, ShaderProgram* program);
  // Polygon offset for filled polygons (e.g. from a depth map's hook).
  void SetPolygonOffset(bool on, float factor = 0.0f, float units = 0.0f);
  // Polygons as lines (tools); the screen-space layer stays filled.
  void SetWireframe(bool on);
  // The view and projection of the pass being drawn (for direct-render hooks).
  const glm::mat4& ViewMatrix() const;
  const glm::mat4& ProjectionMatrix() const;

  // Frames finished per second since the last reset (wall clock).
  double FramesPerSecond() const;
  void ResetFrameCounter();

  // Mesh drawing inside DrawScene's view (also for DirectRender hooks and
  // object kinds the walk hands over). The GPU copy is made on first use and
  // kept per MeshData address until ForgetMesh. (Free-forms and actors that
  // the walk meets are checked by their revisions, so a changed mesh, or a
  // new object where a destroyed one was, is copied again; a caller of its
  // own forgets a mesh before it changes or goes.)
  void DrawMesh(const MeshData& mesh, const glm::mat4& model);
  void DrawSkinned(const SkinnedMesh& mesh, const std::vector<glm::mat4>& skinning, const glm::mat4& model);
  void ForgetMesh(const void* mesh);

  // Screen-space layer, drawn over everything in call order.
  void DrawSprite2D(const Sprite2D& sprite);
  void DrawText2D(FontAtlas& font, std::string_view utf8, float x, float y, const glm::vec4& color,
                  float scaleX = 1.0f, float scaleY = 1.0f);
  // The atlas for a HudText font description (null: DejaVu Sans, 29 px),
  // made on first use and kept; null (logged once) when the face's file
  // cannot be read.
  FontAtlas* FontFor(const Font* font);

  // Reads the frame drawn so far and writes it as a PNG, whole or not at all.
  // Throws LoadError naming the file when it cannot be written.
  void SaveScreenshot(std::string_view path) const;
  // The frame drawn so far as RGBA rows, top to bottom.
  std::vector<std::uint8_t> ReadPixels() const;

  int Width() const;
  int Height() const;
  // Triangles drawn since BeginFrame.
  long long TrianglesDrawn() const;
  // Draw calls, triangles and (with pass timing) the time of each pass since BeginFrame.
  const FrameStats& Stats() const;
  // Pass timing waits for the rasterizer at every change of pass, so that
  // each pass's time is its own; frames get slower. For benchmarks.
  void SetPassTiming(bool on);
  // Waits until everything drawn so far is on the frame.
  void Finish();

  struct Impl;

 private:
  FontAtlas* FindFont(const Font* font);
  void ShowBlurredFrame();
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
