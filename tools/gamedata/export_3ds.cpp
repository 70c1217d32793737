// 3DS files through assimp's exporter. The scene is built by hand: one root
// node with identity transform holding one mesh per part (the exporter writes
// no node transforms, so vertices go out exactly as given).
#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <memory>

#include "gamedata.h"
#include "platform/core/error.h"
#include "platform/geom/chunks_3ds.h"

namespace gamedata {

namespace {

// Returns a new aiMaterial, which goes into the scene's material array and is freed with the
// scene. Ambient is half the diffuse colour, so a diffuse of 0.8 gives an ambient of 0.4. A
// texture is set only when one is named.
aiMaterial* MakeMaterial(const MeshPart& part) {
  auto* m = new aiMaterial();
  const aiString name(part.material);
  m->AddProperty(&name, AI_MATKEY_NAME);
  const aiColor3D diffuse(part.diffuse.r, part.diffuse.g, part.diffuse.b);
  m->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  const aiColor3D ambient(part.diffuse.r * 0.5f, part.diffuse.g * 0.5f, part.diffuse.b * 0.5f);
  m->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
  if (!part.texture.empty()) {
    const aiString file(part.texture);
    m->AddProperty(&file, AI_MATKEY_TEXTURE_DIFFUSE(0));
  }
  return m;
}

// Copies the part's vertices and faces into a new aiMesh. The name is cut to 10 characters.
// Export3ds has already checked the index ranges and that the index count is a multiple of three,
// so the face loop reads no index out of range.
aiMesh* MakeMesh(const MeshPart& part, unsigned materialIndex) {
  auto* mesh = new aiMesh();
  mesh->mName = aiString(part.name.substr(0, 10));
  mesh->mMaterialIndex = materialIndex;
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumVertices = static_cast<unsigned>(part.positions.size());
  mesh->mVertices = new aiVector3D[mesh->mNumVertices];
  mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
  mesh->mNumUVComponents[0] = 2;
  for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
    const glm::vec3 p = part.positions[i];
    // A part with fewer uvs than positions gets (0, 0) for each position that has no uv.
    const glm::vec2 uv = i < part.uvs.size() ? part.uvs[i] : glm::vec2(0);
    mesh->mVertices[i] = aiVector3D(p.x, p.y, p.z);
    mesh->mTextureCoords[0][i] = aiVector3D(uv.x, uv.y, 0);
  }
  mesh->mNumFaces = static_cast<unsigned>(part.indices.size() / 3);
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    aiFace& face = mesh->mFaces[f];
    face.mNumIndices = 3;
    face.mIndices = new unsigned[3];
    for (unsigned k = 0; k < 3; ++k) face.mIndices[k] = part.indices[f * 3 + k];
  }
  return mesh;
}

}  // namespace

// Every check runs before anything is built or written, so a bad part throws and leaves no file
// behind. The 65535 limit fits the 16-bit vertex count of 3DS.
void Export3ds(const Output& out, std::string_view windowsPath, const std::vector<MeshPart>& parts) {
  const std::string where(windowsPath);
  if (parts.empty()) throw platform::LoadError(where, "a 3DS scene needs at least one mesh");
  for (const auto& part : parts) {
    if (part.indices.empty() || part.indices.size() % 3 != 0)
      throw platform::LoadError(where, "mesh '" + part.name + "' has no whole triangles");
    if (part.positions.size() > 65535)
      throw platform::LoadError(where, "mesh '" + part.name + "' has more vertices than 3DS holds");
    for (auto i : part.indices)
      if (i >= part.positions.size())
        throw platform::LoadError(where, "mesh '" + part.name + "' indexes a missing vertex");
  }

  // The unique_ptr lets the aiScene destructor free the meshes, materials and root node on every
  // path, including when the export throws.
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("Scene");
  scene->mNumMeshes = static_cast<unsigned>(parts.size());
  scene->mMeshes = new aiMesh*[scene->mNumMeshes];
  // Parts that share a material name share one material.
  std::vector<const MeshPart*> materials;
  std::vector<unsigned> materialOf(parts.size());
  // A linear search gives each distinct material name one index, in the order of first use. That
  // first part supplies the material's colour and texture, and later parts with the same name
  // reuse it even if their colour differs. Example: names A, B, A give materials [A, B] and
  // materialOf [0, 1, 0].
  for (size_t i = 0; i < parts.size(); ++i) {
    unsigned m = 0;
    while (m < materials.size() && materials[m]->material != parts[i].material) ++m;
    if (m == materials.size()) materials.push_back(&parts[i]);
    materialOf[i] = m;
  }
  scene->mNumMaterials = static_cast<unsigned>(materials.size());
  scene->mMaterials = new aiMaterial*[scene->mNumMaterials];
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) scene->mMaterials[m] = MakeMaterial(*materials[m]);
  scene->mRootNode->mNumMeshes = scene->mNumMeshes;
  scene->mRootNode->mMeshes = new unsigned[scene->mNumMeshes];
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    scene->mMeshes[i] = MakeMesh(parts[i], materialOf[i]);
    scene->mRootNode->mMeshes[i] = i;
  }

  Assimp::Exporter exporter;
  // The blob belongs to the exporter, so its bytes are copied into a string before the exporter
  // goes out of scope.
  const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "3ds");
  if (!blob || !blob->data || blob->size == 0)
    throw platform::LoadError(where, std::string("3DS export failed: ") + exporter.GetErrorString());
  // The exporter writes each material as "<name>_<index>"; the game looks
  // materials up by their own names ("07 - Default"), so restore them.
  std::vector<std::string> names;
  // Names are listed in material index order, the same order in which the exporter received the
  // materials.
  for (const auto* m : materials) names.push_back(m->material);
  const std::string bytes = platform::RestoreMaterialNames3ds(
      std::string(static_cast<const char*>(blob->data), blob->size), names);
  // The file is written only after both the export and the name restore have succeeded.
  out.WriteBytes(windowsPath, bytes);
}

}  // namespace gamedata
