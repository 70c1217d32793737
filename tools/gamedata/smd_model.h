// Skinned models and clips in the shape Valve's SMD text format stores them,
// the text they are written as, and the bone maths the generator needs to
// place a mesh on its skeleton.
#pragma once
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace gamedata::smd {

struct Bone {
  std::string name;
  int parent = -1;  // an earlier bone, -1 for the root
};

// A bone relative to its parent: translation, then X, Y, Z Euler angles in
// radians applied as R = Rz * Ry * Rx, as SMD files mean them.
struct Transform {
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
};
using Frame = std::vector<Transform>;  // one transform per bone

// A vertex in model space at the bind pose, moved rigidly by one bone.
struct Vertex {
  int bone = 0;
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 0.0f, 1.0f};
  glm::vec2 uv{0.0f};  // v = 0 at the bottom of the picture, as SMD has it
};

struct Triangle {
  Vertex v[3];  // counter-clockwise seen from the side the normals face
};

struct Model {
  std::vector<Bone> bones;
  Frame bind;                      // the mesh file's own pose
  std::string material;            // the texture file every triangle names
  std::vector<Triangle> triangles;
};

struct Clip {
  std::string name;  // the file name without ".smd"
  std::vector<Frame> frames;
};

// The whole text of a reference file (nodes, the bind frame, triangles).
std::string MeshText(const Model& model);
// The whole text of an animation file (nodes and frames, no triangles).
std::string ClipText(const std::vector<Bone>& bones, const Clip& clip);

glm::mat4 LocalMatrix(const Transform& t);
// Model-space matrix of every bone for one frame.
std::vector<glm::mat4> GlobalMatrices(const std::vector<Bone>& bones, const Frame& frame);

// Turns every triangle inside out: reversed winding, negated normals.
void TurnInsideOut(Model& model);

}  // namespace gamedata::smd
