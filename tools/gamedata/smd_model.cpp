// Writing SMD text and the bone maths of the generator's skinned models.
#include "smd_model.h"

#include <cstdio>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

namespace gamedata::smd {

namespace {

// Fixed notation with six decimals and "-0" folded to "0", so that equal
// models always give equal bytes.
void AppendNumber(std::string& s, float value) {
  // Any negative that rounds to zero at six decimals prints as "-0.000000", so the fold covers
  // tiny negatives as well as -0.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(value));
  std::string text = buf;
  if (text == "-0.000000") text = "0.000000";
  s += text;
}

void AppendNodes(std::string& s, const std::vector<Bone>& bones) {
  // Each node line is index, quoted name and parent index; GlobalMatrices treats a negative parent
  // as a root.
  s += "version 1\nnodes\n";
  for (size_t i = 0; i < bones.size(); ++i)
    s += std::to_string(i) + " \"" + bones[i].name + "\" " + std::to_string(bones[i].parent) + "\n";
  s += "end\n";
}

// One line per bone gives its index, then position and rotation xyz, the rotation in radians as
// LocalMatrix passes it to glm::rotate.
void AppendFrame(std::string& s, int time, const Frame& frame) {
  s += "time " + std::to_string(time) + "\n";
  for (size_t b = 0; b < frame.size(); ++b) {
    s += std::to_string(b);
    for (float v : {frame[b].position.x, frame[b].position.y, frame[b].position.z, frame[b].rotation.x,
                    frame[b].rotation.y, frame[b].rotation.z}) {
      s += ' ';
      AppendNumber(s, v);
    }
    s += '\n';
  }
}

}  // namespace

std::string MeshText(const Model& model) {
  std::string s;
  AppendNodes(s, model.bones);
  s += "skeleton\n";
  AppendFrame(s, 0, model.bind);
  s += "end\ntriangles\n";
  for (const Triangle& t : model.triangles) {
    // The material line comes before every triangle, followed by three vertex lines of bone,
    // position, normal and uv.
    s += model.material + "\n";
    for (const Vertex& v : t.v) {
      s += std::to_string(v.bone);
      for (float x : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.uv.x, v.uv.y}) {
        s += ' ';
        AppendNumber(s, x);
      }
      s += '\n';
    }
  }
  s += "end\n";
  return s;
}

std::string ClipText(const std::vector<Bone>& bones, const Clip& clip) {
  std::string s;
  AppendNodes(s, bones);
  s += "skeleton\n";
  // Frames are numbered from 0 in order.
  for (size_t f = 0; f < clip.frames.size(); ++f) AppendFrame(s, static_cast<int>(f), clip.frames[f]);
  s += "end\n";
  return s;
}

glm::mat4 LocalMatrix(const Transform& t) {
  // The product is T * Rz * Ry * Rx, so a point is turned about x first, then y, then z, and then
  // moved.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position);
  m = glm::rotate(m, t.rotation.z, glm::vec3(0, 0, 1));
  m = glm::rotate(m, t.rotation.y, glm::vec3(0, 1, 0));
  m = glm::rotate(m, t.rotation.x, glm::vec3(1, 0, 0));
  return m;
}

std::vector<glm::mat4> GlobalMatrices(const std::vector<Bone>& bones, const Frame& frame) {
  std::vector<glm::mat4> out(bones.size(), glm::mat4(1.0f));
  // Parents must come before their children, since out[parent] is read as already final. Bones
  // past the end of frame keep the identity.
  for (size_t b = 0; b < bones.size() && b < frame.size(); ++b) {
    const glm::mat4 local = LocalMatrix(frame[b]);
    out[b] = bones[b].parent >= 0 ? out[static_cast<size_t>(bones[b].parent)] * local : local;
  }
  return out;
}

// Swapping two vertices reverses each winding, and the normals are negated to match; running it
// twice restores the model.
void TurnInsideOut(Model& model) {
  for (Triangle& t : model.triangles) {
    std::swap(t.v[1], t.v[2]);
    for (Vertex& v : t.v) v.normal = -v.normal;
  }
}

}  // namespace gamedata::smd
