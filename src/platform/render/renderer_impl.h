// Private to the renderer: its state between calls (no GL header here).
#pragma once
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/render/gpu.h"
#include "platform/render/renderer.h"

namespace platform {

struct Renderer::Impl {
  unsigned meshProgram = 0, flatProgram = 0;
  unsigned flatVao = 0, flatVbo = 0;
  gpu::Mesh sphere, plane;
  std::unordered_map<const void*, gpu::Mesh> meshes;
  struct TextureSlot {
    unsigned texture = 0;
    const Image* picture = nullptr;
  };
  std::unordered_map<const Material*, TextureSlot> textures;
  std::unordered_map<const Font*, unsigned> fontTextures;
  std::map<std::pair<unsigned, std::string>, int> uniforms;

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

  struct Resolved {
    Material* material = nullptr;
    const MaterialLibrary* library = nullptr;
  };
  int Uniform(unsigned program, const char* name);
  Resolved Resolve(const std::string& name, const MeshMaterial* fromFile);
  unsigned Texture(const Resolved& res);
  void ApplyBlending(Blending blending, bool depthWrite);
  void UseMaterial(const Resolved& res, bool depthWrite);
  void BeginMeshPass();
  void SetFog(bool on);
  void DrawParts(const gpu::Mesh& mesh, const glm::mat4& model, const MeshData* data, bool depthWrite);
  void DrawShape(const gpu::Mesh& mesh, const glm::mat4& model, const std::string& material, bool depthWrite);
  void Walk(Renderer& self, Node& node, const glm::mat4* skyShift);
  // Object kinds beyond the simple ones (meshes, actors, sprites...); true
  // when the node was one of them. scene_kinds.cpp.
  bool DrawExtraKind(Renderer& self, Node& node, const glm::mat4& model);
  void BeginFlat(int mode, const glm::vec4& color);
  void DrawFlat(const std::vector<float>& vertices);
};

}  // namespace platform
