// Edits of mesh data: barycentre, centring, scale, normals and bounds.
#include "platform/geom/mesh.h"

#include <glm/geometric.hpp>

namespace platform {

const MeshMaterial* MeshData::FindMaterial(std::string_view name) const {
  for (const auto& m : materials) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

glm::vec3 Barycentre(const MeshData& mesh) {
  if (mesh.vertices.empty()) return glm::vec3(0.0f);
  // Summed in double: a quarter million vertices far from the origin would
  // lose the centre's last digits in float.
  glm::dvec3 sum(0.0);
  for (const auto& v : mesh.vertices) sum += glm::dvec3(v.position);
  return glm::vec3(sum / static_cast<double>(mesh.vertices.size()));
}

glm::vec3 CentreOnBarycentre(MeshData& mesh) {
  glm::vec3 offset = Barycentre(mesh);
  for (auto& v : mesh.vertices) v.position -= offset;
  return offset;
}

void ScaleMesh(MeshData& mesh, const glm::vec3& scale) {
  // Normals transform by the inverse scale, then are renormalised.
  glm::vec3 inverse(scale.x != 0.0f ? 1.0f / scale.x : 0.0f, scale.y != 0.0f ? 1.0f / scale.y : 0.0f,
                    scale.z != 0.0f ? 1.0f / scale.z : 0.0f);
  bool flip = scale.x * scale.y * scale.z < 0.0f;
  for (auto& v : mesh.vertices) {
    v.position *= scale;
    glm::vec3 n = v.normal * inverse;
    float len = glm::length(n);
    if (len > 0.0f) v.normal = n / len;
  }
  // A mirroring scale turns the winding over; swap two corners to keep it.
  if (flip) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  }
}

void InvertNormals(MeshData& mesh) {
  for (auto& v : mesh.vertices) v.normal = -v.normal;
}

void ComputeNormals(MeshData& mesh) {
  std::vector<glm::vec3> sums(mesh.vertices.size(), glm::vec3(0.0f));
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= sums.size() || b >= sums.size() || c >= sums.size()) continue;
    // The cross product's length is twice the area: bigger faces weigh more.
    glm::vec3 n = glm::cross(mesh.vertices[b].position - mesh.vertices[a].position,
                             mesh.vertices[c].position - mesh.vertices[a].position);
    sums[a] += n;
    sums[b] += n;
    sums[c] += n;
  }
  for (std::size_t i = 0; i < sums.size(); ++i) {
    float len = glm::length(sums[i]);
    mesh.vertices[i].normal = len > 0.0f ? sums[i] / len : glm::vec3(0.0f, 0.0f, 1.0f);
  }
}

Aabb BoundingBox(const MeshData& mesh) {
  Aabb box;
  for (const auto& v : mesh.vertices) box.Add(v.position);
  return box;
}

std::vector<glm::vec3> Positions(const MeshData& mesh) {
  std::vector<glm::vec3> out;
  out.reserve(mesh.vertices.size());
  for (const auto& v : mesh.vertices) out.push_back(v.position);
  return out;
}

}  // namespace platform
