// Private to the renderer: its state between calls (no GL header here).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/gpu.h"
#include "platform/render/renderer.h"
#include "platform/scene/cadencer.h"

namespace platform {

class DepthMapRenderer;
class FreeForm;
class HudSprite;
class HudText;
class ParticleManager;
class ShaderProgram;
class Sprite;
class WaterPlane;
struct Font;

struct Renderer::Impl {
  unsigned meshProgram = 0, flatProgram = 0, particleProgram = 0;
  unsigned flatVao = 0, flatVbo = 0;
  unsigned particleVao = 0, particleVbo = 0;
  gpu::Mesh sphere, plane;
  std::unordered_map<const void*, gpu::Mesh> meshes;
  std::unordered_map<const void*, std::uint64_t> meshRevisions;  // free-form meshes
  struct WaterSlot {
    gpu::Mesh mesh;
    std::uint64_t revision = ~0ull;
    int resolution = 0;
  };
  std::unordered_map<const WaterPlane*, WaterSlot> waters;
  struct TextureSlot {
    unsigned texture = 0;
    const Image* picture = nullptr;
  };
  std::unordered_map<const Material*, TextureSlot> textures;
  std::unordered_map<const FontAtlas*, unsigned> fontTextures;
  std::map<std::pair<std::string, int>, std::unique_ptr<FontAtlas>> fonts;  // by file and pixel height
  std::map<std::pair<unsigned, std::string>, int> uniforms;
  std::unordered_map<const Material*, ShaderProgram*> programs;

  MaterialLibrary* materials = nullptr;
  MaterialLibrary own;  // made from texture names that no library has

  int width = 1, height = 1;
  ViewSettings view;
  glm::mat4 viewMatrix{1.0f}, projection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  const Light* light = nullptr;
  float alphaTest = 0.0f;
  std::string overrideMaterial;  // a proxy's material over all parts
  long long triangles = 0;
  unsigned blurTexture = 0;
  int blurWidth = 0, blurHeight = 0;
  bool wireframe = false;
  bool depthPass = false;     // drawing a depth map: no colour, no deferred objects
  bool flipNormals = false;   // the current mesh's faces are seen from the other side
  ShaderProgram* activeProgram = nullptr;  // a material's own program, while it draws

  // Met by the walk, drawn later: see-through objects after the solid pass,
  // the screen-space layer after FinishScene's blur.
  std::vector<Node*> deferred;
  std::vector<Node*> hud;
  RateCounter frames;
  bool framesStarted = false;

  struct Resolved {
    Material* material = nullptr;
    const MaterialLibrary* library = nullptr;
  };
  int Uniform(unsigned program, const char* name);
  Resolved Resolve(const std::string& name, const MeshMaterial* fromFile);
  unsigned Texture(const Resolved& res);
  void ApplyBlending(Blending blending, bool depthWrite);
  glm::vec3 FogColorFor(Blending blending) const;
  void UseMaterial(const Resolved& res, bool depthWrite);
  void EndMaterial();
  void BeginMeshPass();
  void SetFog(bool on);
  void SetModel(const glm::mat4& model);
  void DrawParts(const gpu::Mesh& mesh, const glm::mat4& model, const MeshData* data, bool depthWrite);
  void DrawShape(const gpu::Mesh& mesh, const glm::mat4& model, const std::string& material, bool depthWrite);
  void Walk(Renderer& self, Node& node, const glm::mat4* skyShift);
  // Object kinds beyond the simple ones (meshes, actors...); true when the
  // node was one of them. scene_kinds.cpp.
  bool DrawExtraKind(Renderer& self, Node& node, const glm::mat4& model);
  void DrawFreeForm(Renderer& self, FreeForm& mesh, const glm::mat4& model);
  // billboards.cpp: world sprites and particles, after the solid pass.
  void DrawDeferred();
  void DrawSprite(Sprite& sprite);
  void DrawParticles(ParticleManager& manager);
  // water_draw.cpp
  void DrawWater(WaterPlane& water, const glm::mat4& model);
  // depth_map.cpp
  void DrawDepthMap(Renderer& self, DepthMapRenderer& depthMap);
  // hud.cpp
  void DrawHud(Renderer& self);
  void BeginFlat(int mode, const glm::vec4& color);
  void DrawFlat(const std::vector<float>& vertices);
};

}  // namespace platform
