// GL buffers, textures and shader compilation for the renderer.
#include "platform/render/gpu.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>

#include "platform/core/error.h"

namespace platform::gpu {

namespace {

// GL_INT data goes through the integer entry point, so bone indices reach the shader as ints
// instead of converted floats.
void Attrib(unsigned index, int size, GLenum type, std::size_t stride, std::size_t offset) {
  glEnableVertexAttribArray(index);
  if (type == GL_INT)
    glVertexAttribIPointer(index, size, type, static_cast<GLsizei>(stride), reinterpret_cast<void*>(offset));
  else
    glVertexAttribPointer(index, size, type, GL_FALSE, static_cast<GLsizei>(stride), reinterpret_cast<void*>(offset));
}

// V must have position, normal and uv members. Locations 0 to 2 match the attribute names bound in
// CompileProgram. The vertex array is left bound on return, so the Upload overloads can add their
// own attributes before unbinding it.
template <class V>
Mesh UploadVertices(const std::vector<V>& vertices, const std::vector<std::uint32_t>& indices,
                    const std::vector<MeshPart>& parts) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  Attrib(0, 3, GL_FLOAT, sizeof(V), offsetof(V, position));
  Attrib(1, 3, GL_FLOAT, sizeof(V), offsetof(V, normal));
  Attrib(2, 2, GL_FLOAT, sizeof(V), offsetof(V, uv));
  m.indexCount = static_cast<int>(indices.size());
  m.parts = parts;
  // A mesh without parts becomes one unnamed part covering every index.
  if (m.parts.empty()) m.parts.push_back({"", 0, static_cast<std::uint32_t>(indices.size())});
  return m;
}

}  // namespace


namespace {

constexpr std::size_t kChunkedTriangles = 1024;  // fewer: one draw a part is as good
constexpr int kCellsAlong = 4;                     // along the longest side of a mesh that big

// Starts lo at the largest float and hi at its negative, so the first vertex sets both. An empty
// mesh gives a zero box. For points (0,0,0) and (2,4,6), the centre is (1,2,3).
template <class V>
glm::vec3 BoxCentre(const std::vector<V>& vertices, glm::vec3& lo, glm::vec3& hi) {
  lo = glm::vec3(std::numeric_limits<float>::max());
  hi = -lo;
  for (const V& v : vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
  if (vertices.empty()) lo = hi = glm::vec3(0.0f);
  return 0.5f * (lo + hi);
}

}  // namespace

Mesh Upload(const MeshData& mesh) {
  glm::vec3 lo, hi;
  const glm::vec3 centre = BoxCentre(mesh.vertices, lo, hi);
  std::vector<MeshPart> parts = mesh.parts;
  if (parts.empty()) parts.push_back({"", 0, static_cast<std::uint32_t>(mesh.indices.size())});
  std::vector<MeshChunk> chunks;
  // Only meshes of 1024 triangles or more get 4 cells along the longest side; 1000 triangles (3000
  // indices) get 1.
  const int cellsAlong = mesh.indices.size() / 3 >= kChunkedTriangles ? kCellsAlong : 1;
  std::vector<std::uint32_t> indices = Chunked(mesh, parts, lo, hi, cellsAlong, chunks);
  // Each part is now the run of its chunks.
  for (auto& part : parts) part.count = 0;
  // Walking the chunks backwards leaves each part's first at its earliest chunk. Its count becomes
  // the sum of its chunks' counts.
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
    parts[it->part].first = it->first;
    parts[it->part].count += it->count;
  }
  Mesh m = UploadVertices(mesh.vertices, indices, parts);
  m.centre = centre;
  m.box = {lo, hi};
  m.chunks = std::move(chunks);
  // These meshes have no arrays at locations 3 and 4, so shaders read these constants there: bone
  // index 0 with weight 1.
  glVertexAttribI4i(3, 0, 0, 0, 0);
  glVertexAttrib4f(4, 1, 0, 0, 0);
  glBindVertexArray(0);
  return m;
}

Mesh Upload(const SkinnedMesh& mesh) {
  Mesh m = UploadVertices(mesh.vertices, mesh.indices, mesh.parts);
  m.centre = BoxCentre(mesh.vertices, m.box.min, m.box.max);
  for (const SkinnedVertex& v : mesh.vertices)
    for (int k = 0; k < 4; ++k) {
      // Only bones that carry weight, and only valid indices, grow the per-bone boxes. The list
      // grows on demand: bone 7 seen first resizes it to 8.
      if (v.weights[k] == 0.0f || v.bones[k] < 0) continue;
      const auto b = static_cast<std::size_t>(v.bones[k]);
      if (b >= m.boneBoxes.size()) m.boneBoxes.resize(b + 1);
      m.boneBoxes[b].Add(v.position);
    }
  // The vertex array is still bound from UploadVertices, so these attributes are recorded in it.
  Attrib(3, 4, GL_INT, sizeof(SkinnedVertex), offsetof(SkinnedVertex, bones));
  Attrib(4, 4, GL_FLOAT, sizeof(SkinnedVertex), offsetof(SkinnedVertex, weights));
  m.skinned = true;
  glBindVertexArray(0);
  return m;
}

// Overwrites the buffer from its start, so vertices must fit the size given at upload. The box is
// recomputed. The chunks are dropped, because they were built from the old box.
void UpdateVertices(Mesh& m, const std::vector<MeshVertex>& vertices) {
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data());
  m.centre = BoxCentre(vertices, m.box.min, m.box.max);
  m.chunks.clear();
}

void Free(Mesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ebo) glDeleteBuffers(1, &m.ebo);
  // Resetting to an empty Mesh makes a second Free do nothing.
  m = {};
}

void DrawRange(const Mesh& m, std::uint32_t first, std::uint32_t count) {
  glBindVertexArray(m.vao);
  // first counts indices. The byte offset is first * 4, because indices are 32-bit.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::size_t>(first) * 4));
}

unsigned UploadTexture(const Image& image) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Unpack alignment 1 reads rows of any width tightly, with no row padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // Bilinear within the nearest mipmap: blending two mipmaps as well costs a
  // software rasterizer about a third of a level's frame and changes little.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

unsigned UploadAlphaTexture(int width, int height, const std::uint8_t* pixels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // This texture has no mipmaps, so it uses a minification filter without mipmaps. A mipmapped
  // filter would leave the texture incomplete.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

void FreeTexture(unsigned texture) {
  if (texture) glDeleteTextures(1, &texture);
}

unsigned CompileProgram(const std::string& vs, const std::string& fs, const std::string& name) {
  auto compile = [&](GLenum kind, const std::string& src) {
    GLuint s = glCreateShader(kind);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      glDeleteShader(s);
      // The info log is cut at 2047 characters. The message names the failing stage.
      throw LoadError(name, std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " program: " + log);
    }
    return s;
  };
  GLuint v = compile(GL_VERTEX_SHADER, vs);
  GLuint f = 0;
  try {
    f = compile(GL_FRAGMENT_SHADER, fs);
  } catch (...) {
    // Deletes the vertex shader when the fragment shader fails, then rethrows the same error.
    glDeleteShader(v);
    throw;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  // Locations must be bound before linking to take effect. They match the layout set by
  // UploadVertices.
  glBindAttribLocation(p, 0, "aPosition");
  glBindAttribLocation(p, 1, "aNormal");
  glBindAttribLocation(p, 2, "aUv");
  glLinkProgram(p);
  // Shaders attached to a program are only flagged by the delete. They are freed with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw LoadError(name, std::string("link: ") + log);
  }
  return p;
}

}  // namespace platform::gpu
