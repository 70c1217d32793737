// Materials and the material library: names, texture files and how they are
// blended. Pictures are decoded (stb_image) only when the renderer asks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/geom/mesh.h"
#include "platform/scene/image.h"

namespace platform {

enum class TextureMode { Replace, Modulate };
enum class Blending { Opaque, Transparency, Additive, AlphaTest50, AlphaTest100 };

struct Material {
  std::string name;
  std::string textureFile;  // as given; found through the library's search path
  bool textureEnabled = true;
  TextureMode textureMode = TextureMode::Modulate;
  Blending blending = Blending::Opaque;
  ImageAlpha imageAlpha = ImageAlpha::Default;
  glm::vec4 diffuse{1.0f};  // front face diffuse colour, RGBA 0..1
  glm::vec2 textureScale{1.0f};  // repeats of the picture across the face

  // Renderer's slot (e.g. a texture name); the scene never reads it.
  std::uint32_t rendererHandle = 0;

  // Set by the library: the decoded picture and whether decoding was tried.
  std::unique_ptr<Image> picture;
  bool pictureTried = false;
};

class MaterialLibrary {
 public:
  MaterialLibrary() = default;
  MaterialLibrary(const MaterialLibrary&) = delete;
  MaterialLibrary& operator=(const MaterialLibrary&) = delete;

  // Appends a material (names need not be unique; lookups find the first).
  Material& Add(std::string name, std::string textureFile = {});
  // Exact name first, then ignoring case (ASCII and Cyrillic).
  Material* Find(std::string_view name) const;
  std::size_t Count() const { return materials_.size(); }
  Material& At(std::size_t i) const { return *materials_.at(i); }
  void Clear() { materials_.clear(); }

  // Folders searched for texture files, in order, separated by ";". Empty
  // means the current folder. Relative folders resolve at decode time.
  std::string texturePaths;

  // Appends a folder to texturePaths unless it is there already.
  void AddTextureFolder(const std::string& folder);
  // The full path a texture file would be read from (the first search folder
  // that has it; else the name as given).
  std::string FindTextureFile(std::string_view file) const;
  // Decodes the material's picture on first use, with its image alpha mode
  // applied. Null when it has no texture or the file cannot be decoded (the
  // reason is logged once; later calls do not retry until Forget is called).
  const Image* Picture(Material& m) const;
  // Drops a decoded picture, e.g. after the texture file or alpha changed.
  static void Forget(Material& m);

 private:
  std::vector<std::unique_ptr<Material>> materials_;
};

// Adds a material for each of the mesh's materials that the library lacks
// (by name), with the file's texture and diffuse colour.
void AddMissingMaterials(MaterialLibrary& lib, const MeshData& mesh);

}  // namespace platform
