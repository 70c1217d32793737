// 3DS files through assimp: reading every object into one mesh in the file's
// own coordinates, and writing a mesh back out.
#include <algorithm>
#include <cmath>
#include <new>
#include <memory>
#include <unordered_map>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/geometric.hpp>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/geom/chunks_3ds.h"
#include "platform/geom/mesh.h"

namespace platform {
namespace {

// assimp's 3DS importer puts this Z-up to Y-up turn on the root node; its
// inverse brings the vertices back to the coordinates stored in the file.
const aiMatrix4x4 kUndoYUp = aiMatrix4x4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1).Inverse();
// 3DS stores vertex counts in 16 bits.
constexpr std::uint32_t kMaxObjectVertices = 65535;
// Marks, in the map from an object's vertices to the output list, a vertex that was not copied;
// any triangle that names such a vertex is left out.
constexpr std::uint32_t kDropped = 0xFFFFFFFF;

// True only when no coordinate is NaN or infinite; used for positions and normals alike.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One assimp mesh with the full transform from the root down to the node that lists it. A mesh
// listed by several nodes gives several entries, and so it is copied once for each.
struct Placed {
  const aiMesh* mesh;
  aiMatrix4x4 transform;
};

// Walks the node tree depth first, multiplying each node's transform onto its parent's, so out
// lists meshes in node order. Load3ds passes kUndoYUp as the parent, which cancels the root's
// turn. Recursion goes as deep as the tree.
void CollectMeshes(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent, std::vector<Placed>& out) {
  aiMatrix4x4 global = parent * node->mTransformation;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) out.push_back({scene->mMeshes[node->mMeshes[i]], global});
  for (unsigned i = 0; i < node->mNumChildren; ++i) CollectMeshes(scene, node->mChildren[i], global, out);
}

// Copies the name, the diffuse colour and the first diffuse texture path. A field the material
// lacks keeps its default: empty name, opaque white, empty texture.
MeshMaterial ReadMaterial(const aiMaterial* m) {
  MeshMaterial out;
  aiString name;
  if (m->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.name = name.C_Str();
  aiColor4D diffuse;
  if (m->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS) out.diffuse = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
  aiString texture;
  if (m->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) out.textureFile = texture.C_Str();
  return out;
}

}  // namespace

// Example: "crate.3ds" becomes the current folder joined with "crate.3ds". "models/crate.3ds" and
// "" come back unchanged, and a backslash counts as a separator too.
std::string NameForMessages(std::string_view path) {
  std::string name(path);
  if (name.empty() || name.find_first_of("/\\") != std::string::npos) return name;
  return (CurrentFolder() / name).string();
}

// The order matters. The count check reads the raw bytes before ReadFile runs, because the
// importer reserves memory from those counts as soon as it starts.
MeshData Load3ds(std::string_view path) {
  std::string name = NameForMessages(path);
  fs::path real = ResolvePath(path);
  RequireRegularFile(real, name);
  // The importer trusts the file's key counts and reserves memory for them
  // before reading a single key: a damaged count asks for tens of gigabytes.
  try {
    Check3dsCounts(ReadFileBytes(path, FileKind::Scene));
  } catch (const LoadError&) {
    // A LoadError from the check already names the file, so it is passed on unchanged.
    throw;
  } catch (const std::exception& e) {
    // Any other failure of the count check is reported as a damaged file under the file's name.
    throw LoadError(name, std::string("damaged 3DS file: ") + e.what());
  }
  Assimp::Importer importer;
  // Keep hard edges (walls meeting a floor) when normals are generated.
  importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
  const aiScene* scene = nullptr;
  try {
    // Triangulate splits polygons, and JoinIdenticalVertices lets faces share vertices.
    // GenSmoothNormals fills in missing normals within the 80-degree limit. SortByPType moves
    // points and lines into meshes of their own, so the triangle test below can skip them.
    scene = importer.ReadFile(real.string(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                 aiProcess_GenSmoothNormals | aiProcess_SortByPType);
  } catch (const std::bad_alloc&) {
    throw LoadError(name, "the file asks for more memory than there is (a damaged count?)");
  }
  // An incomplete scene is refused, just like a missing scene or root.
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    std::string why = importer.GetErrorString();
    // The importer may report an allocation failure only in its error string, so that case gets
    // the same message as the caught bad_alloc.
    if (why.find("bad_alloc") != std::string::npos) why = "the file asks for more memory than there is (a damaged count?)";
    throw LoadError(name, why.empty() ? "not a readable 3DS file" : why);
  }
  std::vector<Placed> placed;
  CollectMeshes(scene, scene->mRootNode, kUndoYUp, placed);

  MeshData out;
  std::size_t droppedVertices = 0, droppedTriangles = 0, badUvs = 0;
  // Materials keep scene order, so the material index mat also indexes out.materials.
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) out.materials.push_back(ReadMaterial(scene->mMaterials[i]));
  // One part per material, in the file's material order.
  for (unsigned mat = 0; mat < scene->mNumMaterials; ++mat) {
    // Each material makes one full pass over the placed meshes. That keeps every part contiguous
    // and in material order, as MeshData requires. A material that no triangle uses gives no part.
    std::uint32_t partStart = static_cast<std::uint32_t>(out.indices.size());
    for (const auto& p : placed) {
      const aiMesh* m = p.mesh;
      if (m->mMaterialIndex != mat || !(m->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
      // The inverse transpose keeps normals perpendicular under non-uniform scale; NormalizeSafe
      // then restores unit length.
      aiMatrix3x3 normalMatrix = aiMatrix3x3(p.transform).Inverse().Transpose();
      // Where each of the object's vertices went; kDropped for a vertex with a
      // non-finite coordinate, which no cell or bound can hold.
      std::vector<std::uint32_t> to(m->mNumVertices, kDropped);
      for (unsigned v = 0; v < m->mNumVertices; ++v) {
        MeshVertex vertex;
        aiVector3D pos = p.transform * m->mVertices[v];
        vertex.position = {pos.x, pos.y, pos.z};
        if (!Finite(vertex.position)) {
          ++droppedVertices;
          continue;
        }
        if (m->HasNormals()) {
          aiVector3D n = (normalMatrix * m->mNormals[v]).NormalizeSafe();
          vertex.normal = {n.x, n.y, n.z};
        }
        if (m->HasTextureCoords(0)) vertex.uv = {m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y};
        // Normals smoothed across a dropped neighbour come out non-finite too.
        if (!Finite(vertex.normal)) vertex.normal = {0.0f, 0.0f, 0.0f};
        if (!std::isfinite(vertex.uv.x) || !std::isfinite(vertex.uv.y)) {
          vertex.uv = {0.0f, 0.0f};
          ++badUvs;
        }
        // Vertices from all objects share one output list. Example: if out already holds 10
        // vertices and an object's third of five is dropped, to becomes 10, 11, kDropped, 12, 13.
        to[v] = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back(vertex);
      }
      for (unsigned f = 0; f < m->mNumFaces; ++f) {
        const aiFace& face = m->mFaces[f];
        // Faces without exactly three indices are skipped and not counted as dropped.
        if (face.mNumIndices != 3) continue;
        if (to[face.mIndices[0]] == kDropped || to[face.mIndices[1]] == kDropped || to[face.mIndices[2]] == kDropped) {
          ++droppedTriangles;
          continue;
        }
        for (int k = 0; k < 3; ++k) out.indices.push_back(to[face.mIndices[k]]);
      }
    }
    // The number of indices this material added across all objects; it is always a multiple of 3.
    std::uint32_t count = static_cast<std::uint32_t>(out.indices.size()) - partStart;
    if (count > 0) out.parts.push_back({out.materials[mat].name, partStart, count});
  }
  if (badUvs > 0)
    Log("MESH", name + ": " + std::to_string(badUvs) +
                    " vertices have a non-finite texture coordinate; they take the texture's corner (0, 0)");
  if (droppedVertices > 0) {
    Log("MESH", name + ": dropped " + std::to_string(droppedVertices) + " vertices with a non-finite coordinate and " +
                    std::to_string(droppedTriangles) + " triangles that use them");
    // A zero normal (from a dropped neighbour) takes the face normal of a triangle that uses the vertex.
    for (std::size_t i = 0; i + 3 <= out.indices.size(); i += 3) {
      const glm::vec3& a = out.vertices[out.indices[i]].position;
      glm::vec3 n = glm::cross(out.vertices[out.indices[i + 1]].position - a, out.vertices[out.indices[i + 2]].position - a);
      float len = glm::length(n);
      // The negated test also rejects a NaN length.
      if (!(len > 0.0f) || !std::isfinite(len)) continue;
      for (int k = 0; k < 3; ++k) {
        MeshVertex& v = out.vertices[out.indices[i + k]];
        if (v.normal == glm::vec3(0.0f)) v.normal = n / len;
      }
    }
  }
  // Refuses a file that had no triangles, and also one whose triangles were all dropped.
  if (out.indices.empty()) throw LoadError(name, "the file holds no triangles");
  return out;
}

void Save3ds(const MeshData& mesh, std::string_view path) {
  std::string name(path);
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("root");

  std::vector<MeshMaterial> materials = mesh.materials;
  // Returns the first material with that name. When none matches, it appends a white, untextured
  // one, so every part has a material index.
  auto materialIndex = [&](const std::string& n) {
    for (std::size_t i = 0; i < materials.size(); ++i) {
      if (materials[i].name == n) return static_cast<unsigned>(i);
    }
    materials.push_back({n, "", glm::vec4(1.0f)});
    return static_cast<unsigned>(materials.size() - 1);
  };

  // A mesh without parts goes out as one part with a default material.
  std::vector<MeshPart> parts = mesh.parts;
  // Index 0 to the end of the list, under the name "Default".
  if (parts.empty() && !mesh.indices.empty()) {
    parts.push_back({"Default", 0, static_cast<std::uint32_t>(mesh.indices.size())});
  }
  // Split each part into objects small enough for the format.
  std::vector<aiMesh*> meshes;
  for (const auto& part : parts) {
    unsigned mat = materialIndex(part.material);
    // remap maps a mesh vertex index to its slot in the object being built. order lists mesh
    // indices in first-use order. local holds the object's triangle corners as slots.
    std::unordered_map<std::uint32_t, std::uint32_t> remap;
    std::vector<std::uint32_t> local;
    std::vector<std::uint32_t> order;
    // Turns the object being built into one aiMesh with positions and 2-component UVs, but no
    // normals. It then empties the three buffers for the next object and does nothing when they
    // are already empty.
    auto flush = [&]() {
      if (local.empty()) return;
      auto* m = new aiMesh();
      m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
      m->mMaterialIndex = mat;
      m->mNumVertices = static_cast<unsigned>(order.size());
      m->mVertices = new aiVector3D[order.size()];
      m->mTextureCoords[0] = new aiVector3D[order.size()];
      m->mNumUVComponents[0] = 2;
      for (std::size_t i = 0; i < order.size(); ++i) {
        // at() throws on an index outside the vertex list instead of reading past it.
        const MeshVertex& v = mesh.vertices.at(order[i]);
        m->mVertices[i] = aiVector3D(v.position.x, v.position.y, v.position.z);
        m->mTextureCoords[0][i] = aiVector3D(v.uv.x, v.uv.y, 0.0f);
      }
      m->mNumFaces = static_cast<unsigned>(local.size() / 3);
      m->mFaces = new aiFace[m->mNumFaces];
      for (unsigned f = 0; f < m->mNumFaces; ++f) {
        m->mFaces[f].mNumIndices = 3;
        m->mFaces[f].mIndices = new unsigned[3]{local[f * 3], local[f * 3 + 1], local[f * 3 + 2]};
      }
      meshes.push_back(m);
      remap.clear();
      local.clear();
      order.clear();
    };
    // Clamped to the index list. The loop condition skips a trailing partial triangle.
    std::size_t end = std::min<std::size_t>(std::size_t{part.first} + part.count, mesh.indices.size());
    for (std::size_t i = part.first; i + 3 <= end; i += 3) {
      // Assumes each triangle brings three new vertices, so an object can close a little early.
      // Example: at 65,533 vertices, 65,536 > 65,535 flushes even if all three vertices are
      // already present.
      if (order.size() + 3 > kMaxObjectVertices) flush();
      for (int k = 0; k < 3; ++k) {
        std::uint32_t g = mesh.indices[i + k];
        // A vertex enters an object only on first use there. One shared across a split is
        // duplicated into each object.
        auto [it, added] = remap.try_emplace(g, static_cast<std::uint32_t>(order.size()));
        if (added) order.push_back(g);
        local.push_back(it->second);
      }
    }
    flush();
  }
  if (meshes.empty()) throw LoadError(name, "no triangles to write");
  // From here the scene holds the raw arrays, and aiScene's destructor frees them when the
  // unique_ptr goes.
  scene->mNumMeshes = static_cast<unsigned>(meshes.size());
  scene->mMeshes = new aiMesh*[meshes.size()];
  scene->mRootNode->mNumMeshes = scene->mNumMeshes;
  scene->mRootNode->mMeshes = new unsigned[meshes.size()];
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    scene->mMeshes[i] = meshes[i];
    scene->mRootNode->mMeshes[i] = static_cast<unsigned>(i);
  }
  scene->mNumMaterials = static_cast<unsigned>(materials.size());
  scene->mMaterials = new aiMaterial*[materials.size()];
  for (std::size_t i = 0; i < materials.size(); ++i) {
    auto* m = new aiMaterial();
    aiString n(materials[i].name);
    m->AddProperty(&n, AI_MATKEY_NAME);
    aiColor4D d(materials[i].diffuse.r, materials[i].diffuse.g, materials[i].diffuse.b, materials[i].diffuse.a);
    m->AddProperty(&d, 1, AI_MATKEY_COLOR_DIFFUSE);
    // A material with no texture gets no texture property.
    if (!materials[i].textureFile.empty()) {
      aiString t(materials[i].textureFile);
      m->AddProperty(&t, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }
    scene->mMaterials[i] = m;
  }

  Assimp::Exporter exporter;
  const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "3ds");
  if (!blob) throw LoadError(name, std::string("3DS export failed: ") + exporter.GetErrorString());
  std::string bytes(static_cast<const char*>(blob->data), blob->size);
  std::vector<std::string> names;
  for (const auto& m : materials) names.push_back(m.name);
  try {
    // Gets the material names in index order; any failure becomes a LoadError under the path.
    bytes = RestoreMaterialNames3ds(bytes, names);
  } catch (const std::exception& e) {
    throw LoadError(name, std::string("3DS export gave bad bytes: ") + e.what());
  }
  WriteFileAtomic(path, bytes);
}

}  // namespace platform
