// Material library: lookup by name, texture search path, lazy pictures.
#include "platform/scene/material.h"

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"

namespace platform {

Material& MaterialLibrary::Add(std::string name, std::string textureFile) {
  // Each material is held by a unique_ptr, so the references returned here stay valid as the
  // vector grows.
  auto m = std::make_unique<Material>();
  m->name = std::move(name);
  m->textureFile = std::move(textureFile);
  materials_.push_back(std::move(m));
  return *materials_.back();
}

Material* MaterialLibrary::Find(std::string_view name) const {
  for (const auto& m : materials_)
    if (m->name == name) return m.get();
  // The second pass runs only when no exact match exists. With "Wood" and then "wood" in the
  // library, Find("wood") returns the second.
  for (const auto& m : materials_)
    if (EqualsNoCase(m->name, name)) return m.get();
  return nullptr;
}

void MaterialLibrary::AddTextureFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::string_view rest = texturePaths;
  while (!rest.empty()) {
    const auto cut = rest.find(';');
    // Entries are compared as exact strings, so "tex" and "tex/" count as different folders.
    if (rest.substr(0, cut) == folder) return;
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }
  if (!texturePaths.empty()) texturePaths += ';';
  texturePaths += folder;
}

std::string MaterialLibrary::FindTextureFile(std::string_view file) const {
  std::string_view rest = texturePaths;
  while (!rest.empty()) {
    const auto cut = rest.find(';');
    const std::string_view folder = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    // Empty entries, such as those from ";;" or a trailing ";", are skipped.
    if (folder.empty()) continue;
    std::string candidate(folder);
    // A separator is added unless the folder already ends with one: "tex" and "a.png" give
    // "tex/a.png".
    if (candidate.back() != '/' && candidate.back() != '\\') candidate += '/';
    candidate += file;
    if (FileExists(candidate)) return ResolvePath(candidate).string();
  }
  // When no folder has the file, the name is resolved as given.
  return ResolvePath(file).string();
}

const Image* MaterialLibrary::Picture(Material& m) const {
  if (m.picture) return m.picture.get();
  // pictureTried stops a file that failed from being decoded and logged again; Forget clears it.
  if (m.pictureTried || m.textureFile.empty()) return nullptr;
  m.pictureTried = true;
  try {
    // Errors from decoding are caught and logged, and picture then stays null.
    m.picture = std::make_unique<Image>(LoadImage(FindTextureFile(m.textureFile), m.imageAlpha));
  } catch (const LoadError& e) {
    Log("MATERIAL", "'" + m.name + "': " + e.what());
  }
  return m.picture.get();
}

void MaterialLibrary::Forget(Material& m) {
  m.picture.reset();
  m.pictureTried = false;
}

void AddMissingMaterials(MaterialLibrary& lib, const MeshData& mesh) {
  for (const auto& mm : mesh.materials) {
    // Unnamed materials are skipped. Find ignores case, so "WOOD" in the library keeps "wood" out,
    // and a name repeated within the mesh is added only once.
    if (mm.name.empty() || lib.Find(mm.name)) continue;
    Material& m = lib.Add(mm.name, mm.textureFile);
    m.diffuse = mm.diffuse;
  }
}

}  // namespace platform
